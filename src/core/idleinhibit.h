#pragma once
// Keeping the desktop from blanking or locking while a person looks at the
// saver: which windows do it, by which means, and when an inhibition that the
// session's screen-saver service granted is handed back.
#include "core/mode.h"

#include <cstdint>
#include <optional>

namespace tavrel {

// The full-screen saver that a person started (run mode) keeps the desktop
// awake while it is shown; a preview and a window given by xscreensaver (which
// is itself the blanked screen) do not.
bool keepsDesktopAwake(SaverMode mode, bool hosted);

enum class WakeMethod {
    None,
    // The Wayland idle-inhibit protocol on the window's own surface: a native
    // Wayland client whose compositor offers zwp_idle_inhibit_manager_v1.
    WaylandSurface,
    // org.freedesktop.ScreenSaver Inhibit/UnInhibit on the session bus.
    SessionBus,
    // "xscreensaver-command -deactivate" now and every
    // XScreenSaverDeactivateIntervalMs while the window is shown.
    XScreenSaverCommand,
};

// What the session offers the program, as found when the window shows.
struct WakeMeans {
    bool waylandInhibitOffered = false;   // a native Wayland window, and the compositor's global
    bool busServiceOwned = false;         // org.freedesktop.ScreenSaver on the session bus
    bool xscreensaverCommandFound = false;
};

// On Wayland the compositor's own protocol, which follows the surface and
// needs no service; then the session's own service whenever one owns the
// name; otherwise xscreensaver's documented way for programs that keep the
// screen on.
WakeMethod chooseWakeMethod(const WakeMeans &offered);

// xscreensaver's idle timeout is a whole number of minutes, at least one: a
// simulated activity every 30 seconds always comes before it runs out.
constexpr int XScreenSaverDeactivateIntervalMs = 30000;
// How long after the window is shown the inhibition starts: asking the
// session bus, or starting a program, is then not in the way of the first
// frame. Any desktop's idle time is far longer.
constexpr int InhibitStartDelayMs = 500;

// What the Inhibit call names: the program and why.
inline constexpr const char *InhibitApplicationName = "Tavrel";
inline constexpr const char *InhibitReason = "The panorama is being watched";

// The inhibition on the session bus across window shows, hides and the
// service's late answers. The Inhibit call is answered some time after it is
// sent; a hide that comes before the answer releases the cookie as soon as it
// arrives, and one Inhibit at a time is ever outstanding.
class BusInhibition final {
public:
    // The window is shown: true when an Inhibit call is to be sent now.
    bool shown();
    // The window is hidden or closed: the cookie to hand back now, if any.
    std::optional<std::uint32_t> hidden();
    // The answer to the Inhibit call: its cookie, or nothing when it failed.
    // Returns the cookie to hand back at once (the window was hidden
    // meanwhile). A window shown again while the call was outstanding keeps
    // the cookie and needs no second call.
    std::optional<std::uint32_t> answered(std::optional<std::uint32_t> cookie);
    // The cookie held now.
    std::optional<std::uint32_t> held() const { return m_cookie; }

private:
    bool m_pending = false;   // an Inhibit call is outstanding
    bool m_wanted = false;    // the window is shown
    std::optional<std::uint32_t> m_cookie;
};

} // namespace tavrel
