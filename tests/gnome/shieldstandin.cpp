// Helper program of the tests: stands for a desktop's shield and screen locker
// on the session bus. It owns org.gnome.ScreenSaver (GNOME's shield) and
// org.freedesktop.ScreenSaver (KDE's locker, and the inhibition service a
// saver a person started asks), and for each line read on stdin emits
// ActiveChanged from the object of that name, as the shield or locker does
// when it comes up or goes:
//   gnome true | gnome false | freedesktop true | freedesktop false
// It prints "ready" once it owns both names, "sent LINE" after each signal,
// and every Inhibit and UnInhibit call as "Inhibit COOKIE SENDER" and
// "UnInhibit COOKIE SENDER".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>

#include <cstdio>
#include <string>
#include <unistd.h>

class GnomeShield final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    bool m_active = false;
public slots:
    bool GetActive() { return m_active; }
signals:
    void ActiveChanged(bool active);
};

class Locker final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool m_active = false;
public slots:
    bool GetActive() { return m_active; }
    uint Inhibit(const QString &, const QString &)
    {
        const uint cookie = m_next++;
        std::printf("Inhibit %u %s\n", cookie, qPrintable(message().service()));
        std::fflush(stdout);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        std::printf("UnInhibit %u %s\n", cookie, qPrintable(message().service()));
        std::fflush(stdout);
    }
signals:
    void ActiveChanged(bool active);

private:
    uint m_next = 1001;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    GnomeShield shield;
    Locker locker;
    const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    if (!bus.registerObject(QStringLiteral("/org/gnome/ScreenSaver"), &shield, all) ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &locker, all) ||
        !bus.registerObject(QStringLiteral("/ScreenSaver"), &locker, all) ||
        !bus.registerService(QStringLiteral("org.gnome.ScreenSaver")) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "cannot own the screen-saver names: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            const bool active = line.ends_with(" true");
            if (line.starts_with("gnome ")) {
                shield.m_active = active;
                emit shield.ActiveChanged(active);
            } else if (line.starts_with("freedesktop ")) {
                locker.m_active = active;
                emit locker.ActiveChanged(active);
            } else {
                std::fprintf(stderr, "unknown line: %s\n", line.c_str());
                continue;
            }
            std::printf("sent %s\n", line.c_str());
            std::fflush(stdout);
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "shieldstandin.moc"
