// Helper program of the tests: owns org.freedesktop.ScreenSaver on the session
// bus, as a desktop's screen saver does, and prints every Inhibit and UnInhibit
// call it receives on a line of its own:
//   Inhibit COOKIE SENDER APPLICATION|REASON
//   UnInhibit COOKIE SENDER
// It prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>

#include <cstdio>

class Recorder final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const uint cookie = m_next++;
        std::printf("Inhibit %u %s %s|%s\n", cookie, qPrintable(message().service()), qPrintable(application),
                    qPrintable(reason));
        std::fflush(stdout);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        std::printf("UnInhibit %u %s\n", cookie, qPrintable(message().service()));
        std::fflush(stdout);
    }

private:
    uint m_next = 1001;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Recorder recorder;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &recorder, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.ScreenSaver: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "inhibitrecorder.moc"
