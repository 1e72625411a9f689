// The command line: arguments are the input split at NUL bytes. Checks the
// invariants start-up relies on and the window-id parser against a reference.
#include "core/mode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tavrel;

namespace {

bool isDec(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Takes plain decimal digits, or hex digits after 0x or 0X, with no sign or blanks; a bare "0x" is
// empty once its prefix is gone and gives nullopt.
std::optional<std::uint32_t> referenceWindowId(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (base == 10 ? !isDec(c) : !isHex(c))
            return std::nullopt;
    }
    // Leading zeros must not count towards the length limit below; one digit always stays, so
    // "000" becomes "0".
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    // At most ten decimal or eight hex digits reach strtoull, which therefore cannot overflow:
    // 4294967296 arrives whole and fails the range test instead of wrapping to 0.
    if (text.size() > (base == 10 ? 10u : 8u))
        return std::nullopt;
    const unsigned long long value = std::strtoull(std::string(text).c_str(), nullptr, base);
    if (value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

bool isHostWord(const std::string &a)
{
    // The "=" form matches by prefix, so "--window-id=" with nothing after it still counts as a
    // host word.
    return a == "-root" || a == "--root" || a == "-window-id" || a == "--window-id"
        || a.starts_with("--window-id=");
}

void checkWindowId(std::string_view text)
{
    const auto got = parseWindowId(text);
    if (got != referenceWindowId(text))
        std::abort();
    // An accepted id must read back from both spellings: 255 from "255" and from "0xFF".
    if (got) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(*got));
        if (parseWindowId(std::to_string(*got)) != got || parseWindowId(hex) != got)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> args;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    // Empty input must give no arguments at all; the loop alone would add one empty string. A
    // single NUL byte gives two empty arguments.
    if (!input.empty()) {
        std::size_t pos = 0;
        for (;;) {
            const std::size_t nul = input.find('\0', pos);
            args.emplace_back(input.substr(pos, nul == std::string_view::npos ? nul : nul - pos));
            if (nul == std::string_view::npos)
                break;
            pos = nul + 1;
        }
    }

    const SaverMode mode = parseMode(args);
    if (mode < ModeConfigure || mode > ModePreview)
        std::abort();
    // Only the second character of the first argument decides.
    if (args.empty() != (mode == ModeConfigureNoArgs))
        std::abort();
    if (!args.empty()) {
        // A first argument of one character or none has no second one to read; NUL stands in and
        // leads to ModeRun.
        const char c = args[0].size() >= 2 ? args[0][1] : '\0';
        const SaverMode want = (c == 'c' || c == 'C') ? ModeConfigure
                             : (c == 'p' || c == 'P') ? ModePreview
                                                      : ModeRun;
        if (mode != want)
            std::abort();
    }

    const CommandLine cl = parseCommandLine(args);
    if (cl.mode < ModeConfigure || cl.mode > ModePreview)
        std::abort();
    // xscreensaver's words decide only as the first argument; later ones
    // change nothing after /c, /s or /p.
    const bool firstIsHostWord = !args.empty() && isHostWord(args.front());
    if (cl.hosted) {
        if (!firstIsHostWord || cl.mode != ModeRun || cl.previewArg)
            std::abort();
        // Equal flags mean both hosts or neither: a hosted start names exactly one, the root
        // window or an id.
        if (cl.hostRoot == cl.hostWindowArg.has_value())
            std::abort();
        if (cl.hostWindowArg)
            checkWindowId(*cl.hostWindowArg);
    } else {
        if (firstIsHostWord || cl.hostRoot || cl.hostWindowArg || cl.mode != mode)
            std::abort();
        // "/p" alone must leave previewArg unset; with "/p" and "77" it must hold "77" as text.
        const bool wantPreviewArg = mode == ModePreview && args.size() >= 2;
        if (cl.previewArg.has_value() != wantPreviewArg || (wantPreviewArg && *cl.previewArg != args[1]))
            std::abort();
    }

    // Every argument goes through the id check whatever its role, so the parser is exercised
    // without a host word too.
    for (const std::string &a : args)
        checkWindowId(a);
    return 0;
}
