#pragma once
// Integer text as the settings file, the flags and the stored position use it:
// leading space characters skipped (not tabs); "+"/"-" then decimal digits (32-bit signed range), or
// "$", "x", "X", "0x", "0X" then at most eight significant hex digits taken as a
// 32-bit pattern; nothing may follow the digits; empty text is not a number.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrel {

std::optional<std::int32_t> tryStrToInt(std::string_view text);

// Throws ConversionError naming the text.
std::int32_t StrToInt(std::string_view text);

// A flag: a valid integer other than zero is true; anything else is false.
bool flagFromText(std::string_view text);

} // namespace tavrel
