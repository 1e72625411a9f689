// Draws every picture of the program: the two panorama sections, the window's
// small pictures and the application icon. The output depends only on this
// code and the embedded texts, never on the time, the environment or the fonts
// installed.
//
// Usage: tavrel_artgen --art <dir> --sections <dir>
// draws every picture at 1x and at 2x (for screens of twice the pixel density:
// the same drawing at twice the scale, named with "@2x" before the extension);
// tavrel_artgen --look <file> draws a strip of crops along the panorama.
#include "core/restartinterval.h"
#include "core/texts.h"
#include "coverage.h"
#include "platform/rawpicture.h"
#include "embroider.h"
#include "figure.h"
#include "motifs.h"
#include "panorama.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

using namespace tavrel::art;
using namespace tavrel::art::wool;

namespace {

// Section A covers columns 0..17699 (one viewport and more past the split at
// 13867); section B starts at column 13855 and runs to the end of the strip.
constexpr int SectionAEnd = 17700;
constexpr int SectionBStart = 13855;
// The 2x sections have four times the pixels; at their density the coarser
// quantisation does not show, and it keeps the files a third smaller.
constexpr int JpegQuality = 90;
constexpr int JpegQuality2x = 84;

[[noreturn]] void fail(const QString &message) {
    std::fprintf(stderr, "tavrel_artgen: %s\n", qPrintable(message));
    std::exit(1);
}

void save(const QImage &img, const QString &path) {
    if (!img.save(path, "PNG")) fail(QString("cannot write %1").arg(path));
}

// A picture compiled into the program: its pixels as the screen takes them.
void saveRaw(const QImage &img, const QString &path) {
    QFile f(path);
    const QByteArray bytes = tavrel::encodeRawPicture(img);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        fail(QString("cannot write %1").arg(path));
}

// Writes columns [x0, x1) of `img` as a baseline JPEG with optimised Huffman
// tables, 4:2:2 sampling and restart markers that cut every MCU row into equal
// intervals (sectionRestartInterval).
void writeJpeg(const QImage &img, int x0, int x1, const QString &path, int quality) {
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) fail(QString("cannot write %1").arg(path));
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(x1 - x0);
    cinfo.image_height = JDIMENSION(img.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    // Chroma halved across only (4:2:2: luma 2 x 1, chroma 1 x 1), never down,
    // and a restart marker every few MCUs, the same number in each MCU row (8
    // pixel rows): the loader decodes a stretch of columns from the intervals
    // over it alone, or, where a row is one interval, by skipping the rest of
    // each row to its restart marker.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    for (int i = 1; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    cinfo.restart_interval = unsigned(tavrel::sectionRestartInterval((x1 - x0 + 15) / 16));
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t(x1 - x0) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto *src = reinterpret_cast<const QRgb *>(img.constScanLine(int(cinfo.next_scanline)));
        for (int x = x0; x < x1; ++x) {
            const QRgb c = src[x];
            unsigned char *d = &row[std::size_t(x - x0) * 3];
            d[0] = static_cast<unsigned char>(qRed(c));
            d[1] = static_cast<unsigned char>(qGreen(c));
            d[2] = static_cast<unsigned char>(qBlue(c));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(out) != 0) fail(QString("cannot write %1").arg(path));
}

// A picture of w x h units at `scale` pixels per unit, ready to draw on in units.
QImage linen(int w, int h, const QColor &base, int scale, double calm = 1.0) {
    QImage img(w * scale, h * scale, QImage::Format_RGB32);
    linenGround(img, base, 0, 0, scale);
    if (calm < 1.0) {
        // Soften the weave: blend every pixel towards the base colour.
        for (int y = 0; y < img.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                auto mix = [calm](int v, int b) { return int(b + (v - b) * calm); };
                row[x] = qRgb(mix(qRed(row[x]), base.red()), mix(qGreen(row[x]), base.green()),
                              mix(qBlue(row[x]), base.blue()));
            }
        }
    }
    return img;
}

QImage tile(int scale) {
    // 20 threads of 5 units: the weave and the thread tints repeat every 100 units.
    QImage img(100 * scale, 100 * scale, QImage::Format_RGB32);
    linenGround(img, QColor(134, 18, 22), 0, 20, scale);
    return img;
}

// A painter on `img` that draws in units.
void begin(QPainter &p, QImage &img, int scale) {
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
}

QImage lettering(int w, int h, const QString &text, double height, const QColor &c, double top, double stroke,
                 int scale) {
    QImage img = linen(w, h, Linen, scale);
    QPainter p;
    begin(p, img, scale);
    Needle n(p, 31);
    const double tw = Needle::textWidth(text, height);
    n.text(text, QPointF((w - tw) / 2 + height * 0.1, top), height, c, stroke);
    p.end();
    return img;
}

QImage closeButton(int scale) {
    QImage img = linen(53, 32, Linen, scale);
    QPainter p;
    begin(p, img, scale);
    Needle n(p, 5);
    const double tw = Needle::textWidth("CLOSE", 9);
    n.text("CLOSE", QPointF((53 - tw) / 2 + 1, 3), 9, Madder, 1.6);
    p.save();
    p.translate(26, 30);
    p.scale(0.55, 0.55);
    borderBird(n, 0, 0, 1, WoadDark);
    p.restore();
    n.stem(QPolygonF({QPointF(4, 29), QPointF(16, 29)}), Green, 1.6, 4);
    n.stem(QPolygonF({QPointF(37, 29), QPointF(49, 29)}), Green, 1.6, 4);
    p.end();
    return img;
}

QImage titlePicture(int scale) {
    QImage img = linen(479, 41, Linen, scale);
    QPainter p;
    begin(p, img, scale);
    Needle n(p, 9);
    const QString title = "The Tavrel Veredidu";
    const double h = 20;
    const double tw = Needle::textWidth(title, h);
    n.text(title, QPointF((479 - tw) / 2, 9), h, WoadDark, 2.3);
    // A bar and a small beast at each end, facing the title.
    borderBar(n, 6, 8, 34, Madder);
    borderBeast(n, 36, 34, 1, Green);
    borderBar(n, 479 - 22, 8, 34, Madder);
    borderBeast(n, 479 - 40, 34, -1, Green);
    p.end();
    return img;
}

QImage setupPicture(int scale) {
    QImage img = linen(96, 120, Linen, scale);
    QPainter p;
    begin(p, img, scale);
    Needle n(p, 13);
    // The king, pointing the way.
    Figure king;
    king.pose = pointPose(0.5);
    king.hat = Headwear::Crown;
    king.tunic = WoadLight;
    king.hose = WoadDark;
    king.cloak = true;
    king.cloakColour = Madder;
    king.beard = true;
    king.size = 0.8;
    drawFigure(n, 40, 112, 1, king);
    n.stem(QPolygonF({QPointF(6, 114), QPointF(90, 114)}), GreenDark, 2.0, 5);
    n.stem(QPolygonF({QPointF(2, 2), QPointF(94, 2), QPointF(94, 118), QPointF(2, 118), QPointF(2, 2)}), Madder, 2.0, 5);
    p.end();
    return img;
}

// The emblem: a ship with a striped sail on linen in a red frame, drawn boldly
// so that it still reads at 16 px.
// `size` is the icon's size in units; the picture is `scale` times that.
QImage icon(int size, int scale) {
    QImage img(size * scale, size * scale, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size * scale / 256.0;
    p.scale(s, s);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
    p.fillPath(frame, Madder);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(28, 28, 200, 200), 24, 24);
    if (size >= 64) {
        QImage cloth = linen(256, 256, Linen, 1);
        p.save();
        p.setClipPath(inner);
        p.resetTransform();
        p.drawImage(QRectF(0, 0, size * scale, size * scale), cloth);
        p.restore();
    } else {
        p.fillPath(inner, Linen);
    }
    // Sail in two colours.
    QPainterPath sail;
    sail.moveTo(70, 52);
    sail.lineTo(186, 52);
    sail.quadTo(200, 110, 180, 150);
    sail.lineTo(76, 150);
    sail.quadTo(56, 110, 70, 52);
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        band.addRect(QRectF(56 + i * 36, 40, 36, 120));
        p.fillPath(sail.intersected(band), i % 2 ? Weld : Madder);
    }
    p.setPen(QPen(Brown, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(128, 44), QPointF(128, 168));
    p.setPen(QPen(Brown, 6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sail);
    QPainterPath hull;
    hull.moveTo(36, 150);
    hull.lineTo(220, 150);
    hull.quadTo(200, 206, 128, 210);
    hull.quadTo(56, 206, 36, 150);
    p.fillPath(hull, WoadDark);
    p.setPen(QPen(Brown, 6));
    p.drawPath(hull);
    if (size >= 64) {
        // Stitched detail where there is room for it: shields on the gunwale, waves.
        Needle n(p, 21);
        for (double x = 60; x < 200; x += 24) {
            QPainterPath sh;
            sh.addEllipse(QPointF(x, 162), 9, 9);
            n.fill(sh, int(x) % 48 < 24 ? Weld : WoadLight, 90, Brown, 5);
        }
        waves(n, 40, 216, 222, false);
    }
    p.end();
    return img;
}

QImage preview(const QImage &panorama, int scale) {
    // A stretch of the crossing: ships under sail, with both borders.
    const int h = PanoramaHeight;
    const int w = h * 140 / 86;
    return panorama.copy(11740 * scale, 0, w * scale, h * scale)
        .scaled(140 * scale, 86 * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}


// The name of a picture at `scale`: "close.px" at 1, "close@2x.px" at 2.
QString named(const QString &name, int scale) {
    if (scale == 1) return name;
    const int dot = name.lastIndexOf('.');
    return name.left(dot) + QString("@%1x").arg(scale) + name.mid(dot);
}

// How full the story band is, printed with every build.
void reportCoverage(const QImage &panorama) {
    const Coverage c = measureCoverage(panorama, PanoramaBandTop, PanoramaBandBottom, SectionAEnd, SectionBStart, 900);
    std::printf("tavrel_artgen: band covered %.3f in section A, %.3f in section B; emptiest 900 columns %.3f "
                "(from column %d)\n", c.sectionA, c.sectionB, c.emptiest, c.emptiestAt);
    std::fflush(stdout);
}

// Every picture at one scale: the two sections, the window's small pictures
// and the launcher's icon.
void drawAll(const QStringList &latin, int scale, int threads, const QString &artDir, const QString &sectionsDir) {
    {
        const QImage panorama = drawPanorama(latin, scale, threads);
        if (scale == 1) reportCoverage(panorama);
        const int quality = scale == 1 ? JpegQuality : JpegQuality2x;
        // The two sections are encoded side by side.
        QThread *second = QThread::create([&] {
            writeJpeg(panorama, SectionBStart * scale, PanoramaWidth * scale, sectionsDir + "/" + named("tavrelb.jpg", scale), quality);
        });
        second->start();
        writeJpeg(panorama, 0, SectionAEnd * scale, sectionsDir + "/" + named("tavrela.jpg", scale), quality);
        saveRaw(preview(panorama, scale), artDir + "/" + named("preview.px", scale));
        second->wait();
        delete second;
    }
    saveRaw(tile(scale), artDir + "/" + named("tile.px", scale));
    saveRaw(closeButton(scale), artDir + "/" + named("close.px", scale));
    saveRaw(lettering(89, 26, "Notes", 16, Madder, 2, 2.0, scale), artDir + "/" + named("notes.px", scale));
    saveRaw(titlePicture(scale), artDir + "/" + named("title.px", scale));
    saveRaw(linen(739, 64, QColor(232, 224, 204), scale, 0.45), artDir + "/" + named("strip.px", scale));
    saveRaw(setupPicture(scale), artDir + "/" + named("setup.px", scale));
    for (int s : {16, 32, 48, 64}) saveRaw(icon(s, scale), artDir + "/" + named(QString("icon-%1.px").arg(s), scale));
    // The launcher's icon, beside the program, for the desktop to read (256
    // pixels already serve a desktop of any density).
    if (scale == 1) save(icon(256, 1), sectionsDir + "/tavrel.png");
}

// A strip of crops along the whole panorama, for a look at it without the
// program: `count` crops of `cropWidth` units, evenly spaced, one above another.
void writeLook(const QStringList &latin, int scale, int threads, int count, int cropWidth, const QString &path) {
    const QImage panorama = drawPanorama(latin, scale, threads);
    const int h = PanoramaHeight * scale, gap = 6 * scale;
    QImage look(cropWidth * scale, count * h + (count - 1) * gap, QImage::Format_RGB32);
    look.fill(QColor(128, 0, 0));
    QPainter p(&look);
    for (int i = 0; i < count; ++i) {
        const int x = int(double(PanoramaWidth - cropWidth) * i / (count - 1));
        p.drawImage(0, i * (h + gap), panorama, x * scale, 0, cropWidth * scale, h);
    }
    p.end();
    if (!look.save(path, nullptr, 80)) fail(QString("cannot write %1").arg(path));
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString usage = "usage: tavrel_artgen --art <dir> --sections <dir> [--scale 1|2|both] [--threads N]\n"
                          "       tavrel_artgen --look <file> [--scale 1|2] [--crops N] [--width UNITS] [--at X]\n"
                          "       tavrel_artgen --coverage";
    QString artDir, sectionsDir, lookPath, scaleArg = "both";
    bool coverageOnly = false;
    int crops = 8, cropWidth = 1200, at = -1;
    // Drawing threads: as many as the machine has (the pictures are the same for any number).
    int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == "--art" && hasValue) artDir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--sections" && hasValue) sectionsDir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--look" && hasValue) lookPath = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--coverage") coverageOnly = true;
        else if (a == "--scale" && hasValue) scaleArg = QString::fromLocal8Bit(argv[++i]);
        else if ((a == "--crops" || a == "--width" || a == "--at" || a == "--threads") && hasValue) {
            bool ok = false;
            const int v = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || v < (a == "--at" ? 0 : 1)) fail(QString("%1 needs a number; %2").arg(a, usage));
            (a == "--crops" ? crops : a == "--width" ? cropWidth : a == "--at" ? at : threads) = v;
        } else {
            fail(QString("unknown argument '%1'; %2").arg(a, usage));
        }
    }
    if (scaleArg != "1" && scaleArg != "2" && scaleArg != "both") fail(QString("--scale takes 1, 2 or both; %1").arg(usage));

    QStringList latin;
    for (const std::string &line : tavrel::texts::latin()) latin << QString::fromStdString(line);

    if (coverageOnly) {
        reportCoverage(drawPanorama(latin, 1, threads));
        return 0;
    }
    if (!lookPath.isEmpty()) {
        const int scale = scaleArg == "2" ? 2 : 1;
        if (cropWidth > PanoramaWidth) fail("--width is wider than the panorama");
        if (at >= 0) {
            // One crop starting at panorama column `at`.
            const QImage panorama = drawPanorama(latin, scale, threads);
            const int x = std::min(at, PanoramaWidth - cropWidth);
            if (!panorama.copy(x * scale, 0, cropWidth * scale, PanoramaHeight * scale).save(lookPath))
                fail(QString("cannot write %1").arg(lookPath));
        } else {
            writeLook(latin, scale, threads, std::max(crops, 2), cropWidth, lookPath);
        }
        return 0;
    }
    if (artDir.isEmpty() || sectionsDir.isEmpty()) fail(usage);
    if (!QDir().mkpath(artDir)) fail(QString("cannot create %1").arg(artDir));
    if (!QDir().mkpath(sectionsDir)) fail(QString("cannot create %1").arg(sectionsDir));
    QElapsedTimer clock;
    clock.start();
    if (scaleArg != "2") drawAll(latin, 1, threads, artDir, sectionsDir);
    if (scaleArg != "1") drawAll(latin, 2, threads, artDir, sectionsDir);
    std::printf("tavrel_artgen: drawn in %.1f s on %d threads;", double(clock.elapsed()) / 1000.0, threads);
    for (const char *name : {"tavrela.jpg", "tavrelb.jpg", "tavrela@2x.jpg", "tavrelb@2x.jpg"}) {
        const QFileInfo info(sectionsDir + "/" + name);
        if (info.exists()) std::printf(" %s %lld bytes", name, static_cast<long long>(info.size()));
    }
    std::printf("\n");
    return 0;
}
