/*
 * Copies bands of a tiled picture, narrow ones from a column-by-column store and the others row by
 * row from the tiles. copy() asks holds() whether the store covers the band and its tile keys
 * still match; on a miss fill() rebuilds the store, holds() is asked again, and copyPlain() takes
 * over if the answer is still no. fill() zeroes m_count and m_rows before it can give up, so an
 * abandoned fill reads as holding nothing.
 */
#include "ui/columncache.h"

#include "platform/sectiontiles.h"

#include <algorithm>
#include <cstring>

namespace tavrel {

bool ColumnCache::copyPlain(SectionTiles &section, QImage &band, int first, int top)
{
    if (band.format() != QImage::Format_RGB32)
        return false;
    const int width = band.width(), rows = band.height();
    const TileGrid &grid = section.grid();
    const TileSpan span = grid.visible(first, width);
    section.ensure(span);
    uchar *const bits = band.bits();
    const qsizetype stride = band.bytesPerLine();
    int copied = 0;
    for (int t = span.first; t <= span.last; ++t) {
        const QImage tile = section.tile(t);
        // Tiles before this one may already be in the band, so after false its pixels are only
        // partly written.
        if (tile.format() != QImage::Format_RGB32 || top < 0 || tile.height() < top + rows)
            return false;
        // The part of the band this tile covers, in section columns. With first 990, width 20 and
        // a tile boundary at 1000, the two tiles give 10 columns each.
        const int from = std::max(first, grid.tileLeft(t));
        const int to = std::min(first + width, grid.tileLeft(t) + int(tile.width()));
        if (from >= to)
            continue;
        const std::size_t bytes = std::size_t(to - from) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(bits + y * stride + std::size_t(from - first) * 4,
                        tile.constScanLine(top + y) + std::size_t(from - grid.tileLeft(t)) * 4, bytes);
        copied += to - from;
    }
    // A band that runs past the last tile leaves the sum short of the width.
    return copied == width;
}

void ColumnCache::clear()
{
    m_section = nullptr;
    m_count = m_rows = 0;
    // INT_MIN marks that no band came before, so the next copy() leaves the direction alone.
    m_lastFirst = INT_MIN;
    m_direction = 1;
    m_sources.clear();
    m_pixels = {};
}

bool ColumnCache::holds(SectionTiles &section, int first, int width, int top, int rows)
{
    if (&section != m_section || first < m_first || first + width > m_first + m_count || top < 0 ||
        top + rows > m_rows)
        return false;
    // The tiles as held now: one dropped since (far behind the view) and
    // decoded again is another picture, and may differ (its file rewritten).
    const TileSpan span = section.grid().visible(first, width);
    section.ensure(span);
    for (int t = span.first; t <= span.last; ++t) {
        const auto source = std::find_if(m_sources.begin(), m_sources.end(), [t](const Source &s) { return s.tile == t; });
        if (source == m_sources.end() || source->key != section.tile(t).cacheKey())
            return false;
    }
    return true;
}

void ColumnCache::fill(SectionTiles &section, int from, int to, int need)
{
    m_section = &section;
    m_count = m_rows = 0;
    m_sources.clear();
    const TileGrid &grid = section.grid();
    from = std::max(from, 0);
    to = std::min(to, section.width());
    const TileSpan needed = grid.visible(need, 1);
    if (from >= to || needed.empty())
        return;
    // Only tiles held already (those the band needs are): filling never
    // decodes, nor keeps a tile the view has let go of.
    TileSpan span = needed;
    // Grows tile by tile and stops at the first one not held, so the stored columns have no gap.
    while (span.first > 0 && grid.tileLeft(span.first) > from && section.holds(span.first - 1))
        --span.first;
    while (span.last + 1 < grid.tileCount() && grid.tileLeft(span.last + 1) < to && section.holds(span.last + 1))
        ++span.last;
    std::vector<QImage> tiles;
    int rows = INT_MAX;
    for (int t = span.first; t <= span.last; ++t) {
        tiles.push_back(section.tile(t));
        if (tiles.back().format() != QImage::Format_RGB32)
            return;
        // The shortest tile sets the height, so one column stride fits them all and no read runs
        // past a tile.
        rows = std::min(rows, int(tiles.back().height()));
        m_sources.push_back({t, tiles.back().cacheKey()});
    }
    from = std::max(from, grid.tileLeft(span.first));
    to = std::min(to, grid.tileLeft(span.last) + int(tiles.back().width()));
    if (from >= to || rows <= 0)
        return;
    m_first = from;
    m_count = to - from;
    m_rows = rows;
    m_pixels.resize(std::size_t(m_count) * m_rows);
    // In blocks of Block rows: each column's Block pixels are one run in the
    // held columns, and the Block rows read stay in the cache across the run.
    constexpr int Block = 16;
    for (int i = 0; i < int(tiles.size()); ++i) {
        const QImage &tile = tiles[i];
        const int left = grid.tileLeft(span.first + i);
        const int a = std::max(from, left), b = std::min(to, left + int(tile.width()));
        for (int y0 = 0; y0 < m_rows; y0 += Block) {
            // The last block may be short: 297 rows make 18 blocks of 16 and one of 9.
            const int rows = std::min(Block, m_rows - y0);
            const std::uint32_t *src[Block];
            for (int y = 0; y < rows; ++y)
                src[y] = reinterpret_cast<const std::uint32_t *>(tile.constScanLine(y0 + y)) + (a - left);
            for (int x = 0; x < b - a; ++x) {
                // With 297 rows held, the third stored column at y0 = 16 starts at 2 * 297 + 16 =
                // 610.
                std::uint32_t *dst = m_pixels.data() + std::size_t(a - m_first + x) * m_rows + y0;
                for (int y = 0; y < rows; ++y)
                    dst[y] = src[y][x];
            }
        }
    }
}

bool ColumnCache::copy(SectionTiles &section, QImage &band, int first, int top)
{
    if (band.format() != QImage::Format_RGB32)
        return false;
    const int width = band.width(), rows = band.height();
    if (width <= 0 || rows <= 0 || width > MaxBandWidth)
        return copyPlain(section, band, first, top);
    // A band at the same place as the last keeps the direction.
    if (m_lastFirst != INT_MIN && first != m_lastFirst)
        m_direction = first > m_lastFirst ? 1 : -1;
    m_lastFirst = first;
    if (!holds(section, first, width, top, rows)) {
        // The columns next in the direction the view moves, from this band on.
        const int from = m_direction > 0 ? first : first + width - Columns;
        fill(section, from, from + Columns, first);
        // The fill may have stopped short of the band's end or its rows, so its result is not
        // taken for granted.
        if (!holds(section, first, width, top, rows))
            return copyPlain(section, band, first, top);
    }
    uchar *const bits = band.bits();
    const qsizetype stride = band.bytesPerLine();
    // Neighbours in a band row lie m_rows apart here, and neighbours in a column lie side by side.
    const std::uint32_t *const column = m_pixels.data() + std::size_t(first - m_first) * m_rows + top;
    if (width == 1 && stride == 4) {
        std::memcpy(bits, column, std::size_t(rows) * 4);   // one column: the band is one run
        return true;
    }
    for (int y = 0; y < rows; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(bits + y * stride);
        for (int x = 0; x < width; ++x)
            row[x] = column[std::size_t(x) * m_rows + y];
    }
    return true;
}

} // namespace tavrel
