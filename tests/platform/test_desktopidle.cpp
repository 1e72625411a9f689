// The desktop's own blanking delay as GNOME and KDE keep it, read through
// their real stores: GNOME's settings (gsettings, over a key file of the
// test's own) and KDE's kscreenlockerrc.
#include "platform/desktopidle.h"

#include "platform/process.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

class DesktopIdle : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_temp.path().c_str(), 1);
        // GNOME's settings from a key file in the test's folder, not the user's database.
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    void write(const std::string &relative, const std::string &text)
    {
        const fs::path path = fs::path(m_temp.path()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    tavrel::test::TempDir m_temp;
};

TEST_F(DesktopIdle, GnomesIdleDelayFromItsSettings)
{
    if (findInPath("gsettings").empty())
        GTEST_SKIP() << "gsettings is not installed";
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    // The schema's default, five minutes, until the user's settings say otherwise.
    EXPECT_EQ(desktopBlankDelay(), 300);
    write("glib-2.0/settings/keyfile", "[org/gnome/desktop/session]\nidle-delay=uint32 120\n");
    EXPECT_EQ(desktopBlankDelay(), 120);
    write("glib-2.0/settings/keyfile", "[org/gnome/desktop/session]\nidle-delay=uint32 0\n");
    EXPECT_EQ(desktopBlankDelay(), 0);
}

TEST_F(DesktopIdle, KdesLockerTimeoutAndOtherDesktops)
{
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    EXPECT_EQ(desktopBlankDelay(), 300);   // no file: KDE's own default
    write("kscreenlockerrc", "[Daemon]\nTimeout=12\n");
    EXPECT_EQ(desktopBlankDelay(), 720);
    write("kscreenlockerrc", "[Daemon]\nAutolock=false\n");
    EXPECT_EQ(desktopBlankDelay(), 0);
    // A desktop whose delay is not known, and no desktop named.
    setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    EXPECT_EQ(desktopBlankDelay(), std::nullopt);
    unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(desktopBlankDelay(), std::nullopt);
    // Only Windows keeps the saver's own idle time in the system.
    EXPECT_EQ(systemIdleDelay(), std::nullopt);
}

} // namespace
