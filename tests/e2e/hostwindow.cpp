// Test helper: opens a plain window of the given size (default 320 x 200),
// prints its X11 id in decimal on the first line of stdout, and runs until it
// is closed, killed, or its standard input reaches end of file.
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int w = argc > 1 ? std::atoi(argv[1]) : 320;
    const int h = argc > 2 ? std::atoi(argv[2]) : 200;
    QWidget window;
    window.setWindowTitle(QStringLiteral("preview host"));
    window.setGeometry(0, 0, w, h);
    window.show();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            app.quit();
    });
    return app.exec();
}
