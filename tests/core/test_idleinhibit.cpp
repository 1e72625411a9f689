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

TEST(IdleInhibit, TheSessionServiceWinsOverXScreenSaverCommand)
{
    EXPECT_EQ(chooseWakeMethod(true, true), WakeMethod::SessionBus);
    EXPECT_EQ(chooseWakeMethod(true, false), WakeMethod::SessionBus);
    EXPECT_EQ(chooseWakeMethod(false, true), WakeMethod::XScreenSaverCommand);
    EXPECT_EQ(chooseWakeMethod(false, false), WakeMethod::None);
}

TEST(BusInhibition, ACookieIsHandedBackOnceWhateverTheOrderOfHideAndAnswer)
{
    {   // shown, answered, hidden
        BusInhibition b;
        EXPECT_TRUE(b.shown());
        EXPECT_EQ(b.answered(7u), std::nullopt);
        EXPECT_EQ(b.held(), 7u);
        EXPECT_EQ(b.hidden(), 7u);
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
    EXPECT_EQ(b.answered(std::nullopt), std::nullopt);   // refused
    EXPECT_EQ(b.held(), std::nullopt);
    EXPECT_TRUE(b.shown());                    // a new show tries again
    b.answered(9u);
    EXPECT_FALSE(b.shown());                   // held
    EXPECT_EQ(b.hidden(), 9u);
    EXPECT_TRUE(b.shown());                    // after a hand-back, a new call
}
