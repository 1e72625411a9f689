// The pictures the build draws: the two panorama sections and the window's small
// pictures, each at 1x and at 2x (for screens of twice the pixel density), and
// the generator's determinism.
#include "core/captiontables.h"
#include "core/texts.h"
#include "platform/rawpicture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QString BinDir = QStringLiteral(TAVREL_BIN_DIR);
const QString ArtDir = QStringLiteral(TAVREL_BIN_DIR) + "/../data/art";

constexpr int SectionBOrigin = 13855;   // panorama column of section B's column 0
constexpr int SectionSplit = 13867;
constexpr int WrapPosition = 31500;
constexpr int ViewportWidth = 775;      // the viewport at the fixed frame size
constexpr int PanoramaEnd = 35305;      // last column of the strip
constexpr int StripHeight = 297;

QImage load(const QString &path) {
    QImage img(path);
    return img.convertToFormat(QImage::Format_RGB32);
}

// A picture compiled into the program, as the program reads it.
QImage loadArt(const QString &name) {
    QFile f(ArtDir + "/" + name);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = f.readAll();
    return tavrel::decodeRawPicture(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()).copy();
}

// "close.px" -> "close@2x.px"
QString at2x(const QString &name) {
    const int dot = name.lastIndexOf('.');
    return name.left(dot) + "@2x" + name.mid(dot);
}

double channelDiff(QRgb a, QRgb b) {
    return (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))) / 3.0;
}

// Mean difference between column a and column b of one image.
double columnDiff(const QImage &img, int a, int b) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y) sum += channelDiff(img.pixel(a, y), img.pixel(b, y));
    return sum / img.height();
}

double rowDiff(const QImage &img, int a, int b) {
    double sum = 0;
    for (int x = 0; x < img.width(); ++x) sum += channelDiff(img.pixel(x, a), img.pixel(x, b));
    return sum / img.width();
}

// Each 2 x 2 block of `big` averaged into one pixel (alpha too, premultiplied).
QImage halve(const QImage &big) {
    const QImage src = big.convertToFormat(big.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    QImage out(src.width() / 2, src.height() / 2, src.format());
    for (int y = 0; y < out.height(); ++y) {
        const auto *r0 = reinterpret_cast<const QRgb *>(src.constScanLine(2 * y));
        const auto *r1 = reinterpret_cast<const QRgb *>(src.constScanLine(2 * y + 1));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
            int r = 0, g = 0, b = 0, a = 0;
            for (QRgb c : p) r += qRed(c), g += qGreen(c), b += qBlue(c), a += qAlpha(c);
            o[x] = qRgba((r + 2) / 4, (g + 2) / 4, (b + 2) / 4, (a + 2) / 4);
        }
    }
    return out;
}

// How closely `half` (a 2x picture halved) matches `one` (its 1x picture), with
// `one` taken `shift` columns to the right: the mean difference per channel
// over the whole picture, and the worst mean over any block of 24 x 24 pixels
// (one missing or misplaced figure shows there even when the whole is close).
struct Match {
    double mean = 0, worstBlock = 0;
};
Match compare(const QImage &half, const QImage &one, int shift = 0) {
    const QImage a = half.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = one.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    constexpr int B = 24;
    const int w = std::min(a.width(), b.width() - shift), h = std::min(a.height(), b.height());
    const int bw = (w + B - 1) / B, bh = (h + B - 1) / B;
    std::vector<double> block(std::size_t(bw) * bh, 0.0);
    std::vector<int> blockCount(block.size(), 0);
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb pa = ra[x], pb = rb[x + shift];
            const double d = (std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) +
                              std::abs(qBlue(pa) - qBlue(pb)) + std::abs(qAlpha(pa) - qAlpha(pb))) / 3.0;
            sum += d;
            const std::size_t k = std::size_t(y / B) * bw + std::size_t(x / B);
            block[k] += d;
            ++blockCount[k];
        }
    }
    Match m;
    m.mean = sum / (double(w) * h);
    for (std::size_t k = 0; k < block.size(); ++k) m.worstBlock = std::max(m.worstBlock, block[k] / blockCount[k]);
    return m;
}

// The two sections at one scale.
struct SectionPair {
    int scale;
    QImage a, b;
};

const SectionPair &sections(int scale) {
    static SectionPair one{1, load(BinDir + "/tavrela.jpg"), load(BinDir + "/tavrelb.jpg")};
    static SectionPair two{2, load(BinDir + "/tavrela@2x.jpg"), load(BinDir + "/tavrelb@2x.jpg")};
    return scale == 1 ? one : two;
}

class Sections : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(Sections, CoverTheirStretchesOfThePanorama) {
    const int s = GetParam();
    const SectionPair &p = sections(s);
    ASSERT_FALSE(p.a.isNull());
    ASSERT_FALSE(p.b.isNull());
    EXPECT_EQ(p.a.height(), StripHeight * s);
    EXPECT_EQ(p.b.height(), StripHeight * s);
    // A must still fill the viewport at the split; B must reach past the wrap and the strip's end.
    EXPECT_GE(p.a.width(), 17673 * s);
    EXPECT_GE(p.a.width(), (SectionSplit + ViewportWidth + 1) * s);
    EXPECT_EQ(p.b.width() + SectionBOrigin * s, (PanoramaEnd + 1) * s);
    EXPECT_GE(p.b.width() + SectionBOrigin * s, (WrapPosition + ViewportWidth) * s);
    // At 2x each section is its 1x section's geometry doubled.
    EXPECT_EQ(p.a.width(), sections(1).a.width() * s);
    EXPECT_EQ(p.b.width(), sections(1).b.width() * s);
}

TEST_P(Sections, OverlapShowsTheSameColumns) {
    const SectionPair &p = sections(GetParam());
    const int origin = SectionBOrigin * p.scale;
    const int overlap = p.a.width() - origin;
    ASSERT_GT(overlap, ViewportWidth * p.scale);
    double sum = 0, shifted = 0;
    for (int y = 0; y < p.a.height(); ++y) {
        for (int x = 0; x + 1 < overlap; ++x) {
            sum += channelDiff(p.a.pixel(x + origin, y), p.b.pixel(x, y));
            shifted += channelDiff(p.a.pixel(x + origin + 1, y), p.b.pixel(x, y));
        }
    }
    const double n = double(overlap - 1) * p.a.height();
    // Both files carry their own compression noise (a few levels per channel,
    // more where the needlework is dense, since the two files' 16-column blocks
    // fall differently on the same stitches); a different picture differs by
    // tens of levels, and a shift by even one column is far worse than the noise.
    EXPECT_LT(sum / n, 6.0) << "the sections disagree where they overlap";
    EXPECT_GT(shifted / n, sum / n * 2) << "mean " << sum / n;
}

TEST_P(Sections, AreEmbroideryNotAFlatFill) {
    // A flat or blank picture has almost no variation between neighbouring columns.
    const SectionPair &p = sections(GetParam());
    double sum = 0;
    for (int x = 1000 * p.scale; x < 1400 * p.scale; ++x) sum += columnDiff(p.a, x, x + 1);
    EXPECT_GT(sum / (400 * p.scale), 3.0 / p.scale);
}

namespace {

// The share of a section's story band (the rows between the borders) covered
// by needlework: pixels whose colour differs from the bare linen's by more
// than 60 over the three channels. The linen's colour is the commonest one in
// the band: the wool spreads over many dyes and shades, the ground over few.
struct BandCover {
    double whole = 0, emptiest = 1;
};
BandCover bandCover(const QImage &img, int scale, int window) {
    const int top = 36 * scale, bottom = 261 * scale;
    std::vector<int> bins(1 << 18, 0);
    for (int y = top; y < bottom; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++bins[std::size_t((qRed(row[x]) >> 2) << 12 | (qGreen(row[x]) >> 2) << 6 | (qBlue(row[x]) >> 2))];
    }
    const std::size_t mode = std::size_t(std::max_element(bins.begin(), bins.end()) - bins.begin());
    const int lr = int(mode >> 12) * 4 + 2, lg = int(mode >> 6 & 63) * 4 + 2, lb = int(mode & 63) * 4 + 2;
    std::vector<qint64> upTo(std::size_t(img.width()) + 1, 0);
    for (int x = 0; x < img.width(); ++x) {
        int covered = 0;
        for (int y = top; y < bottom; ++y) {
            const QRgb p = reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
            covered += std::abs(qRed(p) - lr) + std::abs(qGreen(p) - lg) + std::abs(qBlue(p) - lb) > 60;
        }
        upTo[std::size_t(x) + 1] = upTo[std::size_t(x)] + covered;
    }
    const double rows = bottom - top;
    BandCover c;
    c.whole = double(upTo.back()) / (rows * img.width());
    const int w = window * scale;
    for (int x = 0; x + w <= img.width(); x += scale)
        c.emptiest = std::min(c.emptiest, double(upTo[std::size_t(x + w)] - upTo[std::size_t(x)]) / (rows * w));
    return c;
}

} // namespace

// The story runs on without empty stretches: each section's band is at least
// half covered, and no 900 columns are much emptier than that.
TEST_P(Sections, FillTheirBandWithoutEmptyStretches) {
    const SectionPair &p = sections(GetParam());
    for (const QImage *img : {&p.a, &p.b}) {
        const BandCover c = bandCover(*img, p.scale, 900);
        EXPECT_GE(c.whole, 0.50) << (img == &p.a ? "section A" : "section B");
        EXPECT_GE(c.emptiest, 0.38) << (img == &p.a ? "section A" : "section B");
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, Sections, ::testing::Values(1, 2),
                         [](const auto &info) { return "At" + std::to_string(info.param) + "x"; });

// Every Latin inscription is stitched where its row begins: the first lettering
// in the inscription band at or after the row's start lies a few pixels after
// it, so nothing of the previous inscription or of the scene runs into it.
TEST(Inscriptions, BeginWhereTheirLatinRowsBegin) {
    const SectionPair &p = sections(1);
    const auto &latin = tavrel::texts::latin();
    // Lettering is dark blue wool: much darker than the linen and bluer than it is red.
    auto ink = [&](int x) {
        const QImage &img = x < SectionBOrigin + 1000 && x < p.a.width() ? p.a : p.b;
        const int cx = &img == &p.a ? x : x - SectionBOrigin;
        int found = 0;
        for (int y = 36; y < 60; ++y) {
            const QRgb c = img.pixel(cx, y);
            if (qGray(c) < 120 && qBlue(c) > qRed(c) + 15) ++found;
        }
        return found >= 2;
    };
    for (std::size_t i = 1; i < tavrel::LatinTable.size(); ++i) {
        const tavrel::ScriptRow &row = tavrel::LatinTable[i];
        ASSERT_LT(std::size_t(row.line), latin.size());
        SCOPED_TRACE(latin[std::size_t(row.line)]);
        int first = row.lower;
        while (first < row.lower + 60 && !ink(first)) ++first;
        EXPECT_GE(first, row.lower + 8) << "row " << row.line << " starting at " << row.lower;
        EXPECT_LE(first, row.lower + 24) << "row " << row.line << " starting at " << row.lower;
    }
}

// The 2x sections are the 1x ones drawn at twice the scale: halved, they match
// the 1x picture closely everywhere, and the match is much closer than that of
// the same picture one column off.
TEST(HighDensity, SectionsHalvedMatchTheirOneTimesPictures) {
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "section A" : "section B");
        const QImage &one = k == 0 ? sections(1).a : sections(1).b;
        const QImage half = halve(k == 0 ? sections(2).a : sections(2).b);
        ASSERT_EQ(half.size(), one.size());
        const Match m = compare(half, one);
        const Match off = compare(half, one, 1);
        EXPECT_LT(m.mean, 5.0);
        EXPECT_LT(m.worstBlock, 16.0);
        EXPECT_GT(off.mean, m.mean * 1.5);
    }
}

TEST(SectionFiles, StaySmallEnoughToLoadQuickly) {
    struct Case {
        const char *name;
        qint64 limit;
    };
    const Case cases[] = {
        {"tavrela.jpg", 6 << 20}, {"tavrelb.jpg", 6 << 20}, {"tavrela@2x.jpg", 12 << 20}, {"tavrelb@2x.jpg", 12 << 20}};
    for (const Case &c : cases) {
        const QFileInfo info(BinDir + "/" + c.name);
        ASSERT_TRUE(info.exists()) << c.name;
        EXPECT_LT(info.size(), c.limit) << c.name;
    }
}

namespace {

struct ArtCase {
    const char *file;
    int w, h;
};
const ArtCase artCases[] = {
    {"tile.px", 100, 100},  {"close.px", 53, 32},    {"notes.px", 89, 26},   {"title.px", 479, 41},
    {"strip.px", 739, 64},  {"preview.px", 140, 86}, {"setup.px", 96, 120},  {"icon-16.px", 16, 16},
    {"icon-32.px", 32, 32}, {"icon-48.px", 48, 48},  {"icon-64.px", 64, 64},
};

} // namespace

TEST(ArtFiles, HaveTheSizesTheWindowLaysOutAtBothScales) {
    for (const ArtCase &c : artCases) {
        for (int s : {1, 2}) {
            const QString name = s == 1 ? QString(c.file) : at2x(c.file);
            const QImage img = loadArt(name);
            ASSERT_FALSE(img.isNull()) << name.toStdString();
            EXPECT_EQ(img.size(), QSize(c.w * s, c.h * s)) << name.toStdString();
            // Opaque pictures draw without blending; only the icons have transparency.
            EXPECT_EQ(img.hasAlphaChannel(), QString(c.file).startsWith("icon-")) << name.toStdString();
        }
    }
    EXPECT_EQ(QImage(BinDir + "/tavrel.png").size(), QSize(256, 256));
}

TEST(HighDensity, SmallPicturesHalvedMatchTheirOneTimesPictures) {
    for (const ArtCase &c : artCases) {
        SCOPED_TRACE(c.file);
        const QImage one = loadArt(c.file);
        const QImage half = halve(loadArt(at2x(c.file)));
        ASSERT_EQ(half.size(), one.size());
        const Match m = compare(half, one);
        EXPECT_LT(m.mean, 6.0);
        EXPECT_LT(m.worstBlock, 16.0);
    }
}

TEST(ArtFiles, TileRepeatsWithoutASeamAtBothScales) {
    for (const char *name : {"tile.px", "tile@2x.px"}) {
        SCOPED_TRACE(name);
        const QImage tile = loadArt(name);
        const int n = tile.width();
        ASSERT_EQ(tile.height(), n);
        double maxColumn = 0, maxRow = 0;
        for (int i = 0; i + 1 < n; ++i) {
            maxColumn = std::max(maxColumn, columnDiff(tile, i, i + 1));
            maxRow = std::max(maxRow, rowDiff(tile, i, i + 1));
        }
        // Across the wrap the weave must continue as it does anywhere inside the tile.
        EXPECT_LE(columnDiff(tile, n - 1, 0), maxColumn);
        EXPECT_LE(rowDiff(tile, n - 1, 0), maxRow);
        // The window background is maroon: the tile keeps to deep red tones.
        const QRgb centre = tile.pixel(n / 2, n / 2);
        EXPECT_GT(qRed(centre), 2 * qGreen(centre));
        EXPECT_GT(qRed(centre), 2 * qBlue(centre));
    }
}

TEST(Generator, RejectsBadArguments) {
    for (const char *args : {"--bogus x", "--art a --sections b --scale 3", "--art a --sections b --threads 0",
                             "--look x.png --crops many"}) {
        const std::string cmd =
            std::string("QT_QPA_PLATFORM=offscreen '") + TAVREL_ARTGEN + "' " + args + " >/dev/null 2>&1";
        EXPECT_NE(std::system(cmd.c_str()), 0) << args;
    }
}

// Two runs draw the same bytes, whatever the number of drawing threads.
TEST(Generator, DrawsTheSameBytesEveryRun) {
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    for (const QTemporaryDir *dir : {&first, &second}) {
        const std::string root = dir->path().toStdString();
        const std::string cmd = std::string("QT_QPA_PLATFORM=offscreen '") + TAVREL_ARTGEN + "' --art '" + root +
                                "/art' --sections '" + root + "/bin' --threads " + (dir == &first ? "1" : "3") +
                                " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    QStringList expected{"bin/tavrela.jpg", "bin/tavrelb.jpg", "bin/tavrela@2x.jpg", "bin/tavrelb@2x.jpg",
                         "bin/tavrel.png"};
    for (const ArtCase &c : artCases) expected << QString("art/") + c.file << "art/" + at2x(c.file);
    expected.sort();
    QStringList written;
    for (const char *sub : {"art", "bin"}) {
        const QDir a(first.path() + "/" + sub);
        for (const QString &name : a.entryList(QDir::Files)) {
            written << QString(sub) + "/" + name;
            QFile fa(a.filePath(name)), fb(second.path() + "/" + sub + "/" + name);
            ASSERT_TRUE(fa.open(QIODevice::ReadOnly)) << name.toStdString();
            ASSERT_TRUE(fb.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_TRUE(fa.readAll() == fb.readAll()) << name.toStdString() << " differs between runs";
        }
    }
    written.sort();
    EXPECT_EQ(written, expected);
}
