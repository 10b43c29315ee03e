/*
 * Keeps the moments of the current series of taps, compares each new interval with the mean of the
 * earlier ones, and emits a tempo while the rhythm holds.
 */
#include "app/sequences/taptempo.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace OV2 {

namespace {

constexpr qint64 nsPerMs = 1000000;

} // namespace

TapTempo::TapTempo()
{
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(resetIntervalMs);
    connect(&m_resetTimer, &QTimer::timeout, this, &TapTempo::onTapTimeout);
}

void TapTempo::tap()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    tapAt(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

qint64 TapTempo::averageTapIntervalMs() const
{
    if (m_taps.size() < 2)
        return 0;
    qint64 sum = 0;
    for (std::size_t i = 1; i < m_taps.size(); ++i)
        sum += (m_taps[i] - m_taps[i - 1]) / nsPerMs;
    return sum / qint64(m_taps.size() - 1);
}

void TapTempo::tapAt(qint64 nanoseconds)
{
    m_resetTimer.start();
    // The same rule as the reset timer, for taps given with their moments.
    if (!m_taps.empty() && nanoseconds - m_taps.back() > qint64(resetIntervalMs) * nsPerMs)
        m_taps.clear();
    // Taken before the new tap is stored, so that the tap is measured against the series without
    // itself.
    const qint64 previousAverage = averageTapIntervalMs();
    m_taps.push_back(nanoseconds);
    if (m_taps.size() <= 2)
        return;
    // Taps less than a millisecond apart give no rhythm to compare with.
    if (previousAverage <= 0) {
        m_taps.clear();
        return;
    }
    // With a mean of 500 ms, an interval of 600 deviates by 0.2 and is kept, giving 60000 / 533 =
    // 112; one of 700 deviates by 0.4 and clears the series, the new tap included.
    const qint64 lastInterval = (m_taps.back() - m_taps[m_taps.size() - 2]) / nsPerMs;
    const qint64 deviation = std::llabs(lastInterval - previousAverage);
    const float ratio = float(deviation) / float(previousAverage);
    if (double(ratio) > 0.3333333333333333) {
        m_taps.clear();
        return;
    }
    const qint64 average = averageTapIntervalMs();
    if (average <= 0)
        return;
    emit tempoEstimationChanged(int(60000.0f / float(average)));
}

void TapTempo::onTapTimeout()
{
    m_taps.clear();
}

} // namespace OV2
