#include "platform/waylandplacement.h"

#ifdef TAVREL_WAYLAND

#include "xdg-shell-client.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <QPointer>
#include <qpa/qwindowsysteminterface_p.h>
#include <wayland-client.h>

namespace tavrel {

namespace {

QPlatformNativeInterface *waylandNativeInterface()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"wayland")
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

wl_display *qtDisplay(QPlatformNativeInterface *native)
{
    return static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
}

} // namespace

bool fullScreenWhereCompositorPuts(QWindow *window)
{
    QPlatformNativeInterface *native = waylandNativeInterface();
    if (!native || !window || !window->handle())
        return false;
    wl_display *display = qtDisplay(native);
    auto *toplevel = static_cast<xdg_toplevel *>(native->nativeResourceForWindow("xdg_toplevel", window));
    if (!display || !toplevel)
        return false;
    // Sent after Qt's own request, which named its screen's output: the later
    // one counts, before the window is first shown as after.
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_display_flush(display);
    return true;
}

namespace {

// Qt's handler of window-system events, with the first output report of one
// window seen on its way. Removes itself once it has seen it.
class FirstOutputWatch final : public QWindowSystemEventHandler {
public:
    FirstOutputWatch(QWindow *window, std::function<void()> landed)
        : m_window(window), m_landed(std::move(landed)) {}
    ~FirstOutputWatch() override { QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this); }

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        bool ours = false;
        if (event->type == QWindowSystemInterfacePrivate::WindowScreenChanged) {
            auto *change = static_cast<QWindowSystemInterfacePrivate::WindowScreenChangedEvent *>(event);
            ours = m_window && change->window == m_window && change->screen;
        }
        // Qt first hands the report on (the window's screen is then the output).
        const bool accepted = QWindowSystemEventHandler::sendEvent(event);
        if (ours) {
            // Later: the handler is removed and deleted outside Qt's loop over the events.
            QMetaObject::invokeMethod(qGuiApp, [this] {
                const auto landed = std::move(m_landed);
                delete this;
                landed();
            }, Qt::QueuedConnection);
            m_window = nullptr;
        }
        return accepted;
    }

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_landed;
};

} // namespace

bool watchFirstOutput(QWindow *window, std::function<void()> landed)
{
    if (!waylandNativeInterface() || !window || QWindowSystemInterfacePrivate::eventHandler)
        return false;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(new FirstOutputWatch(window, std::move(landed)));
    return QWindowSystemInterfacePrivate::eventHandler != nullptr;
}

} // namespace tavrel

#else // built without Wayland: no window of Qt's is a Wayland toplevel.

namespace tavrel {

bool fullScreenWhereCompositorPuts(QWindow *) { return false; }
bool watchFirstOutput(QWindow *, std::function<void()>) { return false; }

} // namespace tavrel

#endif
