#include "core/design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrel;
using namespace tavrel::design;

TEST(DesignFit, ACheckBoxGrowsLeftKeepingItsBoxAndALabelWidensOnlyWhenItMust)
{
    const Rect box = setup::resume.place;   // 297,180; 146 x 17
    EXPECT_EQ(growLeftToFit(box, 120), box);
    EXPECT_EQ(growLeftToFit(box, 146), box);
    EXPECT_EQ(growLeftToFit(box, 160), (Rect{283, 180, 160, 17}));
    // Never past the dialog's left edge: the right edge stays, the width is what is left.
    EXPECT_EQ(growLeftToFit(setup::latin.place, 200), (Rect{0, 179, 158, 17}));

    const Rect version = setup::Label3.place;   // 152,8; 121 x 28
    EXPECT_EQ(widenToFit(version, 100), version);
    EXPECT_EQ(widenToFit(version, 130), (Rect{152, 8, 130, 28}));
}

TEST(DesignFit, TheGreenBandIsCutToTheDialog)
{
    const Rect client = setup::Form.place;
    EXPECT_EQ(clipToParent(setup::Label4.place, client.width, client.height), (Rect{0, 120, 569, 149}));
    EXPECT_EQ(clipToParent(Rect{10, 10, 5, 5}, client.width, client.height), (Rect{10, 10, 5, 5}));
    EXPECT_EQ(clipToParent(Rect{-20, 10, 5, 5}, client.width, client.height).width, 0);
}

TEST(Design, TheLayoutStartsFromTheDesignPlaces)
{
    const SaverLayout l = designLayout();
    EXPECT_EQ(l.Panel1, saver::Panel1.place);
    EXPECT_EQ(l.Panel3, saver::Panel3.place);
    EXPECT_EQ(l.Button1, saver::Button1.place);
    // The notes text fills the notes panel inside its frame and bevels.
    EXPECT_EQ(notesTextRect(saver::Panel3.place), saver::Memo1.place);
}

// The frame painted from its edges, one letter a pixel: the line (#), lit (L)
// and shaded (D) bevel edges, the panel's own colour (.). The same distance
// from the panel's edge on every side; at a ring's bottom-left and top-right
// corners the shaded edge lies over the lit one.
TEST(Design, AFrameIsTheLineThenEachBevelRingFromTheOutsideIn)
{
    const Color panel = Maroon, lit = overlay(panel, White, BevelOpacity), shaded = overlay(panel, Black, BevelOpacity);
    EXPECT_EQ(lit, (Color{203, 150, 150}));
    EXPECT_EQ(shaded, (Color{53, 0, 0}));
    const int w = 16, h = 14;
    std::vector<std::string> painted(h, std::string(w, '.'));
    for (const FrameEdge &e : frameEdges(saver::Panel1Frame, w, h, panel)) {
        const char c = e.color == FrameLine ? '#' : e.color == lit ? 'L' : e.color == shaded ? 'D' : '?';
        for (int y = e.place.top; y < e.place.top + e.place.height; ++y)
            for (int x = e.place.left; x < e.place.left + e.place.width; ++x)
                painted.at(y).at(x) = c;
    }
    const std::vector<std::string> expected = {
        "################",
        "#LLLLLLLLLLLLLD#",
        "#LLLLLLLLLLLLDD#",
        "#LL..........DD#",
        "#LL.DDDDDDDL.DD#",
        "#LL.DDDDDDLL.DD#",
        "#LL.DD....LL.DD#",
        "#LL.DD....LL.DD#",
        "#LL.DLLLLLLL.DD#",
        "#LL.LLLLLLLL.DD#",
        "#LL..........DD#",
        "#LDDDDDDDDDDDDD#",
        "#DDDDDDDDDDDDDD#",
        "################",
    };
    EXPECT_EQ(painted, expected);
    // No frame, and a panel too small for its rings: nothing drawn outside it.
    EXPECT_TRUE(frameEdges(PanelFrame{}, w, h, panel).empty());
    for (const FrameEdge &e : frameEdges(saver::Panel1Frame, 3, 2, panel))
        EXPECT_TRUE(e.place.left >= 0 && e.place.top >= 0 && e.place.left + e.place.width <= 3 &&
                    e.place.top + e.place.height <= 2);
}
