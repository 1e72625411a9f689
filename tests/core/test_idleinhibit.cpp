/*
 * Checks when the saver should keep the desktop from blanking, by which means, and how the session
 * service's cookie is tracked. The first two tests are plain decisions: keepsDesktopAwake says
 * whether, chooseWakeMethod says how. BusInhibition then follows one request whose answer may
 * arrive after the window is hidden again. Its shown tells whether to make the call, while
 * answered and hidden return a cookie when it must be handed back now.
 */
#include "core/idleinhibit.h"

#include <gtest/gtest.h>

using namespace tavrel;

TEST(IdleInhibit, OnlyTheSaverAPersonStartedKeepsTheDesktopAwake)
{
    struct Case {
        SaverMode mode;
        bool hosted;
        bool awake;
    } const cases[] = {
        {ModeRun, false, true},
        {ModeRun, true, false},        // xscreensaver's own window: the screen is already blanked
        {ModePreview, false, false},
        {ModeConfigure, false, false},
        {ModeConfigureNoArgs, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keepsDesktopAwake(c.mode, c.hosted), c.awake) << c.mode << " hosted " << c.hosted;
}

TEST(IdleInhibit, TheWaylandSurfaceThenTheSessionServiceThenXScreenSaverCommand)
{
    struct Case {
        // The flags stand for the Wayland protocol, the session service and xscreensaver's
        // command, in that order of preference.
        WakeMeans offered;
        WakeMethod chosen;
        const char *why;
    } cases[] = {
        {{true, true, true}, WakeMethod::WaylandSurface, "the compositor's protocol wins over the bus"},
        {{true, false, false}, WakeMethod::WaylandSurface, "the protocol needs no service"},
        {{false, true, true}, WakeMethod::SessionBus, "an X11 client under Xwayland asks the bus"},
        {{false, true, false}, WakeMethod::SessionBus, "the bus alone"},
        {{false, false, true}, WakeMethod::XScreenSaverCommand, "no service: xscreensaver's command"},
        {{false, false, false}, WakeMethod::None, "nothing offered: nothing done"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseWakeMethod(c.offered), c.chosen) << c.why;
}

TEST(BusInhibition, ACookieIsHandedBackOnceWhateverTheOrderOfHideAndAnswer)
{
    {   // shown, answered, hidden
        BusInhibition b;
        EXPECT_TRUE(b.shown());
        EXPECT_EQ(b.answered(7u), std::nullopt);
        EXPECT_EQ(b.held(), 7u);
        EXPECT_EQ(b.hidden(), 7u);
        // The cookie has left the object, so a second hide has nothing to return.
        EXPECT_EQ(b.hidden(), std::nullopt);
    }
    {   // hidden before the answer: the cookie goes back as it arrives
        BusInhibition b;
        EXPECT_TRUE(b.shown());
        EXPECT_EQ(b.hidden(), std::nullopt);
        EXPECT_EQ(b.answered(7u), 7u);
        EXPECT_EQ(b.held(), std::nullopt);
        EXPECT_EQ(b.hidden(), std::nullopt);
    }
    {   // hidden and shown again before the answer: one call, the cookie kept
        BusInhibition b;
        EXPECT_TRUE(b.shown());
        EXPECT_EQ(b.hidden(), std::nullopt);
        // The first call is still unanswered and serves this show too; a second call would bring a
        // second cookie.
        EXPECT_FALSE(b.shown());
        EXPECT_EQ(b.answered(7u), std::nullopt);
        EXPECT_EQ(b.held(), 7u);
    }
}

TEST(BusInhibition, ShownAgainAsksAgainOnlyWhenNothingIsHeldOrOutstanding)
{
    BusInhibition b;
    EXPECT_TRUE(b.shown());
    EXPECT_FALSE(b.shown());                   // outstanding
    // A refusal clears the outstanding call, or the next show would wait for an answer that has
    // already come.
    EXPECT_EQ(b.answered(std::nullopt), std::nullopt);   // refused
    EXPECT_EQ(b.held(), std::nullopt);
    EXPECT_TRUE(b.shown());                    // a new show tries again
    b.answered(9u);
    EXPECT_FALSE(b.shown());                   // held
    EXPECT_EQ(b.hidden(), 9u);
    EXPECT_TRUE(b.shown());                    // after a hand-back, a new call
}
