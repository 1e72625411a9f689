#pragma once
// The full-screen saver on a desktop of several monitors: which monitor its
// window fills with the framed panel (laid out for that monitor's size), and
// which monitors a cover hides (the tiled background alone; a click on it acts
// as a click on the saver's background). Both front ends list their monitors,
// show what the plan says, and ask again whenever a monitor comes, goes or
// changes.
#include "core/layout.h"
#include "core/mode.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tavrel {

struct Monitor {
    Rect rect;                 // desktop coordinates, pixels
    bool primary = false;      // the desktop's primary monitor
    bool holdsWindow = false;  // the saver's window is on it (where it opened, or where it was put)
};

// Who decides where the saver's window goes.
enum class WindowPlacer {
    ByProgram,      // X11, Windows: the program places it; the panel goes to the primary monitor
    ByCompositor,   // an X11 client of a Wayland compositor's Xwayland: the window asks for the
                    // panel's monitor, the compositor may put it elsewhere (sway: the focused
                    // output); the panel goes where the window lands, the primary until then
    ByCompositorChoice,   // a native Wayland client: the window asks for no output and goes where
                          // the compositor puts a new window (the focused output); until the
                          // compositor says which, no monitor has the panel and none a cover
};

// Whether the window asks to be put on the panel's monitor before it is shown.
bool asksForPanelMonitor(WindowPlacer placement);

struct MonitorPlan {
    // The monitor the saver's window fills; none in a window given by a
    // preview host or a screen-saver daemon, or when no monitor has an area.
    std::optional<std::size_t> panel;
    // Indexes into the list, in list order. A monitor that overlaps the
    // panel's (a mirror, or a monitor that spans others) gets none, as it
    // would hide the panel; of monitors with the same rectangle only the
    // first gets one; a monitor with no area gets none.
    std::vector<std::size_t> covers;
    bool operator==(const MonitorPlan &) const = default;
};

// Covers only for the full-screen saver (run mode, not hosted); the preview
// and the windows of a screen-saver daemon stay one window.
MonitorPlan planMonitors(const std::vector<Monitor> &monitors, SaverMode mode, bool hosted, WindowPlacer placement);

} // namespace tavrel
