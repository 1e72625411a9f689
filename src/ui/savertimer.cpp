/*
 * Turns QBasicTimer events into timeout(); both setters store their value, then leave stopping and
 * starting to restart().
 */
#include "ui/savertimer.h"

#include "core/saverstate.h"

#include <QTimerEvent>

#include <climits>

namespace tavrel {

SaverTimer::SaverTimer(QObject *parent) : QObject(parent) {}

void SaverTimer::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_timer.timerId())
        emit timeout();
    else
        QObject::timerEvent(event);
}

void SaverTimer::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    restart();
}

void SaverTimer::setInterval(std::uint32_t ms) {
    if (ms == m_interval)
        return;
    m_interval = ms;
    restart();
}

void SaverTimer::restart() {
    // Stopped first, so the early return below leaves no tick pending and ticking() false.
    m_timer.stop();
    // QTimer takes int milliseconds; a longer interval would wrap into a short one.
    if (!timerTicks(m_enabled, m_interval) || m_interval > static_cast<std::uint32_t>(INT_MAX))
        return;
    // Repeats until stopped. 99 ms runs precise; from 100 ms Qt may shift ticks by about 5%.
    m_timer.start(static_cast<int>(m_interval), m_interval < 100 ? Qt::PreciseTimer : Qt::CoarseTimer, this);
}

} // namespace tavrel
