#pragma once
// The window's small pictures, compiled in as raw pixels (the layout of
// platform/rawpicture.h: "TVPX", width, height, format, then 32-bit rows whose
// bytes are blue, green, red, alpha: a top-down DIB as it is) and drawn with GDI.
#include <windows.h>

namespace tavrel::win {

class ArtPicture final {
public:
    // `name`: the resource's name, "TILE" for tile.px. Null when absent or damaged.
    explicit ArtPicture(const wchar_t *name);
    ~ArtPicture();
    ArtPicture(const ArtPicture &) = delete;
    ArtPicture &operator=(const ArtPicture &) = delete;

    bool isNull() const { return m_bitmap == nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasAlpha() const { return m_alpha; }
    const unsigned int *pixels() const { return m_pixels; }
    HBITMAP bitmap() const { return m_bitmap; }

    // Draws the picture at its own size, or scaled to w x h (smooth).
    void draw(HDC dc, int x, int y) const;
    void drawScaled(HDC dc, int x, int y, int w, int h) const;
    // Tiles the rectangle from its top-left corner.
    void tile(HDC dc, const RECT &r) const;

private:
    int m_width = 0, m_height = 0;
    bool m_alpha = false;
    const unsigned int *m_pixels = nullptr;
    HBITMAP m_bitmap = nullptr;
};

} // namespace tavrel::win
