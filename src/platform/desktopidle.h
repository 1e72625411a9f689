#pragma once
// The desktop's own idle times, beside the saver's. POSIX: desktopidle.cpp;
// Windows: win32/desktopidle.cpp.
#include <optional>
#include <string>

namespace tavrel {

#ifndef _WIN32
// Whether XDG_CURRENT_DESKTOP (a colon-separated list) names `desktop`, in any
// letter case ("GNOME", "KDE", "MATE", "XFCE").
bool currentDesktopIs(const char *desktop);
#endif

// The delay after which the desktop blanks or locks the screen by itself, in
// seconds (0: never); nothing where it is not known. POSIX: GNOME's
// org.gnome.desktop.session idle-delay, KDE's screen locker timeout
// (kscreenlockerrc), by XDG_CURRENT_DESKTOP. Windows: nothing (the system's
// own timeout is the saver's).
std::optional<int> desktopBlankDelay();

// Where the system itself starts the saver after its own idle time (Windows'
// ScreenSaveTimeOut), that time in seconds; nothing on POSIX, where the
// program's settings file keeps it for the idle agent.
std::optional<int> systemIdleDelay();
// Sets that time; throws WriteError when the system refuses. Does nothing on POSIX.
void setSystemIdleDelay(int seconds);

} // namespace tavrel
