// The INI engine's text rules. The files themselves: tests/platform/test_posixfiles.cpp.
#include "core/errors.h"
#include "core/inifile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>

using namespace tavrel;

namespace {

struct ReadCase {
    const char *why;
    std::string content;
    std::string section;
    std::string key;
    std::string expected;   // the default is "<def>"
};

// Rows that expect "<def>" show what counts as absent, while an empty value is found and returned
// as empty. With a duplicate section only the first is searched: a key that stands just in the
// second gives the default. The row with a NUL passes its length, 10 bytes, because a string built
// from the bare literal would end at the NUL.
const ReadCase readCases[] = {
    {"empty file gives the default", "", "s", "k", "<def>"},
    {"absent section", "[t]\nk=1\n", "s", "k", "<def>"},
    {"absent key", "[s]\nj=1\n", "s", "k", "<def>"},
    {"section and key case-blind", "[SeTTings]\nLATIN=1\n", "settings", "latin", "1"},
    {"blanks around key and value", "[s]\n \tk \t=  v w \t\n", "s", "k", "v w"},
    {"blanks inside the header", "[ s ]\nk=1\n", "s", "k", "1"},
    {"empty value is not the default", "[s]\nk=\n", "s", "k", ""},
    {"first '=' splits", "[s]\nk=a=b\n", "s", "k", "a=b"},
    {"double quotes removed", "[s]\nk=\" a \"\n", "s", "k", " a "},
    {"single quotes removed", "[s]\nk='x'\n", "s", "k", "x"},
    {"mismatched quotes kept", "[s]\nk=\"x'\n", "s", "k", "\"x'"},
    {"a lone quote kept", "[s]\nk=\"\n", "s", "k", "\""},
    {"semicolon comment is no key", "[s]\n;k=1\n", "s", "k", "<def>"},
    {"hash comment is no key", "[s]\n  #k=1\n", "s", "k", "<def>"},
    {"key before any section unseen", "k=1\n[s]\n", "s", "k", "<def>"},
    {"key of the next section unseen", "[s]\n[t]\nk=1\n", "s", "k", "<def>"},
    {"duplicate key: first wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
    {"duplicate section: first wins", "[s]\nj=1\n[S]\nk=2\n", "s", "k", "<def>"},
    {"CRLF is not part of the value", "[s]\r\nk=5\r\n", "s", "k", "5"},
    {"last line without newline", "[s]\nk=5", "s", "k", "5"},
    {"header text after ']' ignored", "[s] junk\nk=5\n", "s", "k", "5"},
    {"line without '=' is no key", "[s]\nk\nk=3\n", "s", "k", "3"},
    {"NUL is an ordinary byte", std::string("[s]\nk=a\0b\n", 10), "s", "k", std::string("a\0b", 3)},
    {"byte-order mark before the header", "\xEF\xBB\xBF[s]\r\nk=5\r\n", "s", "k", "5"},
    {"byte-order mark before a key of no section", "\xEF\xBB\xBFk=1\n[s]\n", "s", "k", "<def>"},
    {"value cut at 2047 bytes", "[s]\nk=" + std::string(5000, 'v') + "\n", "s", "k",
     std::string(2047, 'v')},
};

class IniReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTable, reads)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(IniFile::readFromText(c.content, c.section, c.key, "<def>"), c.expected) << c.why;
}

// Supplies the rows; without it the TEST_P above has no cases to run. The generated test names
// carry just an index, so the why text tells which row failed.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTable, ::testing::ValuesIn(readCases));

// The two texts are whole files, so a row also checks that bytes outside the written line stay as
// they were.
struct WriteCase {
    const char *why;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

// A replaced line is written anew as key=value: "  Key =  old  " becomes "Key=new", losing its
// blanks but keeping the file's spelling of the key. A new key goes after the section's last key
// line, or straight after the header when there is none, which is why it lands above a comment
// there. Line ends follow the file, and a replaced last line without a newline stays without one.
const WriteCase writeCases[] = {
    {"creates section and key", "", "s", "k", "v", "[s]\nk=v\n"},
    {"replaces in place, keeps the key's spelling and the other lines",
     "; top\n[S]\n# c\n  Key =  old  \nz=1\n", "s", "key", "new", "; top\n[S]\n# c\nKey=new\nz=1\n"},
    {"adds after the last key, before the section's blank lines",
     "[a]\nx=1\n\n[b]\ny=2\n", "a", "k", "v", "[a]\nx=1\nk=v\n\n[b]\ny=2\n"},
    {"adds after the header of a section without keys", "[a]\n\n[b]\n", "a", "k", "v",
     "[a]\nk=v\n\n[b]\n"},
    {"adds a section after a file without final newline", "[a]\nx=1", "s", "k", "v",
     "[a]\nx=1\n[s]\nk=v\n"},
    {"adds after an unterminated last key line", "[s]\nx=1", "s", "k", "v", "[s]\nx=1\nk=v\n"},
    {"replaces an unterminated last key line", "[s]\nk=1", "s", "k", "22", "[s]\nk=22"},
    {"CRLF file gets CRLF lines", "[s]\r\nx=1\r\n", "s", "k", "v", "[s]\r\nx=1\r\nk=v\r\n"},
    {"CRLF kept on a replaced line", "[s]\r\nk=1\r\n", "s", "k", "2", "[s]\r\nk=2\r\n"},
    {"new section in a CRLF file", "[a]\r\n", "s", "k", "v", "[a]\r\n[s]\r\nk=v\r\n"},
    {"duplicate key: only the first replaced", "[s]\nk=1\nk=2\n", "s", "k", "9", "[s]\nk=9\nk=2\n"},
    {"duplicate section: the first gets the key", "[s]\nx=1\n[t]\n[s]\n", "s", "k", "v",
     "[s]\nx=1\nk=v\n[t]\n[s]\n"},
    {"comment that looks like the key is kept", "[s]\n;k=1\n", "s", "k", "v", "[s]\nk=v\n;k=1\n"},
    {"same key in another section untouched", "[t]\nk=1\n", "s", "k", "v", "[t]\nk=1\n[s]\nk=v\n"},
    {"newlines in a value cannot add lines", "", "s", "k", "a\nb\rc", "[s]\nk=a b c\n"},
    {"byte-order mark kept in front", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "s", "k", "2",
     "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
    {"file of only a byte-order mark", "\xEF\xBB\xBF", "s", "k", "v", "\xEF\xBB\xBF[s]\nk=v\n"},
    {"other bytes kept, NUL included", std::string("[o]\nq=\0\xff\n", 9), "s", "k", "v",
     std::string("[o]\nq=\0\xff\n[s]\nk=v\n", 17)},
};

class IniWriteTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTable, writes)
{
    const WriteCase &c = GetParam();
    EXPECT_EQ(IniFile::writeToText(c.before, c.section, c.key, c.value), c.after) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTable, ::testing::ValuesIn(writeCases));

// Noise made of the bytes that matter to the parser: whatever the file holds, a
// written value reads back and the text outside the section's key line survives.
TEST(IniText, noiseNeverBreaksWriteThenRead)
{
    // The length is passed because the text holds a NUL, where the plain constructor would stop.
    const std::string alphabet = std::string("[]=;#\r\n \t\"'kKsSab\0\xff", 20);
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round number leads back to the same noise on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string noise;
        // Lengths run from 0 to 199, so empty text can occur as well.
        const int length = static_cast<int>(rng() % 200);
        for (int i = 0; i < length; ++i)
            noise += alphabet[rng() % alphabet.size()];
        const std::string written = IniFile::writeToText(noise, "s", "k", "value 1");
        ASSERT_EQ(IniFile::readFromText(written, "s", "k", "<def>"), "value 1") << round;
        // Section a may or may not exist in the noise; either way, writing to section s must not
        // change what is read from it.
        ASSERT_EQ(IniFile::readFromText(written, "a", "k", "<def>"),
                  IniFile::readFromText(noise, "a", "k", "<def>"))
            << round;
    }
    // Several keys written in one pass give the text of writing them one by one.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"k", "1"}, {"b", "2"}, {"K", "3"}, {"new", "4"}, {"a", "5"}};
    // "k" and "K" are the same key, so the single pass must let the later value win. Starting from
    // empty text, both ways give [s] followed by k=3, b=2, new=4 and a=5, with the first spelling
    // kept.
    for (int round = 0; round < 3000; ++round) {
        std::string noise;
        const int length = static_cast<int>(rng() % 200);
        for (int i = 0; i < length; ++i)
            noise += alphabet[rng() % alphabet.size()];
        std::string oneByOne = noise;
        for (const auto &[key, value] : keys)
            oneByOne = IniFile::writeToText(oneByOne, "s", key, value);
        ASSERT_EQ(IniText(noise).withValues("s", keys), oneByOne) << round;
    }
    // Three million bytes without a newline or '=' are neither header nor key, so reading gives
    // the default. Writing first ends that line, then adds the section, and must keep the line
    // whole: the 2047-byte cut applies to values being read.
    const std::string longLine(3'000'000, 'x');
    EXPECT_EQ(IniFile::readFromText(longLine, "s", "k", "d"), "d");
    EXPECT_EQ(IniFile::writeToText(longLine, "s", "k", "v"), longLine + "\n[s]\nk=v\n");
}

} // namespace

// A text short enough to live inside the string itself moves to another
// buffer with its IniText (as a file loaded into an optional does): the
// sections must still be found in the moved copy.
TEST(IniText, shortTextStillReadsAfterItsTextIsMoved)
{
    // The texts are 8, 13 and 10 bytes long, short enough for the usual library strings to hold
    // them inside the object, where a move copies the bytes to a new address. They cover a key
    // found, a section without keys, and a byte-order mark with an unterminated last line.
    for (const std::string content : {"[s]\nk=v\n", "[TSaverForm]\n", "\xEF\xBB\xBF[a]\nb=c"}) {
        IniText original(content);
        IniText moved(std::move(original));
        std::optional<IniText> held;
        held.emplace(std::move(moved));
        // Copying is checked as well as moving, since a copy needs sections that refer to its own
        // text.
        const IniText copy = *held;
        // The cast gives both pointers one type, without which the braced list has no single
        // element type to deduce.
        for (const IniText *text : {static_cast<const IniText *>(&*held), &copy}) {
            EXPECT_EQ(text->readString("s", "k", "-"), content == "[s]\nk=v\n" ? "v" : "-");
            EXPECT_EQ(text->readString("a", "b", "-"), content.ends_with("b=c") ? "c" : "-");
        }
    }
}
