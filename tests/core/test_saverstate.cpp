#include "core/saverstate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tavrel;

namespace {
struct Step {
    std::string name;
    std::function<void(SaverState &)> act;
};
const Step ResumeFired{"resume timer", [](SaverState &s) { s.resumeTimerFired(); }};
const Step PictureClick{"picture click", [](SaverState &s) { s.pictureClicked(); }};
const Step Scroll{"user scroll", [](SaverState &s) { s.userScrolled(); }};
const Step OpenNotes{"open notes", [](SaverState &s) { s.notesOpened(); }};
const Step CloseNotes{"notes click", [](SaverState &s) { s.notesClicked(); }};
const Step AtOnce{"scroll at once", [](SaverState &s) { s.scrollAtOnce(); }};

struct Expect {
    bool autoScroll, resumeTimer, notesOpen;
    PictureCursor cursor;
};

std::string run(const std::vector<Step> &steps, SaverState &s)
{
    std::string trace;
    for (const Step &step : steps) {
        step.act(s);
        trace += step.name + "; ";
    }
    return trace;
}
} // namespace

TEST(SaverState, StartsStillWithTheResumeTimerCounting)
{
    const SaverState s;
    EXPECT_FALSE(s.autoScroll());
    EXPECT_TRUE(s.resumeTimer());
    EXPECT_FALSE(s.notesOpen());
    EXPECT_FALSE(s.linkShown());
    EXPECT_EQ(s.pictureCursor(), PictureCursor::Forbidden);
}

TEST(SaverState, HandlerSequences)
{
    const struct {
        std::vector<Step> steps;
        Expect expect;
    } cases[] = {
        // The resume timer starts scrolling once and stops itself.
        {{ResumeFired}, {true, false, false, PictureCursor::Forbidden}},
        // With the notes open it waits: the next firing after they close starts scrolling.
        {{OpenNotes, ResumeFired}, {false, true, true, PictureCursor::Forbidden}},
        {{OpenNotes, ResumeFired, CloseNotes, ResumeFired}, {true, false, false, PictureCursor::Pointing}},
        // A user scroll stops scrolling; the resume timer, once spent, never restarts it.
        {{ResumeFired, Scroll, ResumeFired}, {false, false, false, PictureCursor::Pointing}},
        // A click on the picture restarts it, and the cursor says so.
        {{ResumeFired, Scroll, PictureClick}, {true, false, false, PictureCursor::Forbidden}},
        // A click before the resume timer: scrolling, and the timer still counts.
        {{PictureClick}, {true, true, false, PictureCursor::Forbidden}},
        // Opening the notes stops a running scroll; closing them does not restart it.
        {{PictureClick, OpenNotes, CloseNotes}, {false, true, false, PictureCursor::Pointing}},
        // A daemon's window scrolls at once; nothing it sees turns the scroll off.
        {{AtOnce}, {true, false, false, PictureCursor::Forbidden}},
        {{AtOnce, ResumeFired}, {true, false, false, PictureCursor::Forbidden}},
        // A click on the picture while the notes are open scrolls behind them.
        {{OpenNotes, PictureClick}, {true, true, true, PictureCursor::Forbidden}},
    };
    for (const auto &c : cases) {
        SaverState s;
        const std::string trace = run(c.steps, s);
        EXPECT_EQ(s.autoScroll(), c.expect.autoScroll) << trace;
        EXPECT_EQ(s.resumeTimer(), c.expect.resumeTimer) << trace;
        EXPECT_EQ(s.notesOpen(), c.expect.notesOpen) << trace;
        EXPECT_EQ(s.pictureCursor(), c.expect.cursor) << trace;
    }
}

TEST(SaverState, KeysEndOnlyAnOwnWindowThatHoldsTheFocus)
{
    const struct {
        bool hostedOrPreview, windowHasFocus, closes;
    } cases[] = {
        {false, true, true},
        {false, false, false},   // a control took the key
        {true, true, false},     // preview or daemon's window
        {true, false, false},
    };
    for (const auto &c : cases) {
        SaverState s;
        EXPECT_EQ(s.keyPressed(c.hostedOrPreview, c.windowHasFocus), c.closes)
            << c.hostedOrPreview << c.windowHasFocus;
        EXPECT_EQ(s.linkShown(), c.closes);
    }
}

TEST(SaverState, TheTickTimerRunsOnlyWithAutoScrollAndANonZeroInterval)
{
    SaverState s;
    EXPECT_FALSE(s.autoScrollTicks(50));
    s.pictureClicked();
    EXPECT_TRUE(s.autoScrollTicks(50));
    EXPECT_FALSE(s.autoScrollTicks(0));
}

TEST(SaverState, OnlyTheFirstCloseAfterTheRestoreWritesThePosition)
{
    SaverState notShown;
    EXPECT_FALSE(notShown.closeWritesPosition());
    notShown.positionRestored();
    EXPECT_FALSE(notShown.closeWritesPosition());   // the close has run already

    SaverState shown;
    shown.positionRestored();
    EXPECT_TRUE(shown.closeWritesPosition());
    EXPECT_FALSE(shown.closeWritesPosition());
}

TEST(SaverState, EnglishCaptionTogglesTheLinkLine)
{
    SaverState s;
    s.englishClicked();
    EXPECT_TRUE(s.linkShown());
    s.englishClicked();
    EXPECT_FALSE(s.linkShown());
}
