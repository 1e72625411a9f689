// The yardstick for the cost of scrolling: a bare Qt program that shows the
// saver's panorama stretch and nothing else. One full-screen window holds a
// strip 297 pixels tall, as wide and as placed as the saver's panorama panel
// with the frame fitted to the screen; every `delay` milliseconds the strip's
// contents move `step` pixels left with QWidget::scroll and the uncovered
// columns are drawn from the section picture, decoded whole beforehand.
//
// Usage: bench_scroller <section.jpg> <delay ms> <step px>
// With --host it draws into a plain window of the screen's size, as the saver
// does in the hosted mode, and prints that window's X11 id on stdout.
#include "core/layout.h"

#include <QApplication>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Strip final : public QWidget {
public:
    Strip(QImage picture, QWidget *parent) : QWidget(parent), m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void advance(int step)
    {
        if (m_left + step + width() > m_picture.width())
            m_left = 0, update();
        else
            m_left += step, scroll(-step, 0);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const QRect r = event->rect();
        p.drawImage(r.topLeft(), m_picture, r.translated(m_left, 0));
    }

private:
    QImage m_picture;
    int m_left = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_scroller <section.jpg> <delay ms> <step px>\n");
        return 2;
    }
    QImage picture = QImageReader(QString::fromLocal8Bit(argv[1])).read().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "bench_scroller: cannot read %s\n", argv[1]);
        return 1;
    }
    QWidget window;
    const QSize screen = QApplication::primaryScreen()->geometry().size();
    window.setGeometry(QRect(QPoint(0, 0), screen));
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(128, 0, 0));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    // The saver's panorama panel, frame fitted: its place and width.
    const tavrel::SaverLayout l = tavrel::layoutFor(tavrel::designLayout(), screen.width(), screen.height(), true, true);
    auto *strip = new Strip(std::move(picture), &window);
    strip->setGeometry(l.Panel1.left + l.Panel4.left, l.Panel1.top + l.Panel4.top + 8, l.Panel4.width, 297);
    QTimer timer;
    const int step = std::atoi(argv[3]);
    QObject::connect(&timer, &QTimer::timeout, strip, [strip, step] { strip->advance(step); });
    timer.start(std::atoi(argv[2]));
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    // A Wayland compositor places and sizes a window itself: full screen, as
    // the saver is; an X server without a window manager keeps the geometry.
    if (QGuiApplication::platformName() == u"wayland")
        window.showFullScreen();
    else
        window.show();
    return app.exec();
}
