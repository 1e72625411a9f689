#pragma once
#include <string>

namespace tavrel {

// The launcher's file name on the desktop.
inline constexpr const char *LauncherFileName = "Run Tavrel Veredidu.desktop";

// Writes the launcher for `exePath` (runs it with "/s") into desktopDir(),
// making the folder when needed and replacing an older launcher in one step,
// executable (0755); then asks the file manager to trust it ("gio set ...
// metadata::trusted true", where gio exists; its outcome is not awaited).
// Returns the launcher's path; throws WriteError naming it on failure, and Error
// when exePath names no regular file (the program file was removed).
std::string writeDesktopLauncher(const std::string &exePath);

} // namespace tavrel
