// Integer text of the settings file and the position store.
#include "core/errors.h"
#include "core/inttext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavrel;

namespace {

// The why text is printed when a row fails, so a row can be found without counting through the
// table.
struct IntCase {
    const char *why;
    std::string text;
    std::optional<std::int32_t> value;   // nullopt: not a valid integer
};

// Hex digits give a 32-bit pattern, not a magnitude: $FFFFFFFF is -1 and $80000000 the smallest
// int. The limit is eight significant digits, so $000000001 still reads as 1 while $100000000
// fails. A sign is accepted before decimal digits but not before a hex prefix. The last row passes
// the length 3 because a plain literal would end at the NUL and test just "1".
const IntCase intCases[] = {
    {"leading blank is skipped", " 100", 100},
    {"several leading blanks are skipped", "   7", 7},
    {"a leading tab is not skipped", "\t7", std::nullopt},
    {"trailing text is an error", "100 ms", std::nullopt},
    {"a trailing blank is an error", "100 ", std::nullopt},
    {"exponent form is an error", "1e2", std::nullopt},
    {"dollar hex", "$64", 100},
    {"0x hex", "0x64", 100},
    {"0X hex with upper digits", "0XfF", 255},
    {"x hex", "x10", 16},
    {"X hex", "X10", 16},
    {"minus zero", "-0", 0},
    {"plus sign", "+5", 5},
    {"largest int", "2147483647", 2147483647},
    {"one above the largest int", "2147483648", std::nullopt},
    {"smallest int", "-2147483648", INT32_MIN},
    {"one below the smallest int", "-2147483649", std::nullopt},
    {"huge decimal does not overflow", "99999999999999999999999", std::nullopt},
    {"decimal leading zeros", "000000000000042", 42},
    {"eight hex F are -1", "$FFFFFFFF", -1},
    {"top bit pattern", "$80000000", INT32_MIN},
    {"nine significant hex digits", "$100000000", std::nullopt},
    {"hex leading zeros do not count", "$000000001", 1},
    {"empty text", "", std::nullopt},
    {"blanks only", "   ", std::nullopt},
    {"sign only", "-", std::nullopt},
    {"dollar only", "$", std::nullopt},
    {"0x only", "0x", std::nullopt},
    {"signed hex", "-$5", std::nullopt},
    {"plus before 0x", "+0x5", std::nullopt},
    {"bad hex digit", "$1G", std::nullopt},
    {"plain zero", "0", 0},
    {"embedded NUL", std::string("1\0" "2", 3), std::nullopt},
};

class IntTextTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntTextTable, converts)
{
    const IntCase &c = GetParam();
    // Both entry points run on the same row, so they cannot drift apart: StrToInt must throw
    // exactly where tryStrToInt gives nullopt.
    EXPECT_EQ(tryStrToInt(c.text), c.value) << c.why << ": '" << c.text << "'";
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value) << c.why;
    } else {
        EXPECT_THROW(StrToInt(c.text), ConversionError) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IntTextTable, ::testing::ValuesIn(intCases));

TEST(IntText, conversionErrorQuotesTheText)
{
    // The message is compared whole, and empty text still gets its pair of quotes.
    try {
        StrToInt("abc");
        FAIL() << "no error";
    } catch (const ConversionError &e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    try {
        StrToInt("");
        FAIL() << "no error";
    } catch (const ConversionError &e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

TEST(IntText, flags)
{
    // A flag is on for an integer other than 0, so "2" and "-1" count as on. Text that is no
    // integer is off instead of an error, which is why "true" fails, and why " 1" is on but "1 "
    // is off.
    for (const char *on : {"1", "2", "-1", "$1", "0x1", " 1"})
        EXPECT_TRUE(flagFromText(on)) << on;
    for (const char *off : {"0", "", "true", "yes", "on", "$0", "1 "})
        EXPECT_FALSE(flagFromText(off)) << off;
}

} // namespace
