#pragma once
// What start-up does for a command line, decided once for every front end:
// which window the run shows, whether it holds the single-instance rule, where
// its errors go, whether it keeps the scroll position, takes input and keeps
// the desktop awake. Each program's main carries the plan out and decides
// nothing itself.
#include "core/mode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavrel {

enum class StartWindow {
    SettingsDialog,   // no argument, /c
    FullScreen,       // /s, /a and every other first argument: a person is watching
    Preview,          // /p ID: inside the host window ID
    DaemonWindow,     // -root, -window-id ID: a window a screen-saver daemon gives
};

// Where the saver window's own error reports go.
enum class ErrorOutlet {
    Box,              // a message box over the window (a name windows.h leaves alone)
    StandardError,    // a line on stderr: the window lives inside another program's
};

struct StartupPlan {
    StartWindow window = StartWindow::SettingsDialog;
    // Take the "Tavrel" instance guard; a second copy ends at once with exit code 0.
    // A daemon's copies (one per screen, one in its preview) run side by side.
    bool singleInstance = true;
    // Preview: the host window's handle, when the argument is a number.
    std::optional<std::uint32_t> previewHost;
    // Not empty: start-up itself failed. The "Application Error" box shows this
    // text with a full stop, and the program ends with exit code 1.
    std::string startupError;
    ErrorOutlet errors = ErrorOutlet::Box;
    // Restore the scroll position at the start and keep it at the close.
    bool keepsPosition = true;
    // Keys and clicks reach the window; not inside another program's window.
    bool takesInput = true;
    // The desktop neither blanks nor locks while the window is shown.
    bool keepsDesktopAwake = false;
    // Closes, keeping its position, when the desktop's shield or locker comes
    // up: a saver started on idle, which nobody is known to watch.
    bool endsWhenDesktopLocks = false;
    // Loads the picture and scrolls at once, with nothing to activate it.
    bool scrollsAtOnce = false;
};

StartupPlan planStartup(const CommandLine &cl);

// The start-up error for a preview handle that is a number but names no window.
std::string noSuchWindowMessage(const std::string &handleText);

} // namespace tavrel
