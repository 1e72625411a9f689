#include "core/desktopentry.h"

#include "core/uitexts.h"

#include <string_view>

namespace tavrel {

namespace {

constexpr std::string_view ReservedChars = " \t\n\"'\\><~|&;$*?#()`";

bool needsQuotes(const std::string &arg)
{
    return arg.empty() || arg.find_first_of(ReservedChars) != std::string::npos;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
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
        if (c == '%') {
            out += "%%";
            continue;
        }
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

std::string launcherText(const std::string &exePath)
{
    const std::string folder = folderOf(exePath);
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += std::string("Name=") + uitext::ShortcutName + "\n";
    text += "Comment=Tavrel Veredidu Scroller\n";
    text += "Exec=" + escapeStringValue(quoteExecArgument(exePath) + " /s") + "\n";
    text += "Path=" + escapeStringValue(folder) + "\n";
    text += "Icon=" + escapeStringValue(folder + "tavrel.png") + "\n";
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
        default: raw += '\\'; raw += e; break;
        }
    }

    // Then the argument quoting of the Exec key.
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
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
    if (inArg)
        args.push_back(current);
    return args;
}

} // namespace tavrel
