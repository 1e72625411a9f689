// Test helper: opens a plain window of the given size (default 320 x 200),
// prints its X11 id in decimal on the first line of stdout, and runs until it
// is closed, killed, or its standard input reaches end of file. With a third
// argument --end-on-child it ends (and the server destroys its window) the
// moment another client's window is created in it or put into it.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

class EndOnChild final : public QAbstractNativeEventFilter {
public:
    explicit EndOnChild(xcb_window_t window) : m_window(window) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const unsigned kind = event->response_type & 0x7f;
        const bool created = kind == XCB_CREATE_NOTIFY
                             && reinterpret_cast<const xcb_create_notify_event_t *>(event)->parent == m_window;
        const bool reparented = kind == XCB_REPARENT_NOTIFY
                                && reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->parent == m_window;
        if (created || reparented)
            std::_Exit(0);   // at once: no clean-up that could give the child time
        return false;
    }

private:
    xcb_window_t m_window;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int w = argc > 1 ? std::atoi(argv[1]) : 320;
    const int h = argc > 2 ? std::atoi(argv[2]) : 200;
    const bool endOnChild = argc > 3 && std::strcmp(argv[3], "--end-on-child") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("preview host"));
    window.setGeometry(0, 0, w, h);
    window.show();
    const auto id = static_cast<xcb_window_t>(window.winId());
    EndOnChild filter(id);
    if (endOnChild) {
        auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c) {
            std::fprintf(stderr, "--end-on-child needs the X11 platform\n");
            return 2;
        }
        app.installNativeEventFilter(&filter);
        // Added to what Qt selected on the window; checked, so that the id
        // printed below is only printed once the selection is in place.
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        const std::uint32_t mask = (a ? a->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        std::free(a);
        std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, id, XCB_CW_EVENT_MASK, &mask)));
    }
    std::printf("%llu\n", static_cast<unsigned long long>(id));
    std::fflush(stdout);
    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            app.quit();
    });
    return app.exec();
}
