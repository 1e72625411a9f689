#pragma once
// The core's designed colours, fonts and places as GDI takes them.
#include "core/design.h"
#include "platform/win32/wintext.h"

#include <windows.h>

namespace tavrel::win {

// CLR_INVALID for none.
inline COLORREF colorRef(const design::Color &c)
{
    return c.none ? CLR_INVALID : RGB(c.r, c.g, c.b);
}

inline HFONT makeFont(const design::Font &f)
{
    return CreateFontW(-f.pixels, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, FALSE, f.underline, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                       widen(f.family).c_str());
}

inline RECT toRECT(const Rect &r) { return RECT{r.left, r.top, r.left + r.width, r.top + r.height}; }
inline Rect fromRECT(const RECT &r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

} // namespace tavrel::win
