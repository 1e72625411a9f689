#include "core/saverinstall.h"

#include <gtest/gtest.h>

using namespace tavrel;

TEST(PlanInstall, XScreenSaverIsRegisteredWhereFoundAndNoDaemonMeansNothingWritten)
{
    struct Case {
        InstalledDaemons found;
        const char *xsSettings;
        bool file, none;
        const char *settings;
    } const cases[] = {
        {{true, false, false}, "xscreensaver-settings", true, false, "xscreensaver-settings"},
        {{true, false, false}, "", true, false, ""},    // the daemon without its settings window
        {{false, true, false}, "", false, false, "mate-screensaver-preferences"},
        {{false, false, true}, "", false, false, "xfce4-screensaver-preferences"},
        {{false, true, true}, "", false, false, "mate-screensaver-preferences"},
        {{true, true, true}, "xscreensaver-demo", true, false, "xscreensaver-demo"},
        {{false, false, false}, "", false, true, ""},
    };
    for (const Case &c : cases) {
        const InstallPlan plan = planInstall(c.found, c.xsSettings);
        const std::string what = std::to_string(c.found.xscreensaver) + std::to_string(c.found.mate) +
                                 std::to_string(c.found.xfce) + c.xsSettings;
        EXPECT_EQ(plan.xscreensaverFile, c.file) << what;
        EXPECT_EQ(plan.noDaemon, c.none) << what;
        EXPECT_EQ(plan.settingsProgram, c.settings) << what;
    }
}

