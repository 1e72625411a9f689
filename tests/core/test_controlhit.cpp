/*
 * Checks how a point turns into a control, and a control into a click action and a cursor, first
 * for the saver's window and then for the setup dialog. The saver tests pair a computed layout
 * with a scene saying what is shown, ask saverControlAt for the topmost control, and feed controls
 * separately to saverClickAction and saverCursor. The setup test takes the same path with
 * setupLabelAt, setupClickAction and setupHandCursor. State goes in as arguments; the one thing
 * the saver tests share is the constant layout Screen and the helper built on it.
 */
#include "core/controlhit.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// A 1024 x 768 screen, fixed size: the frame at 117,156; the viewport 775
// wide at 5,56 in it; the notes panel at 117,0; the picture from its usual left -8.
const SaverLayout Screen = layoutFor(designLayout(), 1024, 768, false, false);
// The tables write points as offsets from these corners: FX + 721, FY + 17 is 838,173 on the
// screen.
constexpr int FX = 117, FY = 156;             // the frame's corner
constexpr int VX = FX + 5, VY = FY + 56;      // the viewport's corner

// The defaults give the plain saver, picture shown and the rest hidden, so a row states just what
// differs. The link's rectangle is filled in even when linkShown is false: the hidden-link rows
// then prove that the flag, not an empty rectangle, keeps the link from taking the point.
SaverScene scene(bool notes = false, bool link = false, bool missing = false, bool picture = true)
{
    SaverScene s;
    s.notesOpen = notes;
    s.linkShown = link;
    s.link = Rect{26, 44, 420, 19};
    s.missingShown = missing;
    // A picture 20000 wide from -8 is cut to 775 x 297 at 0,8, which fills the viewport's width
    // and leaves eight rows bare above it. With no picture the rectangle is empty and holds no
    // point.
    s.picture = picture ? pictureInViewport(Screen.Panel4.width, -8, 20000) : Rect{};
    return s;
}

} // namespace

// Several rows ask about one point under different scenes, which is what pins the stacking order:
// 838,173 is the close button with the notes closed and notes text with them open. Other points
// sit on edges. FX + 790 is the first column past a frame 790 wide (1024 less 117 on both sides),
// and FY + 360 is viewport row 304, the last one of a picture covering rows 8 to 304.
TEST(SaverControlAt, TheTopmostControlTakesThePoint)
{
    using enum SaverControl;
    struct Case {
        const char *name;
        SaverScene shown;
        int x, y;
        SaverControl expected;
    } const cases[] = {
        {"background", scene(), 5, 5, Background},
        {"background right of the frame", scene(), FX + 790, FY + 100, Background},
        {"frame edge", scene(), FX + 2, FY + 200, Frame},
        {"close button", scene(), FX + 721, FY + 17, CloseButton},
        {"notes button, centred by the layout", scene(), FX + 556, FY + 20, NotesButton},
        {"title", scene(), FX + 20, FY + 20, Title},
        {"picture", scene(), VX + 300, VY + 150, Picture},
        {"viewport above the picture", scene(), VX + 300, VY + 3, Viewport},
        {"viewport with no picture", scene(false, false, false, false), VX + 300, VY + 150, Viewport},
        {"missing-file box over the picture", scene(false, false, true), VX + 200, VY + 150, MissingFile},
        {"picture beside the missing-file box", scene(false, false, true), VX + 100, VY + 150, Picture},
        // The viewport's last row lies over the scroll bar's first.
        {"viewport over the scroll bar", scene(), VX + 100, FY + 360, Picture},
        {"scroll bar", scene(), VX + 100, FY + 362, ScrollBar},
        {"strip left of the captions", scene(), FX + 25, FY + 380, CaptionStrip},
        {"commentary", scene(), FX + 100, FY + 380, Commentary},
        {"Latin over the commentary's last rows", scene(), FX + 100, FY + 403, Latin},
        {"English", scene(), FX + 100, FY + 420, English},
        {"position label", scene(), FX + 20, FY + 440, PositionLabel},
        {"strip over the position label's top row", scene(), FX + 30, FY + 435, CaptionStrip},
        {"notes text", scene(true), FX + 100, 100, NotesText},
        {"notes panel's frame", scene(true), FX + 2, 100, NotesPanel},
        {"Settings over the notes text", scene(true), FX + 690, 55, SettingsButton},
        {"notes over the frame", scene(true), FX + 721, FY + 17, NotesText},
        {"the same point with the notes closed", scene(), FX + 100, 100, Background},
        {"link line", scene(false, true), 30, 50, Link},
        {"hidden link line", scene(), 30, 50, Background},
        {"notes over the link line", scene(true, true), FX + 100, 50, NotesText},
    };
    for (const Case &c : cases)
        EXPECT_EQ(saverControlAt(Screen, c.shown, c.x, c.y), c.expected) << c.name;
}

// With the frame at -75,12 the point 30,50 lies 105,38 inside it, and also inside the link's
// rectangle at 26,44.
TEST(SaverControlAt, TheLinkLineCoversTheFrameWhereTheyMeet)
{
    // A 640 x 480 screen puts the frame at -75,12: its title lies under the link line.
    const SaverLayout small = layoutFor(designLayout(), 640, 480, false, false);
    SaverScene s = scene(false, true);
    EXPECT_EQ(saverControlAt(small, s, 30, 50), SaverControl::Link);
    // Only the flag changes between the two checks, so the title found now was under the link line
    // before.
    s.linkShown = false;
    EXPECT_EQ(saverControlAt(small, s, 30, 50), SaverControl::Title);
}

TEST(SaverClickAction, OnlyTheBackgroundsAndCloseButtonCloseAndOnlyFrameAndPictureScroll)
{
    using enum SaverControl;
    struct Case {
        SaverControl control;
        SaverClick action;
    } const cases[] = {
        {Background, SaverClick::Close},       {CloseButton, SaverClick::Close},
        {Cover, SaverClick::Close},
        {Frame, SaverClick::PictureClick},     {Picture, SaverClick::PictureClick},
        {NotesButton, SaverClick::OpenNotes},  {NotesText, SaverClick::CloseNotes},
        {English, SaverClick::ToggleLink},     {SettingsButton, SaverClick::OpenSettings},
        {Link, SaverClick::None},              {NotesPanel, SaverClick::None},
        {Title, SaverClick::None},             {ScrollBar, SaverClick::None},
        {Viewport, SaverClick::None},          {MissingFile, SaverClick::None},
        {CaptionStrip, SaverClick::None},      {Commentary, SaverClick::None},
        {PositionLabel, SaverClick::None},     {Latin, SaverClick::None},
    };
    // The control's number in the message tells which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(saverClickAction(c.control), c.action) << static_cast<int>(c.control);
}

// For controls other than the picture the second argument must have no effect, so most rows pass
// the state that would give a wrong shape if it leaked through: the close button stays a hand
// under Forbidden, the commentary stays forbidden under Pointing.
TEST(SaverCursor, HandOnButtonsAndScrollBarForbiddenOnTheFrameThePictureAsTheStateSays)
{
    EXPECT_EQ(saverCursor(SaverControl::Background, PictureCursor::Pointing), CursorShape::Arrow);
    EXPECT_EQ(saverCursor(SaverControl::Cover, PictureCursor::Pointing), CursorShape::Arrow);
    EXPECT_EQ(saverCursor(SaverControl::NotesText, PictureCursor::Pointing), CursorShape::Arrow);
    EXPECT_EQ(saverCursor(SaverControl::CloseButton, PictureCursor::Forbidden), CursorShape::Hand);
    EXPECT_EQ(saverCursor(SaverControl::ScrollBar, PictureCursor::Forbidden), CursorShape::Hand);
    EXPECT_EQ(saverCursor(SaverControl::Commentary, PictureCursor::Pointing), CursorShape::Forbidden);
    EXPECT_EQ(saverCursor(SaverControl::Viewport, PictureCursor::Pointing), CursorShape::Forbidden);
    EXPECT_EQ(saverCursor(SaverControl::Picture, PictureCursor::Pointing), CursorShape::Hand);
    EXPECT_EQ(saverCursor(SaverControl::Picture, PictureCursor::Forbidden), CursorShape::Forbidden);
}

// The viewport covers columns 0 to 774. From 700 a width of 300 would reach 1000, so 75 columns
// remain. A picture that ends exactly at 0 or starts exactly at 775 shares no column with it, and
// the result then falls back to left 0 with no width and no height.
TEST(PictureInViewport, OnlyThePartInsideTheViewportIsPlaced)
{
    struct Case {
        int viewport, left, width;
        Rect expected;
    } const cases[] = {
        {775, -8, 20000, {0, 8, 775, 297}},
        {775, 100, 300, {100, 8, 300, 297}},
        {775, 700, 300, {700, 8, 75, 297}},
        {775, -20000, 20000, {0, 8, 0, 0}},   // wholly left of the viewport
        {775, 775, 300, {0, 8, 0, 0}},        // wholly right of it
        {775, -8, 0, {0, 8, 0, 0}},           // no picture
    };
    for (const Case &c : cases)
        EXPECT_EQ(pictureInViewport(c.viewport, c.left, c.width), c.expected) << c.left << " " << c.width;
}

TEST(SetupLabelAt, TheLabelUnderThePointAndWhatItsClickDoes)
{
    // Sized to texts a little taller than designed: the install label's top
    // row overlaps the shortcut label's last.
    const SetupLabelBoxes boxes{{168, 35, 102, 13}, {8, 252, 365, 13}, {35, 214, 159, 19}, {35, 232, 187, 13}};
    // The web link's box covers columns 168 to 269 and rows 35 to 47.
    EXPECT_EQ(setupLabelAt(boxes, 170, 40), SetupLabel::WebLink);
    EXPECT_EQ(setupLabelAt(boxes, 300, 260), SetupLabel::MailLink);
    EXPECT_EQ(setupLabelAt(boxes, 60, 219), SetupLabel::Shortcut);
    // Row 232 belongs to both boxes, since the shortcut label covers rows 214 to 232; the install
    // label must win there.
    EXPECT_EQ(setupLabelAt(boxes, 60, 232), SetupLabel::Install);
    EXPECT_EQ(setupLabelAt(boxes, 300, 40), SetupLabel::None);
    // The right and bottom edges are outside.
    EXPECT_EQ(setupLabelAt(boxes, 270, 40), SetupLabel::None);
    EXPECT_EQ(setupLabelAt(boxes, 170, 48), SetupLabel::None);

    const SetupClickAction web = setupClickAction(SetupLabel::WebLink, true);
    EXPECT_EQ(web.action, SetupClick::OpenLink);
    EXPECT_EQ(web.url, "http://www.example.org/tavrel");
    EXPECT_EQ(setupClickAction(SetupLabel::MailLink, true).url, "mailto:support@example.org");
    // A link the desktop cannot open takes the click and does nothing; the actions do not depend on it.
    EXPECT_EQ(setupClickAction(SetupLabel::WebLink, false).action, SetupClick::None);
    EXPECT_EQ(setupClickAction(SetupLabel::MailLink, false).action, SetupClick::None);
    EXPECT_EQ(setupClickAction(SetupLabel::Shortcut, false).action, SetupClick::AddShortcut);
    EXPECT_EQ(setupClickAction(SetupLabel::Install, false).action, SetupClick::Install);
    EXPECT_EQ(setupClickAction(SetupLabel::None, true).action, SetupClick::None);

    // The hand follows the same condition as the link's click, so it does not promise a link that
    // would not open. The install label shows no hand although its click acts.
    EXPECT_TRUE(setupHandCursor(SetupLabel::MailLink, true));
    EXPECT_FALSE(setupHandCursor(SetupLabel::MailLink, false));
    EXPECT_FALSE(setupHandCursor(SetupLabel::Install, true));
}
