// Integer text against a second, independent reading of the same rules:
// leading space characters, then "+"/"-" and decimal digits within the 32-bit
// signed range, or "$", "x", "X", "0x", "0X" and one to eight significant hex
// digits taken as a 32-bit pattern; nothing after the digits.
#include "core/errors.h"
#include "core/inttext.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isDec(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool allOf(std::string_view s, bool (*pred)(char))
{
    for (char c : s) {
        if (!pred(c))
            return false;
    }
    return true;
}

std::string_view withoutLeadingZeros(std::string_view s)
{
    while (!s.empty() && s.front() == '0')
        s.remove_prefix(1);
    return s;
}

// Compares digit strings without leading zeros by length, then lexically.
bool notAbove(std::string_view digits, std::string_view limit)
{
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

std::optional<std::int32_t> reference(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    std::string_view hex;
    bool isHexForm = true;
    if (text.starts_with("0x") || text.starts_with("0X"))
        hex = text.substr(2);
    else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        hex = text.substr(1);
    else
        isHexForm = false;
    if (isHexForm) {
        if (hex.empty() || !allOf(hex, isHex))
            return std::nullopt;
        const std::string significant(withoutLeadingZeros(hex));
        if (significant.size() > 8)
            return std::nullopt;
        const unsigned long pattern = significant.empty() ? 0 : std::strtoul(significant.c_str(), nullptr, 16);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }

    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !allOf(text, isDec))
        return std::nullopt;
    const std::string digits(withoutLeadingZeros(text));
    if (!notAbove(digits, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    const long long magnitude = digits.empty() ? 0 : std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> got = tavrel::tryStrToInt(text);
    const std::optional<std::int32_t> want = reference(text);
    if (got != want)
        std::abort();

    // StrToInt agrees, throwing exactly when there is no number.
    try {
        if (tavrel::StrToInt(text) != *got)
            std::abort();
    } catch (const tavrel::ConversionError &) {
        if (got)
            std::abort();
    }
    if (tavrel::flagFromText(text) != (got && *got != 0))
        std::abort();

    // Every value read back from its own decimal text.
    if (got && tavrel::tryStrToInt(std::to_string(*got)) != got)
        std::abort();
    return 0;
}
