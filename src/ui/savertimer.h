#pragma once
// A message-loop timer with the semantics the saver relies on:
//  - enabling an enabled timer changes nothing; enabling a stopped one makes
//    its first tick come one full interval later;
//  - changing the interval of a running timer to another value restarts its count;
//  - an interval of 0 never ticks (a zero-interval QTimer would fire continuously);
//  - intervals are unsigned 32-bit milliseconds; those beyond what QTimer takes
//    (weeks) never tick in practice rather than wrapping into a short one;
//  - ticks missed while the thread is busy are not made up.
// fire() is the seam through which tests deliver a tick without waiting.
#include <QBasicTimer>
#include <QObject>
#include <cstdint>

namespace tavrel {

class SaverTimer final : public QObject {
    Q_OBJECT
public:
    explicit SaverTimer(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    std::uint32_t interval() const { return m_interval; }
    void setInterval(std::uint32_t ms);
    // True while a real tick is pending (enabled with a usable interval).
    bool ticking() const { return m_timer.isActive(); }

    void fire() { emit timeout(); }

signals:
    void timeout();

protected:
    // The tick straight from the loop's timer event: a QTimer would pass it
    // on through a signal of its own first, on every tick.
    void timerEvent(QTimerEvent *event) override;

private:
    void restart();

    QBasicTimer m_timer;
    std::uint32_t m_interval = 0;
    bool m_enabled = false;
};

} // namespace tavrel
