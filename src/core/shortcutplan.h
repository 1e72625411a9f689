#pragma once
// The desktop shortcut the settings dialog makes, decided once for every
// front end from facts the platform gathers: the file's full path and the
// fields it holds. The platform then writes it in its own format (a
// freedesktop launcher on Linux, a shell link on Windows). Pure rules, no file
// access.
#include <string>

namespace tavrel {

enum class ShortcutFormat {
    DesktopEntry,   // "<name>.desktop", '/' between folders, the icon a picture beside the program
    ShellLink,      // "<name>.lnk", '\' between folders, the icon the program file's first one
};

struct ShortcutFacts {
    ShortcutFormat format = ShortcutFormat::DesktopEntry;
    std::string programPath;     // the running program's full path
    std::string desktopFolder;   // the user's desktop folder, with or without a final separator; empty: unknown
};

struct ShortcutPlan {
    ShortcutFormat format = ShortcutFormat::DesktopEntry;
    // The desktop folder is known: the shortcut can be written. When not, `path`
    // is the bare file name, which the refusal message names.
    bool folderKnown = false;
    std::string folder;          // the desktop folder, without a final separator
    std::string path;            // the shortcut's full path
    std::string target;          // the program it starts
    std::string arguments;       // "/s": the full-screen saver
    std::string workingFolder;   // the program's folder, ending in its separator
    std::string iconPath;
    int iconIndex = 0;           // of the icon inside iconPath (a shell link's program file)
};

// The shortcut for the running program: "Run Tavrel Veredidu" in the desktop
// folder, starting the program with "/s" from its own folder.
ShortcutPlan planShortcut(const ShortcutFacts &facts);

} // namespace tavrel
