// A section held as its file and decoded a few tiles at a time: the tiles carry
// a whole decode's pixels at every place and both scales, a damaged or missing
// file is reported when the section opens (with the whole decode's message),
// and the tiles held follow the view.
#include "platform/sectiontiles.h"

#include "core/errors.h"
#include "platform/jpegloader.h"
#include "sectionfixture.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace tavrel;
using namespace tavrel::test;
namespace fs = std::filesystem;

namespace {

class SectionTilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_temp.path();
    }
    std::string write(const std::string &name, const Bytes &bytes)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    test::TempDir m_temp;
    std::string m_dir;
};

// Every visible tile of `s` against the whole decode `whole`, for a view at `left`.
void expectVisibleTilesMatch(SectionTiles &s, const QImage &whole, int left, int width)
{
    const TileGrid &g = s.grid();
    const TileSpan vis = g.visible(left * s.scale(), width * s.scale());
    for (int t = vis.first; t <= vis.last; ++t) {
        const QImage tile = s.tile(t);
        const QImage expected = whole.copy(g.tileLeft(t), 0, g.tileRight(t) - g.tileLeft(t), whole.height());
        ASSERT_EQ(tile.size(), expected.size()) << "tile " << t;
        for (int y = 0; y < tile.height(); ++y)
            ASSERT_EQ(std::memcmp(tile.constScanLine(y), expected.constScanLine(y), std::size_t(tile.width()) * 4), 0)
                << "tile " << t << " row " << y << " at position " << left;
    }
}

// The tiles of `span` in `s` against the whole decode `whole`.
void expectTilesMatch(SectionTiles &s, const QImage &whole, TileSpan span)
{
    const TileGrid &g = s.grid();
    for (int t = span.first; t <= span.last; ++t) {
        const QImage tile = s.tile(t);
        ASSERT_EQ(tile.width(), g.tileRight(t) - g.tileLeft(t)) << "tile " << t;
        for (int y = 0; y < tile.height(); ++y)
            ASSERT_EQ(std::memcmp(tile.constScanLine(y), whole.constScanLine(y) + std::size_t(g.tileLeft(t)) * 4,
                                  std::size_t(tile.width()) * 4),
                      0)
                << "tile " << t << " row " << y;
    }
}

} // namespace

// A pass decodes, of each MCU row, only the restart intervals over its tiles
// where they cut every row alike, and the whole row (stopped early) where a
// row is one interval; either way its tiles are a whole decode's, wherever
// the pass lies against the intervals.
TEST_F(SectionTilesTest, APassGivesTheWholeDecodesPixelsWhereverItLiesAgainstTheRestartIntervals)
{
    const struct {
        const char *layout;
        int width;
        int restarts;   // encodeSection's
        bool splices;
    } layouts[] = {
        // 32-column intervals: every pass (its tiles and 32 columns either
        // side) starts and ends on an interval's edge.
        {"two MCUs an interval: passes start and end on interval edges", 4000, 2, true},
        {"nine MCUs an interval (as section A): passes start and end inside them", 4032, 9, true},
        {"as the sections, the last MCU half wide: the last interval narrower", 4040, RestartsAsSections, true},
        {"as the sections, a prime count of MCUs a row: one interval a row", 16 * 251, RestartsAsSections, false},
        {"one restart marker a row", 4000, RestartsPerRow, false},
    };
    // Tiles of 256 columns: 16 of them in each picture.
    const struct {
        const char *where;
        TileSpan span;
    } passes[] = {
        {"from the first column", {0, 2}},
        {"near the start", {1, 3}},
        {"one tile in the middle", {7, 7}},
        {"the middle", {5, 10}},
        {"to the last column", {13, 15}},
        {"the last tile", {15, 15}},
    };
    for (const auto &l : layouts)
        for (const auto bytes : {SectionTiles::Bytes::AtOpen, SectionTiles::Bytes::Streamed}) {
            SCOPED_TRACE(std::string(l.layout)
                         + (bytes == SectionTiles::Bytes::AtOpen ? ", bytes at the open" : ", streamed open"));
            const std::string path = write("s.jpg", encodeSection(l.width, 40, false, 0, l.restarts));
            const QImage whole = loadJpeg(path, QImage::Format_RGB32);
            for (const auto &p : passes) {
                SCOPED_TRACE(p.where);
                // Opened showing one column at the far end from the pass, so
                // the pass decodes all its tiles.
                const int view = p.span.first < 8 ? l.width - 1 : 0;
                auto s = SectionTiles::open(path, 1, view, 1, bytes, SectionTiles::FirstTiles::Shown);
                ASSERT_EQ(s->grid().tileCount(), 16);
                ASSERT_FALSE(s->holds(p.span.first));
                ASSERT_FALSE(s->holds(p.span.last));
                s->ensure(p.span);
                EXPECT_EQ(s->lastPassSpliced(), l.splices);
                expectTilesMatch(*s, whole, p.span);
            }
        }
}

TEST_F(SectionTilesTest, TilesCarryTheWholeDecodesPixelsEverywhereAtBothScales)
{
    for (const auto bytes : {SectionTiles::Bytes::AtOpen, SectionTiles::Bytes::Streamed})
        for (const bool progressive : {false, true})
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(std::string(progressive ? "progressive" : "sections as written") + ", scale "
                             + std::to_string(scale)
                             + (bytes == SectionTiles::Bytes::AtOpen ? ", bytes at the open" : ", streamed open"));
                // 5300 scroll positions: many more tiles than one pass decodes.
                const std::string path = write("s.jpg", encodeSection(5300 * scale, 40 * scale, progressive));
                const QImage whole = loadJpeg(path, QImage::Format_RGB32);
                const int view = 700;
                auto s = SectionTiles::open(path, scale, 0, view, bytes);
                ASSERT_EQ(s->width(), whole.width());
                // Across the whole picture and back, as auto-scroll and the scroll bar move.
                for (int left = -12; left < 5300; left += 197) {
                    s->follow(left, view);
                    expectVisibleTilesMatch(*s, whole, left, view);
                }
                for (int left = 5300; left >= 0; left -= 433) {
                    s->follow(left, view);
                    expectVisibleTilesMatch(*s, whole, left, view);
                }
            }
}

TEST_F(SectionTilesTest, FaultsAreReportedWhenTheSectionOpensAsAWholeDecodeReportsThem)
{
    const Bytes good = encodeSection(2600, 40, false);
    // Damage near the end of the stream: far right of the last rows, beyond
    // every tile the first view wants.
    Bytes truncated(good.begin(), good.end() - 300);
    Bytes corrupt = good;
    for (std::size_t i = good.size() - 400; i < good.size() - 300; i += 2)
        corrupt[i] = 0xFF, corrupt[i + 1] = static_cast<unsigned char>(0xC0 + i % 8);
    // A restart marker of the last row numbered out of turn: the intervals
    // would still be found where the markers are.
    Bytes renumbered = good;
    for (std::size_t i = good.size() - 400; i > 0; --i)
        if (renumbered[i - 1] == 0xFF && renumbered[i] >= 0xD0 && renumbered[i] <= 0xD7) {
            renumbered[i] = static_cast<unsigned char>(0xD0 + (renumbered[i] - 0xD0 + 3) % 8);
            break;
        }
    const struct {
        const char *fault;
        std::string path;
    } cases[] = {
        {"missing", m_dir + "/none.jpg"},
        {"truncated", write("truncated.jpg", truncated)},
        {"corrupt near the end", write("corrupt.jpg", corrupt)},
        {"a restart marker out of turn", write("renumbered.jpg", renumbered)},
        {"not a JPEG", write("text.jpg", {'h', 'i', '\n'})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        std::string expected;
        try {
            loadJpeg(c.path, QImage::Format_RGB32);
        } catch (const LoadError &e) {
            expected = e.what();
        }
        ASSERT_FALSE(expected.empty()) << "the whole decode accepted it";
        using B = SectionTiles::Bytes;
        using F = SectionTiles::FirstTiles;
        // Also an open that decodes only the view's own tiles reads the whole stream.
        for (const auto &[bytes, first] : {std::pair{B::AtOpen, F::Urgent}, {B::Streamed, F::Urgent}, {B::Streamed, F::Shown}}) {
            try {
                SectionTiles::open(c.path, 1, 0, 700, bytes, first);
                ADD_FAILURE() << "opened";
            } catch (const LoadError &e) {
                EXPECT_EQ(std::string(e.what()), expected);
            }
        }
    }
}

TEST_F(SectionTilesTest, AFileRemovedOrReplacedAfterOpeningChangesNothing)
{
    const Bytes other = encodeSection(8000, 40, false, 1);
    for (const auto bytes : {SectionTiles::Bytes::AtOpen, SectionTiles::Bytes::Streamed}) {
        SCOPED_TRACE(bytes == SectionTiles::Bytes::AtOpen ? "bytes at the open" : "streamed open");
        const std::string path = write("s.jpg", encodeSection(8000, 40, false));
        const QImage whole = loadJpeg(path, QImage::Format_RGB32);
        auto s = SectionTiles::open(path, 1, 0, 700, bytes);
        // Another file put in its place, then removed too.
        fs::rename(write("new.jpg", other), path);
        fs::remove(path);
        s->follow(6000, 700);
        s->wait();
        expectVisibleTilesMatch(*s, whole, 6000, 700);
    }
}

TEST_F(SectionTilesTest, AFileRewrittenInPlace)
{
    const Bytes first = encodeSection(8000, 40, false), second = encodeSection(8000, 40, false, 1);
    const QImage secondWhole = [&] { return loadJpeg(write("second.jpg", second), QImage::Format_RGB32); }();
    const QImage firstWhole = loadJpeg(write("first.jpg", first), QImage::Format_RGB32);
    // Another sound picture written over the file, before or after a view
    // first follows the section.
    struct Case {
        const char *what;
        SectionTiles::Bytes bytes;
        bool shownFirst;
        const QImage &expected;
    };
    for (const Case &c : {
             Case{"bytes held from the open, rewritten before it is shown: nothing changes",
                  SectionTiles::Bytes::AtOpen, false, firstWhole},
             Case{"bytes held from the open, rewritten once shown: nothing changes", SectionTiles::Bytes::AtOpen,
                  true, firstWhole},
             Case{"streamed, rewritten before it is shown: drawn from the new picture",
                  SectionTiles::Bytes::Streamed, false, secondWhole},
             Case{"streamed, rewritten once shown: the passes after draw from the new picture",
                  SectionTiles::Bytes::Streamed, true, secondWhole},
         }) {
        SCOPED_TRACE(c.what);
        const std::string path = write("s.jpg", first);
        auto s = SectionTiles::open(path, 1, 0, 700, c.bytes);
        if (c.shownFirst) {
            s->follow(0, 700);
            s->wait();
        }
        write("s.jpg", second);
        s->follow(6000, 700);
        s->wait();
        expectVisibleTilesMatch(*s, c.expected, 6000, 700);
    }
    {
        SCOPED_TRACE("streamed open, no picture written over it: black, and the program goes on");
        const std::string path = write("s.jpg", first);
        auto s = SectionTiles::open(path, 1, 0, 700, SectionTiles::Bytes::Streamed);
        write("s.jpg", {'x'});
        s->follow(6000, 700);
        s->wait();
        const TileSpan vis = s->grid().visible(6000, 700);
        for (int t = vis.first; t <= vis.last; ++t) {
            const QImage tile = s->tile(t);
            EXPECT_EQ(tile.pixel(0, 0), qRgb(0, 0, 0)) << "tile " << t;
            EXPECT_EQ(tile.pixel(tile.width() - 1, tile.height() - 1), qRgb(0, 0, 0)) << "tile " << t;
        }
    }
}

// A streamed section keeps its file open and never its bytes: later passes
// read the file, and their tiles are a whole decode's.
TEST_F(SectionTilesTest, AStreamedSectionNeverHoldsItsBytes)
{
    const test::Bytes bytes = encodeSection(8000, 40, false);
    const std::string path = write("s.jpg", bytes);
    const QImage whole = loadJpeg(path, QImage::Format_RGB32);
    auto s = SectionTiles::open(path, 1, 0, 700, SectionTiles::Bytes::Streamed);
    for (const int left : {0, 3000, 7300}) {
        s->follow(left, 700);
        s->wait();
        expectVisibleTilesMatch(*s, whole, left, 700);
    }
    EXPECT_FALSE(s->holdsBytes());
    EXPECT_TRUE(s->holdsFile());
}

// At start-up a section opens with only the tiles its view shows; the first
// move of the view brings the lookahead, with the whole decode's pixels.
TEST_F(SectionTilesTest, AnOpenWithoutLookaheadHoldsTheShownTilesUntilTheViewMoves)
{
    const int view = 700;
    const std::string path = write("s.jpg", encodeSection(6000, 40, false));
    const QImage whole = loadJpeg(path, QImage::Format_RGB32);
    auto s = SectionTiles::open(path, 1, 0, view, SectionTiles::Bytes::Streamed, SectionTiles::FirstTiles::Shown);
    const TileSpan shown = s->grid().visible(0, view), urgent = s->grid().urgent(0, view);
    ASSERT_LT(shown.count(), urgent.count());
    EXPECT_EQ(s->heldCount(), shown.count());
    expectVisibleTilesMatch(*s, whole, 0, view);
    s->follow(1, view);
    s->wait();
    for (int t = urgent.first; t <= urgent.last; ++t)
        EXPECT_TRUE(s->holds(t)) << "tile " << t;
    expectVisibleTilesMatch(*s, whole, urgent.last * s->grid().tileWidth() - view, view);
}

TEST_F(SectionTilesTest, TheTilesHeldFollowTheViewAndNoneIsLeftBehind)
{
    const int scale = 2, view = 700;
    const std::string path = write("s.jpg", encodeSection(2600 * scale, 40 * scale, false));
    auto s = SectionTiles::open(path, scale, 0, view);
    auto check = [&](int left) {
        s->follow(left, view);
        s->wait();
        const TileSpan keep = s->grid().kept(left * scale, view * scale);
        for (int t = 0; t < s->grid().tileCount(); ++t) {
            if (s->holds(t)) {
                ASSERT_TRUE(keep.contains(t)) << "tile " << t << " held at " << left;
            }
        }
        // Ahead of auto-scroll: the tiles it will show next are decoded already.
        const TileSpan vis = s->grid().visible(left * scale, view * scale);
        const int soon = std::min(vis.last + s->grid().refillTiles(), s->grid().tileCount() - 1);
        for (int t = vis.first; !vis.empty() && t <= soon; ++t)
            ASSERT_TRUE(s->holds(t)) << "tile " << t << " missing at " << left;
    };
    for (int left = 0; left < 2600; left += 4)
        check(left);
    for (int left = 2600; left >= 0; left -= 350)
        check(left);
    check(0);
    EXPECT_LE(s->heldCount(), s->grid().kept(0, view * scale).count());
}
