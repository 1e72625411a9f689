// Registration in ~/.xscreensaver on any file text. Input: one byte choosing the
// program's path, then the file. Checked against a reader of its own that takes
// the file the way xscreensaver does:
//  - nothing crashes and nothing is refused (a file is always editable);
//  - a second registration of the same path changes nothing;
//  - every physical line outside the first programs, mode and selected settings
//    is kept, byte for byte and in order (a wholly blank file gives a new one);
//  - the programs list keeps every other entry in order, holds ours at the
//    index "selected" names, and mode is "one".
#include "core/xscreensaverconfig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char *const Paths[] = {
    "/opt/tavrel/Tavrel.scr",
    "/home/a b/Tavrel.scr",
    "/home/o'brien/back\\slash/T.scr",
    "/home/j\xc3\xbcrgen/$HOME/%s\t/Tavrel.scr",
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Physical lines: raw is the bytes before the "\n", text the same without a
// "\r" before the "\n" (the way the line is read).
struct PhysicalLine {
    std::string raw, text;
};

std::vector<PhysicalLine> physicalLines(const std::string &content)
{
    std::vector<PhysicalLine> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        if (nl == std::string::npos)
            nl = content.size();
        PhysicalLine line{content.substr(pos, nl - pos), content.substr(pos, nl - pos)};
        if (!line.text.empty() && line.text.back() == '\r' && nl < content.size())
            line.text.pop_back();
        lines.push_back(std::move(line));
        pos = nl + 1;
    }
    return lines;
}

struct Setting {
    std::string key;
    std::size_t first = 0, last = 0;   // physical lines
    std::string value;                 // continuations joined, escapes undone
};

std::vector<Setting> settingsOf(const std::vector<PhysicalLine> &lines)
{
    std::vector<Setting> settings;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t last = i;
        std::string joined = lines[i].text;
        while (!lines[last].text.empty() && lines[last].text.back() == '\\' && last + 1 < lines.size()) {
            joined.pop_back();
            joined += lines[++last].text;
        }
        std::size_t p = 0;
        while (p < joined.size() && isBlank(joined[p]))
            ++p;
        const std::size_t colon = joined.find(':', p);
        if (p < joined.size() && joined[p] != '#' && joined[p] != '!' && colon != std::string::npos) {
            std::size_t keyEnd = p;
            while (keyEnd < colon && !isBlank(joined[keyEnd]))
                ++keyEnd;
            bool onlyBlanks = true;
            for (std::size_t k = keyEnd; k < colon; ++k)
                onlyBlanks = onlyBlanks && isBlank(joined[k]);
            if (onlyBlanks && keyEnd > p) {
                std::string value;
                const std::string raw = joined.substr(colon + 1);
                for (std::size_t k = 0; k < raw.size(); ++k) {
                    if (raw[k] == '\\' && k + 1 < raw.size()) {
                        const char e = raw[++k];
                        value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                    } else {
                        value += raw[k];
                    }
                }
                settings.push_back({joined.substr(p, keyEnd - p), i, last, value});
            }
        }
        i = last;
    }
    return settings;
}

const Setting *firstOf(const std::vector<Setting> &settings, std::string_view key)
{
    for (const Setting &s : settings) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}

std::string trimmedAll(const std::string &s)
{
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::vector<std::string> entriesOf(const Setting *programs)
{
    std::vector<std::string> entries;
    if (!programs)
        return entries;
    std::size_t pos = 0;
    const std::string &v = programs->value;
    while (pos <= v.size()) {
        std::size_t nl = v.find('\n', pos);
        if (nl == std::string::npos)
            nl = v.size();
        std::string entry = trimmedAll(v.substr(pos, nl - pos));
        if (!entry.empty())
            entries.push_back(std::move(entry));
        pos = nl + 1;
    }
    return entries;
}

// The entry's name as xscreensaver lists it: [-] [visual:] "Name" command.
std::optional<std::string> nameOf(const std::string &entry)
{
    std::size_t p = 0;
    auto skip = [&] {
        while (p < entry.size() && isBlank(entry[p]))
            ++p;
    };
    skip();
    if (p < entry.size() && entry[p] == '-') {
        ++p;
        skip();
    }
    std::size_t q = p;
    while (q < entry.size() && !isBlank(entry[q]) && entry[q] != '"')
        ++q;
    if (q > p && entry[q - 1] == ':') {
        p = q;
        skip();
    }
    if (p >= entry.size() || entry[p] != '"')
        return std::nullopt;
    const auto close = entry.find('"', p + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return entry.substr(p + 1, close - p - 1);
}

#define check(ok)                                                                          \
    do {                                                                                   \
        if (!(ok)) {                                                                       \
            std::fprintf(stderr, "property failed: %s (line %d)\n", #ok, __LINE__);         \
            std::abort();                                                                  \
        }                                                                                  \
    } while (false)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::string path = Paths[data[0] % (sizeof Paths / sizeof Paths[0])];
    const std::string config(reinterpret_cast<const char *>(data) + 1, size - 1);

    const std::string once = tavrel::registerDisplayMode(config, path);
    check(tavrel::registerDisplayMode(once, path) == once);

    const std::vector<PhysicalLine> before = physicalLines(config);
    const std::vector<PhysicalLine> after = physicalLines(once);
    const std::vector<Setting> settingsBefore = settingsOf(before);
    const std::vector<Setting> settingsAfter = settingsOf(after);

    // Lines that are not ours: kept in order.
    std::vector<bool> ours(before.size(), false);
    for (const char *key : {"programs", "mode", "selected"}) {
        if (const Setting *s = firstOf(settingsBefore, key)) {
            for (std::size_t i = s->first; i <= s->last; ++i)
                ours[i] = true;
        }
    }
    // A wholly blank file holds nothing to keep; it gives a minimal new file.
    const bool blank = config.find_first_not_of(" \t\r\n") == std::string::npos;
    std::size_t at = 0;
    for (std::size_t i = 0; i < before.size() && !blank; ++i) {
        if (ours[i])
            continue;
        while (at < after.size() && after[at].raw != before[i].raw)
            ++at;
        check(at < after.size());
        ++at;
    }

    const Setting *mode = firstOf(settingsAfter, "mode");
    check(mode && trimmedAll(mode->value) == "one");
    const Setting *selected = firstOf(settingsAfter, "selected");
    check(selected != nullptr);
    const std::string index = trimmedAll(selected->value);
    check(!index.empty() && index.size() < 6 && index.find_first_not_of("0123456789") == std::string::npos);
    const std::size_t chosen = static_cast<std::size_t>(std::stoul(index));

    std::vector<std::string> listBefore = entriesOf(firstOf(settingsBefore, "programs"));
    std::vector<std::string> listAfter = entriesOf(firstOf(settingsAfter, "programs"));
    check(chosen < listAfter.size());
    check(listAfter[chosen].rfind(std::string("\"") + tavrel::DisplayModeName + "\"", 0) == 0);
    listAfter.erase(listAfter.begin() + static_cast<std::ptrdiff_t>(chosen));
    for (std::size_t i = 0; i < listBefore.size(); ++i) {
        if (nameOf(listBefore[i]) == std::string(tavrel::DisplayModeName)) {
            listBefore.erase(listBefore.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    check(listAfter == listBefore);
    return 0;
}
