#pragma once
// Windows' own folders behind platform/paths.h. Paths are UTF-8 with
// backslashes; folders end with a backslash.
#include <string>

namespace tavrel::win {

// The program's file name without its folder ("Tavrel.scr").
std::string programFileName();
// The user's roaming application-data folder; empty when Windows names none.
std::string roamingAppData();
// Whether a file can be created in `folder` (tried with a temporary file that
// is removed at once).
bool folderWritable(const std::string &folder);

} // namespace tavrel::win
