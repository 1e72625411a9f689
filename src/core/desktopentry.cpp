/*
 * Composes the text of a desktop launcher and splits its command line back into arguments, all in
 * memory. launcherText() checks the target, takes the words of the command from launcherCommand(),
 * quotes each with quoteExecArgument() and only then passes the joined line through
 * escapeStringValue(). parseExec() peels the same two layers off in the opposite order, escapes
 * before quotes. Swapping either order would make it read other backslashes than were written.
 */
#include "core/desktopentry.h"

#include "core/errors.h"
#include "core/uitexts.h"

#include <string_view>

namespace tavrel {

namespace {

constexpr std::string_view ReservedChars = " \t\n\"'\\><~|&;$*?#()`";

bool needsQuotes(const std::string &arg)
{
    return arg.empty() || arg.find_first_of(ReservedChars) != std::string::npos;
}

} // namespace

std::string quoteExecArgument(const std::string &arg)
{
    const bool quoted = needsQuotes(arg);
    std::string out;
    out.reserve(arg.size() + 8);
    if (quoted)
        out += '"';
    for (const char c : arg) {
        // A percent sign is doubled whether or not the argument is quoted, and does not itself
        // call for quotes: 50% becomes 50%%.
        if (c == '%') {
            out += "%%";
            continue;
        }
        // The string-value escaping later doubles this backslash again, so one backslash in a path
        // ends up as four in the file.
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
    }
    if (quoted)
        out += '"';
    return out;
}

std::string escapeStringValue(const std::string &value)
{
    std::string out;
    out.reserve(value.size() + 4);
    for (const char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    // A value's leading blank would be dropped by readers as padding after "=".
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// In the shell case the path travels as $0, a word of its own, so its blanks and quotes are not
// parsed as script; the arguments become part of the script text instead of a separate word.
std::vector<std::string> launcherCommand(const std::string &exePath, const std::string &arguments)
{
    // GLib-based desktops look the first word of Exec up as a program before
    // they turn "%%" into "%", so a path with a percent sign cannot be that
    // word: the shell starts it instead, the path its first argument.
    if (exePath.find('%') != std::string::npos)
        return {"sh", "-c", "exec \"$0\" " + arguments, exePath};
    return {exePath, arguments};
}

std::string launcherText(const std::string &exePath)
{
    return launcherText(planShortcut({ShortcutFormat::DesktopEntry, exePath, {}}));
}

std::string launcherText(const ShortcutPlan &plan)
{
    const std::string &exePath = plan.target;
    if (!isValidUtf8(exePath))
        throw Error("The path " + exePath
                    + " is not valid UTF-8 text, which a desktop launcher must be; no launcher was written");
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += std::string("Name=") + uitext::ShortcutName + "\n";
    text += "Comment=Tavrel Veredidu Scroller\n";
    std::string exec;
    // Words are quoted one by one and joined by single blanks, so only blanks outside quotes
    // separate them: /opt/a b/x with /s gives "/opt/a b/x" /s.
    for (const std::string &arg : launcherCommand(exePath, plan.arguments))
        exec += (exec.empty() ? "" : " ") + quoteExecArgument(arg);
    text += "Exec=" + escapeStringValue(exec) + "\n";
    text += "Path=" + escapeStringValue(plan.workingFolder) + "\n";
    text += "Icon=" + escapeStringValue(plan.iconPath) + "\n";
    text += "Terminal=false\n";
    // "Screensaver" is a reserved category that needs an OnlyShowIn list of
    // desktops; the launcher shows a picture, so it goes with the viewers.
    text += "Categories=Graphics;Viewer;\n";
    return text;
}

std::vector<std::string> parseExec(const std::string &execValue)
{
    // First the string-value escapes.
    std::string raw;
    raw.reserve(execValue.size());
    for (std::size_t i = 0; i < execValue.size(); ++i) {
        const char c = execValue[i];
        // A lone backslash at the very end has no partner and is kept as text.
        if (c != '\\' || i + 1 == execValue.size()) {
            raw += c;
            continue;
        }
        const char e = execValue[++i];
        switch (e) {
        case 's': raw += ' '; break;
        case 'n': raw += '\n'; break;
        case 't': raw += '\t'; break;
        case 'r': raw += '\r'; break;
        case '\\': raw += '\\'; break;
        // An unknown pair keeps its backslash, because it may belong to the quoting: \" must reach
        // the second pass whole.
        default: raw += '\\'; raw += e; break;
        }
    }

    // Then the argument quoting of the Exec key.
    std::vector<std::string> args;
    std::string current;
    // Kept apart from whether `current` is empty, so that "" yields an empty argument while a run
    // of blanks yields none.
    bool inArg = false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Tested before the quote state, so it works inside and outside quotes. Skipping the
        // second sign keeps it from starting another pair: %%%% gives two signs, not three.
        if (c == '%' && i + 1 < raw.size() && raw[i + 1] == '%') {
            current += '%';
            inArg = true;
            ++i;
            continue;
        }
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < raw.size()
                       && std::string_view("\"`$\\").find(raw[i + 1]) != std::string_view::npos) {
                // Inside quotes a backslash disappears only before one of these four characters;
                // before anything else it stays in the argument.
                current += raw[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else if (c == '"') {
            inQuotes = true;
            inArg = true;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to end it, so it is added here, also when its
    // closing quote is absent.
    if (inArg)
        args.push_back(current);
    return args;
}

} // namespace tavrel
