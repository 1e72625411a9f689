/*
 * Turns a view's left column and width into spans of picture tiles. visible() clips the view to
 * the picture, and wanted() and urgent() extend its span to the right by different amounts; kept()
 * widens the wanted span by a tile on either side. An empty visible span passes through them all
 * as empty.
 */
#include "core/tileplan.h"

namespace tavrel {

// Members initialise in declaration order, so each may use those before it. The count rounds up:
// 600 columns give (600 + 255) / 256 = 3 tiles, the last 88 wide. The lookahead is 16 tiles at
// scale 1 and 8 at scale 2.
TileGrid::TileGrid(int pictureWidth, int scale)
    : m_width(std::max(0, pictureWidth)), m_tileWidth(TileColumns),
      m_count((m_width + m_tileWidth - 1) / m_tileWidth), m_ahead(std::max(1, AheadPixels / std::max(1, scale) / m_tileWidth))
{
}

int TileGrid::tileRight(int tile) const
{
    return std::min(m_width, (tile + 1) * m_tileWidth);
}

TileSpan TileGrid::visible(int viewLeft, int viewWidth) const
{
    const int left = std::max(0, viewLeft);
    const int right = std::min(m_width, viewLeft + std::max(0, viewWidth));   // exclusive
    if (right <= left)
        return {};
    // `right` is exclusive, so columns 0 to 256 show tile 0 alone.
    return {left / m_tileWidth, (right - 1) / m_tileWidth};
}

TileSpan TileGrid::wanted(int viewLeft, int viewWidth) const
{
    const TileSpan v = visible(viewLeft, viewWidth);
    if (v.empty())
        return {};
    return {v.first, std::min(m_count - 1, v.last + m_ahead)};
}

TileSpan TileGrid::urgent(int viewLeft, int viewWidth) const
{
    const TileSpan v = visible(viewLeft, viewWidth);
    if (v.empty())
        return {};
    return {v.first, std::min(m_count - 1, v.last + refillTiles())};
}

TileSpan TileGrid::kept(int viewLeft, int viewWidth) const
{
    const TileSpan w = wanted(viewLeft, viewWidth);
    // Needed before widening: the empty span 0..-1 would otherwise become 0..0 and keep a tile.
    if (w.empty())
        return {};
    return {std::max(0, w.first - 1), std::min(m_count - 1, w.last + 1)};
}

int sectionViewLeft(Section section, int position, bool forward)
{
    // The result may be negative, down to -EntryPlacement: the view then starts left of the
    // picture, and visible() clips that part.
    if (section == Section::B)
        return std::max(-EntryPlacement, position - SectionBOrigin);
    if (position <= SectionSplit)
        return std::max(0, position);
    return forward ? 0 : SectionSplit;
}

const char *sectionFileName(Section section, int scale)
{
    if (scale >= 2)
        return section == Section::A ? "tavrela@2x.jpg" : "tavrelb@2x.jpg";
    return section == Section::A ? "tavrela.jpg" : "tavrelb.jpg";
}

} // namespace tavrel
