#pragma once
// Where the Windows program finds and keeps its files. Paths are UTF-8 with
// backslashes; folders end with a backslash.
#include <string>

namespace tavrel::win {

// The folder of the running program.
std::string programFolder();
// The program's file name without its folder ("Tavrel.scr").
std::string programFileName();
// The user's roaming application-data folder.
std::string roamingAppData();

// Whether a file can be created in `folder` (tried with a temporary file that
// is removed at once).
bool folderWritable(const std::string &folder);

// The folder whose tavrelsvr.ini the program reads and writes, by the rule of
// the core's settingsFolder(): "Tavrel" in the roaming application-data
// folder once its file is there, else the program's own folder when it can be
// written, else (a .scr in the system folder or under Program Files) that
// per-user folder, created when needed and given a copy of the settings file
// beside the program the first time. `settingsName` is the file's name.
std::string settingsFolder(const std::string &programDir, const std::string &settingsName);

// The full path of the file that keeps the scroll position: the program's
// name with ".INI" in the roaming application-data folder.
std::string positionStorePath();

} // namespace tavrel::win
