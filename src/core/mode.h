#pragma once
// The run mode from the command line: only the second character of the first
// argument decides. The words with which xscreensaver starts a display mode are
// recognised as well, so the program can run as one of its modes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

enum SaverMode : int {
    ModeConfigure = 1,        // "/c"
    ModeConfigureNoArgs = 2,  // no argument
    ModeRun = 3,              // "/s" and every other first argument
    ModePreview = 4,          // "/p" followed by the host window's id
};

// args: the arguments after the program name.
// The first argument is upper-cased (a to z only), its first character is dropped
// whatever it is, and the character then first decides: C configure, P preview,
// anything else run. A first argument with nothing left after the dropped
// character ("/", "c" or an empty argument "") selects ModeRun, like any other
// character would.
SaverMode parseMode(const std::vector<std::string> &args);

// What start-up needs from the command line.
struct CommandLine {
    SaverMode mode = ModeConfigureNoArgs;
    // The second argument in preview mode, as text; absent when there is none.
    std::optional<std::string> previewArg;
    // Started by xscreensaver: the first argument is "-root"/"--root" or
    // "-window-id ID"/"--window-id ID"/"--window-id=ID". mode is then ModeRun.
    // After such a first word a later -window-id still names the window.
    bool hosted = false;
    // Draw on the root window (xscreensaver's -root); false when a window id is given.
    bool hostRoot = false;
    // The text after -window-id; present whenever -window-id was seen. When the
    // word is the last argument the text is empty, which parseWindowId rejects.
    // With several -window-id words the last one counts.
    std::optional<std::string> hostWindowArg;
    // Run mode started by an idle daemon (the idle command the install label
    // writes adds OnIdleWord after "/s"): nobody is watching yet, so nothing
    // keeps the desktop awake, and the user's own lock still comes.
    bool startedOnIdle = false;
};

// The word after "/s" with which an idle daemon starts the saver.
inline constexpr const char *OnIdleWord = "--on-idle";

// args: the arguments after the program name. Only the exact xscreensaver words
// above switch to hosted mode; everything else follows parseMode.
CommandLine parseCommandLine(const std::vector<std::string> &args);

// An X window id: decimal digits, or 0x/0X followed by hexadecimal digits, with a
// value that fits in 32 bits; no sign, no blanks, nothing else.
std::optional<std::uint32_t> parseWindowId(std::string_view text);

} // namespace tavrel
