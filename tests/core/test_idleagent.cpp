// The idle agent's rules, as event sequences against a recording of what it
// asks the session for; and the idle time's text rules.
#include "core/idleagent.h"
#include "core/idledelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrel;

namespace {

// Turns each request into one line of text, so a test compares the requests and their order in a
// single step. The text given to quit is dropped; only its code is recorded.
class Recorder final : public IdleAgentActions {
public:
    std::vector<std::string> log;
    void armIdle(IdleSource s, int ms) override { log.push_back(std::string("idle ") + idleSourceName(s) + " " + std::to_string(ms)); }
    void armActive(IdleSource s) override { log.push_back(std::string("active ") + idleSourceName(s)); }
    void disarm() override { log.push_back("disarm"); }
    void startSaver() override { log.push_back("saver"); }
    void quit(int code, const std::string &) override { log.push_back("quit " + std::to_string(code)); }
};

// The fields are the bus owner of Mutter's monitor, then whether the ext and the KDE Wayland
// protocols are offered.
IdleSourcesOffered mutter(const char *owner) { return {owner, false, false}; }
IdleSourcesOffered wayland(bool ext, bool kde) { return {"", ext, kde}; }

// Plays each row's events into a new agent and compares everything it asked for. Events missing
// from the log matter as much as those in it: a resume adds no line, a repeated owner arms nothing
// new, and an idle report after the source is gone starts no saver. Having no source ends the
// agent only at the start; losing the source later leads to a disarm, and the agent waits for
// another.
TEST(IdleAgent, WatchesTheBestSourceStartsTheSaverAndArmsAgain)
{
    struct Step {
        const char *event;   // sources:<kind> | idled | resumed | delay:<ms>
        // Read for "sources" steps alone; the others leave it empty.
        IdleSourcesOffered offered;
    };
    struct Case {
        const char *why;
        std::vector<Step> steps;
        std::vector<std::string> log;
    } const cases[] = {
        {"GNOME: Mutter's monitor, a user-active watch after the saver starts",
         {{"sources", mutter(":1.4")}, {"idled", {}}, {"resumed", {}}, {"idled", {}}},
         {"idle org.gnome.Mutter.IdleMonitor 600000", "saver", "active org.gnome.Mutter.IdleMonitor", "saver",
          "active org.gnome.Mutter.IdleMonitor"}},
        {"KDE offers both protocols: the newer one",
         {{"sources", wayland(true, true)}, {"idled", {}}, {"resumed", {}}},
         {"idle ext_idle_notifier_v1 600000", "saver", "active ext_idle_notifier_v1"}},
        {"sway 1.7: KDE's protocol", {{"sources", wayland(false, true)}}, {"idle org_kde_kwin_idle 600000"}},
        {"Mutter beats a Wayland protocol", {{"sources", {":1.4", true, true}}},
         {"idle org.gnome.Mutter.IdleMonitor 600000"}},
        {"nothing to learn idle time from at the start: the agent ends", {{"sources", {}}, {"idled", {}}},
         {"quit 2"}},
        {"a new delay re-arms at once", {{"sources", wayland(true, false)}, {"delay", {}}},
         {"idle ext_idle_notifier_v1 600000", "idle ext_idle_notifier_v1 120000"}},
        {"GNOME's shell restarted: the new owner has no watch of ours",
         {{"sources", mutter(":1.4")}, {"sources", mutter("")}, {"idled", {}}, {"sources", mutter(":1.9")},
          {"sources", mutter(":1.9")}},
         {"idle org.gnome.Mutter.IdleMonitor 600000", "disarm", "idle org.gnome.Mutter.IdleMonitor 600000"}},
        {"Mutter gone, a Wayland protocol left: that one",
         {{"sources", {":1.4", false, true}}, {"sources", wayland(false, true)}},
         {"idle org.gnome.Mutter.IdleMonitor 600000", "idle org_kde_kwin_idle 600000"}},
        {"a resume without an idle period changes nothing", {{"sources", wayland(true, false)}, {"resumed", {}}},
         {"idle ext_idle_notifier_v1 600000"}},
    };
    for (const Case &c : cases) {
        // A new recorder and agent for each row keep one row's armed watch from affecting the
        // next. The recorder is declared first because the agent is built on it, and so it also
        // outlives the agent.
        Recorder r;
        IdleAgent agent(r, 600000);
        for (const Step &s : c.steps) {
            const std::string e = s.event;
            if (e == "sources")
                agent.sourcesChanged(s.offered);
            else if (e == "idled")
                agent.idled();
            else if (e == "resumed")
                agent.resumed();
            else if (e == "delay")
                agent.delayChanged(120000);
        }
        EXPECT_EQ(r.log, c.log) << c.why;
    }
}

// The Wayland display decides when both are given, then the X11 one, then the fixed bus name.
// Slashes and colons become underscores, so a display given as a full path cannot point into
// another folder; dots and hyphens stay.
TEST(IdleAgent, OneGuardPerSessionWithAFileNameOfPlainCharacters)
{
    EXPECT_EQ(idleAgentGuardName("wayland-1", ":0"), "TavrelIdle-wayland-wayland-1");
    EXPECT_EQ(idleAgentGuardName("/run/user/1000/wayland-0", ""), "TavrelIdle-wayland-_run_user_1000_wayland-0");
    EXPECT_EQ(idleAgentGuardName("", ":1.0"), "TavrelIdle-x11-_1.0");
    EXPECT_EQ(idleAgentGuardName("", ""), "TavrelIdle-bus");
}

// A number outside the bounds is moved to the nearer bound without complaint: 59 gives 60. Text
// that is no number, has something after it, or is too large for an int gives the default 600 and
// is reported in badText. An empty text gives 600 too, but counts as unset and not as bad. The
// dollar form is hexadecimal: $3C is 60.
TEST(IdleDelay, TheKeyIsSecondsWithinBoundsAndABadOneIsNamed)
{
    struct Case {
        const char *text;
        int seconds;
        bool bad;
    } const cases[] = {
        {"", 600, false},         {"900", 900, false},       {"$3C", 60, false},
        {"59", 60, false},        {"-5", 60, false},         {"2147483647", MaxIdleSeconds, false},
        {"ten", 600, true},       {"10m", 600, true},        {"99999999999", 600, true},
    };
    for (const Case &c : cases) {
        const IdleDelayReading r = idleDelayFromText(c.text);
        EXPECT_EQ(r.seconds, c.seconds) << c.text;
        EXPECT_EQ(r.badText.has_value(), c.bad) << c.text;
    }
}

TEST(IdleDelay, TheDialogCountsWholeMinutes)
{
    EXPECT_EQ(idleMinutesText(600), "10");
    // A minute and a half is shown as 2, so the dialog does not understate this delay.
    EXPECT_EQ(idleMinutesText(90), "2");
    EXPECT_EQ(idleMinutesText(60), "1");
    EXPECT_EQ(idleSecondsFromMinutes("15"), 900);
    EXPECT_EQ(idleSecondsFromMinutes("0"), 60);
    EXPECT_EQ(idleSecondsFromMinutes("-3"), 60);
    // 100000000 minutes are 6000000000 seconds, more than a 32-bit int holds, so the limit has to
    // apply before the product is narrowed.
    EXPECT_EQ(idleSecondsFromMinutes("100000000"), MaxIdleSeconds);   // no overflow on the way
    // Text that is no number gives no value instead of a default, and so does an empty field,
    // unlike idleDelayFromText.
    EXPECT_EQ(idleSecondsFromMinutes("soon"), std::nullopt);
    EXPECT_EQ(idleSecondsFromMinutes(""), std::nullopt);
}

TEST(IdleDelay, TheDesktopsOwnDelayAsGnomeAndKdeKeepIt)
{
    EXPECT_EQ(gnomeIdleDelayFromGsettings("uint32 300\n"), 300);
    // Zero is a real answer and must stay distinct from no answer; saverComesTooLate gets either
    // one below.
    EXPECT_EQ(gnomeIdleDelayFromGsettings("uint32 0\n"), 0);
    EXPECT_EQ(gnomeIdleDelayFromGsettings("No such schema\n"), std::nullopt);
    EXPECT_EQ(gnomeIdleDelayFromGsettings(""), std::nullopt);

    EXPECT_EQ(kdeLockDelayFromConfig(""), 300);   // KDE's default: five minutes
    // KDE's Timeout is in minutes, so 15 becomes 900 seconds.
    EXPECT_EQ(kdeLockDelayFromConfig("[Daemon]\nTimeout=15\n"), 900);
    // Autolock=false outweighs the Timeout beside it and gives 0. The CRLF endings must not become
    // part of either value.
    EXPECT_EQ(kdeLockDelayFromConfig("[Daemon]\r\nAutolock=false\r\nTimeout=15\r\n"), 0);
    EXPECT_EQ(kdeLockDelayFromConfig("[Other]\nTimeout=15\n"), 300);
    EXPECT_EQ(kdeLockDelayFromConfig("[Daemon]\nTimeout=soon\n"), 300);

    EXPECT_TRUE(saverComesTooLate(600, 300));
    // Equal delays already count as too late.
    EXPECT_TRUE(saverComesTooLate(300, 300));
    EXPECT_FALSE(saverComesTooLate(240, 300));
    EXPECT_FALSE(saverComesTooLate(600, 0));            // the desktop never blanks
    EXPECT_FALSE(saverComesTooLate(600, std::nullopt));
    EXPECT_EQ(desktopDelayText(std::nullopt), "");
    EXPECT_EQ(desktopDelayText(60), "The desktop itself blanks the screen after 1 minute");
}

} // namespace
