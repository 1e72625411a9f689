// The settings file tavrelsvr.ini: the saver's reader, the dialog's reader and writer.
#include "core/errors.h"
#include "core/inifile.h"
#include "core/settings.h"

#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace tavrel;
using tavrel::test::TempDir;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

namespace {

// Exercises the two readers and the one writer of the settings file on real files in a temporary
// folder, so that what the dialog saves is checked as both sides see it. The readers fill a struct
// passed by reference; the saver's reader turns text into numbers and may throw, while the
// dialog's reader keeps speed and pixels as text. The file is the shared state, so most tests
// write bytes, run a reader or the writer, then compare values, bytes and file names. The folder
// rule at the end works on plain facts and touches no file.
const char *const freshFile = tavrel::test::ShippedSettings;

// A missing file leaves both structs as the caller passed them in, which is how 77 survives and
// how the dialog keeps 50, 1 and a ticked resume. The two defaults differ: resume starts off for
// the saver.
TEST(Settings, noFileChangesNothing)
{
    TempDir tmp;
    SaverSettings saver;
    saver.interval = 77;   // a value from an earlier pass stays
    readSaverSettings(tmp.dir(), saver);
    EXPECT_EQ(saver.interval, 77u);
    EXPECT_EQ(saver.ScrollStep, 1);
    EXPECT_FALSE(saver.ResumeFromLast);

    DialogSettings dialog;
    readDialogSettings(tmp.dir(), dialog);
    EXPECT_EQ(dialog.speed, "50");
    EXPECT_EQ(dialog.pixels, "1");
    EXPECT_TRUE(dialog.resume);
    EXPECT_FALSE(dialog.topic || dialog.fixed || dialog.latin || dialog.english);
    // Reading must not create the file as a side effect.
    EXPECT_TRUE(tmp.names().empty());
}

TEST(Settings, untouchedDialogSavedOverMissingFile)
{
    TempDir tmp;
    writeDialogSettings(tmp.dir(), DialogSettings {});
    // With no file to reuse, the writer creates one whose extension is in capitals; an existing
    // file keeps its own spelling.
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"tavrelsvr.INI"});
    EXPECT_EQ(readBytes(tmp.file("tavrelsvr.INI")), freshFile);
}

TEST(Settings, writtenValuesReachBothReaders)
{
    TempDir tmp;
    DialogSettings typed;
    typed.speed = "-1";
    // The dollar sign marks hexadecimal: FFFFFFFD is 4294967293, and read as a signed 32-bit
    // number that is 4294967293 - 4294967296 = -3. The dialog gets the text back unconverted.
    typed.pixels = "$FFFFFFFD";
    typed.topic = true;
    typed.resume = false;
    typed.fixed = true;
    typed.latin = true;
    typed.english = true;
    writeDialogSettings(tmp.dir(), typed);

    DialogSettings shown;
    readDialogSettings(tmp.dir(), shown);
    EXPECT_EQ(shown.speed, "-1");
    EXPECT_EQ(shown.pixels, "$FFFFFFFD");
    EXPECT_TRUE(shown.topic && shown.fixed && shown.latin && shown.english);
    EXPECT_FALSE(shown.resume);

    SaverSettings saver;
    readSaverSettings(tmp.dir(), saver);
    EXPECT_EQ(saver.interval, 4294967295u);   // -1 is an interval of weeks, not an error
    EXPECT_EQ(saver.ScrollStep, -3);
    EXPECT_TRUE(saver.TopicJump && saver.FitScreenWidth && saver.ShowLatin && saver.ShowEnglish);
    EXPECT_FALSE(saver.ResumeFromLast);
}

TEST(Settings, handWrittenKeySpellingsAreTheSameKey)
{
    // The section header below is in capitals too, so section and key names both have to match
    // without regard to case.
    for (const char *spelling : {"LATIN", "latin", "Latin"}) {
        TempDir tmp;
        writeBytes(tmp.file("tavrelsvr.ini"),
                   std::string("[SETTINGS]\nspeed=10\npixels=2\n") + spelling + "=1\n");
        SaverSettings saver;
        readSaverSettings(tmp.dir(), saver);
        EXPECT_TRUE(saver.ShowLatin) << spelling;
        DialogSettings dialog;
        readDialogSettings(tmp.dir(), dialog);
        EXPECT_TRUE(dialog.latin) << spelling;

        dialog.latin = false;
        writeDialogSettings(tmp.dir(), dialog);   // replaces the hand-written line
        // The search uses the spelling from the file, so a writer that turned latin=1 into its own
        // Latin=0 would fail here for the first two spellings.
        EXPECT_NE(readBytes(tmp.file("tavrelsvr.ini")).find(std::string(spelling) + "=0\n"),
                  std::string::npos)
            << spelling;
    }
}

TEST(Settings, capitalFileNameIsOneFileForAllThree)
{
    TempDir tmp;
    // The capital name must be found even on a disk that tells case apart, or the readers would
    // see no file and the writer would put a second one beside it.
    writeBytes(tmp.file("TAVRELSVR.INI"), "[settings]\nspeed=20\npixels=3\nresume=1\n");
    SaverSettings saver;
    readSaverSettings(tmp.dir(), saver);
    EXPECT_EQ(saver.interval, 20u);
    DialogSettings dialog;
    readDialogSettings(tmp.dir(), dialog);
    EXPECT_EQ(dialog.pixels, "3");

    dialog.speed = "30";
    writeDialogSettings(tmp.dir(), dialog);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"TAVRELSVR.INI"});
    // Keys already present are rewritten in place, and the four missing ones follow in the
    // writer's own order.
    EXPECT_EQ(readBytes(tmp.file("TAVRELSVR.INI")),
              "[settings]\nspeed=30\npixels=3\nresume=1\ntopic jump=0\nfixed size=0\nLatin=0\nEnglish=0\n");
}

TEST(Settings, saveKeepsEverythingElseByteForByte)
{
    TempDir tmp;
    // The sample gathers what a save could damage: a speed key in another section, a comment that
    // mentions speed, an unknown key, blanks round an equals sign, CRLF line ends and a last line
    // without a line end.
    const std::string before = "; written by hand\r\n"
                               "[other]\r\n"
                               "speed=999\r\n"
                               "\r\n"
                               "[Settings]\r\n"
                               "# old speed was 10\r\n"
                               "Speed = 40 \r\n"
                               "colour=blue\r\n"
                               "resume=0\r\n"
                               "\r\n"
                               "[tail]\r\n"
                               "x=\"quoted\"";
    writeBytes(tmp.file("tavrelsvr.ini"), before);
    DialogSettings dialog;
    dialog.speed = "60";
    writeDialogSettings(tmp.dir(), dialog);
    // Speed keeps its spelling but loses its blanks, and resume becomes 1 from the DialogSettings
    // default. The five absent keys go after the section's last key and before the blank line,
    // with CRLF like their neighbours.
    EXPECT_EQ(readBytes(tmp.file("tavrelsvr.ini")),
              "; written by hand\r\n"
              "[other]\r\n"
              "speed=999\r\n"
              "\r\n"
              "[Settings]\r\n"
              "# old speed was 10\r\n"
              "Speed=60\r\n"
              "colour=blue\r\n"
              "resume=1\r\n"
              "pixels=1\r\n"
              "topic jump=0\r\n"
              "fixed size=0\r\n"
              "Latin=0\r\n"
              "English=0\r\n"
              "\r\n"
              "[tail]\r\n"
              "x=\"quoted\"");
}

// One file text and the state the saver must be in after reading it. The interval and step are
// checked whether or not the read threw, so a failing read also pins what it left alone.
struct PartialCase {
    const char *why;
    std::string file;
    std::string message;        // empty: no error
    std::uint32_t interval;
    std::int32_t step;
};

// Values before the read: interval 50, step 1, flags false. Every case sets
// `topic jump` and `Latin`, which are stored before either conversion.
const PartialCase partialCases[] = {
    {"good values all applied", "[settings]\nspeed=200\npixels=-4\ntopic jump=1\nLatin=1\n", "", 200, -4},
    {"bad speed: flags applied, interval and step kept",
     "[settings]\nspeed=fast\npixels=5\ntopic jump=1\nLatin=1\n", "'fast' is not a valid integer value", 50, 1},
    {"bad pixels: interval applied, step kept",
     "[settings]\nspeed=100\npixels=1e2\ntopic jump=1\nLatin=1\n", "'1e2' is not a valid integer value", 100, 1},
    {"missing speed key is empty text", "[settings]\npixels=5\ntopic jump=1\nLatin=1\n",
     "'' is not a valid integer value", 50, 1},
    {"speed 0 is valid", "[settings]\nspeed=0\npixels=1\ntopic jump=1\nLatin=1\n", "", 0, 1},
};

class SaverPartial : public ::testing::TestWithParam<PartialCase> {};

// Speed is converted and stored before pixels is looked at. With speed=100 and pixels=1e2 the
// interval is already 100 when 1e2 throws, and the step stays 1; with speed=fast the valid
// pixels=5 has no effect.
TEST_P(SaverPartial, appliesUpToTheError)
{
    const PartialCase &c = GetParam();
    TempDir tmp;
    writeBytes(tmp.file("tavrelsvr.ini"), c.file);
    SaverSettings saver;
    try {
        readSaverSettings(tmp.dir(), saver);
        // Reached when nothing was thrown, so a row that expects a message fails here. The catch
        // covers the reverse, because the thrown message is then compared with an empty text.
        EXPECT_TRUE(c.message.empty()) << c.why << ": no error";
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.what(), c.message) << c.why;
    }
    EXPECT_TRUE(saver.TopicJump) << c.why;
    EXPECT_TRUE(saver.ShowLatin) << c.why;
    EXPECT_FALSE(saver.ResumeFromLast) << c.why;
    EXPECT_EQ(saver.interval, c.interval) << c.why;
    EXPECT_EQ(saver.ScrollStep, c.step) << c.why;
}

// Without a name function the rows appear as numbers in the test names, so the why text in a
// failure is what identifies the row.
INSTANTIATE_TEST_SUITE_P(Cases, SaverPartial, ::testing::ValuesIn(partialCases));

// An existing file, unlike a missing one, overrides the dialog's defaults: speed and pixels become
// empty instead of 50 and 1, and resume becomes unticked because yes does not count as set.
TEST(Settings, dialogReadsAbsentKeysAsEmptyAndUnticked)
{
    TempDir tmp;
    writeBytes(tmp.file("tavrelsvr.ini"), "[settings]\nresume=yes\n");
    DialogSettings dialog;
    readDialogSettings(tmp.dir(), dialog);
    EXPECT_EQ(dialog.speed, "");
    EXPECT_EQ(dialog.pixels, "");
    EXPECT_FALSE(dialog.resume);
}

TEST(Settings, dialogShowsDamagedFileWithoutError)
{
    TempDir tmp;
    // The length is given because the text holds a NUL byte; built from the bare literal, the
    // string would end right after pixels=.
    std::string noise("[settings]\nspeed= \"12 ms\" \npixels=\0\xff\x01\n\n\n[[[===\n", 38);
    writeBytes(tmp.file("tavrelsvr.ini"), noise);
    DialogSettings dialog;
    ASSERT_NO_THROW(readDialogSettings(tmp.dir(), dialog));
    // The blanks round the value and its pair of double quotes are dropped, and what remains is
    // shown without being checked as a number.
    EXPECT_EQ(dialog.speed, "12 ms");
    EXPECT_EQ(dialog.pixels, std::string("\0\xff\x01", 3));
}

// A refused save names the full path at the first key and writes nothing.
TEST(Settings, refusedSaveNamesThePathAndKeepsTheFile)
{
    TempDir tmp;
    const std::string old = "[settings]\nspeed=10\n";
    writeBytes(tmp.file("tavrelsvr.ini"), old);

    // A folder that does not exist: refused for every user.
    try {
        // The expected name ends in INI because no file was there to take a spelling from; the
        // second refusal below names the existing tavrelsvr.ini.
        writeDialogSettings(tmp.file("gone/"), DialogSettings {});
        FAIL() << "no error";
    } catch (const WriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + tmp.file("gone/tavrelsvr.INI"));
    }

#ifndef _WIN32   // folder modes are POSIX; Windows rows: tests/win/test_winfiles.cpp
    // A read-only folder; root ignores permission bits, so there a full disk
    // refuses the write instead.
    try {
        if (tavrel::test::runningAsRoot()) {
            tavrel::test::FileSizeLimit diskFull(8);
            writeDialogSettings(tmp.dir(), DialogSettings {});
        } else {
            ::chmod(tmp.dir().c_str(), 0555);
            // POSIX lets a writable file be overwritten in place even in a read-only folder, so
            // this refusal rests on the writer needing the folder itself to be writable.
            writeDialogSettings(tmp.dir(), DialogSettings {});
        }
        FAIL() << "no error";
    } catch (const WriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + tmp.file("tavrelsvr.ini"));
    }
    ::chmod(tmp.dir().c_str(), 0755);
#endif
    EXPECT_EQ(readBytes(tmp.file("tavrelsvr.ini")), old);
    // One name in the folder shows that the refused saves left no temporary or half-written file
    // behind.
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"tavrelsvr.ini"});
}

// A file far beyond any settings file (here a megabyte and more of blank lines)
// is refused by every reader and by the writer with one message naming it, and
// is never replaced; a file just under the bound still works.
TEST(Settings, absurdlyLargeFileIsRefusedAndKept)
{
    TempDir tmp;
    const std::string path = tmp.file("tavrelsvr.ini");
    // The two lines in front add 20 bytes to MaxFileSize line ends, so the file is 20 bytes over
    // the bound.
    const std::string huge = "[settings]\nspeed=10\n" + std::string(IniFile::MaxFileSize, '\n');
    writeBytes(path, huge);
    const std::string message = "Unable to read " + path
        + ": the file is larger than 1 MiB, far more than such a file holds; it is left as it is";

    SaverSettings saver;
    saver.interval = 77;
    DialogSettings dialog;
    dialog.speed = "typed";
    // The lambdas capture by reference, so the checks after the loop see whether a refused read
    // touched saver or dialog.
    const std::function<void()> calls[] = {
        [&] { readSaverSettings(tmp.dir(), saver); },
        [&] { readDialogSettings(tmp.dir(), dialog); },
        [&] { writeDialogSettings(tmp.dir(), DialogSettings {}); },
    };
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const FileTooLargeError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_EQ(saver.interval, 77u);
    EXPECT_EQ(dialog.speed, "typed");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both megabyte strings on a
    // mismatch.
    EXPECT_TRUE(readBytes(path) == huge);
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"tavrelsvr.ini"});

    // The three lines take 11 + 9 + 9 = 29 bytes, so with MaxFileSize - 40 line ends the file is
    // 11 bytes under the bound.
    writeBytes(path, "[settings]\nspeed=10\npixels=1\n" + std::string(IniFile::MaxFileSize - 40, '\n'));
    readSaverSettings(tmp.dir(), saver);
    EXPECT_EQ(saver.interval, 10u);
    writeDialogSettings(tmp.dir(), DialogSettings {});
}

// A file saved by an editor that puts a UTF-8 byte-order mark in front.
TEST(Settings, byteOrderMarkIsReadAsAbsentAndKept)
{
    TempDir tmp;
    // The mark stands directly before [settings]. Taken as part of that line it would hide the
    // header, and the keys below would count as absent.
    const std::string bom = "\xEF\xBB\xBF";
    writeBytes(tmp.file("tavrelsvr.ini"),
               bom + "[settings]\r\nspeed=70\r\npixels=3\r\nLatin=1\r\n");
    SaverSettings saver;
    readSaverSettings(tmp.dir(), saver);
    EXPECT_EQ(saver.interval, 70u);
    EXPECT_EQ(saver.ScrollStep, 3);
    EXPECT_TRUE(saver.ShowLatin);
    DialogSettings dialog;
    readDialogSettings(tmp.dir(), dialog);
    EXPECT_EQ(dialog.speed, "70");
    EXPECT_TRUE(dialog.latin);

    writeDialogSettings(tmp.dir(), dialog);
    // The mark stays in front, once. Resume is written as 0 because the dialog read the absent key
    // as unticked.
    EXPECT_EQ(readBytes(tmp.file("tavrelsvr.ini")),
              bom + "[settings]\r\nspeed=70\r\npixels=3\r\nLatin=1\r\ntopic jump=0\r\n"
                    "resume=0\r\nfixed size=0\r\nEnglish=0\r\n");
}

// Where the settings live, from the facts the platform gathers.
TEST(Settings, settingsFolderRule)
{
    // The per-user folder is chosen when its file exists or the program folder is not writable;
    // otherwise the program folder is. Seeding needs three things together: the per-user folder is
    // chosen, it has no file yet, and the program folder has one. The third row is the one that
    // meets them.
    struct Case {
        bool programDirWritable, userFileExists, programFileExists;
        const char *expected;
        bool seeds;
    };
    const Case cases[] = {
        {true, false, true, "/prog/", false},   // a copy run from its build or home folder
        {false, false, false, "/cfg/tavrel/", false},   // an installed copy
        {false, false, true, "/cfg/tavrel/", true},     // ... starts from the file an installer put beside it
        {true, true, true, "/cfg/tavrel/", false},      // the per-user file, once there, counts and is kept
        {false, true, true, "/cfg/tavrel/", false},
    };
    for (const Case &c : cases) {
        SettingsFolderFacts facts;
        facts.programDir = "/prog/";
        facts.userDir = "/cfg/tavrel/";
        facts.programDirWritable = c.programDirWritable;
        facts.userFileExists = c.userFileExists;
        facts.programFileExists = c.programFileExists;
        EXPECT_EQ(settingsFolder(facts), c.expected) << c.programDirWritable << c.userFileExists;
        EXPECT_EQ(seedsUserFile(facts), c.seeds) << c.programDirWritable << c.userFileExists << c.programFileExists;
    }
    // Without a per-user folder (no application-data folder) there is nothing to copy to.
    SettingsFolderFacts none;
    // Equal folders are how the facts express that there is no per-user one; a copy would go from
    // the file onto itself.
    none.programDir = none.userDir = "/prog/";
    none.programFileExists = true;
    EXPECT_FALSE(seedsUserFile(none));
}

} // namespace
