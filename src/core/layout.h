#pragma once
// Layout arithmetic of the saver window. Integer division truncates toward zero.
#include <optional>
#include <string>
#include <utility>

namespace tavrel {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect &) const = default;
    // Whether the point lies inside: left and top edges in, right and bottom out.
    constexpr bool contains(int x, int y) const
    {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    constexpr Rect moved(int dx, int dy) const { return Rect{left + dx, top + dy, width, height}; }
};

struct SaverLayout {
    Rect Panel1, Panel3, Panel4, ScrollBar1, Image3, Label2, Label5, Label6, BitBtn1, BitBtn2, Button1;
    bool operator==(const SaverLayout &) const = default;
};

// The design places of the controls, before any layout pass.
SaverLayout designLayout();

// One layout pass over `current` for a screen of the given size.
// The notes text's width that places Button1 is its design width 773 during the
// pass at window creation, and the notes panel's inner width (Panel3 - 20) later.
SaverLayout layoutFor(const SaverLayout &current, int screenWidth, int screenHeight,
                      bool fitScreenWidth, bool atWindowCreation);

// A notes line that pads its last word out to the right edge with a run of
// blanks ("Click ... to close it.      X"): the text before the run and the
// word, which is set flush right at whatever width the panel has, so the
// padding never wraps the word onto a line of its own. Nothing for other lines.
std::optional<std::pair<std::string, std::string>> flushRightWord(const std::string &line);

// The notes text inside the notes panel (Panel3), relative to the panel: it
// always fills the panel's inner area, 8 pixels in from the top-left corner
// and 12 from the right and bottom edges (the panel's frame and bevels).
Rect notesTextRect(const Rect &notesPanel);

} // namespace tavrel
