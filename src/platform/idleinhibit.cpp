/*
 * Ties an inhibition of the screen saver to a window's Show and Hide events. A Show starts a
 * single-shot timer whose timeout runs start(), which chooses a means and applies it; a Hide stops
 * that timer and runs stop(), which takes the inhibition back. On the session bus the Inhibit call
 * is asynchronous: its cookie arrives in answered(), possibly after the window has gone, and m_bus
 * decides there whether it must be returned at once.
 */
#include "platform/idleinhibit.h"

#include "platform/process.h"
#include "platform/sessionbus.h"
#include "platform/waylandidle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace tavrel {

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ObjectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// Bounds each bus call, the blocking ones included, so a silent service holds the thread for three
// seconds at most.
constexpr int CallTimeoutMs = 3000;

bool serviceOwned(QDBusConnection &bus)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"));
    ask << Service;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, CallTimeoutMs);
    // An error or a timeout is no ReplyMessage and counts as not owned.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

} // namespace

IdleInhibitor::IdleInhibitor(QObject *window, QWindow *surface) : QObject(window)
{
    m_surface = surface ? surface : qobject_cast<QWindow *>(window);
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(InhibitStartDelayMs);
    connect(m_delay, &QTimer::timeout, this, &IdleInhibitor::start);
    window->installEventFilter(this);
    // The QWindow hides (and Qt's Wayland platform drops its surface) before
    // the widget hears of it: the surface's inhibition goes with the first.
    if (m_surface && m_surface != window) {
        m_surface->installEventFilter(this);
        // The pointer is cleared with the surface, so a later start() cannot reach a destroyed
        // QWindow.
        connect(m_surface, &QObject::destroyed, this, [this] {
            stop();
            m_surface = nullptr;
        });
    }
    // A window that is already visible sends no Show event for the filter to see, so the delay
    // starts here.
    if (window->property("visible").toBool())
        m_delay->start();
}

IdleInhibitor::~IdleInhibitor()
{
    // The answer of an outstanding call is waited for, so that its cookie
    // is handed back before the program ends.
    if (m_pending) {
        m_pending->waitForFinished();
        QDBusPendingCallWatcher *pending = m_pending;
        // Disconnected first, so that the finished signal cannot run answered() a second time.
        // stop() comes before answered() so that m_bus knows of the hide when it gets the cookie.
        pending->disconnect(this);
        stop();
        answered(pending);
    } else {
        stop();
    }
}

bool IdleInhibitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Show)
            m_delay->start();
        else if (event->type() == QEvent::Hide) {   // also what an accepted close does
            m_delay->stop();
            stop();
        }
    } else if (watched == m_surface && event->type() == QEvent::Hide) {
        m_delay->stop();
        stop();
    }
    return false;
}

void IdleInhibitor::start()
{
    // The means are tried in order, each only when the ones before it are not offered: Wayland,
    // the bus, then the command in PATH. A Wayland connection once made is kept for later shows; a
    // failed one is tried again at the next choice.
    if (m_method == WakeMethod::None) {
        WakeMeans offered;
        if (m_surface && !m_wayland)
            m_wayland = WaylandIdleInhibit::connect();
        offered.waylandInhibitOffered = m_wayland != nullptr;
        if (!offered.waylandInhibitOffered) {
            std::optional<QDBusConnection> connection = sessionBus();
            offered.busServiceOwned = connection && serviceOwned(*connection);
        }
        if (!offered.waylandInhibitOffered && !offered.busServiceOwned)
            m_commandPath = findInPath("xscreensaver-command");
        offered.xscreensaverCommandFound = !m_commandPath.empty();
        m_method = chooseWakeMethod(offered);
    }
    switch (m_method) {
    case WakeMethod::WaylandSurface:
        // A window that has no surface (already hidden again) holds nothing.
        if (m_surface && m_surface->isVisible())
            m_wayland->inhibit(m_surface);
        break;
    case WakeMethod::SessionBus:
        // No call goes out unless m_bus asks for one.
        if (m_bus.shown()) {
            QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Service, QStringLiteral("Inhibit"));
            call << QString::fromLatin1(InhibitApplicationName) << QString::fromLatin1(InhibitReason);
            m_pending = new QDBusPendingCallWatcher(bus().asyncCall(call, CallTimeoutMs), this);
            connect(m_pending, &QDBusPendingCallWatcher::finished, this, &IdleInhibitor::answered);
        }
        break;
    case WakeMethod::XScreenSaverCommand:
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(XScreenSaverDeactivateIntervalMs);
            connect(m_timer, &QTimer::timeout, this, &IdleInhibitor::deactivateXScreenSaver);
        }
        // A start() while the timer runs changes nothing. Otherwise the first command is sent at
        // once, since the timer's first tick comes only after a full interval.
        if (!m_timer->isActive()) {
            deactivateXScreenSaver();
            m_timer->start();
        }
        break;
    case WakeMethod::None:
        break;
    }
}

void IdleInhibitor::stop()
{
    if (m_wayland)
        m_wayland->release();
    // A cookie is there only once the service has answered; for a call still under way, answered()
    // deals with it.
    if (const auto cookie = m_bus.hidden())
        unInhibit(*cookie);
    if (m_timer)
        m_timer->stop();
    // The means is chosen again at the next show: the session may have changed.
    if (!m_pending && !m_bus.held())
        m_method = WakeMethod::None;
}

void IdleInhibitor::answered(QDBusPendingCallWatcher *watcher)
{
    const QDBusPendingReply<uint> reply = *watcher;
    std::optional<std::uint32_t> cookie;
    // A failed call leaves the cookie empty, and m_bus is told of that too, so that it does not go
    // on waiting.
    if (reply.isValid())
        cookie = reply.value();
    if (watcher == m_pending)
        m_pending = nullptr;
    // Deleted later because this normally runs inside the watcher's own signal.
    watcher->deleteLater();
    if (const auto back = m_bus.answered(cookie))
        unInhibit(*back);
}

void IdleInhibitor::unInhibit(std::uint32_t cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Service, QStringLiteral("UnInhibit"));
    call << static_cast<uint>(cookie);
    // Waited for: at the end of the program an unsent call would be lost.
    bus().call(call, QDBus::Block, CallTimeoutMs);
}

void IdleInhibitor::deactivateXScreenSaver()
{
    // A command still running from the last tick is left to finish, and this tick is skipped: one
    // QProcess runs one program at a time.
    if (m_command && m_command->state() != QProcess::NotRunning)
        return;
    if (!m_command) {
        m_command = new QProcess(this);
        m_command->setStandardInputFile(QProcess::nullDevice());
        m_command->setStandardOutputFile(QProcess::nullDevice());
        m_command->setStandardErrorFile(QProcess::nullDevice());
    }
    m_command->start(QString::fromStdString(m_commandPath), {QStringLiteral("-deactivate")});
}

} // namespace tavrel
