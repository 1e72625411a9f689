/*
 * Listens, as a native event filter on a connection the caller supplies, for the destruction of
 * two windows and for size changes of the second. start() installs the filter and adds structure
 * events to each window's mask; from then on nativeEventFilter() turns matching events into
 * handler calls. A failed request in start() and a destroy event both end in reportGone().
 */
#include "platform/x11watch.h"

#include <QCoreApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tavrel {

X11WindowWatch::X11WindowWatch(xcb_connection_t *connection, std::uint32_t own, std::uint32_t host,
                               Handlers handlers)
    : m_connection(connection), m_own(own), m_host(host), m_handlers(std::move(handlers))
{
}

X11WindowWatch::~X11WindowWatch()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowWatch::selectStructureEvents(std::uint32_t window)
{
    // The event mask is per client and per window: add to what this
    // connection (Qt) already selected rather than replace it.
    xcb_generic_error_t *error = nullptr;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), &error),
        &std::free);
    std::free(error);
    if (!attributes)
        return false;
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form waits for the server's verdict, so a window destroyed since the attributes
    // were read yields false here instead of an error in Qt's event queue.
    xcb_generic_error_t *changeError = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask));
    const bool ok = changeError == nullptr;
    std::free(changeError);
    return ok;
}

bool X11WindowWatch::start()
{
    if (!m_connection)
        return false;
    // In place before any mask changes, so no event selected below is missed. The flag keeps a
    // second start() from installing twice.
    if (!m_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_installed = true;
    }
    // Selected first, then checked: a window destroyed in between is caught
    // by the failed request, one destroyed after by its event.
    for (const std::uint32_t window : {m_own, m_host}) {
        if (window != 0 && !selectStructureEvents(window)) {
            reportGone();
            return false;
        }
    }
    return true;
}

void X11WindowWatch::reportGone()
{
    if (m_gone)
        return;
    // Set before the handler runs: a call that leads back here, or the other window's destruction,
    // finds it set and returns.
    m_gone = true;
    if (m_handlers.gone)
        m_handlers.gone();
}

bool X11WindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event another client sent: 0x91 & 0x7f gives 17, DestroyNotify.
    switch (event->response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY: {
        const auto *destroy = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroy->window == m_own || (m_host != 0 && destroy->window == m_host))
            reportGone();
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
        // A configure event selected through the parent names the parent in `event`; requiring the
        // host there avoids counting one change twice. A plain move also arrives here, with the
        // size unchanged.
        if (m_host != 0 && configure->window == m_host && configure->event == m_host && m_handlers.hostResized)
            m_handlers.hostResized(configure->width, configure->height);
        break;
    }
    default:
        break;
    }
    return false;   // Qt sees every event as before
}

} // namespace tavrel
