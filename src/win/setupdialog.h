#pragma once
// The settings dialog: edits and saves the seven settings, makes the desktop
// shortcut and installs the program as the desktop's screen saver.
#include <windows.h>

#include <string>

namespace tavrel::win {

// Runs the dialog modally over `owner` (null: on its own). True when OK saved
// the settings. `overSaver`: opened from a running saver's notes.
bool runSetupDialog(HWND owner, const std::string &programDir, const std::string &settingsDir, bool overSaver);

} // namespace tavrel::win
