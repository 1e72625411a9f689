#pragma once
// Tells when the desktop's own shield or locker comes up: GNOME's
// org.gnome.ScreenSaver and the freedesktop org.freedesktop.ScreenSaver
// (KDE's locker) announce it on the session bus with ActiveChanged(true).
// POSIX only: on Windows the system itself ends a screen saver it locks over.
#include <QObject>

#include <functional>

namespace tavrel {

class LockWatch final : public QObject {
    Q_OBJECT
public:
    // Calls `locked` each time a locker's ActiveChanged(true) arrives from the
    // owner of its well-known name (a signal another client sends under that
    // interface is not taken). Without a session bus it never calls.
    LockWatch(QObject *parent, std::function<void()> locked);

private slots:
    void activeChanged(bool active);

private:
    std::function<void()> m_locked;
};

} // namespace tavrel
