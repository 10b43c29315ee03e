#include "src/media/mediatimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace OV2 {

namespace {

std::atomic<bool> g_manual{false};
std::int64_t g_manualNow = 0;
// Timers alive, for the manual clock to fire; render thread only.
std::vector<MediaTimer*>& timers()
{
    static std::vector<MediaTimer*> list;
    return list;
}

std::int64_t wallNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

MediaTimer::MediaTimer(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MediaTimer::fire);
    timers().push_back(this);
}

MediaTimer::~MediaTimer()
{
    auto& list = timers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void MediaTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
}

void MediaTimer::start(int ms)
{
    m_interval = std::max(0, ms);
    m_active = true;
    arm();
}

void MediaTimer::arm()
{
    m_deadline = now() + m_interval;
    if (g_manual.load())
        m_timer.stop();
    else
        m_timer.start(m_interval);
}

void MediaTimer::stop()
{
    m_active = false;
    m_timer.stop();
}

int MediaTimer::remainingTime() const
{
    if (!m_active)
        return -1;
    const std::int64_t left = m_deadline - now();
    return int(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

void MediaTimer::fire()
{
    if (!m_active)
        return;
    // A coarse wake-up before the deadline waits for the rest.
    if (!g_manual.load() && now() < m_deadline) {
        m_timer.start(int(m_deadline - now()));
        return;
    }
    if (m_singleShot)
        m_active = false;
    else
        arm();
    emit timeout();
}

void MediaTimer::setManualClock(bool on)
{
    if (g_manual.exchange(on) == on)
        return;
    // Running timers keep what was left of their run on the new clock.
    const std::int64_t before = on ? wallNow() : g_manualNow;
    const std::int64_t after = on ? g_manualNow : wallNow();
    for (MediaTimer* t : timers()) {
        if (!t->m_active)
            continue;
        t->m_deadline = t->m_deadline - before + after;
        if (on)
            t->m_timer.stop();
        else
            t->m_timer.start(int(std::max<std::int64_t>(0, t->m_deadline - after)));
    }
}

bool MediaTimer::manualClock()
{
    return g_manual.load();
}

void MediaTimer::advanceManualClock(std::int64_t ms)
{
    const std::int64_t target = g_manualNow + std::max<std::int64_t>(0, ms);
    // Fire in deadline order; a timer restarted by its own handler may fire
    // again within the same advance.
    for (;;) {
        MediaTimer* next = nullptr;
        for (MediaTimer* t : timers())
            if (t->m_active && t->m_deadline <= target && (!next || t->m_deadline < next->m_deadline))
                next = t;
        if (!next)
            break;
        g_manualNow = std::max(g_manualNow, next->m_deadline);
        next->fire();
        // A zero-length repeating timer would fire forever within one advance:
        // it fires once per advance.
        for (MediaTimer* t : timers())
            if (t == next && t->m_active && t->m_deadline <= g_manualNow && t->m_interval == 0)
                t->m_deadline = target + 1;
    }
    g_manualNow = target;
}

std::int64_t MediaTimer::now()
{
    return g_manual.load() ? g_manualNow : wallNow();
}

} // namespace OV2
