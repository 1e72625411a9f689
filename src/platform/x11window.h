#pragma once
// Questions to the X server about foreign windows (the preview host, the
// window xscreensaver gives), asked with real requests.
#include <cstdint>
#include <optional>

namespace tavrel {

struct WindowSize { int width = 0, height = 0; };

// The window's size, or nothing when the id names no window (or no display).
std::optional<WindowSize> x11WindowSize(std::uint32_t windowId);
// The root window of the default screen, 0 without a display.
std::uint32_t x11RootWindow();

} // namespace tavrel

namespace tavrel {

// True while the id names an existing window on the display (false without one).
bool x11WindowAlive(std::uint32_t windowId);

} // namespace tavrel
