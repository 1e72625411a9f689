// The yardstick for start-up time: a bare Qt Widgets program that shows one
// empty full-screen window and does nothing else. With --host it shows a plain
// window of the screen's size instead, prints its X11 id on stdout and serves
// as the window a hosted saver draws into.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // The screen's size set by hand, as the saver does: without a window
    // manager nobody acts on a full-screen request.
    window.setGeometry(QApplication::primaryScreen()->geometry());
    if (argc > 1 && std::strcmp(argv[1], "--host") == 0) {
        window.show();
        std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    } else {
        window.setWindowFlag(Qt::FramelessWindowHint, true);
        window.showFullScreen();
    }
    return app.exec();
}
