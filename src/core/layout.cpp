#include "core/layout.h"

#include "core/design.h"

namespace tavrel {

namespace {

// Right edge of the title picture inside Panel2 (its left 1 + width 479): BitBtn2
// is centred between it and the close button.
constexpr int TitleRight = design::saver::Image2.place.left + design::saver::Image2.place.width;
// The notes text's place inside the notes panel: left 8, design width 773; once
// the window is on screen it fills the panel's inner width (panel width - 20).
constexpr int MemoLeft = design::saver::Memo1.place.left;
constexpr int MemoDesignWidth = design::saver::Memo1.place.width;
constexpr int MemoInset = 20;

// Steps 2 and 4 to 10 of a layout pass: everything that follows Panel1 and Panel4.
void placeFromFrame(SaverLayout &l, bool atWindowCreation)
{
    l.Panel3.top = 0;
    l.Panel3.left = l.Panel1.left;
    l.Panel3.width = l.Panel1.width;
    l.ScrollBar1.width = l.Panel4.width;
    l.ScrollBar1.left = l.Panel4.left;
    l.Image3.width = l.Panel4.width - 46;
    l.Label2.width = l.Image3.width;
    l.Label5.width = l.Image3.width;
    l.Label6.width = l.Image3.width;
    l.BitBtn1.left = l.Panel4.left + l.Panel4.width - 60;
    l.BitBtn2.left = TitleRight + (l.BitBtn1.left - TitleRight - l.BitBtn2.width) / 2;
    const int memoWidth = atWindowCreation ? MemoDesignWidth : l.Panel3.width - MemoInset;
    l.Button1.left = MemoLeft + memoWidth - (l.Button1.width + 20);
    l.Panel3.width = l.Panel1.width;
}

} // namespace

SaverLayout designLayout()
{
    namespace d = design::saver;
    SaverLayout l;
    l.Panel1 = d::Panel1.place;
    l.Panel3 = d::Panel3.place;
    l.Panel4 = d::Panel4.place;
    l.ScrollBar1 = d::ScrollBar1.place;
    l.Image3 = d::Image3.place;
    l.Label2 = d::Label2.place;
    l.Label5 = d::Label5.place;
    l.Label6 = d::Label6.place;
    l.BitBtn1 = d::BitBtn1.place;
    l.BitBtn2 = d::BitBtn2.place;
    l.Button1 = d::Button1.place;
    return l;
}

SaverLayout layoutFor(const SaverLayout &current, int screenWidth, int screenHeight,
                      bool fitScreenWidth, bool atWindowCreation)
{
    SaverLayout l = current;
    // int division truncates toward zero: a 639-pixel screen gives -75, not -76.
    l.Panel1.height = 455;
    l.Panel1.width = 790;
    l.Panel1.top = (screenHeight - 455) / 2;
    l.Panel1.left = (screenWidth - 790) / 2;
    l.Panel3.top = 0;
    l.Panel3.left = l.Panel1.left;
    l.Panel3.width = l.Panel1.width;
    l.Panel4.width = l.Panel1.width - 15;
    placeFromFrame(l, atWindowCreation);
    if (fitScreenWidth) {
        l.Panel1.width = screenWidth - 20;
        l.Panel1.left = (screenWidth - l.Panel1.width) / 2;
        l.Panel4.width = l.Panel1.width - 15;
        placeFromFrame(l, atWindowCreation);
    }
    return l;
}

std::optional<std::pair<std::string, std::string>> flushRightWord(const std::string &line)
{
    // At least this many blanks make a padding run rather than a word gap.
    constexpr std::size_t PaddingRun = 8;
    const std::size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos)
        return std::nullopt;
    const std::size_t wordStart = line.find_last_of(' ', end);
    if (wordStart == std::string::npos)
        return std::nullopt;
    const std::size_t textEnd = line.find_last_not_of(' ', wordStart);
    if (textEnd == std::string::npos || wordStart - textEnd < PaddingRun)
        return std::nullopt;
    return std::pair{line.substr(0, textEnd + 1), line.substr(wordStart + 1, end - wordStart)};
}

Rect notesTextRect(const Rect &notesPanel)
{
    return Rect{MemoLeft, MemoLeft, notesPanel.width - MemoInset, notesPanel.height - MemoInset};
}

} // namespace tavrel
