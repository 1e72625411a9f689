#include "core/layout.h"

namespace tavrel {

namespace {

// Right edge of the title picture inside Panel2 (its left 1 + width 479): BitBtn2
// is centred between it and the close button.
constexpr int TitleRight = 1 + 479;
// The notes text's place inside the notes panel: left 8, design width 773; once
// the window is on screen it fills the panel's inner width (panel width - 20).
constexpr int MemoLeft = 8;
constexpr int MemoDesignWidth = 773;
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
    SaverLayout l;
    l.Panel1 = {24, 64, 790, 457};
    l.Panel3 = {88, 224, 793, 329};
    l.Panel4 = {5, 56, 778, 305};
    l.ScrollBar1 = {32, 360, 800, 8};
    l.Image3 = {23, 372, 739, 64};
    l.Label2 = {32, 375, 709, 30};
    l.Label5 = {32, 402, 709, 14};
    l.Label6 = {32, 418, 709, 14};
    l.BitBtn1 = {720, 16, 54, 34};
    l.BitBtn2 = {560, 19, 89, 26};
    l.Button1 = {698, 52, 75, 14};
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

} // namespace tavrel
