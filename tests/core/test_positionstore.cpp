// The position store: file name, keys in order, restore rules.
#include "core/errors.h"
#include "core/positionstore.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrel;
using tavrel::test::TempDir;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

namespace {

// Left and top are not set here, nor are the show command, pixels per inch and the maximised
// position. The expected text of the first save test therefore also fixes their defaults: 0, 0, 1,
// 96 and -1.
WindowPlacement fullScreen1024()
{
    WindowPlacement p;
    p.screenWidth = 1024;
    p.screenHeight = 768;
    p.right = 1024;
    p.bottom = 768;
    return p;
}

TEST(PositionStore, fileNameFollowsTheExecutable)
{
    // The folder is dropped and just the last extension is replaced, so "my.saver.scr" keeps its
    // inner dot. A name without an extension gains one.
    EXPECT_EQ(PositionStore::fileNameFor("Tavrel.scr"), "Tavrel.INI");
    EXPECT_EQ(PositionStore::fileNameFor("/opt/tavrel/Tavrel.scr"), "Tavrel.INI");
    EXPECT_EQ(PositionStore::fileNameFor("my.saver.scr"), "my.saver.INI");
    EXPECT_EQ(PositionStore::fileNameFor("Tavrel"), "Tavrel.INI");
}

TEST(PositionStore, saveWritesEveryKeyInOrderAndRestores)
{
    TempDir tmp;
    PositionStore store(tmp.file("Tavrel.INI"));
    store.save(fullScreen1024(), false, 20000);
    // Compared byte for byte, so key order and line ends count as well as values. Both positions
    // are written twice, under a key with the screen size and under a plain one.
    EXPECT_EQ(readBytes(store.path()),
              "[TSaverForm]\n"
              "FormVersion=0\n"
              "Flags=0\n"
              "ShowCmd=1\n"
              "PixelsPerInch=96\n"
              "MinMaxPos(1024x768)=-1,-1,-1,-1\n"
              "MinMaxPos=-1,-1,-1,-1\n"
              "NormPos(1024x768)=0,0,1024,768\n"
              "NormPos=0,0,1024,768\n"
              "Visible=0\n"
              "ScrollBar1_Position=20000\n");
    EXPECT_EQ(store.restorePosition(0), 20000);
    // The 5 and 6 are the current edges, used as fallbacks. Getting 0 and 0 back proves that the
    // edges were read from the file.
    const RestoredPlacement placed = store.restorePlacement(1024, 768, 96, 5, 6);
    EXPECT_TRUE(placed.found);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.showCmd, 1);

    // A second save (close runs twice) replaces the values, adds no lines.
    store.save(fullScreen1024(), true, 123);
    const std::string again = readBytes(store.path());
    EXPECT_NE(again.find("Visible=1\nScrollBar1_Position=123\n"), std::string::npos);
    // One section line plus ten keys. A save that appended instead of replacing would raise the
    // count.
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 11);
}

TEST(PositionStore, saveKeepsOtherSections)
{
    TempDir tmp;
    const std::string other = "[TSetupForm]\r\nFormVersion=3\r\n";
    // The existing file differs from the store's name in case alone. The save must find and update
    // it, not create a second file beside it.
    writeBytes(tmp.file("tavrel.ini"), other);
    PositionStore store(tmp.file("Tavrel.INI"));
    store.save(fullScreen1024(), false, 7);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"tavrel.ini"});
    const std::string after = readBytes(tmp.file("tavrel.ini"));
    // The other section keeps its bytes, including its CRLF line ends, although the store writes
    // its own lines with LF.
    EXPECT_EQ(after.substr(0, other.size()), other);
    EXPECT_EQ(store.restorePosition(0), 7);
}

struct RestoreCase {
    const char *why;
    std::string file;   // empty: no file at all
    // Handed to restorePosition as the fallback. Rows use a value unlike the stored one, so that
    // the two can be told apart.
    int current;
    int expected;
};

// A missing key and a bad value are treated differently: without the key the current position
// stays, but a key holding text that is no integer, or nothing, gives 0. A negative FormVersion
// blocks the restore, while an unreadable one counts as 0 and lets 500 through. Section and key
// names match in any case. The noise row needs its explicit length of 7 because its first byte is
// NUL.
const RestoreCase restoreCases[] = {
    {"no file keeps the current position", "", 0, 0},
    {"no key keeps the current position", "[TSaverForm]\nFormVersion=0\n", 40, 40},
    {"stored value", "[TSaverForm]\nScrollBar1_Position=20000\n", 0, 20000},
    {"blanks around the value", "[tsaverform]\nscrollbar1_position=  31 \t\n", 0, 31},
    {"text that is no integer gives 0", "[TSaverForm]\nScrollBar1_Position=abc\n", 50, 0},
    {"empty value gives 0", "[TSaverForm]\nScrollBar1_Position=\n", 50, 0},
    {"out of range returned as is for the caller to clamp",
     "[TSaverForm]\nScrollBar1_Position=99999\n", 0, 99999},
    {"negative FormVersion restores nothing",
     "[TSaverForm]\nFormVersion=-1\nScrollBar1_Position=500\n", 3, 3},
    {"invalid FormVersion counts as 0",
     "[TSaverForm]\nFormVersion=x\nScrollBar1_Position=500\n", 3, 500},
    {"binary noise reads as no keys", std::string("\0\xff[\n=\r\n", 7), 9, 9},
};

class PositionRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(PositionRestore, restores)
{
    const RestoreCase &c = GetParam();
    TempDir tmp;
    // Skipping the write leaves the folder empty, which tests a missing file and not an empty one.
    if (!c.file.empty())
        writeBytes(tmp.file("Tavrel.INI"), c.file);
    EXPECT_EQ(PositionStore(tmp.file("Tavrel.INI")).restorePosition(c.current), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionRestore, ::testing::ValuesIn(restoreCases));

TEST(PositionStore, unreadableStoreReadsAsEmpty)
{
    TempDir tmp;
    // The path exists but cannot be read as a file. Both restore calls must then fall back as if
    // there were no store, without throwing.
    std::filesystem::create_directory(tmp.file("Tavrel.INI"));   // a folder, not a file
    PositionStore store(tmp.file("Tavrel.INI"));
    EXPECT_EQ(store.restorePosition(12), 12);
    EXPECT_FALSE(store.restorePlacement(1024, 768, 96, 0, 0).found);
}

// When nothing is found, left and top stay at the current 5 and 6 and showCmd is 1. Otherwise each
// edge falls back on its own: "a,40" gives 5 and 40.
struct PlacementCase {
    const char *why;
    std::string keys;   // lines of section TSaverForm
    bool found;
    // The stored ShowCmd is reduced to three results: 3 stays 3, 6 and 7 become 2, and the other
    // values tested, text among them, become 1. With a different PixelsPerInch even a stored 3 is
    // ignored.
    int left, top, showCmd;
};

// Current window: left 5, top 6, screen 1024x768 at 96 pixels per inch.
const PlacementCase placementCases[] = {
    {"no keys", "", false, 5, 6, 1},
    {"screen-size key wins over the plain one", "NormPos(1024x768)=10,20,0,0\nNormPos=1,2,0,0\n", true, 10, 20, 1},
    {"plain key when the screen-size key is empty", "NormPos(1024x768)=\nNormPos=1,2,0,0\n", true, 1, 2, 1},
    {"other screen size uses the plain key", "NormPos(800x600)=7,7,0,0\nNormPos=3,4\n", true, 3, 4, 1},
    {"missing number keeps the current edge", "NormPos=30\n", true, 30, 6, 1},
    {"invalid number keeps the current edge", "NormPos=a,40\n", true, 5, 40, 1},
    {"MinMaxPos alone is enough", "MinMaxPos=-1,-1,-1,-1\n", true, 5, 6, 1},
    {"other pixels per inch restores nothing", "NormPos=1,2\nPixelsPerInch=120\nShowCmd=3\n", false, 5, 6, 1},
    {"negative FormVersion restores nothing", "FormVersion=-1\nNormPos=1,2\n", false, 5, 6, 1},
    {"ShowCmd 3 maximised", "NormPos=0,0\nShowCmd=3\n", true, 0, 0, 3},
    {"ShowCmd 6 minimised", "NormPos=0,0\nShowCmd=6\n", true, 0, 0, 2},
    {"ShowCmd 7 minimised", "NormPos=0,0\nShowCmd=7\n", true, 0, 0, 2},
    {"ShowCmd 9 normal", "NormPos=0,0\nShowCmd=9\n", true, 0, 0, 1},
    {"ShowCmd 4 normal", "NormPos=0,0\nShowCmd=4\n", true, 0, 0, 1},
    {"ShowCmd text normal", "NormPos=0,0\nShowCmd=max\n", true, 0, 0, 1},
};

class PositionPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PositionPlacement, restores)
{
    const PlacementCase &c = GetParam();
    TempDir tmp;
    // The section line is always written, so the row without keys tests an empty section, not a
    // missing file.
    writeBytes(tmp.file("Tavrel.INI"), "[TSaverForm]\n" + c.keys);
    // These numbers must match the current window the table assumes; another screen size would
    // make the 1024x768 keys miss.
    const RestoredPlacement r = PositionStore(tmp.file("Tavrel.INI")).restorePlacement(1024, 768, 96, 5, 6);
    EXPECT_EQ(r.found, c.found) << c.why;
    EXPECT_EQ(r.left, c.left) << c.why;
    EXPECT_EQ(r.top, c.top) << c.why;
    EXPECT_EQ(r.showCmd, c.showCmd) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionPlacement, ::testing::ValuesIn(placementCases));

TEST(PositionStore, refusedSaveNamesTheFileAndWritesNothing)
{
    TempDir tmp;
    // The folder "missing" is never created, so the file cannot be written there.
    PositionStore store(tmp.file("missing/Tavrel.INI"));
    try {
        store.save(fullScreen1024(), false, 1);
        FAIL() << "no error";
    } catch (const WriteError &e) {
        // The message carries the full path, so the user can see which file was refused.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + tmp.file("missing/Tavrel.INI"));
    }

#ifndef _WIN32   // a full disk is made with a POSIX file-size limit
    const std::string old = "[TSaverForm]\nScrollBar1_Position=42\n";
    writeBytes(tmp.file("Tavrel.INI"), old);
    PositionStore existing(tmp.file("Tavrel.INI"));
    {
        // Eight bytes are less than the section line alone, so the save must fail partway. The
        // inner block ends the limit object's life before the checks below.
        tavrel::test::FileSizeLimit diskFull(8);
        EXPECT_THROW(existing.save(fullScreen1024(), false, 1), WriteError);
    }
    // A failed save must leave the old content whole, so the store cannot be cut short before the
    // new text is known to fit.
    EXPECT_EQ(readBytes(tmp.file("Tavrel.INI")), old);
    // No half-written helper file may stay behind in the folder either.
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"Tavrel.INI"});
#endif
}

// A store of millions of blank lines: read as no keys, never replaced.
TEST(PositionStore, absurdlyLargeStoreIsReadAsEmptyAndKept)
{
    TempDir tmp;
    // The key stands before the 8,388,608 line ends, so a reader that merely stopped early would
    // still find 42. Getting 12 back shows that the whole file is disregarded.
    const std::string huge = "[TSaverForm]\nScrollBar1_Position=42\n" + std::string(8 << 20, '\n');
    writeBytes(tmp.file("Tavrel.INI"), huge);
    PositionStore store(tmp.file("Tavrel.INI"));
    EXPECT_EQ(store.restorePosition(12), 12);
    EXPECT_FALSE(store.restorePlacement(1024, 768, 96, 0, 0).found);
    // Saving must not treat the file as empty the way reading does, since that would replace its
    // content with a fresh section. It throws instead.
    EXPECT_THROW(store.save(fullScreen1024(), false, 1), FileTooLargeError);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of eight megabytes.
    EXPECT_TRUE(readBytes(tmp.file("Tavrel.INI")) == huge);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"Tavrel.INI"});
}

} // namespace
