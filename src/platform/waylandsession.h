#pragma once
// What a Wayland session offers: whether this is one, and the global
// interfaces its compositor lists, read from the registry over a connection of
// our own (libwayland-client only; no protocol code is generated).
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// True when WAYLAND_DISPLAY is set (non-empty), a compositor handed over a
// connection in WAYLAND_SOCKET, or XDG_SESSION_TYPE is "wayland".
bool isWaylandSession();

// The interface names the compositor of WAYLAND_DISPLAY lists in its
// registry, or nothing when no compositor answers within timeoutMs (none
// running, a socket that refuses, a compositor that hangs or closes the
// connection). Never throws.
std::optional<std::vector<std::string>> waylandGlobals(int timeoutMs = 2000);

// True when the compositor draws the frames of windows that ask it to
// (xdg-decoration: sway, KDE and other wlroots compositors; not GNOME).
bool compositorDrawsWindowFrames(int timeoutMs = 2000);

// True when the compositor lists an idle-notification protocol swayidle
// uses: ext_idle_notifier_v1, or KDE's org_kde_kwin_idle.
bool compositorTellsIdle(int timeoutMs = 2000);

} // namespace tavrel
