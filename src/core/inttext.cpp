/*
 * Reads integers from text through one parser, tryStrToInt, which answers bad text with an empty
 * optional. It moves a single index forward: past leading spaces, then either past a hexadecimal
 * prefix or past a sign to decimal digits. StrToInt turns an empty result into an exception and
 * flagFromText turns it into false, so all three accept exactly the same texts.
 */
#include "core/inttext.h"

#include "core/errors.h"

#include <string>

namespace tavrel {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text)
{
    std::size_t i = 0;
    // Only the space character is skipped, not tabs.
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return std::nullopt;

    // Hexadecimal: "$", "x", "X", "0x", "0X", never with a sign.
    std::size_t hexStart = std::string_view::npos;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X')
        hexStart = i + 1;
    else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        hexStart = i + 2;
    if (hexStart != std::string_view::npos) {
        // A bare prefix such as "$" or "0x" has no digits and is refused.
        if (hexStart == text.size())
            return std::nullopt;
        std::uint32_t value = 0;
        int significant = 0;
        for (std::size_t k = hexStart; k < text.size(); ++k) {
            const int d = hexDigit(text[k]);
            if (d < 0)
                return std::nullopt;
            if (significant == 0 && d == 0)
                continue;   // leading zeros do not count towards the eight digits
            // Counting before the shift keeps value within 32 bits: "$0012345678" passes with
            // eight significant digits, while "$123456789" is refused at the ninth instead of
            // losing its top digit.
            if (++significant > 8)
                return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(value);   // the 32-bit pattern, FFFFFFFF is -1
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // A sign needs at least one digit after it, so "-" alone is refused; "-$10" fails in the loop
    // below because '$' is not a decimal digit.
    if (i == text.size())
        return std::nullopt;
    // Magnitude up to 2^31, checked digit by digit so it never overflows.
    constexpr std::int64_t limit = 2147483648LL;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // The limit itself is valid only with a minus: "-2147483648" is accepted, "2147483648" is not.
    if (!negative && magnitude == limit)
        return std::nullopt;
    // The negation is done in 64 bits, where 2147483648 still has a positive form, and only the
    // result is narrowed.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t StrToInt(std::string_view text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw ConversionError(std::string(text));
}

bool flagFromText(std::string_view text)
{
    const auto value = tryStrToInt(text);
    return value && *value != 0;
}

} // namespace tavrel
