#include "core/xscreensaverconfig.h"

#include "core/errors.h"

#include <optional>
#include <string_view>
#include <vector>

// How xscreensaver reads its file: a line whose last character before the
// newline is a backslash continues on the next line (the pair is dropped);
// then "\n", "\t", "\r" stand for those characters and a backslash before any
// other character stands for that character. "#" and "!" start comment lines.
// The programs value is a list separated by newlines; each entry is
//   [-] [visual:] ["Name"] command
// where "-" disables the entry. Blank entries are not counted.

namespace tavrel {

namespace {

struct Line {
    std::string body;       // without the terminator
    std::string terminator; // "\n", "\r\n" or "" for a last line without one
    bool continues() const { return !body.empty() && body.back() == '\\'; }
};

std::vector<Line> splitLines(const std::string &text)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto nl = text.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.body = text.substr(pos);
            pos = text.size();
        } else {
            line.body = text.substr(pos, nl - pos);
            line.terminator = "\n";
            if (!line.body.empty() && line.body.back() == '\r') {
                line.body.pop_back();
                line.terminator = "\r\n";
            }
            pos = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string joinLines(const std::vector<Line> &lines)
{
    std::string text;
    for (const auto &line : lines)
        text += line.body + line.terminator;
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A resource of the file: its first and last physical line and where its value
// begins on the first line (just after the colon).
struct Resource {
    std::size_t first = 0, last = 0, valueStart = 0;
};

std::optional<Resource> findResource(const std::vector<Line> &lines, std::string_view key)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &body = lines[i].body;
        std::size_t p = 0;
        while (p < body.size() && isBlank(body[p]))
            ++p;
        const bool comment = p < body.size() && (body[p] == '#' || body[p] == '!');
        std::size_t last = i;
        while (last + 1 < lines.size() && lines[last].continues())
            ++last;
        if (!comment) {
            std::size_t q = p;
            while (q < body.size() && body[q] != ':' && !isBlank(body[q]))
                ++q;
            std::size_t colon = q;
            while (colon < body.size() && isBlank(body[colon]))
                ++colon;
            if (colon < body.size() && body[colon] == ':' && std::string_view(body).substr(p, q - p) == key)
                return Resource{i, last, colon + 1};
        }
        i = last; // continuation lines are never keys
    }
    return std::nullopt;
}

// An escape-aware position in the programs value: a physical line and a column.
struct Pos {
    std::size_t line = 0, col = 0;
};

struct Entry {
    Pos begin, end;  // the entry's text without its surrounding blanks
    std::string text; // unescaped and trimmed
};

std::string unescape(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char e = raw[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    return out;
}

std::vector<Entry> parseEntries(const std::vector<Line> &lines, const Resource &res)
{
    std::vector<Entry> entries;
    std::string raw;
    std::optional<Pos> begin;
    Pos end;
    auto finish = [&] {
        if (begin) {
            std::string text = unescape(raw);
            const auto a = text.find_first_not_of(" \t\r\n");
            const auto b = text.find_last_not_of(" \t\r\n");
            if (a != std::string::npos)
                entries.push_back({*begin, end, text.substr(a, b - a + 1)});
        }
        raw.clear();
        begin.reset();
    };
    for (std::size_t l = res.first; l <= res.last; ++l) {
        const std::string &body = lines[l].body;
        std::size_t stop = body.size();
        if (l < res.last && lines[l].continues())
            --stop;
        for (std::size_t c = l == res.first ? res.valueStart : 0; c < stop; ++c) {
            if (body[c] == '\\' && c + 1 < stop && body[c + 1] == 'n') {
                finish();
                ++c;
                continue;
            }
            const std::size_t width = body[c] == '\\' && c + 1 < stop ? 2 : 1;
            if (!isBlank(body[c])) {
                if (!begin)
                    begin = Pos{l, c};
                end = Pos{l, c + width};
            }
            if (begin)
                raw.append(body, c, width);
            c += width - 1;
        }
    }
    finish();
    return entries;
}

// The name of an entry, or nothing when it has none.
std::optional<std::string> entryName(const std::string &text)
{
    std::size_t p = 0;
    auto skipBlanks = [&] {
        while (p < text.size() && isBlank(text[p]))
            ++p;
    };
    skipBlanks();
    if (p < text.size() && text[p] == '-') {
        ++p;
        skipBlanks();
    }
    std::size_t q = p;
    while (q < text.size() && !isBlank(text[q]) && text[q] != '"')
        ++q;
    if (q > p && text[q - 1] == ':') {
        p = q;
        skipBlanks();
    }
    if (p >= text.size() || text[p] != '"')
        return std::nullopt;
    const auto close = text.find('"', p + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return text.substr(p + 1, close - p - 1);
}

std::string escapeForFile(const std::string &value)
{
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Gives `key` the one-line value `value`, keeping the key and the blanks after
// its colon; a missing key is added before line `insertAt`.
void setSimpleValue(std::vector<Line> &lines, std::string_view key, const std::string &value,
                    std::size_t insertAt)
{
    const auto res = findResource(lines, key);
    if (!res) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     Line{std::string(key) + ":\t\t" + value, "\n"});
        return;
    }
    Line &first = lines[res->first];
    std::size_t v = res->valueStart;
    while (v < first.body.size() && isBlank(first.body[v]))
        ++v;
    if (v == res->valueStart)
        first.body.insert(v++, "\t");
    first.body = first.body.substr(0, v) + value;
    first.terminator = lines[res->last].terminator.empty() ? "\n" : lines[res->last].terminator;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(res->first + 1),
                lines.begin() + static_cast<std::ptrdiff_t>(res->last + 1));
}

} // namespace

std::string displayModeCommand(const std::string &exePath)
{
    if (exePath.find_first_of("\n\r") != std::string::npos)
        throw Error("The path " + exePath + " holds a line break and cannot be registered as a display mode");
    // Characters the shell takes literally; anything else puts the path in
    // single quotes (a single quote itself is written '\'').
    constexpr std::string_view Plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%";
    bool plain = !exePath.empty();
    for (const char c : exePath)
        plain = plain && Plain.find(c) != std::string_view::npos;
    std::string quoted;
    if (plain) {
        quoted = exePath;
    } else {
        quoted = "'";
        for (const char c : exePath)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    return quoted + " --root";
}

std::string registerDisplayMode(const std::string &config, const std::string &exePath)
{
    const std::string entry =
        std::string("\"") + DisplayModeName + "\"  " + escapeForFile(displayModeCommand(exePath));

    if (config.find_first_not_of(" \t\r\n") == std::string::npos) {
        return "# XScreenSaver Preferences File\n"
               "mode:\t\tone\n"
               "selected:\t0\n"
               "programs:\t\t\t\t\t\t\t\t      \\\n"
               "  " + entry + "  \\n\n";
    }

    std::vector<Line> lines = splitLines(config);
    int index = 0;
    auto programs = findResource(lines, "programs");
    if (!programs) {
        if (!lines.back().terminator.size())
            lines.back().terminator = "\n";
        lines.push_back({"programs:\t\t\t\t\t\t\t\t      \\", "\n"});
        lines.push_back({"  " + entry + "  \\n", "\n"});
    } else {
        const auto entries = parseEntries(lines, *programs);
        std::size_t found = entries.size();
        for (std::size_t i = 0; i < entries.size() && found == entries.size(); ++i) {
            if (entryName(entries[i].text) == DisplayModeName)
                found = i;
        }
        if (found < entries.size()) {
            // Rewrite the entry in place (enabled, without a visual): its
            // first line keeps what stands before it, its last line what
            // stands after it, and lines between them go.
            const Entry &e = entries[found];
            Line merged{lines[e.begin.line].body.substr(0, e.begin.col) + entry
                            + lines[e.end.line].body.substr(e.end.col),
                        lines[e.end.line].terminator};
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(e.begin.line + 1),
                        lines.begin() + static_cast<std::ptrdiff_t>(e.end.line + 1));
            lines[e.begin.line] = merged;
            index = static_cast<int>(found);
        } else {
            // Put the entry at the front of the list, so no existing line
            // needs a change when the key's line only opens the value.
            Line &first = lines[programs->first];
            const std::string rest = first.body.substr(programs->valueStart);
            const bool restBlank = rest.find_first_not_of(" \t") == std::string::npos;
            const bool opensOnly = first.continues()
                && rest.substr(0, rest.size() - 1).find_first_not_of(" \t") == std::string::npos;
            const std::string terminator = first.terminator.empty() ? "\n" : first.terminator;
            if (opensOnly) {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(programs->first + 1),
                             Line{"  " + entry + "  \\n\\", terminator});
            } else {
                const std::string key = first.body.substr(0, programs->valueStart);
                std::vector<Line> added{{key + "\t\t\t\t\t\t\t\t      \\", terminator}};
                if (restBlank) {
                    added.push_back({"  " + entry + "  \\n", first.terminator});
                } else {
                    added.push_back({"  " + entry + "  \\n\\", terminator});
                    added.push_back({rest, first.terminator});
                }
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(programs->first));
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(programs->first),
                             added.begin(), added.end());
            }
            index = 0;
        }
    }

    programs = findResource(lines, "programs");
    setSimpleValue(lines, "mode", "one", programs->first);
    programs = findResource(lines, "programs");
    setSimpleValue(lines, "selected", std::to_string(index), programs->first);
    return joinLines(lines);
}

} // namespace tavrel
