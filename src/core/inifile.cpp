/*
 * Reads and edits INI text while leaving untouched lines as they were. One line scanner serves the
 * constructor, which records where the sections lie, as well as lookups and edits, so they agree
 * on what a header, a comment or a key is. Lookups then scan just the body of the matching
 * section. An edit builds a new string and leaves the parsed text unchanged. The file class adds
 * the disk: it resolves the path, loads the whole text, and on a write hands the edited text over
 * as one replacement.
 */
#include "core/inifile.h"

#include "core/errors.h"
#include "core/fileaccess.h"

#include <algorithm>

namespace tavrel {

namespace {

// The read buffer of the classic functions is 2048 bytes with the final NUL.
constexpr std::size_t MaxValueLength = 2047;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

enum class LineKind { Other, Header, Comment, Key };

// One line of the text: its text is [begin, textEnd), the terminator ("\n" or
// "\r\n", none on an unterminated last line) runs to end.
struct Line {
    std::size_t begin = 0;
    std::size_t textEnd = 0;
    std::size_t end = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;    // section name of a header, key of a key line (trimmed)
    std::string_view value;   // raw value of a key line, trimmed
};

// The line starting at pos (pos < content.size()). Nothing is allocated, so a
// file of many short lines costs no memory beyond its text.
Line lineAt(std::string_view content, std::size_t pos)
{
    Line line;
    line.begin = pos;
    const std::size_t nl = content.find('\n', pos);
    line.end = nl == std::string_view::npos ? content.size() : nl + 1;
    line.textEnd = nl == std::string_view::npos ? content.size() : nl;
    // This also strips a "\r" that ends the file without a "\n"; the terminator is then that
    // single byte.
    if (line.textEnd > line.begin && content[line.textEnd - 1] == '\r')
        --line.textEnd;

    const std::string_view text = trimmed(content.substr(line.begin, line.textEnd - line.begin));
    if (text.empty())
        return line;
    if (text.front() == '[') {
        line.kind = LineKind::Header;
        const std::size_t close = text.find(']');
        // The name starts at index 1, so its length is close - 1: in "[ab]" the bracket is at 3
        // and the name has 2 characters.
        line.name = trimmed(text.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                          : close - 1));
    } else if (text.front() == ';' || text.front() == '#') {
        line.kind = LineKind::Comment;
    } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = trimmed(text.substr(0, eq));
        // When '=' is the last character, eq + 1 equals the size, which substr accepts, and the
        // value is empty.
        line.value = trimmed(text.substr(eq + 1));
    }
    return line;
}

std::size_t textBeginOf(std::string_view content)
{
    return content.substr(0, ByteOrderMark.size()) == ByteOrderMark ? ByteOrderMark.size() : 0;
}

std::string unquotedAndCut(std::string_view value)
{
    // The size test keeps a lone quote from being taken as both ends of a pair. Blanks inside the
    // quotes survive, as trimming came earlier.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, MaxValueLength));
}

// Ends the text so far, the content's last line, when it has no "\n". A lone
// "\r" there is already that line's ending as the reader sees it, so it only
// gets the "\n": adding a whole new ending would put the "\r" into its text.
void endLastLine(std::string &out, std::string_view eol, std::size_t textBegin)
{
    // With nothing after the byte-order mark there is no line to end, so a new file does not begin
    // with an empty line.
    if (out.size() <= textBegin || out.back() == '\n')
        return;
    out.append(out.back() == '\r' ? std::string_view("\n") : eol);
}

std::string cleanValue(std::string_view value)
{
    std::string out(value);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

} // namespace

// --- IniText ---------------------------------------------------------------------------------

IniText::IniText(std::string content) : m_content(std::move(content))
{
    const std::string_view text = m_content;
    m_textBegin = textBeginOf(text);
    for (std::size_t pos = m_textBegin; pos < text.size();) {
        const Line line = lineAt(text, pos);
        if (line.kind == LineKind::Header) {
            if (!m_headers.empty())
                m_headers.back().bodyEnd = line.begin;
            // The body provisionally runs to the end of the text; the next header, if there is
            // one, shortens it. The name is a view into text, so the pointer difference is its
            // offset.
            m_headers.push_back({static_cast<std::size_t>(line.name.data() - text.data()), line.name.size(),
                                 line.end, text.size()});
        }
        pos = line.end;
    }
}

const IniText::Header *IniText::findSection(std::string_view section) const
{
    // Headers are kept in file order, so the first of several equal sections is the one returned.
    for (const Header &header : m_headers) {
        if (equalsNoCase(std::string_view(m_content).substr(header.nameBegin, header.nameSize), section))
            return &header;
    }
    return nullptr;
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const
{
    const Header *header = findSection(section);
    if (!header)
        return std::nullopt;
    const std::string_view text = m_content;
    for (std::size_t pos = header->bodyBegin; pos < header->bodyEnd;) {
        const Line line = lineAt(text, pos);
        if (line.kind == LineKind::Key && equalsNoCase(line.name, key))
            return unquotedAndCut(line.value);
        pos = line.end;
    }
    return std::nullopt;
}

std::string IniText::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    std::optional<std::string> found = value(section, key);
    return found ? std::move(*found) : std::string(defaultValue);
}

std::string IniText::withValues(std::string_view section, const IniKeyValues &keyValues) const
{
    // The keys to write, once each: the first spelling, the last value.
    struct Pending {
        // A view into the caller's list, which outlives this call. The value is an owned string
        // because cleaning may change it.
        std::string_view key;
        std::string value;
        std::size_t lineBegin = std::string::npos;   // the key's line, when present
        std::size_t lineTextEnd = 0;
        std::string_view lineKey;
    };
    std::vector<Pending> pending;
    for (const auto &keyValue : keyValues) {
        const std::string &key = keyValue.first;
        const std::string &value = keyValue.second;
        auto same = std::find_if(pending.begin(), pending.end(),
                                 [&](const Pending &p) { return equalsNoCase(p.key, key); });
        if (same == pending.end()) {
            Pending p;
            p.key = key;
            p.value = cleanValue(value);
            pending.push_back(std::move(p));
        }
        else
            same->value = cleanValue(value);
    }

    const std::string_view text = m_content;
    std::string_view eol = "\n";
    if (m_textBegin < text.size()) {
        const Line first = lineAt(text, m_textBegin);
        // "\r\n", or a lone "\r" ending the file that a write turns into one.
        if (first.textEnd < first.end && text[first.textEnd] == '\r')
            eol = "\r\n";
    }

    // Room for the worst case, so that appending does not reallocate: 8 covers the brackets, the
    // header's ending and one for an unterminated last line; the 4 per key below covers '=' and
    // its ending.
    std::size_t extra = section.size() + 8;
    for (const Pending &p : pending)
        extra += p.key.size() + p.value.size() + 4;
    std::string out;
    out.reserve(text.size() + extra);

    const Header *header = findSection(section);
    // Without the section the old text is kept whole and the section follows it, even when there
    // are no keys to write.
    if (!header) {
        out.append(text);
        endLastLine(out, eol, m_textBegin);
        out.append("[").append(section).append("]").append(eol);
        for (const Pending &p : pending)
            out.append(p.key).append("=").append(p.value).append(eol);
        return out;
    }

    // One pass over the section: each key's first line, and where new keys go
    // (after the last key line, or after the header when there is none).
    std::size_t insertAt = header->bodyBegin;
    for (std::size_t pos = header->bodyBegin; pos < header->bodyEnd;) {
        const Line line = lineAt(text, pos);
        if (line.kind == LineKind::Key) {
            insertAt = line.end;
            for (Pending &p : pending) {
                // A key that already has its line is passed over, which leaves later duplicates
                // untouched. Pending names differ, so a line can match one at most and the search
                // may stop.
                if (p.lineBegin == std::string::npos && equalsNoCase(line.name, p.key)) {
                    p.lineBegin = line.begin;
                    p.lineTextEnd = line.textEnd;
                    p.lineKey = line.name;
                    break;
                }
            }
        }
        pos = line.end;
    }

    std::vector<const Pending *> replaced;
    for (const Pending &p : pending) {
        if (p.lineBegin != std::string::npos)
            replaced.push_back(&p);
    }
    // The copy below only moves forward, so the replacements must follow the order of the file,
    // not that of the caller's list.
    std::sort(replaced.begin(), replaced.end(),
              [](const Pending *a, const Pending *b) { return a->lineBegin < b->lineBegin; });

    // Everything before this offset in the old text has been copied or replaced.
    std::size_t copied = 0;
    auto copyUpTo = [&](std::size_t end) {
        out.append(text.substr(copied, end - copied));
        copied = end;
    };
    for (const Pending *p : replaced) {
        if (p->lineBegin >= insertAt)
            break;
        copyUpTo(p->lineBegin);
        out.append(p->lineKey).append("=").append(p->value);
        // Copying resumes at the line's terminator, which keeps its own ending: "Idle Delay =
        // 600\r\n" set to 300 becomes "Idle Delay=300\r\n". Blanks before the key and around '='
        // are dropped.
        copied = p->lineTextEnd;
    }
    copyUpTo(insertAt);
    bool ended = false;
    for (const Pending &p : pending) {
        if (p.lineBegin != std::string::npos)
            continue;
        // Needed once, before the first new key, in case the insertion point follows an
        // unterminated last line; the new lines bring their own endings.
        if (!ended) {
            endLastLine(out, eol, m_textBegin);
            ended = true;
        }
        out.append(p.key).append("=").append(p.value).append(eol);
    }
    // Copies the rest: blank lines and comments after the last key, then the following sections.
    // If nothing is left, it adds nothing.
    copyUpTo(text.size());
    return out;
}

// --- IniFile ---------------------------------------------------------------------------------

IniFile::IniFile(std::string path) : IniFile(std::move(path), FileAccess::standard()) {}

// Only the address of files is kept, so that object must outlive this one.
IniFile::IniFile(std::string path, const FileAccess &files) : m_path(std::move(path)), m_files(&files)
{
}

std::string IniFile::resolvedPath() const { return m_files->resolveCaseBlind(m_path); }

bool IniFile::exists() const
{
    try {
        return load().has_value();
    } catch (const FileTooLargeError &) {
        // Being too large to load still proves that the file is there.
        return true;
    }
}

std::optional<IniText> IniFile::load() const
{
    std::optional<std::string> content;
    try {
        content = m_files->readFile(resolvedPath(), MaxFileSize);
    } catch (const ReadError &) {
        return std::nullopt;
    }
    if (!content)
        return std::nullopt;
    return IniText(std::move(*content));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const std::optional<IniText> text = load();
    return text ? text->readString(section, key, defaultValue) : std::string(defaultValue);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    writeStrings(section, {{std::string(key), std::string(value)}});
}

void IniFile::writeStrings(std::string_view section, const IniKeyValues &keyValues)
{
    // Resolved once, so the text is read from and written to the same path even if the folder
    // changes in between.
    const std::string target = resolvedPath();
    std::optional<std::string> content;
    try {
        content = m_files->readFile(target, MaxFileSize);
    } catch (const ReadError &) {
        // A file that is there but cannot be read is never replaced by one
        // without its other lines.
        throw WriteError(target);
    }
    // No content counts as empty text, so the result is just the header and its keys, such as
    // "[s]\nk=v\n".
    const IniText text(content ? std::move(*content) : std::string());
    m_files->replaceFile(target, text.withValues(section, keyValues));
}

std::string IniFile::readFromText(std::string_view content, std::string_view section,
                                  std::string_view key, std::string_view defaultValue)
{
    return IniText(std::string(content)).readString(section, key, defaultValue);
}

std::string IniFile::writeToText(std::string_view content, std::string_view section,
                                 std::string_view key, std::string_view value)
{
    return IniText(std::string(content)).withValues(section, {{std::string(key), std::string(value)}});
}

} // namespace tavrel
