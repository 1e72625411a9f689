#pragma once
// Where the program finds and keeps its files. One header for both systems:
// paths.cpp is the POSIX side, win32/paths.cpp the Windows side. Paths are
// UTF-8; folders that end in a separator say so.
#include <string>

namespace tavrel {

// The folder of the running executable, ending in its separator ("/" or "\").
std::string programDir();
// The running executable's full path.
std::string executablePath();
// The folder holding the settings file tavrelsvr.ini for a program in
// programDir (ending in its separator), by the rule of the core's
// settingsFolder(); the per-user folder is made when it is the one chosen and
// is missing, and given a copy of the file beside the program the first time.
// Ends in its separator.
std::string settingsDirFor(const std::string &programDir);
// The full path of the file that keeps the scroll position: the program's
// file name with ".INI", in the per-user configuration folder (made when
// missing).
std::string positionStorePath();
// The user's desktop folder, without a trailing separator; empty where the
// system names none.
std::string desktopDir();

#ifndef _WIN32
// The XDG folders the rules above use on POSIX.
// $HOME, else the user's home folder from the password database.
std::string homeDir();
// $XDG_CONFIG_HOME, else $HOME/.config; no trailing "/". Where PositionStore lives.
std::string configDir();
// The per-user settings folder: configDir() + "/tavrel/".
std::string userSettingsDir();
#endif

} // namespace tavrel
