#pragma once
// The desktop shortcut on Windows: a shell link written and read through COM.
#include <string>

namespace tavrel::win {

struct ShortcutFields {
    std::string target, arguments, workingFolder, iconPath;
    int iconIndex = 0;
};

// Writes a shell link at `linkPath` (IShellLinkW + IPersistFile). False when refused.
bool writeShortcut(const std::string &linkPath, const ShortcutFields &fields);
// Reads one back; false when the file is not a readable shell link.
bool readShortcut(const std::string &linkPath, ShortcutFields &fields);

} // namespace tavrel::win
