#include "core/design.h"

#include <gtest/gtest.h>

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
