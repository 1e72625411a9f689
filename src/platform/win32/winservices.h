#pragma once
// The Windows services the program uses: one running copy, the desktop
// shortcut, installation as the current screen saver, and opening links.
#include <string>

namespace tavrel::win {

// Holds the named mutex "Tavrel" while it lives. `first()` is false when
// another copy already holds it.
class InstanceMutex final {
public:
    InstanceMutex();
    ~InstanceMutex();
    InstanceMutex(const InstanceMutex &) = delete;
    InstanceMutex &operator=(const InstanceMutex &) = delete;
    bool first() const { return m_first; }

private:
    void *m_handle = nullptr;
    bool m_first = true;
};

struct ShortcutFields {
    std::string target, arguments, workingFolder, iconPath;
    int iconIndex = 0;
};

// The user's desktop folder, ending in a backslash; empty when unknown.
std::string desktopFolder();
// Writes a shell link at `linkPath` (IShellLinkW + IPersistFile). False when refused.
bool writeShortcut(const std::string &linkPath, const ShortcutFields &fields);
// Reads one back; false when the file is not a readable shell link.
bool readShortcut(const std::string &linkPath, ShortcutFields &fields);

// Makes `programPath` the desktop's screen saver in HKCU\Control Panel\Desktop
// (SCRNSAVE.EXE and ScreenSaveActive "1"). False when refused.
bool installScreenSaver(const std::string &programPath);
// Opens the system's screen-saver settings, detached, without a shell.
bool openScreenSaverSettings();

// Opens a web or mail address with the shell's default handler.
bool openLink(const std::string &url);

} // namespace tavrel::win
