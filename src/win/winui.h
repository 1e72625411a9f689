#pragma once
// The small GDI and window helpers every window of the program uses: scoped
// device contexts and selections (nothing left selected or held when a
// function returns early), the program's one error box, tooltips, keyed-colour
// drawing and text measuring.
#include <windows.h>

#include <string>

namespace tavrel::win {

class ArtPicture;

// A window's device context outside WM_PAINT (GetDC/ReleaseDC). A null window
// gives the screen's. get() is null when Windows refused one.
class WindowDC final {
public:
    explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDC()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowDC(const WindowDC &) = delete;
    WindowDC &operator=(const WindowDC &) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// The device context of one WM_PAINT (BeginPaint/EndPaint); clip() is the
// rectangle to repaint, in client pixels.
class PaintDC final {
public:
    explicit PaintDC(HWND window) : m_window(window) { m_dc = BeginPaint(window, &m_paint); }
    ~PaintDC() { EndPaint(m_window, &m_paint); }
    PaintDC(const PaintDC &) = delete;
    PaintDC &operator=(const PaintDC &) = delete;
    HDC get() const { return m_dc; }
    const RECT &clip() const { return m_paint.rcPaint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc = nullptr;
};

// A memory device context compatible with another (CreateCompatibleDC/DeleteDC).
class MemoryDC final {
public:
    explicit MemoryDC(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryDC(const MemoryDC &) = delete;
    MemoryDC &operator=(const MemoryDC &) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// A GDI object selected into a device context for one scope; the one it
// replaced is selected again at the end.
class Selection final {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(dc ? SelectObject(dc, object) : nullptr) {}
    ~Selection()
    {
        if (m_dc && m_old)
            SelectObject(m_dc, m_old);
    }
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The program's one way to show an error: a modal box over `owner` (null: no
// owner) with the error icon. `text` is the message without its closing full
// stop, which the box adds, as every error of the program ends with one.
void errorBox(HWND owner, const std::string &text, const std::string &caption);

// A tooltip window for `owner`'s hints; null when Windows refused one.
HWND createHints(HWND owner);
// A hint over a child control of `owner`, following the control wherever it goes.
void addHint(HWND hints, HWND owner, HWND control, const std::string &text);
// A hint over an area of `owner` (client pixels), known by `id` (any number
// other than a control's handle) for moveHint.
void addHint(HWND hints, HWND owner, UINT_PTR id, const RECT &area, const std::string &text);
void moveHint(HWND hints, HWND owner, UINT_PTR id, const RECT &area);

// The picture stretched over `to`, the colour of its bottom-left pixel
// see-through (the keyed colour the program's pictures are drawn with).
void drawKeyed(HDC dc, const RECT &to, const ArtPicture &picture);

// The size, in pixels, that DrawText gives `text` in `font` with `format`
// (DT_SINGLELINE, or a multi-line text's own line breaks), at no width limit.
SIZE measureText(HDC dc, HFONT font, const std::string &text, UINT format = DT_SINGLELINE);
// The same, broken into lines no wider than `width` pixels (DT_WORDBREAK).
SIZE measureText(HDC dc, HFONT font, const std::string &text, UINT format, int width);
// The same on `window`'s device context.
SIZE measureText(HWND window, HFONT font, const std::string &text, UINT format = DT_SINGLELINE);

// `text` in `font` and `color` inside `box`, the background left as it is.
void drawText(HDC dc, const std::string &text, const RECT &box, HFONT font, COLORREF color, UINT format);

} // namespace tavrel::win
