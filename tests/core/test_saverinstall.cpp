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


TEST(InstallLabel, InstallsWhenTheProgramFileIsThereAndSaysWhyNot)
{
    struct Case {
        const char *name;
        bool fileExists;
        std::optional<InstallOutcome> outcome;
        InstallAction action;
        std::string text;
    } const cases[] = {
        {"click, file there", true, std::nullopt, InstallAction::Install, ""},
        {"click, file missing", false, std::nullopt, InstallAction::ShowInformation,
         "Screensaver file Tavrel.scr not found"},
        // The outcome never overrides a missing file: nothing was tried.
        {"missing file, any outcome", false, InstallOutcome::Installed, InstallAction::ShowInformation,
         "Screensaver file Tavrel.scr not found"},
        {"installed", true, InstallOutcome::Installed, InstallAction::Done, ""},
        {"no daemon", true, InstallOutcome::NoDaemon, InstallAction::ShowInformation,
         NoScreenSaverDaemonMessage},
        {"refused", true, InstallOutcome::Refused, InstallAction::ReportError,
         "Unable to write to HKEY_CURRENT_USER\\Control Panel\\Desktop"},
    };
    for (const Case &c : cases) {
        const InstallStep step = installLabelStep(c.fileExists, c.outcome, "HKEY_CURRENT_USER\\Control Panel\\Desktop");
        EXPECT_EQ(step.action, c.action) << c.name;
        EXPECT_EQ(step.text, c.text) << c.name;
    }
}

TEST(InstallLabel, HandsOverTavrelScrInTheProgramFolderWhateverRuns)
{
    EXPECT_EQ(installProgramPath("/opt/tavrel/"), "/opt/tavrel/Tavrel.scr");
    EXPECT_EQ(installProgramPath("C:\\Program Files\\Tavrel\\"), "C:\\Program Files\\Tavrel\\Tavrel.scr");
}
