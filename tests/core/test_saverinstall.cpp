#include "core/saverinstall.h"

#include "core/desktopentry.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// The Exec value of an entry, its string escapes kept.
std::string execOf(const std::string &entry)
{
    const auto at = entry.find("\nExec=") + 6;
    return entry.substr(at, entry.find('\n', at) - at);
}

} // namespace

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

TEST(PlanInstall, WaylandSessionsUseTheIdleDaemonOnlyWhereTheCompositorTellsIdleTime)
{
    const InstalledDaemons all{true, true, true};
    struct Case {
        const char *name;
        bool protocol, swayidle;
        InstallRoute route;
    } const cases[] = {
        {"idle protocol and swayidle", true, true, InstallRoute::WaylandIdle},
        {"no idle protocol (GNOME), swayidle there", false, true, InstallRoute::WaylandNoIdleProtocol},
        {"no idle protocol, no swayidle", false, false, InstallRoute::WaylandNoIdleProtocol},
        {"idle protocol, no swayidle", true, false, InstallRoute::WaylandNoSwayidle},
    };
    for (const Case &c : cases) {
        WaylandFacts w{true, c.protocol, c.swayidle, "/usr/lib/tavrel/Tavrel.scr", std::nullopt};
        const InstallPlan plan = planInstall(all, "xscreensaver-settings", w);
        EXPECT_EQ(plan.route, c.route) << c.name;
        // No X11 daemon is handed the saver on Wayland, whatever is installed.
        EXPECT_FALSE(plan.xscreensaverFile) << c.name;
        EXPECT_EQ(plan.settingsProgram, "") << c.name;
        EXPECT_FALSE(plan.noDaemon) << c.name;
        const bool writes = c.route == InstallRoute::WaylandIdle;
        EXPECT_EQ(plan.autostartEntry.empty(), !writes) << c.name;
        EXPECT_EQ(plan.idleDaemon.empty(), !writes) << c.name;
    }
    // Not a Wayland session: the X11 route, even with the other facts set.
    const InstallPlan x11 = planInstall(all, "xscreensaver-settings", {false, true, true, "/x/Tavrel.scr", {}});
    EXPECT_EQ(x11.route, InstallRoute::X11Daemons);
    EXPECT_TRUE(x11.xscreensaverFile);
    EXPECT_TRUE(x11.autostartEntry.empty());
}

TEST(PlanInstall, TheEntryRunsSwayidleWithTheDefaultOrTheEditedIdleTime)
{
    const std::string program = "/usr/lib/tavrel/Tavrel.scr";
    const std::string fresh = autostartEntryText(program, DefaultIdleSeconds);
    EXPECT_EQ(execOf(fresh), "swayidle timeout 600 \"exec '/usr/lib/tavrel/Tavrel.scr' /s --on-idle\"");
    std::string edited = fresh;
    edited.replace(edited.find("timeout 600"), 11, "timeout 5");
    struct Case {
        const char *name;
        std::optional<std::string> existing;
        int seconds;
    } const cases[] = {
        {"no entry yet: ten minutes", std::nullopt, 600},
        {"the entry as written: unchanged", fresh, 600},
        {"a timeout edited in the entry is kept", edited, 5},
        {"one with CR LF line ends too", std::string("[Desktop Entry]\r\nExec=swayidle timeout 42 x\r\n"), 42},
        {"zero would fire at once: default", std::string("[Desktop Entry]\nExec=swayidle timeout 0 x\n"), 600},
        {"beyond swayidle's milliseconds: default", std::string("[Desktop Entry]\nExec=swayidle timeout 2147484 x\n"), 600},
        {"the longest it takes", std::string("[Desktop Entry]\nExec=swayidle timeout 2147483 x\n"), 2147483},
        {"not a number: default", std::string("[Desktop Entry]\nExec=swayidle timeout 5m x\n"), 600},
        {"Exec of another group does not count", std::string("[Desktop Action a]\nExec=swayidle timeout 7 x\n"), 600},
        {"an empty file", std::string(), 600},
    };
    for (const Case &c : cases) {
        const InstallPlan plan = planInstall({}, "", {true, true, true, program, c.existing});
        EXPECT_EQ(plan.idleDaemon, (std::vector<std::string>{"swayidle", "timeout", std::to_string(c.seconds),
                                                             "exec '/usr/lib/tavrel/Tavrel.scr' /s --on-idle"}))
            << c.name;
        EXPECT_EQ(plan.autostartEntry, autostartEntryText(program, c.seconds)) << c.name;
    }
}

// Folder names that would change the command if the shell or the desktop read
// any of their characters: the entry's Exec, read back by the desktop's rules,
// is exactly the daemon started, and the shell command holds the path in single
// quotes. (The shell itself runs such paths in the platform test.)
TEST(PlanInstall, HostileProgramFoldersAreQuotedForTheDesktopAndTheShell)
{
    struct Case {
        const char *path;
        const char *command;
    } const cases[] = {
        {"/opt/it's/Tavrel.scr", R"(exec '/opt/it'\''s/Tavrel.scr' /s --on-idle)"},
        {"/opt/a b/$(touch x)/`id`/Tavrel.scr", "exec '/opt/a b/$(touch x)/`id`/Tavrel.scr' /s --on-idle"},
        {R"(/opt/"q" \ ; rm -rf ~ &/Tavrel.scr)", R"(exec '/opt/"q" \ ; rm -rf ~ &/Tavrel.scr' /s --on-idle)"},
        {"/opt/''/Tavrel.scr", R"(exec '/opt/'\'''\''/Tavrel.scr' /s --on-idle)"},
        {"/opt/100%% %f/Tavrel.scr", "exec '/opt/100%% %f/Tavrel.scr' /s --on-idle"},
        {"/opt/new\nline\ttab/Tavrel.scr", "exec '/opt/new\nline\ttab/Tavrel.scr' /s --on-idle"},
        {"/opt/timeout 5/Tavrel.scr", "exec '/opt/timeout 5/Tavrel.scr' /s --on-idle"},
        {"/opt/Ærø ünïcode/Tavrel.scr", "exec '/opt/Ærø ünïcode/Tavrel.scr' /s --on-idle"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(idleSaverCommand(c.path), c.command) << c.path;
        const InstallPlan plan = planInstall({}, "", {true, true, true, c.path, std::nullopt});
        const std::string exec = execOf(plan.autostartEntry);
        EXPECT_EQ(parseExec(exec), plan.idleDaemon) << c.path;
        EXPECT_EQ(exec.find('\n'), std::string::npos) << c.path;
        // Nothing in the path moves the idle time: it stays the default.
        EXPECT_EQ(entryIdleSeconds(plan.autostartEntry), DefaultIdleSeconds) << c.path;
    }
    EXPECT_THROW(planInstall({}, "", {true, true, true, "/opt/\xff/Tavrel.scr", std::nullopt}), Error);
}

TEST(PlanIdleDaemon, OneDaemonOfTheSaverWithThePlannedArgumentsIsLeftRunning)
{
    const std::vector<std::string> planned{"swayidle", "timeout", "600", "exec '/usr/lib/tavrel/Tavrel.scr' /s --on-idle"};
    const std::vector<std::string> byPath{"/usr/bin/swayidle", "timeout", "600",
                                          "exec '/usr/lib/tavrel/Tavrel.scr' /s --on-idle"};
    const std::vector<std::string> shorter{"swayidle", "timeout", "5", "exec '/usr/lib/tavrel/Tavrel.scr' /s --on-idle"};
    const std::vector<std::string> otherCopy{"swayidle", "timeout", "600", "exec '/home/u/t/Tavrel.scr' /s --on-idle"};
    const std::vector<std::string> lock{"swayidle", "-w", "timeout", "300", "swaylock -f"};
    struct Case {
        const char *name;
        std::vector<RunningDaemon> running;
        std::vector<int> end;
        bool start;
    } const cases[] = {
        {"none running: started", {}, {}, true},
        {"the same running: nothing", {{10, planned}}, {}, false},
        {"the same, started by path: nothing", {{10, byPath}}, {}, false},
        {"an older idle time: replaced", {{10, shorter}}, {10}, true},
        {"another copy's program: replaced", {{10, otherCopy}}, {10}, true},
        {"the user's own swayidle is left alone", {{7, lock}}, {}, true},
        {"a duplicate is ended", {{7, lock}, {10, planned}, {11, planned}}, {11}, false},
        {"a stale one beside the planned one is ended", {{10, shorter}, {11, planned}}, {10}, false},
    };
    for (const Case &c : cases) {
        const DaemonSteps steps = planIdleDaemon(c.running, planned);
        EXPECT_EQ(steps.end, c.end) << c.name;
        EXPECT_EQ(steps.start, c.start) << c.name;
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
        {"Wayland without idle notification", true, InstallOutcome::NoIdleProtocol,
         InstallAction::ShowInformation, NoIdleProtocolMessage},
        {"Wayland without swayidle", true, InstallOutcome::NoIdleDaemon, InstallAction::ShowInformation,
         NoIdleDaemonMessage},
    };
    for (const Case &c : cases) {
        const InstallStep step = installLabelStep(c.fileExists, c.outcome);
        EXPECT_EQ(step.action, c.action) << c.name;
        EXPECT_EQ(step.text, c.text) << c.name;
    }
}

TEST(InstallLabel, HandsOverTavrelScrInTheProgramFolderWhateverRuns)
{
    EXPECT_EQ(installProgramPath("/opt/tavrel/"), "/opt/tavrel/Tavrel.scr");
    EXPECT_EQ(installProgramPath("C:\\Program Files\\Tavrel\\"), "C:\\Program Files\\Tavrel\\Tavrel.scr");
}
