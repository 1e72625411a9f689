/*
 * Checks how the program's arguments become a start mode, and how the text of a window id becomes
 * a number. parseMode looks at one character of the first argument. parseCommandLine gives the
 * same modes but also keeps the preview's argument and recognises the words that switch to hosted
 * mode. It hands window ids on as plain text, and parseWindowId is the strict conversion tested on
 * its own at the end.
 */
#include "core/mode.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// The arguments exclude the program name, so an empty list means the program was started with
// nothing after it.
struct ModeCase {
    const char *name;
    std::vector<std::string> args;
    SaverMode mode;
};

} // namespace

TEST(ParseMode, OnlyTheSecondCharacterOfTheFirstArgumentDecides)
{
    // An empty list and an empty first argument differ: the first opens the settings, the second
    // runs. Running is also the fallback for unknown letters and for arguments too short to have a
    // second character. So "cs" is decided by its s and "c" alone has nothing to decide by.
    const ModeCase cases[] = {
        {"no argument opens the settings", {}, ModeConfigureNoArgs},
        {"/c", {"/c"}, ModeConfigure},
        {"upper case C", {"/C"}, ModeConfigure},
        {"text after the letter is ignored", {"/c:1234"}, ModeConfigure},
        {"dash prefix", {"-c"}, ModeConfigure},
        {"any first character is dropped", {"xc"}, ModeConfigure},
        {"/s", {"/s"}, ModeRun},
        {"-S", {"-S"}, ModeRun},
        {"/a has no password handling", {"/a"}, ModeRun},
        {"unknown letter runs", {"/q"}, ModeRun},
        {"/p", {"/p", "1234"}, ModePreview},
        {"/P without its id is still preview", {"/P"}, ModePreview},
        {"/p:1234 as one argument", {"/p:1234"}, ModePreview},
        {"first character c is not the deciding one", {"cs"}, ModeRun},
        {"only the first argument counts", {"/s", "/c"}, ModeRun},
        {"slash alone runs", {"/"}, ModeRun},
        {"c alone runs", {"c"}, ModeRun},
        {"empty argument runs", {""}, ModeRun},
        {"non-ASCII letter is not upper-cased", {"/\xe7"}, ModeRun},
    };
    for (const ModeCase &c : cases)
        EXPECT_EQ(parseMode(c.args), c.mode) << c.name;
}

TEST(ParseCommandLine, PreviewKeepsItsSecondArgumentAsText)
{
    // The third argument is there to show that extra words do not disturb the preview argument.
    CommandLine cl = parseCommandLine({"/p", "1234", "extra"});
    EXPECT_EQ(cl.mode, ModePreview);
    EXPECT_EQ(cl.previewArg, std::optional<std::string>("1234"));
    EXPECT_FALSE(cl.hosted);

    cl = parseCommandLine({"/p"});
    EXPECT_EQ(cl.mode, ModePreview);
    EXPECT_FALSE(cl.previewArg.has_value()) << "a missing id must be told from an empty one";

    cl = parseCommandLine({"/s", "1234"});
    EXPECT_EQ(cl.mode, ModeRun);
    EXPECT_FALSE(cl.previewArg.has_value()) << "the second argument only matters in preview";
}

TEST(ParseCommandLine, XscreensaverWordsSwitchToHostedMode)
{
    struct HostCase {
        // Shown when a row fails, since several rows differ by a single dash or letter.
        const char *name;
        std::vector<std::string> args;
        bool hosted, root;
        // No value means that no window was named; empty text means that -window-id was given
        // without an id.
        std::optional<std::string> window;
    };
    // Hosted words count only when the first argument is one of them, and they must match exactly,
    // including case. From then on the remaining arguments are read too: a window id turns the
    // root flag off again, and a later id replaces an earlier one. The argument after -window-id
    // is taken as the id whatever it says, so "-window-id -root" asks for a window called "-root".
    const HostCase cases[] = {
        {"-root", {"-root"}, true, true, std::nullopt},
        {"--root", {"--root"}, true, true, std::nullopt},
        {"-window-id", {"-window-id", "0x400007"}, true, false, "0x400007"},
        {"--window-id", {"--window-id", "123"}, true, false, "123"},
        {"--window-id=", {"--window-id=77"}, true, false, "77"},
        {"not after another first argument", {"-nice", "10", "-root"}, false, false, std::nullopt},
        {"window id wins over root", {"-root", "-window-id", "9"}, true, false, "9"},
        {"the id after -window-id is not read as a word", {"-window-id", "-root"}, true, false,
         "-root"},
        {"last window id counts", {"-window-id", "1", "-window-id", "2"}, true, false, "2"},
        {"missing id gives empty text", {"-window-id"}, true, false, ""},
        {"-rootx is not a hosted word", {"-rootx"}, false, false, std::nullopt},
        {"-Root is not a hosted word", {"-Root"}, false, false, std::nullopt},
        {"-window-id=5 single dash is not a hosted word", {"-window-id=5"}, false, false,
         std::nullopt},
        {"/s", {"/s"}, false, false, std::nullopt},
    };
    for (const HostCase &c : cases) {
        const CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.hosted, c.hosted) << c.name;
        EXPECT_EQ(cl.hostRoot, c.root) << c.name;
        EXPECT_EQ(cl.hostWindowArg, c.window) << c.name;
        // The mode is compared for hosted rows alone; the others follow the letter rule tested
        // above.
        if (c.hosted) {
            EXPECT_EQ(cl.mode, ModeRun) << c.name;
            EXPECT_FALSE(cl.previewArg.has_value()) << c.name;
        }
    }
}

TEST(ParseCommandLine, OnlyTheFirstArgumentDecidesTheMode)
{
    // Hosted words after a configure, run or preview argument change nothing.
    struct ModeCase {
        // This local type hides the ModeCase declared at the top, which has no preview argument.
        std::vector<std::string> args;
        SaverMode mode;
        std::optional<std::string> previewArg;
    };
    // The preview takes its second argument as it stands, so "/p -root" keeps "-root" as the
    // preview text and does not become hosted.
    const ModeCase cases[] = {
        {{"/c", "-root"}, ModeConfigure, std::nullopt},
        {{"/s", "-root"}, ModeRun, std::nullopt},
        {{"/s", "--window-id", "6"}, ModeRun, std::nullopt},
        {{"/p", "5", "-window-id", "6"}, ModePreview, "5"},
        {{"/p", "-root"}, ModePreview, "-root"},
    };
    for (const ModeCase &c : cases) {
        const CommandLine cl = parseCommandLine(c.args);
        // Each row needs at least two arguments, because the failure text reads args[1].
        EXPECT_FALSE(cl.hosted) << c.args.front() << ' ' << c.args[1];
        EXPECT_EQ(cl.mode, c.mode) << c.args.front() << ' ' << c.args[1];
        EXPECT_EQ(cl.previewArg, c.previewArg) << c.args.front() << ' ' << c.args[1];
        EXPECT_FALSE(cl.hostWindowArg.has_value());
    }
}

// Stricter than tryStrToInt: blanks, signs and the bare x prefix are refused, and the range is
// unsigned, so 4294967295 is valid and 4294967296 is not.
TEST(ParseWindowId, DecimalOrHexadecimalIn32Bits)
{
    struct IdCase {
        const char *text;
        std::optional<std::uint32_t> id;
    };
    // Leading zeros do not make a number octal or too long: "000017" is 17, and "0x00000000FF" is
    // 0xFF although it has ten digits.
    const IdCase cases[] = {
        {"0", 0u},
        {"1234", 1234u},
        {"000017", 17u},
        {"0x400007", 0x400007u},
        {"0XaBcD", 0xABCDu},
        {"4294967295", 0xFFFFFFFFu},
        {"0xFFFFFFFF", 0xFFFFFFFFu},
        {"0x00000000FF", 0xFFu},
        {"4294967296", std::nullopt},
        {"0x100000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12ab", std::nullopt},
        {"0x12g", std::nullopt},
        {"1e3", std::nullopt},
        {"x12", std::nullopt},
    };
    for (const IdCase &c : cases)
        EXPECT_EQ(parseWindowId(c.text), c.id) << '"' << c.text << '"';
}
