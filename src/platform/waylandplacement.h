#pragma once
// Where a compositor puts the saver's full-screen window. Qt asks for full
// screen on the output of the window's screen (its first screen unless told
// otherwise); a Wayland window that should go where the compositor puts a new
// window (the focused output) asks for full screen on no output in particular,
// through the toplevel Qt made for it. The window's output is then learned
// from the compositor, once it shows the window.
#include <functional>

class QWindow;

namespace tavrel {

// Asks the compositor to show `window` full screen on the output of its own
// choice. False (nothing asked) when the window is no toplevel of Qt's
// Wayland platform (another platform, not created, or Qt gives no toplevel).
bool fullScreenWhereCompositorPuts(QWindow *window);

// Calls `landed` once, from Qt's event processing, when the compositor has
// first told on which output it shows `window`. Qt's Wayland platform reports
// a window's output whenever it changes, the first time too, but Qt hands on
// to the window only a change from the screen it had guessed: this sees the
// report itself. False (nothing watched) off Qt's Wayland platform, or where
// another watcher of Qt's window-system events is installed.
bool watchFirstOutput(QWindow *window, std::function<void()> landed);

} // namespace tavrel
