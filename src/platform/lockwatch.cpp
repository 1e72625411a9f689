/*
 * Calls a function when a screen locker on the session bus reports that it became active. Without
 * a session bus nothing is connected and the function is never called.
 */
#include "platform/lockwatch.h"

#include "platform/sessionbus.h"

namespace tavrel {

LockWatch::LockWatch(QObject *parent, std::function<void()> locked) : QObject(parent), m_locked(std::move(locked))
{
    std::optional<QDBusConnection> connection = sessionBus();
    if (!connection)
        return;
    QDBusConnection &bus = *connection;
    // Naming the service makes Qt deliver only what its current owner sends.
    struct Locker {
        const char *service, *path;
    } const lockers[] = {
        {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
        {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
        {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    };
    for (const Locker &l : lockers) {
        const QString service = QString::fromLatin1(l.service);
        // SLOT finds the method by its text, so activeChanged must stay a slot taking one bool.
        bus.connect(service, QString::fromLatin1(l.path), service, QStringLiteral("ActiveChanged"), this,
                    SLOT(activeChanged(bool)));
    }
}

void LockWatch::activeChanged(bool active)
{
    // The signal also comes with false, at unlocking, which is ignored.
    if (active && m_locked)
        m_locked();
}

} // namespace tavrel
