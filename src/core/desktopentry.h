#pragma once
// The text of the freedesktop launcher ("Run Tavrel Veredidu.desktop") that
// the settings dialog puts on the desktop: the target and "/s" in Exec, the
// working folder in Path, the icon in Icon. Pure text, no file access.
#include "core/shortcutplan.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// One argument of an Exec key, quoted by the launcher quoting rules: an
// argument holding a reserved character (blank, tab, newline, quote marks,
// backslash, > < ~ | & ; $ * ? # ( ) or a backquote) or an empty one is put
// in double quotes, inside which " ` $ and \ get a backslash; a percent sign
// is always written "%%". The result is not yet escaped as a string value.
std::string quoteExecArgument(const std::string &arg);

// A string value of a desktop file: backslash, newline, tab and carriage
// return become \\ \n \t \r, so the value stays on one line.
std::string escapeStringValue(const std::string &value);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

// The command the launcher runs: the executable with `arguments` (one word,
// "/s" for the saver); for a path holding '%' the shell runs it, since
// desktops look the first word up before they expand "%%"
// (sh -c 'exec "$0" /s' PATH).
std::vector<std::string> launcherCommand(const std::string &exePath, const std::string &arguments = "/s");

// The whole launcher file for a shortcut plan of the DesktopEntry format: its
// target and arguments in Exec, its working folder in Path, its icon in Icon.
// Throws Error naming the target when it is not valid UTF-8: a desktop file is
// UTF-8 text, and no desktop could open such a launcher.
std::string launcherText(const ShortcutPlan &plan);
// The same for the executable `exePath` (absolute), as planShortcut plans it.
std::string launcherText(const std::string &exePath);

// The reverse of the Exec composition: undoes the string-value escapes, then
// splits into arguments by the quoting rules and turns "%%" into "%". Other
// field codes (%f, %u, ...) are kept as they stand.
std::vector<std::string> parseExec(const std::string &execValue);

} // namespace tavrel
