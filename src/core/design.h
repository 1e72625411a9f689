#pragma once
// The designed look of the saver window's and the settings dialog's controls:
// places (left, top, width, height in pixels, relative to the parent),
// colours and fonts, read by both front ends. Which installed font stands in
// for a family named here is each platform's business.
#include "core/layout.h"

#include <cstdint>
#include <vector>

namespace tavrel::design {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool none = false;   // no colour of its own: what lies under it shows through
    constexpr bool operator==(const Color &) const = default;
};

inline constexpr Color None{0, 0, 0, true};
inline constexpr Color Maroon{128, 0, 0};
inline constexpr Color Silver{192, 192, 192};
inline constexpr Color Green{0, 128, 0};
inline constexpr Color Yellow{255, 255, 0};
inline constexpr Color Black{0, 0, 0};
inline constexpr Color White{255, 255, 255};
inline constexpr Color LinkBlue{0, 0, 255};

// A font as the design names it: family, character height in pixels, style.
struct Font {
    const char *family = nullptr;   // null: the parent's font
    int pixels = 0;
    bool bold = false;
    bool underline = false;
};

struct Control {
    const char *name;
    Rect place;
    Color text = None, background = None;
    Font font = {};
};

// A panel's frame, from the outside in: a single line, an outer bevel, a
// border of the panel's colour, an inner bevel. A bevel's lit edges (top and
// left when raised) are white laid over the panel's colour, its shaded edges
// black, each at BevelOpacity of 255.
enum class Bevel { None, Raised, Lowered };
struct PanelFrame {
    Bevel outer = Bevel::None, inner = Bevel::None;
    int bevelWidth = 1, borderWidth = 0;
    bool singleLine = false;
};
inline constexpr int BevelOpacity = 150;
inline constexpr Color FrameLine = Black;

// `above` laid over `below` at `opacity` of 255.
Color overlay(Color below, Color above, int opacity);

// A frame as the rectangles that draw it over a panel of `width` x `height`
// filled with `background`, each in one colour, in drawing order: the line,
// then each bevel ring from the outside in, its lit edges before its shaded
// ones (so at the ring's corners bottom-left and top-right the shaded edge
// covers the lit one). Every edge is the same distance from the panel's
// edge on all four sides; the border between the bevels is the background.
struct FrameEdge {
    Rect place;
    Color color;
    bool operator==(const FrameEdge &) const = default;
};
std::vector<FrameEdge> frameEdges(const PanelFrame &frame, int width, int height, Color background);

// --- The saver window ----------------------------------------------------------------------
// The places of the controls the layout moves are where a layout pass starts
// (designLayout()).
namespace saver {
inline constexpr Control Window{"SaverForm", {0, 0, 0, 0}, None, Maroon, {"MS Sans Serif", 11}};
inline constexpr Control Image4{"Image4", {0, 0, 185, 105}};                       // preview still picture
inline constexpr Control Label7{"Label7", {26, 44, 256, 19}, Yellow, None, {"Arial", 16, true}};   // link line
inline constexpr Control Panel1{"Panel1", {24, 64, 790, 457}, None, Maroon, {"Arial", 11}};       // the frame
inline constexpr PanelFrame Panel1Frame{Bevel::Raised, Bevel::Lowered, 2, 1, true};
inline constexpr Control Image3{"Image3", {23, 372, 739, 64}};                     // caption strip
inline constexpr Control Label2{"Label2", {32, 375, 709, 30}, Black, None, {"Arial", 11}};
// Drawn on the frame's colour, which is what shows through it.
inline constexpr Control Label4{"Label4", {16, 435, 52, 10}, Silver, Maroon, {"MS Serif", 8}};
inline constexpr Control Label5{"Label5", {32, 402, 709, 14}, Black, None, {"Book Antiqua", 11, true}};
inline constexpr Control Label6{"Label6", {32, 418, 709, 14}, Black, None, {"Arial", 11}};
inline constexpr Control ScrollBar1{"ScrollBar1", {32, 360, 800, 8}};
inline constexpr Control Panel2{"Panel2", {16, 12, 481, 43}, None, Maroon};         // holds the title
inline constexpr PanelFrame Panel2Frame{Bevel::None, Bevel::None, 1, 1, false};
inline constexpr Control Image2{"Image2", {1, 1, 479, 41}};                          // the title, in Panel2
inline constexpr Control BitBtn2{"BitBtn2", {560, 19, 89, 26}};                     // Notes
inline constexpr Control BitBtn1{"BitBtn1", {720, 16, 54, 34}};                     // close
inline constexpr Control Panel4{"Panel4", {5, 56, 778, 305}, None, Maroon};         // the viewport
inline constexpr PanelFrame Panel4Frame{};                                           // no bevel, no border
inline constexpr Control Image1{"Image1", {-8, 8, 785, 297}};                        // the picture, in Panel4
inline constexpr Control Label3{"Label3", {168, 128, 352, 49}, Black, Yellow, {"Arial", 11}};   // in Panel4
inline constexpr Control Panel3{"Panel3", {88, 224, 793, 329}, None, Maroon};       // the notes panel
inline constexpr PanelFrame Panel3Frame{Bevel::Raised, Bevel::Lowered, 3, 2, true};
inline constexpr Control Memo1{"Memo1", {8, 8, 773, 309}, Silver, Maroon, {"Arial", 11}};        // in Panel3
inline constexpr Control Button1{"Button1", {698, 52, 75, 14}, None, None, {"MS Sans Serif", 10}};   // in Panel3
} // namespace saver

// --- The settings dialog -------------------------------------------------------------------
namespace setup {
// The place's size is the client area's.
inline constexpr Control Form{"SetupForm", {0, 0, 578, 269}, Black, White, {"MS Sans Serif", 11}};
inline constexpr Control Label4{"Label4", {-8, 120, 577, 153}, None, Green};   // the green band
inline constexpr Control Label3{"Label3", {152, 8, 121, 28}, Black, None, {"Arial", 11}};   // maker and version
inline constexpr Control Image2{"Image2", {32, 12, 96, 120}};
inline constexpr Control Label1{"Label1", {10, 139, 291, 14}, Black, None, {"Arial", 11}};
inline constexpr Control Label2{"Label2", {370, 139, 97, 14}, Black, None, {"Arial", 11}};
inline constexpr Control Label5{"Label5", {128, 99, 84, 11}, Green, None, {"MS Serif", 11}};   // never shown
// The two links, as drawn when the desktop cannot open them; LinkText and
// LinkFont when it can.
inline constexpr Control mdURLLabel1{"mdURLLabel1", {168, 35, 102, 13}, Black, None, {"MS Sans Serif", 11}};
inline constexpr Control mdURLLabel2{"mdURLLabel2", {8, 252, 365, 13}, Black, Yellow, {"MS Sans Serif", 11}};
inline constexpr Color LinkText = LinkBlue;
inline constexpr Font LinkFont{"MS Sans Serif", 11, false, true};
inline constexpr Control Label6{"Label6", {35, 214, 159, 13}, Black, Yellow, {"MS Sans Serif", 11}};   // shortcut
inline constexpr Color Label6Clicked = White;   // its background once clicked, the only sign the click was taken
inline constexpr Control Label7{"Label7", {35, 232, 187, 13}, Yellow, Black, {"MS Sans Serif", 11}};   // install
inline constexpr Control Edit1{"Edit1", {305, 137, 60, 21}, None, None, {"MS Sans Serif", 11}};
inline constexpr Control Edit2{"Edit2", {467, 137, 97, 21}, None, None, {"MS Sans Serif", 11}};
inline constexpr Control Cancel{"Cancel", {479, 224, 75, 25}, None, None, {"MS Sans Serif", 11}};
inline constexpr Control BitBtn1{"BitBtn1", {393, 224, 75, 25}, None, None, {"MS Sans Serif", 11}};   // OK
// The check boxes: caption left of the box, on the green band.
inline constexpr Control topic{"topic", {33, 160, 410, 17}, Black, Green, {"Arial", 11}};
inline constexpr Control resume{"resume", {297, 180, 146, 17}, Black, Green, {"Arial", 11}};
inline constexpr Control fixed{"fixed", {311, 200, 132, 17}, Black, Green, {"MS Sans Serif", 11}};
inline constexpr Control latin{"latin", {34, 179, 124, 17}, Black, Green, {"Arial", 11}};
inline constexpr Control english{"english", {34, 195, 124, 17}, Black, Green, {"Arial", 11}};
// The idle time after which the saver starts by itself, in the white space
// right of the maker's lines, and the desktop's own blanking delay under it.
inline constexpr Control Label8{"Label8", {300, 14, 260, 14}, Black, None, {"Arial", 11}};
inline constexpr Control Edit3{"Edit3", {300, 32, 44, 21}, None, None, {"MS Sans Serif", 11}};
inline constexpr Control Label9{"Label9", {350, 35, 210, 14}, Black, None, {"Arial", 11}};
inline constexpr Control Label10{"Label10", {300, 60, 268, 44}, Black, None, {"Arial", 11}};
} // namespace setup

// A control whose text needs more room than its design width keeps its right
// edge (a check box whose caption sits left of the box: the box stays in
// place) and grows to the left, never past the parent's left edge.
Rect growLeftToFit(const Rect &place, int neededWidth);

// A label whose text stays centred in its design box: a wider text widens the
// box from its left edge; a narrower one leaves the design width.
Rect widenToFit(const Rect &place, int neededWidth);

// The part of `r` inside a parent of the given size, in the parent.
Rect clipToParent(const Rect &r, int parentWidth, int parentHeight);

} // namespace tavrel::design
