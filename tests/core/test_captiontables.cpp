/*
 * Checks how scroll positions from 0 to 31550 turn into caption texts and jump targets. Captions
 * start out as placeholder texts, so a label left untouched can be told from a written one.
 * tickCaptionUpdate also sets the position of the next topic, which tickTarget can turn into the
 * following position; scrollCaptionUpdate changes captions alone. Some tests pin single positions
 * by hand, others sweep the whole range to compare the two updates and check the table bounds.
 */
#include "core/captiontables.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tavrel;

namespace {

// Line i of each fixture list reads "C<i>", "L<i>" or "E<i>", so a caption names
// the row that produced it.
std::vector<std::string> numbered(const char *prefix, int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

const std::vector<std::string> Commentary = numbered("C", 54);
const std::vector<std::string> Latin = numbered("L", 41);
const std::vector<std::string> English = numbered("E", 39);
const CaptionTexts Texts{Commentary, Latin, English};

// Captions as a label shows them before an update: a text no table produces.
Captions oldCaptions() { return {"old2", "old5", "old6"}; }
// Distinct from 0, which is a real result past 31000, so a test can see that next was not written.
constexpr int OldNext = -7;

struct Shown {
    std::string Label2, Label5, Label6;
    int next;
};

void expectShown(const Captions &c, int next, const Shown &e, const std::string &name)
{
    EXPECT_EQ(c.Label2, e.Label2) << name;
    EXPECT_EQ(c.Label5, e.Label5) << name;
    EXPECT_EQ(c.Label6, e.Label6) << name;
    EXPECT_EQ(next, e.next) << name;
}

} // namespace

TEST(TickCaptionUpdate, BelowFiftyShowsTheFirstLineAndBlanks)
{
    for (int p = 0; p < 50; ++p) {
        Captions c = oldCaptions();
        int next = OldNext;
        tickCaptionUpdate(p, true, true, Texts, c, next);
        expectShown(c, next, {"C0", " ", " ", 51}, "p=" + std::to_string(p));
    }
}

TEST(TickCaptionUpdate, SinglePositionsFromFreshLabels)
{
    struct Case {
        int p;
        Shown e;
    };
    // Both bounds of a row are exclusive. Commentary row 1 lies between 50 and 200, so 51 gives C1
    // and a next of 201, while 200 writes neither Label2 nor next. The script tables have their
    // own bounds, so L0 and E0 still show at 200.
    const Case cases[] = {
        {50, {"old2", "old5", "old6", OldNext}},   // a bound of every table
        {51, {"C1", "L0", "E0", 201}},
        {200, {"old2", "L0", "E0", OldNext}},      // commentary bound only
        {300, {"C2", "old5", "old6", 701}},        // script gap
        {1749, {"C5", "L1", "E1", 2001}},
        {1750, {"C5", "L2", "E2", 2001}},
        {2900, {"C6", "L2", "E2", 4101}},
        {2901, {"C6", "L3", "E3", 4101}},
        {5000, {"C7", "old5", "old6", 5651}},
        {6300, {"C9", "L5", "E5", 6901}},          // rows 8+ give the next row's upper + 1
        {22420, {"C40", "L22", "old6", 23851}},    // English row 22 starts later
        {22441, {"C40", "L22", "E22", 23851}},
        {31000, {"old2", "L30", "E30", OldNext}},
        {31001, {"C52", "L30", "E30", 0}},
        {31200, {"C52", "L30", "E30", 0}},
        {31450, {"C52", "L30", "E30", 0}},
        {31451, {"C52", "old5", "old6", 0}},
        {31550, {"C52", "old5", "old6", 0}},
    };
    for (const Case &c : cases) {
        Captions shown = oldCaptions();
        int next = OldNext;
        tickCaptionUpdate(c.p, true, true, Texts, shown, next);
        expectShown(shown, next, c.e, "p=" + std::to_string(c.p));
    }
}

TEST(TickCaptionUpdate, UnmatchedPositionsKeepWhatTheLastTickShowed)
{
    struct Step {
        int p;
        Shown e;
    };
    const Step steps[] = {
        {4300, {"C7", "L4", "E4", 5651}},
        {5000, {"C7", "L4", "E4", 5651}},
        {20999, {"C36", "L20", "E20", 21301}},
        {21000, {"C36", "L20", "E20", 21301}},
        {22399, {"C40", "L21", "E21", 23851}},
        {22420, {"C40", "L22", "E21", 23851}},
        {31200, {"C52", "L30", "E30", 0}},
        {31451, {"C52", "L30", "E30", 0}},
        {31550, {"C52", "L30", "E30", 0}},
        {50, {"C52", "L30", "E30", 0}},
    };
    // One set of labels runs through all steps, so their order matters. 5000 lies in a script gap
    // and keeps L4 and E4 from 4300; 21000 is a commentary bound and keeps C36 and 21301; the last
    // step, 50, matches nothing and keeps everything.
    Captions c = oldCaptions();
    int next = OldNext;
    for (const Step &s : steps) {
        tickCaptionUpdate(s.p, true, true, Texts, c, next);
        expectShown(c, next, s.e, "p=" + std::to_string(s.p));
    }
}

TEST(CaptionUpdates, FlagsOffNeverWriteTheScriptLabels)
{
    // 0 is included because below 50 the update would otherwise write blanks to the script labels.
    for (int p : {0, 51, 1750, 22420, 31200}) {
        Captions tick = oldCaptions();
        int next = OldNext;
        tickCaptionUpdate(p, false, false, Texts, tick, next);
        Captions scroll = oldCaptions();
        scrollCaptionUpdate(p, false, false, Texts, scroll);
        for (const Captions *c : {&tick, &scroll}) {
            EXPECT_EQ(c->Label5, "old5") << p;
            EXPECT_EQ(c->Label6, "old6") << p;
        }
    }
    Captions c = oldCaptions();
    int next = OldNext;
    // One flag on and one off shows which is which: the first governs Label5, the second Label6.
    tickCaptionUpdate(100, true, false, Texts, c, next);
    EXPECT_EQ(c.Label5, "L0");
    EXPECT_EQ(c.Label6, "old6");
}

TEST(ScrollCaptionUpdate, CommentaryByLowerBoundsAlone)
{
    struct Case {
        int p;
        const char *label2;
    };
    // The row shown is the last one whose lower bound is below p: row 2 starts above 200, so 200
    // still gives C1 and 201 gives C2. At 50 the label is left alone.
    const Case cases[] = {
        {0, "C0"},     {49, "C0"},    {50, "old2"},  {51, "C1"},      {200, "C1"},
        {201, "C2"},   {700, "C2"},   {21000, "C36"}, {21001, "C37"}, {31000, "C51"},
        {31001, "C52"}, {31550, "C52"},
    };
    for (const Case &c : cases) {
        Captions shown = oldCaptions();
        scrollCaptionUpdate(c.p, true, true, Texts, shown);
        EXPECT_EQ(shown.Label2, c.label2) << "p=" << c.p;
    }
}

TEST(ScrollCaptionUpdate, AgreesWithTheTickExceptAtCommentaryBounds)
{
    // Where the tick finds a commentary row both must show the same captions; where
    // it finds none (a bound value), the scroll shows the row below, except at 50.
    int differences = 0;
    for (int p = 0; p <= 31550; ++p) {
        Captions tick = oldCaptions();
        int next = OldNext;
        tickCaptionUpdate(p, true, true, Texts, tick, next);
        Captions scroll = oldCaptions();
        scrollCaptionUpdate(p, true, true, Texts, scroll);
        EXPECT_EQ(scroll.Label5, tick.Label5) << p;
        EXPECT_EQ(scroll.Label6, tick.Label6) << p;
        if (tick.Label2 != "old2" || p == 50) {
            EXPECT_EQ(scroll.Label2, tick.Label2) << p;
        } else {
            EXPECT_NE(scroll.Label2, "old2") << p;
            ++differences;
        }
    }
    // Rows C1 to C52 meet at 51 single positions; 50 is not counted, as the first branch above
    // takes it.
    EXPECT_EQ(differences, 51) << "bounds 200, 700, ..., 31000";
}

TEST(CaptionTables, RowsNeitherOverlapNorLeaveUnexpectedGaps)
{
    for (int p = 0; p <= 31550; ++p) {
        int commentary = 0, latin = 0, english = 0;
        for (const CommentaryRow &r : CommentaryTable)
            commentary += r.lower < p && p < r.upper;
        for (const ScriptRow &r : LatinTable)
            latin += r.lower < p && p < r.upper;
        for (const ScriptRow &r : EnglishTable)
            english += r.lower < p && p < r.upper;
        EXPECT_LE(commentary, 1) << p;
        EXPECT_LE(latin, 1) << p;
        EXPECT_LE(english, 1) << p;
        const bool latinGap = p == 50 || p == 300 || (p >= 4350 && p <= 5850) ||
                              (p >= 11131 && p <= 11300) || p >= 31451;
        const bool englishGap = latinGap || (p >= 22401 && p <= 22440);
        // At 0 no gap is expected, so the first script rows need a lower bound below 0. Gaps
        // between commentary rows are not checked here, only overlaps.
        EXPECT_EQ(latin == 0, latinGap) << p;
        EXPECT_EQ(english == 0, englishGap) << p;
    }
}

TEST(TopicJump, CycleVisitsThirtyOneRowsAndReturnsToTheStart)
{
    // From row 8 on, next is the following row's upper bound plus one, which skips that row: C8
    // leads to C10, and C50 to C52. That makes 9 + 21 + 1 = 31 rows.
    std::vector<std::string> expected;
    for (int row = 0; row <= 8; ++row)
        expected.push_back("C" + std::to_string(row));
    for (int row = 10; row <= 50; row += 2)
        expected.push_back("C" + std::to_string(row));
    expected.push_back("C52");
    ASSERT_EQ(expected.size(), 31u);

    int position = 12345;   // the first jump ignores the position
    // next carries the chain: 0 shows C0 and sets 51, then 51 shows C1 and sets 201. C52 sets 0
    // again, so the second cycle starts where the first did.
    int next = 0;
    Captions c = oldCaptions();
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (const std::string &row : expected) {
            position = tickTarget(position, true, 1, next);
            tickCaptionUpdate(position, false, false, Texts, c, next);
            ASSERT_EQ(c.Label2, row) << "cycle " << cycle << " at position " << position;
        }
        EXPECT_EQ(next, 0);
    }
}

TEST(TickTarget, StepOrJumpClampedToTheScrollRange)
{
    struct Case {
        int position;
        bool topicJump;
        int step, next, target;
    };
    // A step adds to position and ignores next; a jump goes to next and ignores the other two.
    // Either result is held within 0 to 31550: 31549 + 790 = 32339 becomes 31550, and 5 - 10 = -5
    // becomes 0.
    const Case cases[] = {
        {0, false, 1, 999, 1},
        {100, false, 0, 999, 100},
        {31500, false, 1, 0, 31501},
        {31549, false, 790, 0, 31550},
        {31550, false, INT_MAX, 0, 31550},   // no signed overflow
        {5, false, -10, 0, 0},
        {0, false, INT_MIN, 0, 0},
        {20000, true, 1, 0, 0},
        {100, true, 1, 21301, 21301},
        {100, true, 1, 40000, 31550},
        {100, true, 1, -5, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tickTarget(c.position, c.topicJump, c.step, c.next), c.target)
            << c.position << (c.topicJump ? " jump " : " step ") << c.step << " next " << c.next;
}

TEST(CaptionUpdates, ShortListsGiveEmptyCaptionsInsteadOfReadingPastTheEnd)
{
    const std::vector<std::string> none;
    const CaptionTexts empty{none, none, none};
    Captions c = oldCaptions();
    int next = OldNext;
    tickCaptionUpdate(31200, true, true, empty, c, next);
    // The rows are still matched, so next becomes 0 although the lists hold no text for them.
    expectShown(c, next, {"", "", "", 0}, "tick");
    c = oldCaptions();
    scrollCaptionUpdate(10, true, true, empty, c);
    EXPECT_EQ(c.Label2, "");
    // Below 50 the blank does not come from the lists, so it appears even when they are empty.
    EXPECT_EQ(c.Label5, " ");
}
