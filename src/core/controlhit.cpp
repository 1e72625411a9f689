/*
 * Turns bare mouse points into controls, and controls into click actions and cursors, for the
 * saver window and the settings dialog. Each hit test checks rectangles from the topmost down and
 * returns at the first match, so the order of the tests is the stacking order. The control found
 * is then passed to the action and cursor functions, which look at no coordinates. Nothing is
 * stored between calls; the caller supplies the layout, the scene and the label boxes each time.
 */
#include "core/controlhit.h"

#include "core/design.h"
#include "core/uitexts.h"

#include <algorithm>

namespace tavrel {

SaverControl saverControlAt(const SaverLayout &l, const SaverScene &scene, int x, int y)
{
    using enum SaverControl;
    // An open notes panel claims every point inside it, so nothing beneath it can be hit.
    if (scene.notesOpen && l.Panel3.contains(x, y)) {
        const int px = x - l.Panel3.left, py = y - l.Panel3.top;
        if (l.Button1.contains(px, py))
            return SettingsButton;
        return notesTextRect(l.Panel3).contains(px, py) ? NotesText : NotesPanel;
    }
    if (scene.linkShown && scene.link.contains(x, y))
        return Link;
    // Past this test the point is inside the frame, which is why the last return can be Frame. No
    // path here yields Cover.
    if (!l.Panel1.contains(x, y))
        return Background;

    const int fx = x - l.Panel1.left, fy = y - l.Panel1.top;
    // The frame's windowed controls, the last made on top, lie over its pictures and labels.
    if (l.Panel4.contains(fx, fy)) {
        // Places are relative to their parent, so each level subtracts its own origin: x 500 with
        // Panel1 at 100 and Panel4 at 50 gives fx 400 and vx 350.
        const int vx = fx - l.Panel4.left, vy = fy - l.Panel4.top;
        if (scene.missingShown && design::saver::Label3.place.contains(vx, vy))
            return MissingFile;
        return scene.picture.contains(vx, vy) ? Picture : Viewport;
    }
    if (l.BitBtn1.contains(fx, fy))
        return CloseButton;
    if (l.BitBtn2.contains(fx, fy))
        return NotesButton;
    if (design::saver::Panel2.place.contains(fx, fy))
        return Title;
    if (l.ScrollBar1.contains(fx, fy))
        return ScrollBar;
    // Pictures and labels, top first; the position label lies under the strip.
    if (l.Label6.contains(fx, fy))
        return English;
    if (l.Label5.contains(fx, fy))
        return Latin;
    if (l.Label2.contains(fx, fy))
        return Commentary;
    if (l.Image3.contains(fx, fy))
        return CaptionStrip;
    if (design::saver::Label4.place.contains(fx, fy))
        return PositionLabel;
    return Frame;
}

SaverClick saverClickAction(SaverControl control)
{
    switch (control) {
    case SaverControl::Background:
    case SaverControl::Cover:   // another monitor's background: the same click
    case SaverControl::CloseButton: return SaverClick::Close;
    case SaverControl::Frame:
    case SaverControl::Picture: return SaverClick::PictureClick;
    case SaverControl::NotesButton: return SaverClick::OpenNotes;
    case SaverControl::NotesText: return SaverClick::CloseNotes;
    case SaverControl::English: return SaverClick::ToggleLink;
    case SaverControl::SettingsButton: return SaverClick::OpenSettings;
    default: return SaverClick::None;   // the others take the click and do nothing
    }
}

// The picture argument matters only when the control is Picture; the other controls have fixed
// cursors.
CursorShape saverCursor(SaverControl control, PictureCursor picture)
{
    switch (control) {
    case SaverControl::Background:
    case SaverControl::Cover:
    case SaverControl::Link:
    case SaverControl::NotesPanel:
    case SaverControl::NotesText:
    case SaverControl::SettingsButton: return CursorShape::Arrow;
    case SaverControl::CloseButton:
    case SaverControl::NotesButton:
    case SaverControl::ScrollBar: return CursorShape::Hand;
    case SaverControl::Picture: return picture == PictureCursor::Pointing ? CursorShape::Hand : CursorShape::Forbidden;
    default: return CursorShape::Forbidden;   // the frame's cursor, which its other controls share
    }
}

Rect pictureInViewport(int viewportWidth, int imageLeft, int pictureWidth)
{
    const Rect &design = design::saver::Image1.place;
    // Clips the picture's horizontal span to the viewport. With a viewport of 800, a left edge of
    // -200 and a width of 900, the span is 0 to 700; with a left edge of 850, from exceeds to and
    // the result is empty.
    const int from = std::max(0, imageLeft), to = std::min(viewportWidth, imageLeft + pictureWidth);
    return to > from ? Rect{from, design.top, to - from, design.height} : Rect{0, design.top, 0, 0};
}

SetupLabel setupLabelAt(const SetupLabelBoxes &boxes, int x, int y)
{
    // The first match wins, so where boxes overlap Install beats Shortcut, then mail, then web.
    if (boxes.install.contains(x, y))
        return SetupLabel::Install;
    if (boxes.shortcut.contains(x, y))
        return SetupLabel::Shortcut;
    if (boxes.mail.contains(x, y))
        return SetupLabel::MailLink;
    if (boxes.web.contains(x, y))
        return SetupLabel::WebLink;
    return SetupLabel::None;
}

SetupClickAction setupClickAction(SetupLabel label, bool linksLive)
{
    switch (label) {
    case SetupLabel::WebLink:
        // Without live links the default action comes back: None with an empty url.
        return linksLive ? SetupClickAction{SetupClick::OpenLink, std::string("http://") + uitext::WebAddress}
                         : SetupClickAction{};
    case SetupLabel::MailLink:
        return linksLive ? SetupClickAction{SetupClick::OpenLink, std::string("mailto:") + uitext::MailAddress}
                         : SetupClickAction{};
    case SetupLabel::Shortcut: return SetupClickAction{SetupClick::AddShortcut, {}};
    case SetupLabel::Install: return SetupClickAction{SetupClick::Install, {}};
    case SetupLabel::None: break;
    }
    return SetupClickAction{};
}

bool setupHandCursor(SetupLabel label, bool linksLive)
{
    return linksLive && (label == SetupLabel::WebLink || label == SetupLabel::MailLink);
}

} // namespace tavrel
