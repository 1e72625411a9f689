/*
 * Checks how the saver's frame and its controls are placed for a given screen size, and how a line
 * with a word pushed to its right end is split. Each layout case passes a starting SaverLayout
 * through layoutFor and compares the result with a small set of expected numbers. The final flag
 * of layoutFor marks the first pass. Later passes start from the layout the previous pass
 * returned.
 */
#include "core/layout.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// The values that follow the screen; everything vertical must stay as designed.
struct Expected {
    int panel1Left, panel1Top, panel1Width, panel4Width, captionWidth, bitBtn1Left, bitBtn2Left,
        button1Left;
};

// Takes the values that vary from the case and holds the rest as fixed numbers, so a change to a
// fixed top or height fails in every layout case.
void expectLayout(const SaverLayout &l, const Expected &e, const char *name)
{
    // Failures are reported at the lines of this helper, so the trace is what tells which case was
    // running.
    SCOPED_TRACE(name);
    EXPECT_EQ(l.Panel1, (Rect{e.panel1Left, e.panel1Top, e.panel1Width, 455}));
    EXPECT_EQ(l.Panel3, (Rect{e.panel1Left, 0, e.panel1Width, 329}));
    EXPECT_EQ(l.Panel4, (Rect{5, 56, e.panel4Width, 305}));
    EXPECT_EQ(l.ScrollBar1, (Rect{5, 360, e.panel4Width, 8}));
    EXPECT_EQ(l.Image3, (Rect{23, 372, e.captionWidth, 64}));
    EXPECT_EQ(l.Label2, (Rect{32, 375, e.captionWidth, 30}));
    EXPECT_EQ(l.Label5, (Rect{32, 402, e.captionWidth, 14}));
    EXPECT_EQ(l.Label6, (Rect{32, 418, e.captionWidth, 14}));
    EXPECT_EQ(l.BitBtn1, (Rect{e.bitBtn1Left, 16, 54, 34}));
    EXPECT_EQ(l.BitBtn2, (Rect{e.bitBtn2Left, 19, 89, 26}));
    EXPECT_EQ(l.Button1, (Rect{e.button1Left, 52, 75, 14}));
}

} // namespace

// Without fit the frame stays 790 wide and is centred: (1024 - 790) / 2 = 117 and (768 - 455) / 2
// = 156. With fit it starts at 10 and is 1024 - 20 = 1004 wide.
TEST(Layout, FirstPassAtWindowCreation)
{
    struct Case {
        const char *name;
        int w, h;
        bool fit;
        Expected e;
    };
    // Truncation matters for negative results: (639 - 790) / 2 is -75.5 and must give -75, and
    // (454 - 455) / 2 must give 0, where rounding down would give -76 and -1.
    const Case cases[] = {
        {"1024x768", 1024, 768, false, {117, 156, 790, 775, 729, 720, 555, 686}},
        {"1024x768 fitted: notes button still placed by the design width", 1024, 768, true,
         {10, 156, 1004, 989, 943, 934, 662, 686}},
        {"640x480: frame past both edges", 640, 480, false, {-75, 12, 790, 775, 729, 720, 555, 686}},
        {"width 639 truncates toward zero", 639, 480, false,
         {-75, 12, 790, 775, 729, 720, 555, 686}},
        {"height below the frame truncates toward zero", 800, 454, false,
         {5, 0, 790, 775, 729, 720, 555, 686}},
        {"1920x1080 fitted", 1920, 1080, true, {10, 312, 1900, 1885, 1839, 1830, 1110, 686}},
    };
    for (const Case &c : cases)
        expectLayout(layoutFor(designLayout(), c.w, c.h, c.fit, true), c.e, c.name);
}

TEST(Layout, LaterPassUsesTheNotesPanelsInnerWidth)
{
    const SaverLayout first = layoutFor(designLayout(), 1024, 768, false, true);

    // Fit switched on from the settings: the notes text is now 1004 - 20 wide.
    const SaverLayout fitted = layoutFor(first, 1024, 768, true, false);
    // The notes button goes from 686 to 897, which is the inner width 984 less 87.
    expectLayout(fitted, {10, 156, 1004, 989, 943, 934, 662, 897}, "fit on");

    // Fit switched off again: the frame returns to 790.
    const SaverLayout unfitted = layoutFor(fitted, 1024, 768, false, false);
    // The button does not return to its first-pass 686: the inner width is now 790 - 20 = 770, and
    // 770 - 87 = 683.
    expectLayout(unfitted, {117, 156, 790, 775, 729, 720, 555, 683}, "fit off");
}

TEST(Layout, HeightsOutsideTheFrameAreLeftAlone)
{
    SaverLayout current = designLayout();
    // 111 differs from the designed 329, so the check fails if a pass resets the height, even with
    // fit on and on the first pass.
    current.Panel3.height = 111;
    const SaverLayout l = layoutFor(current, 1024, 768, true, true);
    EXPECT_EQ(l.Panel3.height, 111);
}

TEST(FlushRightWord, OnlyALastWordPaddedByALongRunOfBlanks)
{
    using Split = std::optional<std::pair<std::string, std::string>>;
    // The shortest run that counts is eight blanks: eight split the line, seven do not. Both parts
    // come back without the blanks between them.
    const struct {
        std::string line;
        Split split;
    } cases[] = {
        {"Close it." + std::string(40, ' ') + "X", Split{{"Close it.", "X"}}},
        {"Close it." + std::string(8, ' ') + "X  ", Split{{"Close it.", "X"}}},   // trailing blanks ignored
        {"Two words", std::nullopt},
        {"Close it." + std::string(7, ' ') + "X", std::nullopt},                 // an ordinary wide gap
        {std::string(20, ' ') + "X", std::nullopt},                             // nothing before the run
        {"Word", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(flushRightWord(c.line), c.split) << '"' << c.line << '"';
}
