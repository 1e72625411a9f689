// Installation as xscreensaver's display mode in a temporary home: the file
// is edited, a failure leaves it alone, and the settings window is started as
// a detached argument list with nothing of ours inherited.
#include "platform/screensaverinstall.h"

#include "core/errors.h"
#include "core/xscreensaverconfig.h"
#include "platform/instanceguard.h"
#include "platform/process.h"
#include "platform/waylandsession.h"

#include "records.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

using tavrel::testing::readFile;

const std::string Existing = "# XScreenSaver Preferences File\n"
                             "timeout:\t0:10:00\n"
                             "mode:\t\trandom\n"
                             "selected:\t-1\n"
                             "programs:\t\t\t\t\t\t\t\t      \\\n"
                             "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                             "- GL: \t\t\t\tgears --root\t\t\t\t    \\n\n";

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = m_temp.path();
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        // An X11 session unless a test says otherwise.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("WAYLAND_SOCKET");
        unsetenv("XDG_SESSION_TYPE");
        fs::create_directories(m_home + "/bin");
        // The settings window stand-in records its arguments and where its
        // descriptors lead.
        const std::string settings = m_home + "/bin/xscreensaver-settings";
        std::ofstream(settings) << "#!/bin/sh\nout=\"" << m_home << "/settings.$$\"\n"
                                << "in=$(readlink /proc/$$/fd/0); stdout=$(readlink /proc/$$/fd/1)\n"
                                << "{ echo \"args:$# in:$in out:$stdout\"; ls -l /proc/$$/fd; } > \"$out.part\"\n"
                                << "mv \"$out.part\" \"$out.ran\"\n";
        fs::permissions(settings, fs::perms::owner_all);
        // Only our bin first; /bin and /usr/bin stay for sh, ls and mv.
        setenv("PATH", (m_home + "/bin:/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
    }

    std::vector<std::string> settingsRecords(std::size_t runs)
    {
        return tavrel::testing::waitForRecords(m_home, ".ran", runs);
    }

    test::TempDir m_temp;
    std::string m_home, m_oldPath;
};

} // namespace

TEST_F(InstallTest, EditsTheFileAndStartsTheSettingsWindowDetached)
{
    const std::string file = m_home + "/.xscreensaver";
    std::ofstream(file) << Existing;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    InstanceGuard guard("TavrelInstallTest");
    ASSERT_FALSE(guard.alreadyRunning());

    installScreenSaver("/opt/tavrel/Tavrel.scr");
    EXPECT_EQ(readFile(file), registerDisplayMode(Existing, "/opt/tavrel/Tavrel.scr"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const auto records = settingsRecords(1);
    ASSERT_EQ(records.size(), 1u);
    const std::string record = records[0];
    EXPECT_NE(record.find("args:0 in:/dev/null out:/dev/null"), std::string::npos) << record;
    EXPECT_EQ(record.find("TavrelInstallTest"), std::string::npos) << "the lock was inherited:\n" << record;
}

TEST_F(InstallTest, MissingFileIsMadeAndSymlinkedFileStaysWhereItIs)
{
    installScreenSaver("/opt/tavrel/Tavrel.scr");
    EXPECT_EQ(readFile(m_home + "/.xscreensaver"), registerDisplayMode("", "/opt/tavrel/Tavrel.scr"));

    fs::remove(m_home + "/.xscreensaver");
    fs::create_directories(m_home + "/dotfiles");
    std::ofstream(m_home + "/dotfiles/xscreensaver") << Existing;
    fs::create_symlink(m_home + "/dotfiles/xscreensaver", m_home + "/.xscreensaver");
    installScreenSaver("/opt/tavrel/Tavrel.scr");
    EXPECT_TRUE(fs::is_symlink(m_home + "/.xscreensaver"));
    EXPECT_EQ(readFile(m_home + "/dotfiles/xscreensaver"), registerDisplayMode(Existing, "/opt/tavrel/Tavrel.scr"));
    EXPECT_EQ(settingsRecords(2).size(), 2u);
}

TEST_F(InstallTest, FailuresLeaveTheFileAlone)
{
    // The file is a folder: it cannot be read, so it is not replaced.
    fs::create_directories(m_home + "/.xscreensaver");
    EXPECT_THROW(installScreenSaver("/opt/tavrel/Tavrel.scr"), Error);
    EXPECT_TRUE(fs::is_directory(m_home + "/.xscreensaver"));
    fs::remove(m_home + "/.xscreensaver");

    // A path the file cannot hold: the old text stays.
    std::ofstream(m_home + "/.xscreensaver") << Existing;
    EXPECT_THROW(installScreenSaver("/opt/new\nline/Tavrel.scr"), Error);
    EXPECT_EQ(readFile(m_home + "/.xscreensaver"), Existing);

    // A home that does not exist cannot be written.
    setenv("HOME", (m_home + "/gone").c_str(), 1);
    EXPECT_THROW(installScreenSaver("/opt/tavrel/Tavrel.scr"), WriteError);
    EXPECT_TRUE(settingsRecords(0).empty());
}

TEST_F(InstallTest, ScrFileExistsOnlyForRegularFiles)
{
    std::ofstream(m_home + "/Tavrel.scr") << "x";
    fs::create_directories(m_home + "/Folder.scr");
    fs::create_symlink(m_home + "/Tavrel.scr", m_home + "/Link.scr");
    EXPECT_TRUE(scrFileExists(m_home + "/Tavrel.scr"));
    EXPECT_TRUE(scrFileExists(m_home + "/Link.scr"));
    EXPECT_FALSE(scrFileExists(m_home + "/Folder.scr"));
    EXPECT_FALSE(scrFileExists(m_home + "/Missing.scr"));
    EXPECT_FALSE(scrFileExists(""));
}

// --- Wayland sessions ------------------------------------------------------------------

// A Wayland session whose compositor does not answer: none listening, one that
// accepts and never speaks, one whose connection is already closed. The
// registry check gives up and the install says the desktop tells no idle time,
// writing nothing and starting nothing.
TEST_F(InstallTest, WaylandWithoutAnAnsweringCompositorWritesNothing)
{
    const std::string silentPath = m_home + "/wayland-silent";
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", silentPath.c_str());
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 4), 0);

    struct Case {
        const char *name;
        std::string display;   // WAYLAND_DISPLAY
        bool closedSocket;     // WAYLAND_SOCKET: a connection whose other end is closed
    } const cases[] = {
        {"no compositor at the name", "wayland-none", false},
        {"a compositor that never answers", silentPath, false},
        {"a connection closed at once", "", true},
    };
    for (const Case &c : cases) {
        setenv("WAYLAND_DISPLAY", c.display.c_str(), 1);
        if (c.closedSocket) {
            int pair[2];
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
            ::close(pair[1]);
            setenv("WAYLAND_SOCKET", std::to_string(pair[0]).c_str(), 1);
        }
        EXPECT_EQ(waylandGlobals(300), std::nullopt) << c.name;
        if (c.closedSocket) {
            int pair[2];
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
            ::close(pair[1]);
            setenv("WAYLAND_SOCKET", std::to_string(pair[0]).c_str(), 1);
        }
        EXPECT_EQ(installScreenSaver("/opt/tavrel/Tavrel.scr"), InstallOutcome::NoIdleProtocol) << c.name;
        EXPECT_FALSE(fs::exists(m_home + "/.config/autostart")) << c.name;
        EXPECT_FALSE(fs::exists(m_home + "/.xscreensaver")) << c.name;
        unsetenv("WAYLAND_SOCKET");
    }
    ::close(silent);
    // XDG_SESSION_TYPE alone makes a Wayland session too: no X11 daemon is handed the saver.
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    EXPECT_EQ(installScreenSaver("/opt/tavrel/Tavrel.scr"), InstallOutcome::NoIdleProtocol);
    EXPECT_TRUE(settingsRecords(0).empty());
}

// Program folders whose names would change the command if the desktop read
// them: the agent's autostart entry passes desktop-file-validate.
TEST_F(InstallTest, HostileProgramFoldersMakeValidAutostartEntries)
{
    const std::string validator = findInPath("desktop-file-validate");
    if (validator.empty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const std::string names[] = {
        "it's mine", "$(touch x)", "`touch x`", "'; touch x; '", "\"; touch x; \"", "a\\' b \\\\ c",
        "new\nline; touch x", "$HOME ${IFS} * ? ~ & | > x < y #", "100% %f %%",
    };
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const std::string entry = m_home + "/entry.desktop";
        std::ofstream(entry, std::ios::trunc) << autostartEntryText(m_home + "/" + name + "/tavrel-idle");
        const auto report = runAndCapture({validator, entry}, 20000);
        EXPECT_TRUE(report.has_value()) << "desktop-file-validate refused:\n" << readFile(entry);
        if (report) {
            EXPECT_EQ(*report, "");
        }
    }
}
