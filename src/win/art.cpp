/*
 * Loads a picture from the program's resources into a GDI bitmap and draws it at its own size,
 * scaled or tiled. The constructor checks the header before copying any pixel and leaves the
 * object null when a check fails; the drawing methods then return without drawing. The pixel
 * pointer refers to the resource itself, while the bitmap holds a copy that the destructor frees.
 */
#include "win/art.h"

#include <cstdint>
#include <cstring>

namespace tavrel::win {

namespace {
constexpr int FormatRgb32 = 4;                  // opaque
constexpr int FormatArgb32Premultiplied = 6;    // with alpha

std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

HBITMAP dibOver(int width, int height, const unsigned int *rows)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;   // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits)
        std::memcpy(bits, rows, static_cast<std::size_t>(width) * height * 4);
    return bmp;
}
} // namespace

ArtPicture::ArtPicture(const wchar_t *name)
{
    HRSRC res = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));   // RT_RCDATA
    if (!res)
        return;
    HGLOBAL data = LoadResource(nullptr, res);
    const DWORD size = SizeofResource(nullptr, res);
    const auto *bytes = static_cast<const unsigned char *>(LockResource(data));
    if (!bytes || size < 16 || std::memcmp(bytes, "TVPX", 4) != 0)
        return;
    const std::uint32_t w = le32(bytes + 4), h = le32(bytes + 8), format = le32(bytes + 12);
    // The size is known to be at least 16 here, so the subtraction cannot wrap. The product is
    // taken in 64 bits: at the limit, 4096 x 4096 x 4 is 67108864 bytes.
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || (format != FormatRgb32 && format != FormatArgb32Premultiplied) ||
        size - 16 < std::uint64_t(w) * h * 4)
        return;
    m_width = static_cast<int>(w);
    m_height = static_cast<int>(h);
    m_alpha = format == FormatArgb32Premultiplied;
    m_pixels = reinterpret_cast<const unsigned int *>(bytes + 16);
    m_bitmap = dibOver(m_width, m_height, m_pixels);
}

ArtPicture::~ArtPicture()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

void ArtPicture::draw(HDC dc, int x, int y) const
{
    drawScaled(dc, x, y, m_width, m_height);
}

void ArtPicture::drawScaled(HDC dc, int x, int y, int w, int h) const
{
    if (!m_bitmap || w <= 0 || h <= 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, m_bitmap);
    // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha, and it
    // scales by itself, so this branch serves both sizes.
    if (m_alpha) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, w, h, mem, 0, 0, m_width, m_height, bf);
    } else if (w == m_width && h == m_height) {
        BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        // GDI wants the brush origin set again after HALFTONE is chosen, or the halftone pattern
        // can be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, x, y, w, h, mem, 0, 0, m_width, m_height, SRCCOPY);
    }
    // The bitmap must leave the memory DC, as it can be selected into one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void ArtPicture::tile(HDC dc, const RECT &r) const
{
    if (!m_bitmap)
        return;
    HBRUSH brush = CreatePatternBrush(m_bitmap);
    // Without this the pattern would start at the DC's brush origin, not the rectangle's corner.
    SetBrushOrgEx(dc, r.left, r.top, nullptr);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace tavrel::win
