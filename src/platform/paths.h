#pragma once
#include <string>

namespace tavrel {

// The folder of the running executable, ending in "/".
std::string programDir();
// The running executable's full path.
std::string executablePath();
// $HOME, else the user's home folder from the password database.
std::string homeDir();
// $XDG_CONFIG_HOME, else $HOME/.config; no trailing "/". Where PositionStore lives.
std::string configDir();
// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (a regular file of at
// most 64 KiB; anything else reads as no file), else $XDG_DESKTOP_DIR from the
// environment when absolute, else $HOME/Desktop: the folder xdg-user-dir names.
std::string desktopDir();

} // namespace tavrel
