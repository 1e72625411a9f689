// The desktop launcher written into a temporary home: where it lands, what it
// holds, that the desktop accepts it, and that gio is asked to trust it.
#include "platform/launcher.h"
#include "platform/paths.h"

#include "core/desktopentry.h"
#include "core/errors.h"
#include "platform/process.h"

#include "records.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

using tavrel::testing::readFile;

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = m_temp.path();
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/cfg").c_str(), 1);
        // A gio of our own that writes down its arguments, one a line.
        fs::create_directories(m_home + "/bin");
        const std::string gio = m_home + "/bin/gio";
        std::ofstream(gio) << "#!/bin/sh\nout=\"" << m_home << "/gio.$$\"\n"
                           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                           << "mv \"$out.part\" \"$out.args\"\n";
        fs::permissions(gio, fs::perms::owner_all);
        setenv("PATH", (m_home + "/bin:" + m_oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
    }

    std::vector<std::string> gioArguments(std::size_t runs)
    {
        return tavrel::testing::waitForRecords(m_home, ".args", runs);
    }

    // A program file at m_home/progs + where, since a launcher is written only
    // for a program that is there.
    std::string program(const std::string &where)
    {
        const std::string path = m_home + "/progs" + where;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }

    test::TempDir m_temp;
    std::string m_home, m_oldPath;
};

std::string keyValue(const std::string &text, const std::string &key)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

} // namespace

TEST_F(LauncherTest, WritesAnExecutableLauncherOnTheDesktopAndAsksGioToTrustIt)
{
    const std::string exe = program("/opt/my savers/Tavrel.scr");
    const std::string path = writeDesktopLauncher(exe);
    EXPECT_EQ(path, m_home + "/Desktop/Run Tavrel Veredidu.desktop");
    EXPECT_EQ(readFile(path), launcherText(exe));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(gioArguments(1), std::vector<std::string>{"set\n" + path + "\nmetadata::trusted\ntrue\n"});
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_home + "/Desktop"), fs::directory_iterator()), 1);
}

TEST_F(LauncherTest, DesktopValidatorAcceptsAwkwardPaths)
{
    const std::string validator = findInPath("desktop-file-validate");
    const std::string exes[] = {
        "/opt/tavrel/Tavrel.scr", "/home/o'brien/my \"savers\"/Tavrel.scr", "/home/x/100% $HOME `id`/T.scr",
        "/home/x/back\\slash/Tavrel.scr", "/home/jürgen/Творы/Tavrel.scr",
    };
    for (const auto &where : exes) {
        SCOPED_TRACE(where);
        const std::string exe = program(where);
        const std::string path = writeDesktopLauncher(exe);
        const std::string text = readFile(path);
        EXPECT_EQ(parseExec(keyValue(text, "Exec")), launcherCommand(exe));
        if (validator.empty())
            continue;
        const auto report = runAndCapture({validator, path}, 20000);
        EXPECT_TRUE(report.has_value()) << "desktop-file-validate refused the file:\n" << text;
        if (report) {
            EXPECT_EQ(*report, "");
        }
    }
    gioArguments(std::size(exes));
    if (validator.empty())
        GTEST_SKIP() << "desktop-file-validate is not installed; only the round trip was checked";
}

TEST_F(LauncherTest, SecondWriteReplacesTheFirstInTheUserDirsDesktop)
{
    fs::create_directories(m_home + "/cfg");
    std::ofstream(m_home + "/cfg/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Mein Pult\"\n";
    writeDesktopLauncher(program("/first/Tavrel.scr"));
    const std::string path = writeDesktopLauncher(program("/second/Tavrel.scr"));
    EXPECT_EQ(path, m_home + "/Mein Pult/Run Tavrel Veredidu.desktop");
    EXPECT_EQ(readFile(path), launcherText(m_home + "/progs/second/Tavrel.scr"));
    EXPECT_EQ(gioArguments(2).size(), 2u);
}

TEST_F(LauncherTest, DesktopThatCannotBeMadeGivesWriteError)
{
    std::ofstream(m_home + "/Desktop") << "a file where the folder should be";
    try {
        writeDesktopLauncher(program("/opt/tavrel/Tavrel.scr"));
        ADD_FAILURE() << "no error";
    } catch (const WriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + m_home + "/Desktop/Run Tavrel Veredidu.desktop");
    }
}

// A symbolic link in the launcher's place is replaced by the launcher itself;
// the file it pointed to keeps its text and its private mode.
TEST_F(LauncherTest, LinkInTheLaunchersPlaceIsReplacedNotFollowed)
{
    const std::string secret = m_home + "/private.txt";
    std::ofstream(secret) << "private notes\n";
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(m_home + "/Desktop");
    const std::string link = m_home + "/Desktop/Run Tavrel Veredidu.desktop";
    fs::create_symlink(secret, link);

    const std::string exe = program("/opt/tavrel/Tavrel.scr");
    const std::string path = writeDesktopLauncher(exe);
    EXPECT_EQ(path, link);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFile(link), launcherText(exe));
    EXPECT_EQ(readFile(secret), "private notes\n");
    struct stat st {};
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    gioArguments(1);
}

// The program's own path after its file was replaced (as an upgrade does) is
// the path it was started from, not "... (deleted)"; once the file is gone the
// launcher is refused with a message naming it. Seen in a copy of this test
// program that replaces and then removes its own file.
TEST_F(LauncherTest, ProgramReplacedOrRemovedWhileRunning)
{
    if (const char *out = std::getenv("TAVREL_LAUNCHER_CHILD_OUT")) {
        std::ofstream report(out);
        const std::string self = executablePath();
        fs::copy_file(self, self + ".new");
        fs::rename(self + ".new", self);
        report << executablePath() << "\n";
        fs::remove(self);
        try {
            writeDesktopLauncher(executablePath());
            report << "written\n";
        } catch (const Error &e) {
            report << e.what() << "\n";
        }
        return;
    }
    const std::string copy = program("/old (deleted) version/Tavrel.scr");
    fs::copy_file("/proc/self/exe", copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all);
    const std::string out = m_home + "/child.txt";
    setenv("TAVREL_LAUNCHER_CHILD_OUT", out.c_str(), 1);
    const auto run = runAndCapture({copy, "--gtest_filter=LauncherTest.ProgramReplacedOrRemovedWhileRunning"}, 60000);
    unsetenv("TAVREL_LAUNCHER_CHILD_OUT");
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(readFile(out), copy + "\nThe program file " + copy
                                 + " is no longer there, so no launcher was written for it\n");
    EXPECT_FALSE(fs::exists(m_home + "/Desktop/Run Tavrel Veredidu.desktop"));
}

// The real `gio launch` (what GLib-based desktops do on a double click) starts
// the program with "/s" from every awkward folder, percent signs included.
TEST_F(LauncherTest, GioLaunchStartsTheProgramFromAwkwardFolders)
{
    setenv("PATH", m_oldPath.c_str(), 1);
    const std::string gio = findInPath("gio");
    setenv("PATH", (m_home + "/bin:" + m_oldPath).c_str(), 1);
    ASSERT_FALSE(gio.empty()) << "gio (package libglib2.0-bin) is needed";

    const std::string folders[] = {
        "opt/tavrel", "my savers", "o'brien/my \"savers\"", "100% $HOME `id`", "back\\slash",
        "jürgen/Творы", "100% sure", "%%", "%f %u", "a&b;c|d<e>f(g)h*i?j#k~l", "$HOME", "tab\there",
    };
    const std::string runs = m_home + "/runs";
    fs::create_directories(runs);
    std::size_t started = 0;
    for (const auto &folder : folders) {
        SCOPED_TRACE(folder);
        const std::string exe = program("/" + folder + "/Tavrel.scr");
        // Writes its own path and arguments, one a line, into a record.
        std::ofstream(exe) << "#!/bin/sh\nout=\"" << runs << "/$$\"\n"
                           << "printf '%s\\n' \"$0\" \"$@\" > \"$out.part\"\nmv \"$out.part\" \"$out.ran\"\n";
        fs::permissions(exe, fs::perms::owner_all);
        const std::string launcher = writeDesktopLauncher(exe);
        ++started;
        if (!runAndCapture({gio, "launch", launcher}, 60000)) {
            ADD_FAILURE() << "gio refused the launcher:\n" << readFile(launcher);
            continue;
        }
        std::vector<std::string> records;
        for (int i = 0; i < 6 && records.empty(); ++i) {   // up to a minute under load
            records = tavrel::testing::waitForRecords(runs, ".ran", 1);
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], exe + "\n/s\n");
        for (const auto &entry : fs::directory_iterator(runs))
            fs::remove(entry.path());
    }
    gioArguments(started);
}
