#include "ui/exposurewatch.h"

#include "platform/x11visibility.h"
#include "platform/x11window.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tavrel {

ExposureWatch::ExposureWatch(QWidget *window, std::function<void(bool)> changed)
    : QObject(window), m_widget(window), m_changed(std::move(changed))
{
}

ExposureWatch::~ExposureWatch() = default;

void ExposureWatch::attach()
{
    QWindow *window = m_widget->windowHandle();
    if (!window || window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    window->installEventFilter(this);
    m_x11.reset();
    if (xcb_connection_t *connection = qtX11Connection()) {
        m_x11 = std::make_unique<X11Visibility>(connection, std::uint32_t(window->winId()), [this](bool) { update(); });
        if (!m_x11->start())
            m_x11.reset();
    }
    update();
}

bool ExposureWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends an exposure with an empty region when the window is no longer
    // exposed: on Wayland when the compositor has not sent the frame callback
    // of the last commit within a short time.
    if (watched == m_window && event->type() == QEvent::Expose) {
        m_exposed = m_window->isExposed();
        update();
    }
    return QObject::eventFilter(watched, event);
}

void ExposureWatch::update()
{
    const bool seen = m_exposed && (!m_x11 || m_x11->seen());
    if (seen == m_seen)
        return;
    m_seen = seen;
    if (m_changed)
        m_changed(seen);
}

} // namespace tavrel
