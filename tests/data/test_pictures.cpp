// The pictures the build draws: the two panorama sections, the window's small
// pictures and the generator's determinism.
#include "platform/rawpicture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <string>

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

class Sections : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        a = new QImage(load(BinDir + "/tavrela.jpg"));
        b = new QImage(load(BinDir + "/tavrelb.jpg"));
    }
    static void TearDownTestSuite() {
        delete a;
        delete b;
    }
    static QImage *a;
    static QImage *b;
};
QImage *Sections::a = nullptr;
QImage *Sections::b = nullptr;

} // namespace

TEST_F(Sections, CoverTheirStretchesOfThePanorama) {
    ASSERT_FALSE(a->isNull());
    ASSERT_FALSE(b->isNull());
    EXPECT_EQ(a->height(), StripHeight);
    EXPECT_EQ(b->height(), StripHeight);
    // A must still fill the viewport at the split; B must reach past the wrap and the strip's end.
    EXPECT_GE(a->width(), 17673);
    EXPECT_GE(a->width(), SectionSplit + ViewportWidth + 1);
    EXPECT_GE(b->width() + SectionBOrigin - 1, PanoramaEnd);
    EXPECT_GE(b->width() + SectionBOrigin, WrapPosition + ViewportWidth);
}

TEST_F(Sections, OverlapShowsTheSameColumns) {
    const int overlap = a->width() - SectionBOrigin;
    ASSERT_GT(overlap, ViewportWidth);
    double sum = 0;
    for (int y = 0; y < StripHeight; ++y) {
        for (int x = 0; x < overlap; ++x) sum += channelDiff(a->pixel(x + SectionBOrigin, y), b->pixel(x, y));
    }
    const double mean = sum / (double(overlap) * StripHeight);
    // Both files carry their own compression noise on the fine linen weave (a few
    // levels per channel); a different picture differs by tens of levels.
    EXPECT_LT(mean, 6.0) << "the sections disagree where they overlap";
    // A shift by even one column would show: the same comparison one column off is far worse.
    double shifted = 0;
    for (int y = 0; y < StripHeight; ++y) {
        for (int x = 0; x < overlap - 1; ++x) shifted += channelDiff(a->pixel(x + SectionBOrigin + 1, y), b->pixel(x, y));
    }
    EXPECT_GT(shifted / (double(overlap - 1) * StripHeight), mean * 2) << "mean " << mean;
}

TEST_F(Sections, AreEmbroideryNotAFlatFill) {
    // A flat or blank picture has almost no variation between neighbouring columns.
    double sum = 0;
    for (int x = 1000; x < 1400; ++x) sum += columnDiff(*a, x, x + 1);
    EXPECT_GT(sum / 400, 3.0);
}

TEST(SectionFiles, StayUnderSixMegabytes) {
    for (const char *name : {"tavrela.jpg", "tavrelb.jpg"}) {
        const QFileInfo info(BinDir + "/" + name);
        ASSERT_TRUE(info.exists()) << name;
        EXPECT_LT(info.size(), 6 * 1024 * 1024) << name;
    }
}

TEST(ArtFiles, HaveTheSizesTheWindowLaysOut) {
    struct Case {
        const char *file;
        int w, h;
    };
    const Case cases[] = {
        {"tile.px", 100, 100},  {"close.px", 53, 32},    {"notes.px", 89, 26},   {"title.px", 479, 41},
        {"strip.px", 739, 64},  {"preview.px", 140, 86}, {"setup.px", 96, 120},  {"icon-16.px", 16, 16},
        {"icon-32.px", 32, 32}, {"icon-48.px", 48, 48},  {"icon-64.px", 64, 64},
    };
    for (const Case &c : cases) {
        const QImage img = loadArt(c.file);
        ASSERT_FALSE(img.isNull()) << c.file;
        EXPECT_EQ(img.size(), QSize(c.w, c.h)) << c.file;
        // Opaque pictures draw without blending; only the icons have transparency.
        EXPECT_EQ(img.hasAlphaChannel(), QString(c.file).startsWith("icon-")) << c.file;
    }
    EXPECT_EQ(QImage(BinDir + "/tavrel.png").size(), QSize(256, 256));
}

TEST(ArtFiles, TileRepeatsWithoutASeam) {
    const QImage tile = loadArt("tile.px");
    ASSERT_EQ(tile.size(), QSize(100, 100));
    double maxColumn = 0, maxRow = 0;
    for (int i = 0; i + 1 < 100; ++i) {
        maxColumn = std::max(maxColumn, columnDiff(tile, i, i + 1));
        maxRow = std::max(maxRow, rowDiff(tile, i, i + 1));
    }
    // Across the wrap the weave must continue as it does anywhere inside the tile.
    EXPECT_LE(columnDiff(tile, 99, 0), maxColumn);
    EXPECT_LE(rowDiff(tile, 99, 0), maxRow);
    // The window background is maroon: the tile keeps to deep red tones.
    const QRgb centre = tile.pixel(50, 50);
    EXPECT_GT(qRed(centre), 2 * qGreen(centre));
    EXPECT_GT(qRed(centre), 2 * qBlue(centre));
}

TEST(Generator, RejectsAnUnknownArgument) {
    const std::string cmd = std::string("QT_QPA_PLATFORM=offscreen '") + TAVREL_ARTGEN + "' --bogus x >/dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

TEST(Generator, DrawsTheSameBytesEveryRun) {
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    for (const QTemporaryDir *dir : {&first, &second}) {
        const std::string root = dir->path().toStdString();
        const std::string cmd = std::string("QT_QPA_PLATFORM=offscreen '") + TAVREL_ARTGEN + "' --art '" + root +
                                "/art' --sections '" + root + "/bin' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    for (const char *sub : {"art", "bin"}) {
        const QDir a(first.path() + "/" + sub);
        for (const QString &name : a.entryList(QDir::Files)) {
            QFile fa(a.filePath(name)), fb(second.path() + "/" + sub + "/" + name);
            ASSERT_TRUE(fa.open(QIODevice::ReadOnly)) << name.toStdString();
            ASSERT_TRUE(fb.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_TRUE(fa.readAll() == fb.readAll()) << name.toStdString() << " differs between runs";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 14);   // 11 window pictures, two sections and the launcher icon
}
