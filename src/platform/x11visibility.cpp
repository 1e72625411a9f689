#include "platform/x11visibility.h"

#include "platform/x11window.h"

#include <QCoreApplication>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tavrel {

X11Visibility::X11Visibility(xcb_connection_t *connection, std::uint32_t window, std::function<void(bool)> changed)
    : m_connection(connection), m_window(window), m_changed(std::move(changed))
{
}

X11Visibility::~X11Visibility()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Visibility::start()
{
    if (!m_connection || m_window == 0)
        return false;
    // The event mask is per client and per window: added to what this
    // connection (Qt, the direct drawing) already selected.
    xcb_generic_error_t *error = nullptr;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_window), &error),
        &std::free);
    std::free(error);
    if (!attributes)
        return false;
    if (!m_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_installed = true;
    }
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &mask);
    // The blanking is the screen's, told to a client that asks on the root.
    const xcb_query_extension_reply_t *saver = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (saver && saver->present) {
        m_saverEvent = saver->first_event + XCB_SCREENSAVER_NOTIFY;
        const std::uint32_t root = x11RootWindow(m_connection);
        xcb_screensaver_select_input(m_connection, root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
        // Started while the server blanks (an X server's own time-out
        // reached as the program starts): no notify comes for that.
        std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&std::free)> info(
            xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, root), nullptr),
            &std::free);
        if (info && info->state == XCB_SCREENSAVER_STATE_ON)
            set(m_blanked, true);
    }
    xcb_flush(m_connection);
    return true;
}

void X11Visibility::set(bool &flag, bool value)
{
    const bool was = seen();
    flag = value;
    if (seen() != was && m_changed)
        m_changed(seen());
}

bool X11Visibility::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const int type = event->response_type & 0x7f;
    if (type == XCB_VISIBILITY_NOTIFY) {
        const auto *e = static_cast<const xcb_visibility_notify_event_t *>(message);
        if (e->window == m_window)
            set(m_covered, e->state == XCB_VISIBILITY_FULLY_OBSCURED);
    } else if (type == m_saverEvent) {
        // On: blanked or showing the server's own pattern; Off, Cycle (a
        // pattern's change), Disabled: the server is not blanking now.
        const auto *e = static_cast<const xcb_screensaver_notify_event_t *>(message);
        if (e->state == XCB_SCREENSAVER_STATE_ON)
            set(m_blanked, true);
        else if (e->state == XCB_SCREENSAVER_STATE_OFF || e->state == XCB_SCREENSAVER_STATE_DISABLED)
            set(m_blanked, false);
    }
    return false;   // others (Qt, the direct drawing) hear of it as well
}

} // namespace tavrel
