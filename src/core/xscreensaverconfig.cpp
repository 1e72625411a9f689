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
// begins (just after the colon), which is on the first line unless the key
// itself was continued onto the next line.
struct Resource {
    std::size_t first = 0, last = 0;
    std::size_t valueLine = 0, valueStart = 0;
};

std::optional<Resource> findResource(const std::vector<Line> &lines, std::string_view key)
{
    // Called several times for each edit on files of thousands of lines: a
    // line that does not continue (nearly every one) is read in place, and
    // only a continued one is copied, into a buffer kept across lines.
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t last = i;
        while (last + 1 < lines.size() && lines[last].continues())
            ++last;
        // The key is read from the joined text, as xscreensaver joins the lines
        // before it looks for the colon.
        std::string_view text = lines[i].body;
        if (last > i) {
            joined.clear();
            for (std::size_t l = i; l <= last; ++l) {
                const std::string &body = lines[l].body;
                joined.append(body, 0, l < last ? body.size() - 1 : body.size());
            }
            text = joined;
        }
        std::size_t p = 0;
        while (p < text.size() && isBlank(text[p]))
            ++p;
        const bool comment = p < text.size() && (text[p] == '#' || text[p] == '!');
        if (!comment) {
            std::size_t q = p;
            while (q < text.size() && text[q] != ':' && !isBlank(text[q]))
                ++q;
            std::size_t colon = q;
            while (colon < text.size() && isBlank(text[colon]))
                ++colon;
            if (colon < text.size() && text[colon] == ':' && text.substr(p, q - p) == key) {
                // The physical line holding the colon, and the colon's column
                // in it: each line but the last gave all but its backslash.
                std::size_t l = i, start = 0;
                while (l < last && start + lines[l].body.size() - 1 <= colon) {
                    start += lines[l].body.size() - 1;
                    ++l;
                }
                // A colon that ends a continued line's text: the value starts there,
                // at the end of that line.
                return Resource{i, last, l, colon - start + 1};
            }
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
    // The value as one stream of characters, continuations dropped, each with
    // its place in the file: an escape may run over a continuation.
    struct Char {
        char c;
        Pos at;
    };
    std::vector<Char> value;
    for (std::size_t l = res.valueLine; l <= res.last; ++l) {
        const std::string &body = lines[l].body;
        std::size_t stop = body.size();
        if (l < res.last && lines[l].continues())
            --stop;
        for (std::size_t c = l == res.valueLine ? res.valueStart : 0; c < stop; ++c)
            value.push_back({body[c], Pos{l, c}});
    }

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
    for (std::size_t i = 0; i < value.size(); ++i) {
        const bool escape = value[i].c == '\\' && i + 1 < value.size();
        if (escape && value[i + 1].c == 'n') {
            finish();
            ++i;
            continue;
        }
        const std::size_t width = escape ? 2 : 1;
        if (!isBlank(value[i].c)) {
            if (!begin)
                begin = value[i].at;
            const Pos &lastChar = value[i + width - 1].at;
            end = Pos{lastChar.line, lastChar.col + 1};
        }
        if (begin) {
            for (std::size_t k = 0; k < width; ++k)
                raw += value[i + k].c;
        }
        i += width - 1;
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
    if (res->valueLine != res->first) {
        // The key itself runs over lines: one plain line takes their place.
        lines[res->first] = Line{std::string(key) + ":\t\t" + value,
                                 lines[res->last].terminator.empty() ? "\n" : lines[res->last].terminator};
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(res->first + 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(res->last + 1));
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
        Line &lastLine = lines.back();
        if (lastLine.terminator.empty()) {
            // A "\r" that ended the file becomes part of a "\r\n" ending, as
            // the reader will see it once the "\n" is there.
            lastLine.terminator = "\n";
            if (!lastLine.body.empty() && lastLine.body.back() == '\r') {
                lastLine.body.pop_back();
                lastLine.terminator = "\r\n";
            }
        }
        // A last line ending in a backslash would make the new key part of its
        // value: an empty line ends that value as the end of the file did.
        if (lines.back().continues())
            lines.push_back({"", lines.back().terminator});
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
            Line &first = lines[programs->valueLine];
            const std::string rest = first.body.substr(programs->valueStart);
            const bool restBlank = rest.find_first_not_of(" \t") == std::string::npos;
            const bool opensOnly = first.continues()
                && rest.substr(0, rest.size() - 1).find_first_not_of(" \t") == std::string::npos;
            const std::string terminator = first.terminator.empty() ? "\n" : first.terminator;
            if (opensOnly) {
                first.terminator = terminator;   // the file's last line gets its ending
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(programs->valueLine + 1),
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
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(programs->valueLine));
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(programs->valueLine),
                             added.begin(), added.end());
            }
            index = 0;
        }
    }

    // Every edit above keeps the programs key on a line of its own; should that
    // ever fail, the file is refused rather than written damaged.
    const auto programsLine = [&lines] {
        const auto found = findResource(lines, "programs");
        if (!found)
            throw Error("The xscreensaver settings could not be edited to add the display mode");
        return found->first;
    };
    setSimpleValue(lines, "mode", "one", programsLine());
    setSimpleValue(lines, "selected", std::to_string(index), programsLine());
    return joinLines(lines);
}

} // namespace tavrel
