// Provisional stand-in pictures of the right sizes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <cstdio>

static void save(const QImage &img, const QString &path) {
    if (!img.save(path)) { std::fprintf(stderr, "cannot write %s\n", qPrintable(path)); std::exit(1); }
}

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QString art, sections;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString(argv[i]) == "--art") art = argv[i + 1];
        if (QString(argv[i]) == "--sections") sections = argv[i + 1];
    }
    QDir().mkpath(art); QDir().mkpath(sections);
    auto plain = [](int w, int h, QColor c) { QImage i(w, h, QImage::Format_RGB32); i.fill(c); return i; };
    save(plain(100, 100, QColor(150, 40, 30)), art + "/tile.png");
    save(plain(53, 32, QColor(220, 200, 150)), art + "/close.png");
    save(plain(89, 26, QColor(220, 200, 150)), art + "/notes.png");
    save(plain(479, 41, QColor(220, 200, 150)), art + "/title.png");
    save(plain(739, 64, QColor(230, 220, 190)), art + "/strip.png");
    save(plain(140, 86, QColor(230, 220, 190)), art + "/preview.png");
    save(plain(96, 120, QColor(230, 220, 190)), art + "/setup.png");
    for (int s : {16, 32, 48, 64, 128, 256}) save(plain(s, s, QColor(128, 0, 0)), art + QString("/icon-%1.png").arg(s));
    save(plain(256, 256, QColor(128, 0, 0)), sections + "/tavrel.png");
    QImage pano(35306, 297, QImage::Format_RGB32);
    pano.fill(QColor(225, 212, 180));
    QPainter p(&pano);
    for (int x = 0; x < pano.width(); x += 100) {
        p.setPen(QColor(128, 30, 30));
        p.drawText(x + 4, 150, QString::number(x));
        p.drawLine(x, 0, x, 296);
    }
    p.end();
    save(pano.copy(0, 0, 17700, 297), sections + "/tavrela.jpg");
    save(pano.copy(13855, 0, 35306 - 13855, 297), sections + "/tavrelb.jpg");
    return 0;
}
