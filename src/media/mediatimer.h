#pragma once

// Countdown of the timed media. It follows the wall clock through a QTimer,
// or, once a process switches to the manual clock, a clock that only moves
// when told to (tests, deterministic stepping): advancing it fires every due
// timer in deadline order, on the calling thread. Render thread only.

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace OV2 {

class MediaTimer : public QObject
{
    Q_OBJECT

public:
    explicit MediaTimer(QObject* parent = nullptr);
    ~MediaTimer() override;

    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    // Starts (or restarts) a run of ms milliseconds; 0 fires on the next turn.
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }
    // Milliseconds left in the current run; -1 when not active.
    int remainingTime() const;

    // Switches every timer made afterwards, and the ones running, to the
    // manual clock (on) or back to the wall clock (off).
    static void setManualClock(bool on);
    static bool manualClock();
    // Moves the manual clock by ms, firing due timers on the way.
    static void advanceManualClock(std::int64_t ms);
    static std::int64_t now();

signals:
    void timeout();

private:
    void arm();
    void fire();

    QTimer m_timer;
    bool m_singleShot = false;
    bool m_active = false;
    int m_interval = 0;
    std::int64_t m_deadline = 0;
};

} // namespace OV2
