#pragma once
// The text of the freedesktop launcher ("Run Tavrel Veredidu.desktop") that
// the settings dialog puts on the desktop: the target and "/s" in Exec, the
// working folder in Path, the icon in Icon. Pure text, no file access.
#include <string>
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

// The whole launcher file for the executable `exePath` (absolute, UTF-8).
std::string launcherText(const std::string &exePath);

// The reverse of the Exec composition: undoes the string-value escapes, then
// splits into arguments by the quoting rules and turns "%%" into "%". Other
// field codes (%f, %u, ...) are kept as they stand.
std::vector<std::string> parseExec(const std::string &execValue);

} // namespace tavrel
