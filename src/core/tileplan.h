#pragma once
// Which columns of a section picture are held decoded. A section is cut into
// tiles: vertical strips of the full picture height, TileColumns of the
// picture's own pixels wide, the last one narrower. The window holds only the tiles
// it shows and a few on either side; the rest of the section stays compressed.
//
// All columns here are the picture's own pixels (a 2x picture has twice as
// many as the scroll positions it spans).
#include "core/sectionmodel.h"

#include <algorithm>

namespace tavrel {

// Width of a tile in the picture's own pixels. A 2x picture's tiles span half
// as many scroll positions, so the columns held beyond the view's edges (a
// tile partly shown, the margin tiles) cost no more memory than at 1x.
inline constexpr int TileColumns = 256;
// Pixels of a 1x picture decoded ahead of the view on its right, the way
// auto-scroll moves it: sixteen tiles. A 2x picture, twice as tall, gets half
// as many columns ahead, so the lookahead takes the same memory at both scales.
// A refill starts when less than half of them is held, and decodes them all
// in one pass (a pass reads the whole file whatever it decodes, so it costs
// much the same for one tile or several: the fewer passes the better).
inline constexpr int AheadPixels = 4096;

// Tiles first..last, inclusive; empty when last < first.
struct TileSpan {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
    bool contains(int tile) const { return tile >= first && tile <= last; }
    int count() const { return empty() ? 0 : last - first + 1; }
    bool operator==(const TileSpan &) const = default;
};

class TileGrid final {
public:
    // `pictureWidth`: the section picture's width in its own pixels; `scale`:
    // its pixels per scroll position (1, or 2 for the 2x pictures).
    TileGrid(int pictureWidth, int scale);

    int tileCount() const { return m_count; }
    int tileWidth() const { return m_tileWidth; }
    // Columns [left, left + width) of a tile, clipped to the picture.
    int tileLeft(int tile) const { return tile * m_tileWidth; }
    int tileRight(int tile) const;

    // The tiles the columns [viewLeft, viewLeft + viewWidth) show; columns
    // outside the picture show no tile.
    TileSpan visible(int viewLeft, int viewWidth) const;
    // Tiles ahead of the view that are decoded beforehand, and how many of
    // them must be held before a refill is due.
    int aheadTiles() const { return m_ahead; }
    int refillTiles() const { return std::max(1, m_ahead / 2); }
    // The tiles to hold for that view: the visible ones and aheadTiles() on
    // the right.
    TileSpan wanted(int viewLeft, int viewWidth) const;
    // The tiles that must be there soon: the visible ones and refillTiles()
    // on the right. A section opens with these decoded.
    TileSpan urgent(int viewLeft, int viewWidth) const;
    // Held tiles outside this span are dropped: the wanted ones and one more
    // on either side, so a view moving back and forth across a tile edge does
    // not decode the same tile again and again.
    TileSpan kept(int viewLeft, int viewWidth) const;
    // The span one decoding pass should fill, given which tiles are held
    // (`held(tile)`): empty while the urgent tiles are held; otherwise every
    // wanted tile from the first missing one to the last missing one.
    template <class Held>
    TileSpan refill(int viewLeft, int viewWidth, Held held) const
    {
        const TileSpan want = wanted(viewLeft, viewWidth);
        if (want.empty())
            return {};
        const TileSpan soon = urgent(viewLeft, viewWidth);
        bool due = false;
        for (int t = soon.first; t <= soon.last && !due; ++t)
            due = !held(t);
        if (!due)
            return {};
        TileSpan span;
        for (int t = want.first; t <= want.last; ++t)
            if (!held(t)) {
                if (span.empty())
                    span.first = t;
                span.last = t;
            }
        return span;
    }

private:
    int m_width, m_tileWidth, m_count, m_ahead;
};

// What a section is opened for: the view's left column and width in scroll
// positions, and the picture's pixels per scroll position. `lookahead`: the
// open decodes the tiles urgent for the view (urgent()); without it only those
// the view shows, and the lookahead follows when the view first moves (at
// start-up, where every column decoded before the first frame delays it).
struct SectionView {
    int left = 0, width = 0, scale = 1;
    bool lookahead = true;
};

// The left column, in scroll positions, the view shows once `section` is
// loaded at `position`: section B entered at the split or resumed past it;
// section A resumed or stepped back into (at `position`), or entered by the
// wrap when the position lies past the split and the scroll runs `forward`
// (backward, only the split itself leads into it).
int sectionViewLeft(Section section, int position, bool forward);

// The scale of the section pictures a screen of `devicePixelRatio` shows: the
// 2x pictures from a ratio of 2 up, where the program has them; else 1x.
inline int sectionScaleFor(double devicePixelRatio, bool has2xPicture)
{
    return devicePixelRatio >= 2 && has2xPicture ? 2 : 1;
}

// The file name of a section's picture; `scale` 2: the one drawn at twice the
// size, for screens of twice the density.
const char *sectionFileName(Section section, int scale);

} // namespace tavrel
