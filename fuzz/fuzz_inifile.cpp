// The INI text rules on any bytes. Input: section NUL key NUL value NUL content
// (content is the rest and may hold NULs). Both calls run on everything; when
// the section and key are names a file can hold, a write must read back as the
// value written and leave every other line of the content byte for byte. A
// leading UTF-8 byte-order mark changes nothing but stays in front.
#include "core/inifile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using tavrel::IniFile;

namespace {

constexpr std::size_t MaxValueLength = 2047;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool hasEdgeBlank(std::string_view s) { return !s.empty() && (isBlank(s.front()) || isBlank(s.back())); }

// A section name that a header line can carry and give back unchanged.
bool usableSection(std::string_view s)
{
    return s.find_first_of("\r\n]") == std::string_view::npos && !hasEdgeBlank(s);
}

// A key that a key line can carry and give back unchanged.
bool usableKey(std::string_view k)
{
    if (k.find_first_of("\r\n=") != std::string_view::npos || hasEdgeBlank(k))
        return false;
    return k.empty() || (k.front() != '[' && k.front() != ';' && k.front() != '#');
}

// Lines with their terminators; the last one may have none.
std::vector<std::string_view> splitLines(std::string_view s)
{
    std::vector<std::string_view> lines;
    while (!s.empty()) {
        const std::size_t nl = s.find('\n');
        const std::size_t len = nl == std::string_view::npos ? s.size() : nl + 1;
        lines.push_back(s.substr(0, len));
        s.remove_prefix(len);
    }
    return lines;
}

// The line's text as the reader sees it: without "\n" and one "\r" before it
// (or a final "\r" on an unterminated last line).
std::string_view textOf(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

std::string_view terminatorOf(std::string_view line) { return line.substr(textOf(line).size()); }

[[noreturn]] void fail() { std::abort(); }

// Input line `in` kept in the output as `out`: byte for byte, except that an
// unterminated last line may gain a terminator without changing its text.
bool kept(std::string_view in, std::string_view out, bool inIsUnterminatedLast)
{
    if (in == out)
        return true;
    return inIsUnterminatedLast && out.ends_with('\n') && textOf(in) == textOf(out);
}

// The value the reader gives back for a key line written with `value`.
std::string expectedRead(std::string_view value)
{
    std::string clean(value);
    for (char &c : clean) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    std::string_view v = trimmed(clean);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, MaxValueLength));
}

bool isWrittenKeyLine(std::string_view line, std::string_view key, std::string_view value,
                      std::string_view terminator)
{
    std::string clean(value);
    for (char &c : clean) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    if (line.size() < key.size() || !equalsNoCase(line.substr(0, key.size()), key))
        return false;
    return line.substr(key.size()) == "=" + clean + std::string(terminator);
}

void checkWrite(std::string_view content, std::string_view section, std::string_view key,
                std::string_view value)
{
    const std::string out = IniFile::writeToText(content, section, key, value);

    // Reads back: also with a default that no write could produce.
    const std::string def = "\n<absent>\n";
    if (IniFile::readFromText(out, section, key, def) != expectedRead(value))
        fail();

    const std::vector<std::string_view> in = splitLines(content);
    const std::vector<std::string_view> got = splitLines(out);
    const bool lastOpen = !in.empty() && !in.back().ends_with('\n');
    auto keptAt = [&](std::size_t i, std::string_view o) { return kept(in[i], o, lastOpen && i + 1 == in.size()); };
    // New lines follow the first line's ending ("\r" ending the file becomes "\r\n").
    const bool crlf = !in.empty()
                      && (in.front().ends_with("\r\n") || (in.size() == 1 && in.front().ends_with('\r')));
    const std::string_view eol = crlf ? "\r\n" : "\n";

    if (got.size() == in.size()) {
        // The key's line replaced in place, keeping its terminator.
        std::size_t changed = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] == got[i])
                continue;
            if (++changed > 1 || !isWrittenKeyLine(got[i], key, value, terminatorOf(in[i])))
                fail();
        }
    } else if (got.size() == in.size() + 1) {
        // One new key line; everything else in order.
        std::size_t j = 0;
        while (j < in.size() && keptAt(j, got[j]))
            ++j;
        if (!isWrittenKeyLine(got[j], key, value, eol))
            fail();
        for (std::size_t i = j; i < in.size(); ++i) {
            if (!keptAt(i, got[i + 1]))
                fail();
        }
    } else if (got.size() == in.size() + 2) {
        // A new section with its key at the end.
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (!keptAt(i, got[i]))
                fail();
        }
        if (got[in.size()] != "[" + std::string(section) + "]" + std::string(eol))
            fail();
        if (!isWrittenKeyLine(got[in.size() + 1], key, value, eol))
            fail();
    } else {
        fail();
    }

    // Writing the same value again changes nothing.
    if (IniFile::writeToText(out, section, key, value) != out)
        fail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::string_view fields[3];
    for (std::string_view &field : fields) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) {
            field = rest;
            rest = {};
        } else {
            field = rest.substr(0, nul);
            rest.remove_prefix(nul + 1);
        }
    }
    const std::string_view section = fields[0], key = fields[1], value = fields[2], content = rest;

    // Anything parses; a value read is never longer than the limit.
    const std::string read = IniFile::readFromText(content, section, key, "");
    if (read.size() > MaxValueLength)
        fail();
    const std::string written = IniFile::writeToText(content, section, key, value);

    // A byte-order mark at the start is read as if absent and kept in front.
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    std::string_view text = content;
    if (text.starts_with(Bom) && !text.substr(Bom.size()).starts_with(Bom)) {
        text.remove_prefix(Bom.size());
        if (read != IniFile::readFromText(text, section, key, ""))
            fail();
        if (written != std::string(Bom) + IniFile::writeToText(text, section, key, value))
            fail();
    }

    // (A second mark is an ordinary part of the first line: the structural check
    // below, which knows no marks, is left out then.)
    if (usableSection(section) && usableKey(key) && !text.starts_with(Bom))
        checkWrite(text, section, key, value);
    return 0;
}
