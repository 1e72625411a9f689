// The yardstick for start-up time: a bare Qt Widgets program that shows one
// empty full-screen window and does nothing else. With --text it shows one line
// of text across the middle of that window as well (the cost of the first text
// a program draws: the font configuration, a font, its glyphs). With --host it
// shows a plain window of the screen's size instead, prints its X11 id on
// stdout and serves as the window a hosted saver draws into.
#include <QApplication>
#include <QLabel>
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
        return app.exec();
    }
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        // Tall capitals centred on the screen, so the first-frame timer's strip
        // in the middle of the screen crosses their stems.
        auto *label = new QLabel(QStringLiteral("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII"), &window);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(48);
        font.setBold(true);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(window.rect());
    }
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.showFullScreen();
    return app.exec();
}
