/*
 * Turns std::string text into wide text for message boxes, tooltips and GDI drawing, and draws
 * pictures with one see-through colour. Hints need the window from createHints first; later calls
 * name a tool by its owner window and an id. Measuring and drawing both use DrawTextW with
 * DT_NOPREFIX, so a measured size matches the drawn text when font and format agree.
 */
#include "win/winui.h"

#include "platform/win32/wintext.h"
#include "win/art.h"

#include <commctrl.h>

namespace tavrel::win {

void errorBox(HWND owner, const std::string &text, const std::string &caption)
{
    MessageBoxW(owner, widen(text + ".").c_str(), widen(caption).c_str(), MB_OK | MB_ICONERROR);
}

HWND createHints(HWND owner)
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

namespace {
// The tooltip control copies the text as the tool is added.
void addTool(HWND hints, TOOLINFOW &ti, const std::string &text)
{
    if (!hints)
        return;
    std::wstring wide = widen(text);
    // The V1 size also suits common controls before version 6, which reject the larger structure
    // and would add no hint.
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.lpszText = wide.data();
    SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}
} // namespace

void addHint(HWND hints, HWND owner, HWND control, const std::string &text)
{
    TOOLINFOW ti{};
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    addTool(hints, ti, text);
}

void addHint(HWND hints, HWND owner, UINT_PTR id, const RECT &area, const std::string &text)
{
    TOOLINFOW ti{};
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = id;
    ti.rect = area;
    addTool(hints, ti, text);
}

void moveHint(HWND hints, HWND owner, UINT_PTR id, const RECT &area)
{
    if (!hints)
        return;
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.hwnd = owner;
    // Owner and id together must match those given to addHint, or no tool is found to move.
    ti.uId = id;
    ti.rect = area;
    SendMessageW(hints, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void drawKeyed(HDC dc, const RECT &to, const ArtPicture &picture)
{
    if (picture.isNull())
        return;
    MemoryDC mem(dc);
    if (!mem.get())
        return;
    // Declared after mem, so the bitmap is deselected before the memory DC is deleted.
    Selection selected(mem.get(), picture.bitmap());
    // Rows are top-down: the last row's first pixel is the bottom-left one (0x00RRGGBB).
    const unsigned int key = picture.pixels()[static_cast<std::size_t>(picture.height() - 1) * picture.width()];
    // RGB() puts red in the low byte, whereas the pixel has it in bits 16 to 23: 0x00FF8000
    // becomes RGB(255, 128, 0).
    TransparentBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem.get(), 0, 0, picture.width(),
                   picture.height(), RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF));
}

SIZE measureText(HDC dc, HFONT font, const std::string &text, UINT format)
{
    return measureText(dc, font, text, format, 0);
}

SIZE measureText(HDC dc, HFONT font, const std::string &text, UINT format, int width)
{
    if (!dc)
        return SIZE{0, 0};
    Selection selected(dc, font);
    const std::wstring wide = widen(text);
    // DT_CALCRECT resizes this rectangle and draws nothing; its width limits the lines only with
    // DT_WORDBREAK, so 0 does no harm to other formats.
    RECT box{0, 0, width, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, format | DT_CALCRECT | DT_NOPREFIX);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

SIZE measureText(HWND window, HFONT font, const std::string &text, UINT format)
{
    WindowDC dc(window);
    return measureText(dc.get(), font, text, format);
}

void drawText(HDC dc, const std::string &text, const RECT &box, HFONT font, COLORREF color, UINT format)
{
    const std::wstring wide = widen(text);
    Selection selected(dc, font);
    // Text colour and background mode stay changed on dc afterwards; only the font is put back.
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    RECT r = box;
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format | DT_NOPREFIX);
}

} // namespace tavrel::win
