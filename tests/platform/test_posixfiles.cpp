// Files on disk: the case-blind lookup, the reader that takes regular files
// only, and the atomic writer behind every file the program writes, seen
// through the INI files that use them.
#include "core/errors.h"
#include "core/inifile.h"
#include "platform/posixfiles.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace tavrel;
using tavrel::test::TempDir;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

namespace {

TEST(IniFileOnDisk, absentFileAndFolderOfThatNameGiveTheDefault)
{
    TempDir tmp;
    IniFile missing(tmp.file("none.ini"));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.readString("s", "k", "d"), "d");

    std::filesystem::create_directory(tmp.file("folder.ini"));
    IniFile folder(tmp.file("FOLDER.INI"));
    EXPECT_FALSE(folder.exists());
    EXPECT_EQ(folder.readString("s", "k", "d"), "d");
}

TEST(IniFileOnDisk, fileNameIsMatchedCaseBlind)
{
    TempDir tmp;
    writeBytes(tmp.file("TAVRELSVR.ini"), "[settings]\nspeed=70\n");
    IniFile ini(tmp.file("tavrelsvr.INI"));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.resolvedPath(), tmp.file("TAVRELSVR.ini"));
    EXPECT_EQ(ini.readString("settings", "speed", ""), "70");

    ini.writeString("settings", "pixels", "3");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"TAVRELSVR.ini"});
    EXPECT_EQ(readBytes(tmp.file("TAVRELSVR.ini")), "[settings]\nspeed=70\npixels=3\n");
}

TEST(IniFileOnDisk, severalCaseBlindMatchesPickTheExactThenTheFirstSorted)
{
    TempDir tmp;
    writeBytes(tmp.file("b.INI"), "");
    writeBytes(tmp.file("B.ini"), "");
    writeBytes(tmp.file("b.ini"), "");
    EXPECT_EQ(IniFile(tmp.file("b.ini")).resolvedPath(), tmp.file("b.ini"));
    EXPECT_EQ(IniFile(tmp.file("B.INI")).resolvedPath(), tmp.file("B.ini"));
}

TEST(IniFileOnDisk, writeCreatesTheFileAndLeavesNoTemporary)
{
    TempDir tmp;
    IniFile ini(tmp.file("new.ini"));
    ini.writeString("s", "k", "v");
    ini.writeStrings("s", {{"a", "1"}, {"k", "2"}});
    EXPECT_EQ(readBytes(tmp.file("new.ini")), "[s]\nk=2\na=1\n");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"new.ini"});
}

TEST(IniFileOnDisk, writeThroughASymlinkKeepsTheLink)
{
    TempDir tmp;
    writeBytes(tmp.file("real.ini"), "[s]\n");
    std::filesystem::create_symlink(tmp.file("real.ini"), tmp.file("link.ini"));
    IniFile(tmp.file("link.ini")).writeString("s", "k", "v");
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("link.ini")));
    EXPECT_EQ(readBytes(tmp.file("real.ini")), "[s]\nk=v\n");
}

// Each way a write can be refused: WriteError naming the file, old bytes intact,
// no temporary left behind.
enum class Refusal { MissingFolder, FolderIsAFile, ReadOnlyFile, ReadOnlyFolder, DiskFull, Interrupted };

struct RefusalCase {
    const char *why;
    Refusal refusal;
};

class IniRefusedWrite : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(IniRefusedWrite, throwsAndKeepsTheOldFile)
{
    const RefusalCase &c = GetParam();
    TempDir tmp;
    const std::string old = "; keep me\r\n[s]\nk=old\n[other]\nz=1";
    std::string path = tmp.file("Store.INI");
    writeBytes(path, old);

    switch (c.refusal) {
    case Refusal::MissingFolder:
        path = tmp.file("missing/Store.INI");
        break;
    case Refusal::FolderIsAFile:
        writeBytes(tmp.file("plain"), "x");
        path = tmp.file("plain/Store.INI");
        break;
    case Refusal::ReadOnlyFile:
        if (tavrel::test::runningAsRoot())
            GTEST_SKIP() << "root ignores permission bits";
        ::chmod(path.c_str(), 0444);
        break;
    case Refusal::ReadOnlyFolder:
        if (tavrel::test::runningAsRoot())
            GTEST_SKIP() << "root ignores permission bits";
        ::chmod(tmp.dir().c_str(), 0555);
        break;
    case Refusal::DiskFull:
    case Refusal::Interrupted:
        break;
    }

    IniFile ini(path);
    try {
        if (c.refusal == Refusal::DiskFull) {
            tavrel::test::FileSizeLimit limit(8);
            ini.writeString("s", "k", "new");
        } else if (c.refusal == Refusal::Interrupted) {
            setFailBeforeRenameForTest(true);
            ini.writeString("s", "k", "new");
        } else {
            ini.writeString("s", "k", "new");
        }
        setFailBeforeRenameForTest(false);
        FAIL() << c.why << ": no error";
    } catch (const WriteError &e) {
        setFailBeforeRenameForTest(false);
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path) << c.why;
    }
    ::chmod(tmp.dir().c_str(), 0755);
    EXPECT_EQ(readBytes(tmp.file("Store.INI")), old) << c.why;
    std::vector<std::string> expectedNames{"Store.INI"};
    if (c.refusal == Refusal::FolderIsAFile)
        expectedNames.push_back("plain");
    EXPECT_EQ(tmp.names(), expectedNames) << c.why;

    if (c.refusal == Refusal::Interrupted) {
        ini.writeString("s", "k", "new");   // the seam is off again: the write goes through
        EXPECT_EQ(ini.readString("s", "k", ""), "new");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRefusedWrite,
    ::testing::Values(RefusalCase{"missing folder", Refusal::MissingFolder},
                      RefusalCase{"folder is a plain file", Refusal::FolderIsAFile},
                      RefusalCase{"read-only file", Refusal::ReadOnlyFile},
                      RefusalCase{"read-only folder", Refusal::ReadOnlyFolder},
                      RefusalCase{"disk full", Refusal::DiskFull},
                      RefusalCase{"interrupted before rename", Refusal::Interrupted}),
    [](const auto &info) {
        std::string name = info.param.why;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Only a regular file is ever replaced: a device node, FIFO or socket at the
// path, or named by a link at the path, is refused as any write is and left as
// it was (a rename over a linked /dev/null would replace the machine's).
TEST(AtomicWriter, refusesToReplaceWhatIsNotAFile)
{
    enum class Kind { Fifo, Socket, CharDevice, Folder };
    struct Case {
        const char *why;
        Kind kind;
        bool throughLink;
    };
    const Case cases[] = {
        {"FIFO at the path", Kind::Fifo, false},
        {"link to a FIFO", Kind::Fifo, true},
        {"socket at the path", Kind::Socket, false},
        {"link to a socket", Kind::Socket, true},
        {"character device at the path", Kind::CharDevice, false},
        {"link to a character device", Kind::CharDevice, true},
        {"link to a folder", Kind::Folder, true},
    };
    for (const Case &c : cases) {
        for (const auto links : {ReplaceOptions::Links::Follow, ReplaceOptions::Links::Replace}) {
            // The launcher's writer replaces a link itself: only what stands at the path counts.
            if (c.throughLink && links == ReplaceOptions::Links::Replace)
                continue;
            TempDir tmp;
            const std::string node = tmp.file("node");
            switch (c.kind) {
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
                break;
            case Kind::Socket:
                ASSERT_EQ(::mknod(node.c_str(), S_IFSOCK | 0600, 0), 0) << c.why;
                break;
            case Kind::CharDevice:
                if (!tavrel::test::runningAsRoot())
                    continue;   // only root may make device nodes
                // The numbers of /dev/null, on a node of the test's own.
                ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                break;
            case Kind::Folder:
                std::filesystem::create_directory(node);
                break;
            }
            std::string path = node;
            if (c.throughLink) {
                path = tmp.file("Tavrel.INI");
                std::filesystem::create_symlink(node, path);
            }
            struct stat before {};
            ASSERT_EQ(::lstat(node.c_str(), &before), 0);
            try {
                replaceFileAtomically(path, "[s]\nk=v\n", {links, 0666, true});
                ADD_FAILURE() << c.why << ": no error";
            } catch (const WriteError &e) {
                EXPECT_EQ(std::string(e.what()), "Unable to write to " + path) << c.why;
            }
            struct stat after {};
            ASSERT_EQ(::lstat(node.c_str(), &after), 0) << c.why;
            EXPECT_EQ(after.st_mode, before.st_mode) << c.why;
            EXPECT_EQ(after.st_ino, before.st_ino) << c.why;
            EXPECT_EQ(after.st_rdev, before.st_rdev) << c.why;
            if (c.throughLink) {
                EXPECT_TRUE(std::filesystem::is_symlink(path)) << c.why;
            }
            EXPECT_EQ(tmp.names().size(), c.throughLink ? 2u : 1u) << c.why << ": a temporary was left";
        }
    }
}

// Modes: a new file gets what the umask leaves of rw for all (rwx for the
// launcher, a file of the program's own); a replaced data file keeps its mode
// whatever the umask; a replaced file of the program's own gets the new mode.
TEST(AtomicWriter, newFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    struct Case {
        const char *why;
        mode_t umask;
        mode_t existing;   // 0: no file yet
        ReplaceOptions options;
        mode_t expected;
    };
    const ReplaceOptions program{ReplaceOptions::Links::Replace, 0777, false};
    const Case cases[] = {
        {"new file, umask 077", 077, 0, {}, 0600},
        {"new file, umask 022", 022, 0, {}, 0644},
        {"new file, umask 002", 002, 0, {}, 0664},
        {"replaced file keeps 0640 under umask 077", 077, 0640, {}, 0640},
        {"replaced file keeps 0666 under umask 022", 022, 0666, {}, 0666},
        {"new program file, umask 077", 077, 0, program, 0700},
        {"new program file, umask 022", 022, 0, program, 0755},
        {"replaced program file gets the new mode", 022, 0600, program, 0755},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TempDir tmp;
        const std::string path = tmp.file("f");
        if (c.existing) {
            writeBytes(path, "old");
            ::chmod(path.c_str(), c.existing);
        }
        const mode_t before = ::umask(c.umask);
        replaceFileAtomically(path, "new", c.options);
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(readBytes(path), "new");
        EXPECT_EQ(tmp.names(), std::vector<std::string>{"f"});
    }
}

// The INI files go through the same writer: a new settings file under umask 077
// is private to its owner.
TEST(AtomicWriter, newIniFileFollowsTheUmask)
{
    TempDir tmp;
    const mode_t before = ::umask(077);
    IniFile(tmp.file("tavrelsvr.INI")).writeString("settings", "speed", "5");
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file("tavrelsvr.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The reader takes regular files only, bounded in length: nothing that is not a
// file can hang it or fill memory.
TEST(FileReader, onlyRegularFilesOfBoundedLength)
{
    TempDir tmp;
    writeBytes(tmp.file("plain"), "abc");
    ::mkfifo(tmp.file("fifo").c_str(), 0600);
    std::filesystem::create_directory(tmp.file("folder"));
    std::filesystem::create_symlink("/dev/zero", tmp.file("zero"));
    std::filesystem::create_symlink(tmp.file("plain"), tmp.file("link"));
    std::filesystem::create_symlink(tmp.file("nowhere"), tmp.file("dangling"));
    writeBytes(tmp.file("big"), std::string(100, 'x'));

    EXPECT_EQ(readRegularFile(tmp.file("plain"), 100), "abc");
    EXPECT_EQ(readRegularFile(tmp.file("link"), 100), "abc");
    EXPECT_EQ(readRegularFile(tmp.file("big"), 100), std::string(100, 'x'));
    for (const char *absent : {"missing", "fifo", "folder", "zero", "dangling", "plain/below"})
        EXPECT_EQ(readRegularFile(tmp.file(absent), 100), std::nullopt) << absent;
    EXPECT_THROW(readRegularFile(tmp.file("big"), 99), FileTooLargeError);
}

} // namespace
