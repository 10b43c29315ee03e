/*
 * Ties a watchdog entry to the event loop of the constructing thread: the constructor enlists,
 * each timeout beats the entry and the destructor discharges it.
 */
#include "src/core/base/heartbeattimer.h"

#include "src/core/base/threadwatchdog.h"

#include <QThread>
#include <QTimer>

namespace OV2 {

HeartbeatTimer::HeartbeatTimer(const char* name, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_entry(ThreadWatchdog::enlist(name))
{
    // Without an entry no timer is made, and the object causes no wake-ups.
    if (m_entry < 0)
        return;
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setInterval(int(interval.count()));
    const int entry = m_entry;
    connect(m_timer, &QTimer::timeout, this, [entry] { ThreadWatchdog::beat(entry); });
    m_timer->start();
}

HeartbeatTimer::~HeartbeatTimer()
{
    ThreadWatchdog::discharge(m_entry);
}

void HeartbeatTimer::startForCurrentThread(const char* name, std::chrono::milliseconds interval)
{
    auto* heartbeat = new HeartbeatTimer(name, interval);
    // finished is emitted on the ending thread, and Qt still carries out deferred deletions there
    // after the event loop has stopped.
    QObject::connect(QThread::currentThread(), &QThread::finished, heartbeat, &QObject::deleteLater,
                     Qt::DirectConnection);
}

} // namespace OV2
