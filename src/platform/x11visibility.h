#pragma once
// Whether anybody can see a window on an X server, as the server says it:
// the window fully covered by others (its visibility events), and the
// server's own blanking (`xset s activate`, its idle time-out: the
// MIT-SCREEN-SAVER extension's notify). Both arrive as events on the
// connection given (Qt's), so watching costs no request and no wake-up
// while nothing changes.
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace tavrel {

class X11Visibility final : public QAbstractNativeEventFilter {
public:
    // `changed` is called with seen() each time it changes.
    X11Visibility(xcb_connection_t *connection, std::uint32_t window, std::function<void(bool seen)> changed);
    ~X11Visibility() override;
    X11Visibility(const X11Visibility &) = delete;
    X11Visibility &operator=(const X11Visibility &) = delete;

    // Asks for both kinds of event (keeping every other event the connection
    // takes from the window) and starts watching. False when the window is gone.
    bool start();
    bool seen() const { return !m_covered && !m_blanked; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void set(bool &flag, bool value);
    xcb_connection_t *m_connection;
    std::uint32_t m_window;
    std::function<void(bool)> m_changed;
    int m_saverEvent = -1;   // the extension's notify event; -1 where the server has no extension
    bool m_covered = false;
    bool m_blanked = false;
    bool m_installed = false;
};

} // namespace tavrel
