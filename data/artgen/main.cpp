// Draws every picture of the program: the two panorama sections, the window's
// small pictures and the application icon. The output depends only on this
// code and the embedded texts, never on the time, the environment or the fonts
// installed.
//
// Usage: tavrel_artgen --art <dir> --sections <dir>
#include "core/texts.h"
#include "platform/rawpicture.h"
#include "embroider.h"
#include "motifs.h"
#include "panorama.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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
constexpr int JpegQuality = 90;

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
// tables, 4:2:2 sampling and a restart marker after every MCU row.
void writeJpeg(const QImage &img, int x0, int x1, const QString &path) {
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
    jpeg_set_quality(&cinfo, JpegQuality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    // Chroma halved across only (4:2:2: luma 2 x 1, chroma 1 x 1), never down,
    // and a restart marker after every MCU row (8 pixel rows): the loader can
    // then decode a section in two bands on two threads, and the rows at the
    // band boundary come out exactly as in one decode (vertical chroma
    // smoothing would read rows across the boundary).
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    for (int i = 1; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    cinfo.restart_in_rows = 1;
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

QImage linen(int w, int h, const QColor &base, double calm = 1.0) {
    QImage img(w, h, QImage::Format_RGB32);
    linenGround(img, base);
    if (calm < 1.0) {
        // Soften the weave: blend every pixel towards the base colour.
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                auto mix = [calm](int v, int b) { return int(b + (v - b) * calm); };
                row[x] = qRgb(mix(qRed(row[x]), base.red()), mix(qGreen(row[x]), base.green()),
                              mix(qBlue(row[x]), base.blue()));
            }
        }
    }
    return img;
}

QImage tile() {
    // 20 threads of 5 px: the weave and the thread tints repeat every 100 px.
    QImage img(100, 100, QImage::Format_RGB32);
    linenGround(img, QColor(134, 18, 22), 0, 20);
    return img;
}

QImage lettering(int w, int h, const QString &text, double height, const QColor &c, double top, double stroke) {
    QImage img = linen(w, h, Linen);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    Needle n(p, 31);
    const double tw = Needle::textWidth(text, height);
    n.text(text, QPointF((w - tw) / 2 + height * 0.1, top), height, c, stroke);
    p.end();
    return img;
}

QImage closeButton() {
    QImage img = linen(53, 32, Linen);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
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

QImage titlePicture() {
    QImage img = linen(479, 41, Linen);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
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

QImage setupPicture() {
    QImage img = linen(96, 120, Linen);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    Needle n(p, 13);
    p.save();
    p.translate(48, 112);
    p.scale(0.78, 0.78);
    Pose pose;
    pose.pointing = true;
    person(n, 0, 0, Who::King, 1, WoadLight, pose);
    p.restore();
    n.stem(QPolygonF({QPointF(6, 114), QPointF(90, 114)}), GreenDark, 2.0, 5);
    n.stem(QPolygonF({QPointF(2, 2), QPointF(94, 2), QPointF(94, 118), QPointF(2, 118), QPointF(2, 2)}), Madder, 2.0, 5);
    p.end();
    return img;
}

// The emblem: a ship with a striped sail on linen in a red frame, drawn boldly
// so that it still reads at 16 px.
QImage icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size / 256.0;
    p.scale(s, s);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
    p.fillPath(frame, Madder);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(28, 28, 200, 200), 24, 24);
    if (size >= 64) {
        QImage cloth = linen(256, 256, Linen);
        p.save();
        p.setClipPath(inner);
        p.resetTransform();
        p.drawImage(QRectF(0, 0, size, size), cloth);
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

QImage preview(const QImage &panorama) {
    // A stretch of the crossing: ships under sail, with both borders.
    const int h = PanoramaHeight;
    const int w = h * 140 / 86;
    return panorama.copy(11740, 0, w, h).scaled(140, 86, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QString artDir, sectionsDir;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if ((a == "--art" || a == "--sections") && i + 1 < argc) {
            (a == "--art" ? artDir : sectionsDir) = QString::fromLocal8Bit(argv[++i]);
        } else {
            fail(QString("unknown argument '%1'; usage: tavrel_artgen --art <dir> --sections <dir>").arg(a));
        }
    }
    if (artDir.isEmpty() || sectionsDir.isEmpty()) fail("usage: tavrel_artgen --art <dir> --sections <dir>");
    if (!QDir().mkpath(artDir)) fail(QString("cannot create %1").arg(artDir));
    if (!QDir().mkpath(sectionsDir)) fail(QString("cannot create %1").arg(sectionsDir));

    QStringList latin;
    for (const std::string &line : tavrel::texts::latin()) latin << QString::fromStdString(line);

    const QImage panorama = drawPanorama(latin);
    writeJpeg(panorama, 0, SectionAEnd, sectionsDir + "/tavrela.jpg");
    writeJpeg(panorama, SectionBStart, PanoramaWidth, sectionsDir + "/tavrelb.jpg");
    saveRaw(preview(panorama), artDir + "/preview.px");

    saveRaw(tile(), artDir + "/tile.px");
    saveRaw(closeButton(), artDir + "/close.px");
    saveRaw(lettering(89, 26, "Notes", 16, Madder, 2, 2.0), artDir + "/notes.px");
    saveRaw(titlePicture(), artDir + "/title.px");
    saveRaw(linen(739, 64, QColor(232, 224, 204), 0.45), artDir + "/strip.px");
    saveRaw(setupPicture(), artDir + "/setup.px");
    for (int s : {16, 32, 48, 64}) saveRaw(icon(s), artDir + QString("/icon-%1.px").arg(s));
    // The launcher's icon, beside the program, for the desktop to read.
    save(icon(256), sectionsDir + "/tavrel.png");
    return 0;
}
