#pragma once
// The section's pixels a tick draws, copied out of its tiles into a band
// picture (RGB32, row by row as the X server takes it).
//
// A tick uncovers one to a few columns of the 297-row (594 at 2x) strip. The
// tiles are row-major, a row of a tile a kilobyte or more from the next: a
// column read straight from them touches a cache line, and mostly a page, per
// row, all of it cold again by the next tick. So the columns next in the
// scroll direction are held here column by column, filled from the tiles in
// one row-by-row pass every so many ticks, and a tick copies its columns as
// runs of contiguous pixels.
//
// The copy is the tiles' pixels exactly: what is held is checked against the
// tiles on every use (a tile dropped and decoded again, another section, a
// jump of the view), and whatever it cannot give is copied straight from the
// tiles.
#include <QImage>
#include <QtGlobal>

#include <climits>
#include <cstdint>
#include <vector>

namespace tavrel {

class SectionTiles;

class ColumnCache final {
public:
    // Columns held at most, in the picture's own pixels: 128 columns of 297
    // rows are 150 KB, one fill for 128 ticks of the default scroll.
    static constexpr int Columns = 128;
    // Bands wider than this (a repaint, a jump by the scroll bar) are copied
    // straight from the tiles: they come once, not tick after tick.
    static constexpr int MaxBandWidth = Columns / 4;

    // Fills all of `band` (RGB32) with the section's columns from `first` and
    // its rows from `top` (the picture's own pixels), the tiles' pixels
    // exactly; false where the tiles cannot give them all (past the picture,
    // a tile of another form or too short), as copyPlain().
    bool copy(SectionTiles &section, QImage &band, int first, int top);
    // The same straight from the tiles, row by row.
    static bool copyPlain(SectionTiles &section, QImage &band, int first, int top);
    // Lets go of what is held (another section comes).
    void clear();

private:
    // Whether columns [first, first + width) and rows [top, top + rows) are
    // held, from the tiles the section holds now.
    bool holds(SectionTiles &section, int first, int width, int top, int rows);
    // Holds columns [from, to) of the tiles `section` holds, as far as they
    // reach contiguously from the columns `need` starts at.
    void fill(SectionTiles &section, int from, int to, int need);

    struct Source {
        int tile;
        qint64 key;   // the tile picture's QImage::cacheKey(): its pixels as copied
    };
    const SectionTiles *m_section = nullptr;
    int m_first = 0, m_count = 0;   // columns held: [m_first, m_first + m_count)
    int m_rows = 0;                 // rows held: [0, m_rows)
    int m_lastFirst = INT_MIN;      // the band's first column at the last copy
    int m_direction = 1;            // +1: the view moves right through the section (auto-scroll)
    std::vector<Source> m_sources;
    std::vector<std::uint32_t> m_pixels;   // column c at (c - m_first) * m_rows
};

} // namespace tavrel
