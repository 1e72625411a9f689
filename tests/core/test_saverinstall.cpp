/*
 * Checks the decisions behind installing the saver, without installing anything. planInstall turns
 * the daemons found, the settings program and the facts of the session into a plan, and the tests
 * compare that plan field by field. Where the plan uses the idle agent, its autostart entry is
 * read back with parseExec to see that the command survives quoting. The remaining tests cover
 * which running swayidle processes are to be ended, and what the install label does before and
 * after an attempt.
 */
#include "core/saverinstall.h"

#include "core/desktopentry.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// The Exec value of an entry, its string escapes kept.
std::string execOf(const std::string &entry)
{
    // The leading line break ties the match to the start of a line, so "TryExec=" is not taken for
    // it; 6 is the length of the searched text. The entry must hold an Exec line that is not its
    // first line.
    const auto at = entry.find("\nExec=") + 6;
    return entry.substr(at, entry.find('\n', at) - at);
}

} // namespace

// The daemons have an order: xscreensaver comes before MATE, and MATE before Xfce. With all three
// found the plan uses the xscreensaver settings program it was given.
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
        // Names the failing case by its input: the three flags as digits, then the program, such
        // as "100xscreensaver-settings".
        const std::string what = std::to_string(c.found.xscreensaver) + std::to_string(c.found.mate) +
                                 std::to_string(c.found.xfce) + c.xsSettings;
        EXPECT_EQ(plan.xscreensaverFile, c.file) << what;
        EXPECT_EQ(plan.noDaemon, c.none) << what;
        EXPECT_EQ(plan.settingsProgram, c.settings) << what;
    }
}

// Which desktop gets what: an X11 session keeps its own screen saver where it
// has one; every other desktop that tells idle time gets the agent, even
// where xscreensaver is merely installed.
TEST(PlanInstall, TheAgentServesEveryDesktopWithoutAnX11ScreenSaverOfItsOwn)
{
    // Every case has all three daemons installed, so a route can only come from the session's
    // facts and not from what is on the disk.
    const InstalledDaemons all{true, true, true};
    const IdleSourcesOffered gnome{":1.5", false, false}, kde{"", true, true}, sway{"", false, true}, none{};
    struct Case {
        const char *name;
        bool wayland, daemonRuns, mateOrXfce;
        IdleSourcesOffered idle;
        InstallRoute route;
    } const cases[] = {
        {"GNOME on Wayland", true, false, false, gnome, InstallRoute::IdleAgent},
        {"GNOME on X11, xscreensaver installed but not running", false, false, false, gnome, InstallRoute::IdleAgent},
        {"KDE on Wayland", true, false, false, kde, InstallRoute::IdleAgent},
        {"sway", true, false, false, sway, InstallRoute::IdleAgent},
        {"a compositor that tells no idle time", true, false, false, none, InstallRoute::NoIdleSource},
        {"X11 with xscreensaver running", false, true, false, gnome, InstallRoute::X11Daemons},
        {"MATE or Xfce on X11", false, false, true, none, InstallRoute::X11Daemons},
        {"X11 without idle source or daemon: the daemons as before", false, false, false, none,
         InstallRoute::X11Daemons},
        {"a daemon's facts do not count on Wayland", true, true, true, kde, InstallRoute::IdleAgent},
    };
    for (const Case &c : cases) {
        SessionFacts s;
        s.wayland = c.wayland;
        s.x11SaverDaemonRuns = c.daemonRuns;
        s.mateOrXfceDesktop = c.mateOrXfce;
        s.idle = c.idle;
        s.agentPath = "/usr/lib/tavrel/tavrel-idle";
        const InstallPlan plan = planInstall(all, "xscreensaver-settings", s);
        EXPECT_EQ(plan.route, c.route) << c.name;
        // At most one of the two is true. For NoIdleSource both are false, and the checks below
        // then expect a plan with no entry, no command, no file and no settings program.
        const bool agent = c.route == InstallRoute::IdleAgent, daemons = c.route == InstallRoute::X11Daemons;
        EXPECT_EQ(plan.autostartEntry.empty(), !agent) << c.name;
        EXPECT_EQ(plan.agentCommand, agent ? std::vector<std::string>{s.agentPath} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(plan.xscreensaverFile, daemons) << c.name;
        EXPECT_EQ(plan.settingsProgram, daemons ? "xscreensaver-settings" : "") << c.name;
    }
}

TEST(PlanInstall, TheAgentIsStartedOnlyWhereNoneServesTheSession)
{
    SessionFacts s;
    s.wayland = true;
    s.idle.kdeIdle = true;
    s.agentPath = "/usr/lib/tavrel/tavrel-idle";
    EXPECT_TRUE(planInstall({}, "", s).startAgent);
    // The one fact changed between the two plans, so the different answer can only come from it.
    s.agentRuns = true;
    EXPECT_FALSE(planInstall({}, "", s).startAgent);
}

// Folder names that would change the command if the desktop read any of their
// characters: the entry's Exec, read back by the desktop's rules, is exactly
// the agent's path.
TEST(PlanInstall, HostileProgramFoldersAreQuotedForTheDesktop)
{
    // Between them the paths hold quotes, spaces, command substitution, a backslash, shell
    // operators, percent codes, a line break, a tab and letters outside ASCII.
    for (const char *path : {"/opt/it's/tavrel-idle", "/opt/a b/$(touch x)/`id`/tavrel-idle",
                             R"(/opt/"q" \ ; rm -rf ~ &/tavrel-idle)", "/opt/100%% %f/tavrel-idle",
                             "/opt/new\nline\ttab/tavrel-idle", "/opt/Ærø ünïcode/tavrel-idle"}) {
        const std::string entry = autostartEntryText(path);
        const std::string exec = execOf(entry);
        // The path must come back as a single argument. execOf stops at the first line break, so a
        // raw one in the folder name would cut the value short and fail here.
        EXPECT_EQ(parseExec(exec), std::vector<std::string>{path}) << path;
        EXPECT_EQ(exec.find('\n'), std::string::npos) << path;
    }
    SessionFacts s;
    s.wayland = true;
    s.idle.kdeIdle = true;
    // The byte 0xFF does not occur in valid UTF-8. For such a folder planInstall must throw
    // instead of returning a plan.
    s.agentPath = "/opt/\xff/tavrel-idle";
    EXPECT_THROW(planInstall({}, "", s), Error);
}

// The swayidle daemons an earlier version started for the saver give way to
// the agent; the user's own are left alone.
TEST(ReplacedIdleDaemons, OnlyTheSaversOwnSwayidleDaemonsAreEnded)
{
    // What marks a daemon as the saver's is the command made by idleSaverCommand. The second
    // example differs in the path of swayidle, the timeout and the folder of the saver, and still
    // counts; the third runs swaylock and does not.
    const std::vector<std::string> saver{"swayidle", "timeout", "600", idleSaverCommand("/usr/lib/tavrel/Tavrel.scr")};
    const std::vector<std::string> otherCopy{"/usr/bin/swayidle", "timeout", "5",
                                             idleSaverCommand("/home/u/it's/Tavrel.scr")};
    const std::vector<std::string> lock{"swayidle", "-w", "timeout", "300", "swaylock -f"};
    // The numbers are process ids, and the answer keeps the order they were given in.
    EXPECT_EQ(replacedIdleDaemons({{7, lock}, {10, saver}, {11, otherCopy}}), (std::vector<int>{10, 11}));
    EXPECT_TRUE(replacedIdleDaemons({{7, lock}}).empty());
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
    };
    for (const Case &c : cases) {
        // The same function answers twice: with no outcome it decides whether to try at all, and
        // with one it says how the attempt ended. The file is looked at first in both.
        const InstallStep step = installLabelStep(c.fileExists, c.outcome);
        EXPECT_EQ(step.action, c.action) << c.name;
        EXPECT_EQ(step.text, c.text) << c.name;
    }
}

TEST(InstallLabel, HandsOverTavrelScrInTheProgramFolderWhateverRuns)
{
    // The folder must already end in its separator, since the file name is simply appended. Both
    // kinds of separator are accepted on every platform.
    EXPECT_EQ(installProgramPath("/opt/tavrel/"), "/opt/tavrel/Tavrel.scr");
    EXPECT_EQ(installProgramPath("C:\\Program Files\\Tavrel\\"), "C:\\Program Files\\Tavrel\\Tavrel.scr");
}
