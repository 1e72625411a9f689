#pragma once
// Questions to the X server about windows (the preview host, the window
// xscreensaver gives, the program's own), asked with real requests. Each
// function exists in two forms: on a connection the caller holds (the
// program asks on Qt's own connection), and on a connection of its own.
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tavrel {

struct WindowSize { int width = 0, height = 0; };

// Qt's own X connection, or null when Qt does not run on X11 (offscreen,
// Wayland). Valid while the QGuiApplication lives.
xcb_connection_t *qtX11Connection();

// The window's size, or nothing when the id names no window (or no display).
std::optional<WindowSize> x11WindowSize(xcb_connection_t *connection, std::uint32_t windowId);
std::optional<WindowSize> x11WindowSize(std::uint32_t windowId);
// The root window of the display's default screen, 0 without a display.
std::uint32_t x11RootWindow(xcb_connection_t *connection);
std::uint32_t x11RootWindow();

// True while the id names an existing window on the display (false without one).
bool x11WindowAlive(std::uint32_t windowId);

// Asks the window manager to leave the window out of the taskbar and pager.
void x11SkipTaskbar(xcb_connection_t *connection, std::uint32_t windowId);

} // namespace tavrel
