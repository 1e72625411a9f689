#pragma once
// Keeps the desktop's screen saver from blanking or locking the screen while a
// window is shown: on a Wayland compositor that offers it, through the
// idle-inhibit protocol on the window's own surface; otherwise through
// org.freedesktop.ScreenSaver on the session bus when a service owns that
// name (an X11 client under Xwayland, or a compositor without the protocol);
// otherwise by telling a running xscreensaver every half minute that there
// was activity ("xscreensaver-command -deactivate").
#include "core/idleinhibit.h"

#include <QObject>

#include <memory>

class QDBusPendingCallWatcher;
class QProcess;
class QTimer;
class QWindow;

namespace tavrel {

class WaylandIdleInhibit;

class IdleInhibitor final : public QObject {
public:
    // Follows `window` (a child of it, so it goes with it): inhibits while the
    // window is shown, and hands the inhibition back when the window is
    // hidden or closed, or when this object is destroyed, whichever comes first.
    // `surface` is the window's QWindow (the window itself when it is one),
    // whose Wayland surface carries the inhibition on Wayland.
    explicit IdleInhibitor(QObject *window, QWindow *surface = nullptr);
    ~IdleInhibitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void stop();
    void answered(QDBusPendingCallWatcher *watcher);
    void unInhibit(std::uint32_t cookie);
    void deactivateXScreenSaver();

    WakeMethod m_method = WakeMethod::None;
    QWindow *m_surface = nullptr;
    std::unique_ptr<WaylandIdleInhibit> m_wayland;
    BusInhibition m_bus;
    QDBusPendingCallWatcher *m_pending = nullptr;
    QTimer *m_delay = nullptr;   // from the show to start()
    QTimer *m_timer = nullptr;
    QProcess *m_command = nullptr;
    std::string m_commandPath;
};

} // namespace tavrel
