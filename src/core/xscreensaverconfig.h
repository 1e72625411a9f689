#pragma once
// Registration of the saver as xscreensaver's current display mode: edits the
// text of a ~/.xscreensaver file and leaves every line it does not need to
// change byte for byte as it was. Pure text, no file access.
#include <string>

namespace tavrel {

// The name the saver is listed under as a display mode.
inline constexpr const char *DisplayModeName = "Tavrel Veredidu Scroller";

// The command of the display-mode entry: the executable quoted for the shell
// xscreensaver hands complex commands to, followed by "--root". Throws
// tavrel::Error for a path that cannot be written into the file (a newline).
std::string displayModeCommand(const std::string &exePath);

// `config` with the entry "Tavrel Veredidu Scroller" for `exePath` in its
// programs list (added at the front of the list, or the existing entry of that
// name updated and enabled in place), "mode: one" and "selected:" set to the
// entry's 0-based index among the list's entries. An empty `config` gives a
// minimal file holding only those three settings.
std::string registerDisplayMode(const std::string &config, const std::string &exePath);

} // namespace tavrel
