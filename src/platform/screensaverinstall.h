#pragma once
// Making the program the desktop's screen saver. POSIX:
// screensaverinstall.cpp; Windows: win32/screensaverinstall.cpp.
#include "core/saverinstall.h"

#include <string>
#include <vector>

namespace tavrel {

// Hands `scrPath` to the desktop.
// Windows: writes it as the current screen saver of the user
// (HKEY_CURRENT_USER\Control Panel\Desktop: SCRNSAVE.EXE, and
// ScreenSaveActive "1"), then opens the system's screen-saver settings
// without a shell and without waiting; throws WriteError naming that key when
// Windows refuses the write.
// POSIX, by the route planInstall picks. An X11 session whose own screen
// saver is xscreensaver's, MATE's or Xfce's (the daemon runs, or the desktop is
// MATE or Xfce): registers the saver with xscreensaver as the current display
// mode, by editing ~/.xscreensaver (made when missing; replaced in one step,
// so a failed write leaves it as it was), then opens the settings window of
// xscreensaver, or of mate-screensaver or xfce4-screensaver (which list the
// saver from the installed desktop entry), without waiting for it. Any other
// session that tells idle time (org.gnome.Mutter.IdleMonitor on the session
// bus, or a Wayland compositor's idle notification): writes the autostart
// entry of the idle agent beside scrPath (autostartEntryPath(); left as it is
// when its text would not change), ends the swayidle daemons an earlier
// version started for the saver, and starts the agent now, detached, unless
// one already serves this session. Returns NoDaemon or NoIdleProtocol, having
// written nothing, where there is nothing to hand the saver to. Throws
// WriteError when a file cannot be written, and Error when an existing file
// cannot be read, the path cannot be registered, or the agent is missing or
// cannot start.
InstallOutcome installScreenSaver(const std::string &scrPath);

// True when `path` names a regular file (a link to one counts): the program
// file the install label hands over is there.
bool scrFileExists(const std::string &path);

#ifndef _WIN32
// The autostart entry on a Wayland session: $XDG_CONFIG_HOME/autostart/tavrel-screensaver.desktop.
std::string autostartEntryPath();

// The swayidle processes of this user in this Wayland session (the same
// WAYLAND_DISPLAY), read from /proc.
std::vector<RunningDaemon> sessionIdleDaemons();

// The idle agent beside the program file scrPath.
std::string idleAgentPath(const std::string &scrPath);

// The xscreensaver file installScreenSaver edits: $HOME/.xscreensaver.
std::string xscreensaverFilePath();
#endif

} // namespace tavrel
