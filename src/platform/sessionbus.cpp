/*
 * Finds the user's D-Bus session bus and hands it out. sessionBus() decides by
 * DBUS_SESSION_BUS_ADDRESS: when it is set, Qt's shared session connection is used, otherwise a
 * named connection to the bus socket. bus() makes the same choice again, so it needs sessionBus()
 * to have succeeded first and the variable to be unchanged since.
 */
#include "platform/sessionbus.h"

#include <QFileInfo>

namespace tavrel {

namespace {

const QString ConnectionName = QStringLiteral("tavrel-session-bus");

// Text as a D-Bus address value: bytes outside the safe set become %XX.
QString escapeAddressValue(const QString &text)
{
    QString out;
    for (const char c : text.toUtf8()) {
        // Where char is signed, a byte above 0x7f would be negative without the cast. An é, bytes
        // c3 a9, becomes %c3%a9, and a space %20.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' || u == '_' ||
            u == '/' || u == '.' || u == '\\' || u == '*')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

std::optional<QDBusConnection> sessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() ? std::optional(bus) : std::nullopt;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return std::nullopt;
    // Escaped because a comma in the path would end the value, and a semicolon the whole address.
    QDBusConnection bus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + escapeAddressValue(runtime + QStringLiteral("/bus")), ConnectionName);
    return bus.isConnected() ? std::optional(bus) : std::nullopt;
}

QDBusConnection bus()
{
    return qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? QDBusConnection(ConnectionName)
                                                                   : QDBusConnection::sessionBus();
}

} // namespace tavrel
