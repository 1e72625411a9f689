#pragma once
// Which control a point of the saver window or the settings dialog lands on,
// and what a click there does: for a front end that draws its controls itself
// and is handed bare mouse positions.
#include "core/layout.h"
#include "core/saverstate.h"

#include <string>

namespace tavrel {

// A click is a press and a release of the left button on the same control.
template <class Control>
constexpr bool isClick(Control atPress, Control atRelease)
{
    return atPress == atRelease;
}

// --- The saver window ----------------------------------------------------------------------

enum class SaverControl {
    Background,      // the tiled window itself
    Link,            // Label7, the link line
    NotesPanel,      // Panel3's frame
    NotesText,       // Memo1
    SettingsButton,  // Button1
    Frame,           // Panel1 where nothing lies on it
    Title,           // Panel2 and its picture
    CloseButton,     // BitBtn1
    NotesButton,     // BitBtn2
    ScrollBar,
    Viewport,        // Panel4 where the picture does not reach
    Picture,         // Image1
    MissingFile,     // Label3
    CaptionStrip,    // Image3
    Commentary,      // Label2
    PositionLabel,   // Label4
    Latin,           // Label5
    English,         // Label6
    Cover,           // the tiled background on another monitor (monitors.h)
};

// What is shown besides the layout's places.
struct SaverScene {
    bool notesOpen = false;
    bool linkShown = false;
    Rect link;             // Label7 as drawn, in the window
    bool missingShown = false;
    Rect picture;          // Image1 in the viewport: pictureInViewport()
};

// The control at window point x,y. From the top: the notes panel (when open,
// with its Settings button over its text), the link line (when shown), the
// frame with its controls (windowed controls over pictures and labels; in the
// viewport the missing-file box over the picture), then the background.
SaverControl saverControlAt(const SaverLayout &layout, const SaverScene &scene, int x, int y);

enum class SaverClick {
    None,
    Close,         // the close action; the program ends
    PictureClick,  // the click that starts the scrolling (Panel1Click)
    OpenNotes,
    CloseNotes,
    ToggleLink,
    OpenSettings,
};
SaverClick saverClickAction(SaverControl control);

enum class CursorShape { Arrow, Hand, Forbidden };
// The mouse cursor over a control; over the picture, as the saver's state has it.
CursorShape saverCursor(SaverControl control, PictureCursor picture);

// Image1's place in the viewport: the picture is `pictureWidth` wide with its
// left edge at `imageLeft`; only the part inside a viewport `viewportWidth`
// wide is placed. Empty (zero size) when no part is inside.
Rect pictureInViewport(int viewportWidth, int imageLeft, int pictureWidth);

// --- The settings dialog -------------------------------------------------------------------

enum class SetupLabel { None, WebLink, MailLink, Shortcut, Install };

// The four clickable labels as drawn (sized to their texts), in the client area.
struct SetupLabelBoxes {
    Rect web, mail, shortcut, install;
};

// The clickable label at client point x,y (the later-made label on top where two meet).
SetupLabel setupLabelAt(const SetupLabelBoxes &boxes, int x, int y);

enum class SetupClick { None, OpenLink, AddShortcut, Install };
struct SetupClickAction {
    SetupClick action = SetupClick::None;
    std::string url;   // OpenLink: "http://..." or "mailto:..."
};
// A link opens only where the desktop can open web pages (`linksLive`);
// elsewhere a click on it does nothing.
SetupClickAction setupClickAction(SetupLabel label, bool linksLive);

// The hand cursor over a live link; the default elsewhere.
bool setupHandCursor(SetupLabel label, bool linksLive);

} // namespace tavrel
