// Where the program looks for its folders, with the environment pointed at a
// temporary home.
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = m_temp.path();
        setenv("HOME", m_home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DESKTOP_DIR");
    }

    void writeUserDirs(const std::string &text)
    {
        fs::create_directories(m_home + "/.config");
        std::ofstream(m_home + "/.config/user-dirs.dirs") << text;
    }

    test::TempDir m_temp;
    std::string m_home;
};

} // namespace

TEST_F(PathsTest, ProgramDirIsTheExecutablesFolderWithASlash)
{
    const std::string exe = executablePath();
    EXPECT_EQ(exe, fs::canonical("/proc/self/exe").string());
    const std::string dir = programDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir + fs::path(exe).filename().string(), exe);
}

TEST_F(PathsTest, ConfigDirTakesOnlyAnAbsoluteXdgConfigHome)
{
    EXPECT_EQ(configDir(), m_home + "/.config");
    setenv("XDG_CONFIG_HOME", "/elsewhere/config/", 1);
    EXPECT_EQ(configDir(), "/elsewhere/config");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(configDir(), m_home + "/.config");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(configDir(), m_home + "/.config");
}

TEST_F(PathsTest, DesktopDirFollowsUserDirs)
{
    struct Case {
        const char *fault;
        std::string userDirs;
        std::string desktop; // relative to HOME when it does not start with "/"
    };
    const Case cases[] = {
        {"no file gives ~/Desktop", "", "Desktop"},
        {"$HOME is expanded", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "Schreibtisch"},
        {"absolute path is taken", "XDG_DESKTOP_DIR=\"/srv/desk top\"\n", "/srv/desk top"},
        {"comments and other keys are skipped",
         "# XDG_DESKTOP_DIR=\"$HOME/Wrong\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n",
         "Bureau"},
        {"relative path is refused", "XDG_DESKTOP_DIR=\"Desk\"\n", "Desktop"},
        {"unquoted value is refused", "XDG_DESKTOP_DIR=$HOME/Desk\n", "Desktop"},
        {"$HOMEX is not $HOME", "XDG_DESKTOP_DIR=\"$HOMEX/Desk\"\n", "Desktop"},
        {"$HOME alone is the home folder", "XDG_DESKTOP_DIR=\"$HOME/\"\n", ""},
        {"escaped quote inside the value", "XDG_DESKTOP_DIR=\"$HOME/say \\\"hi\\\"\"\n", "say \"hi\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(m_home + "/.config");
        if (!c.userDirs.empty())
            writeUserDirs(c.userDirs);
        const std::string want = c.desktop.rfind('/', 0) == 0 ? c.desktop
                                 : c.desktop.empty()          ? m_home
                                                              : m_home + "/" + c.desktop;
        EXPECT_EQ(desktopDir(), want);
    }
}

TEST_F(PathsTest, UserDirsIsReadFromXdgConfigHome)
{
    const std::string config = m_home + "/cfg";
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Pult\"\n";
    writeUserDirs("XDG_DESKTOP_DIR=\"$HOME/Wrong\"\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(desktopDir(), m_home + "/Pult");
}

// A user-dirs.dirs that never ends (a FIFO, a link to /dev/zero) or is absurdly
// long reads as no file: the call returns at once with the default.
TEST_F(PathsTest, UserDirsThatIsNoFileReadsAsAbsent)
{
    fs::create_directories(m_home + "/.config");
    const std::string file = m_home + "/.config/user-dirs.dirs";
    const std::function<void()> makers[] = {
        [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", file); },
        [&] {
            std::ofstream(file) << "XDG_DESKTOP_DIR=\"$HOME/Big\"\n" << std::string(100000, '#') << "\n";
        },
    };
    for (const auto &make : makers) {
        fs::remove(file);
        make();
        EXPECT_EQ(desktopDir(), m_home + "/Desktop");
    }
}

// The desktop folder is the one the real xdg-user-dir names, with and without
// the file and the environment variable.
TEST_F(PathsTest, DesktopDirAgreesWithXdgUserDir)
{
    const std::string tool = findInPath("xdg-user-dir");
    if (tool.empty())
        GTEST_SKIP() << "xdg-user-dir (package xdg-user-dirs) is not installed";
    struct Case {
        const char *why;
        const char *userDirs;   // nullptr: no file
        const char *env;        // nullptr: unset; relative to HOME
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr},
        {"environment only", nullptr, "/FromEnv"},
        {"file sets it over the environment", "XDG_DESKTOP_DIR=\"$HOME/FromFile\"\n", "/FromEnv"},
        {"file without the key: the environment counts", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/FromEnv"},
        {"file only", "XDG_DESKTOP_DIR=\"$HOME/FromFile\"\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(m_home + "/.config");
        if (c.userDirs)
            writeUserDirs(c.userDirs);
        if (c.env)
            setenv("XDG_DESKTOP_DIR", (m_home + c.env).c_str(), 1);
        else
            unsetenv("XDG_DESKTOP_DIR");
        const auto real = runAndCapture({tool, "DESKTOP"}, 20000);
        ASSERT_TRUE(real.has_value());
        EXPECT_EQ(desktopDir() + "\n", *real);
    }
}

// An installed copy: the program's folder is read-only to the user, so the
// settings are read and written per user; once that file exists it counts even
// where the program's folder could be written. Root ignores permission bits,
// so under root the checks run in a copy of this test as an unprivileged user.
TEST_F(PathsTest, SettingsLivePerUserWhereTheProgramFolderIsReadOnly)
{
    const char *child = std::getenv("TAVREL_PATHS_CHILD_ROOT");
    if (::geteuid() == 0 && !child) {
        const std::string root = m_home + "/shared";
        fs::create_directories(root);
        fs::permissions(m_home, fs::perms::all);
        fs::permissions(root, fs::perms::all);
        setenv("TAVREL_PATHS_CHILD_ROOT", root.c_str(), 1);
        const int rc = std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups '"
                                    + fs::canonical("/proc/self/exe").string()
                                    + "' --gtest_filter=PathsTest.SettingsLivePerUserWhereTheProgramFolderIsReadOnly"
                                      " > '" + root + "/log' 2>&1").c_str());
        unsetenv("TAVREL_PATHS_CHILD_ROOT");
        std::ifstream log(root + "/log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        return;
    }
    const std::string root = child ? child : m_home;
    const std::string program = root + "/installed/";
    const std::string config = root + "/config";
    fs::create_directories(program);
    std::ofstream(program + "tavrelsvr.INI") << "[settings]\nspeed=20\npixels=2\n";
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                 | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    const std::string dir = settingsDirFor(program);
    EXPECT_EQ(dir, config + "/tavrel/");
    // The per-user file starts as a copy of the one beside the installed program.
    SaverSettings seeded;
    readSaverSettings(dir, seeded);
    EXPECT_EQ(seeded.interval, 20u);
    EXPECT_EQ(seeded.ScrollStep, 2);
    DialogSettings typed;
    typed.speed = "70";
    writeDialogSettings(dir, typed);
    DialogSettings read;
    readDialogSettings(settingsDirFor(program), read);
    EXPECT_EQ(read.speed, "70");
    EXPECT_TRUE(fs::exists(config + "/tavrel/tavrelsvr.INI"));

    // The program's folder becomes writable: the per-user file still counts.
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(settingsDirFor(program), config + "/tavrel/");
    // Without a per-user file, a writable program folder holds the settings.
    fs::remove(config + "/tavrel/tavrelsvr.INI");
    EXPECT_EQ(settingsDirFor(program), program);
    SaverSettings saver;
    readSaverSettings(settingsDirFor(program), saver);
    EXPECT_EQ(saver.interval, 20u);
    unsetenv("XDG_CONFIG_HOME");
}
