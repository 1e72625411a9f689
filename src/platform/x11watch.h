#pragma once
// Watches the windows a run depends on through their structure events, on
// Qt's own X connection: the window the program draws into (its host), and
// the program's own window. Another client destroying either, or the host
// changing size, is seen as the event arrives; no request is polled and no
// second connection is opened, so a server that refuses new connections is
// never mistaken for a vanished window.
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace tavrel {

class X11WindowWatch final : public QAbstractNativeEventFilter {
public:
    struct Handlers {
        std::function<void()> gone;                          // once, when a watched window is destroyed
        std::function<void(int width, int height)> hostResized;   // the host's new size
    };

    // own: the program's window; host: the window it draws into, 0 for none.
    X11WindowWatch(xcb_connection_t *connection, std::uint32_t own, std::uint32_t host, Handlers handlers);
    ~X11WindowWatch() override;
    X11WindowWatch(const X11WindowWatch &) = delete;
    X11WindowWatch &operator=(const X11WindowWatch &) = delete;

    // Asks for the structure events of both windows (keeping every other event
    // the connection already takes from them) and starts watching. False when
    // a window is already gone; `gone` has then been called.
    bool start();

    // Whether a watched window was found destroyed (and `gone` called).
    bool gone() const { return m_gone; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool selectStructureEvents(std::uint32_t window);
    void reportGone();

    xcb_connection_t *m_connection;
    std::uint32_t m_own, m_host;
    Handlers m_handlers;
    bool m_installed = false;
    bool m_gone = false;
};

} // namespace tavrel
