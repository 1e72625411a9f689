#include "core/mode.h"

namespace tavrel {

SaverMode parseMode(const std::vector<std::string> &args)
{
    if (args.empty())
        return ModeConfigureNoArgs;
    const std::string &first = args.front();
    if (first.size() < 2)
        return ModeRun;
    char c = first[1];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
    case 'C': return ModeConfigure;
    case 'P': return ModePreview;
    default: return ModeRun;
    }
}

namespace {
bool isHostedWord(const std::string &a)
{
    return a == "-root" || a == "--root" || a == "-window-id" || a == "--window-id" || a.starts_with("--window-id=");
}
} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &args)
{
    CommandLine cl;
    // Only the first argument decides the mode: an xscreensaver word counts
    // there (as the registration writes it) and nowhere else.
    if (args.empty() || !isHostedWord(args.front())) {
        cl.mode = parseMode(args);
        if (cl.mode == ModePreview && args.size() >= 2)
            cl.previewArg = args[1];
        cl.startedOnIdle = cl.mode == ModeRun && args.size() >= 2 && args[1] == OnIdleWord;
        return cl;
    }
    // Hosted: the words after the first still say which window (a settings
    // tool's preview may add -window-id after the registered -root).
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-window-id" || a == "--window-id") {
            cl.hostWindowArg = i + 1 < args.size() ? args[i + 1] : std::string();
            ++i;   // the id is a value, not another word
        } else if (a.starts_with("--window-id=")) {
            cl.hostWindowArg = a.substr(12);
        }
    }
    cl.hosted = true;
    cl.hostRoot = !cl.hostWindowArg;
    cl.mode = ModeRun;
    return cl;
}

std::optional<std::uint32_t> parseWindowId(std::string_view text)
{
    unsigned base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace tavrel
