/*
 * Times frames by subtracting clock readings and turns the smoothed results into a wait before the
 * next frame. beginFrame stores the start that endFrame subtracts, so the two are called in pairs.
 * The averages endFrame updates then feed delayFor, which both delay methods share.
 */
#include "src/core/renderclock.h"

#include <algorithm>
#include <chrono>

namespace OV2 {

RenderClock::RenderClock(NowFunction now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
        };
}

std::int64_t RenderClock::now() const
{
    return m_now();
}

float RenderClock::msBetween(std::int64_t fromNs, std::int64_t toNs)
{
    // The integer division comes first, while the difference is still exact: 1,999 ns becomes 1
    // microsecond, then 0.001 ms.
    return float((toNs - fromNs) / 1000) * 0.001f;
}

void RenderClock::beginFrame()
{
    m_frameStart = m_now();
}

RenderClock::FrameTimes RenderClock::endFrame(float gpuMs)
{
    const std::int64_t end = m_now();
    FrameTimes times;
    times.cpuMs = msBetween(m_frameStart, end);
    times.gpuMs = gpuMs;
    times.hadLastFrame = m_hasLastFrame;
    times.intervalMs = m_hasLastFrame ? msBetween(m_lastFrameEnd, end) : 0.0f;
    m_hasLastFrame = true;
    m_lastFrameEnd = end;

    m_gpuMs = gpuMs;
    m_smoothedCpuMs = SmoothingKeep * m_smoothedCpuMs + SmoothingTake * times.cpuMs;
    m_smoothedGpuMs = SmoothingTake * gpuMs + SmoothingKeep * m_smoothedGpuMs;
    // The average already contains this frame: from 10 ms, a 20 ms frame moves it to 11, so the
    // deviation is 9 and adds 8.1 to the variance.
    const float deviation = gpuMs - m_smoothedGpuMs;
    m_smoothedGpuVariance = SmoothingTake * deviation * deviation + SmoothingKeep * m_smoothedGpuVariance;
    return times;
}

float RenderClock::delayFor(float elapsedMs, float periodMs, float frameMs) const
{
    // The later of two deadlines wins. With smoothed times of 4 ms CPU and 10 ms GPU, nothing
    // elapsed and no frame time, the normal period gives about 12.67 against 10.
    return std::max(std::max(m_smoothedCpuMs, m_smoothedGpuMs) - elapsedMs - frameMs,
                    periodMs - elapsedMs - m_smoothedCpuMs);
}

float RenderClock::frameDelay(float intervalMs, bool slowMode, float frameMs) const
{
    const float delay = delayFor(intervalMs, slowMode ? SlowPeriodMs : NormalPeriodMs, frameMs);
    return std::min(std::max(delay, 0.0f), MaxDelayMs);
}

float RenderClock::requestDelay() const
{
    const float elapsed = m_hasLastFrame ? msBetween(m_lastFrameEnd, m_now()) : 0.0f;
    return delayFor(elapsed, NormalPeriodMs);
}

int RenderClock::timerMs(float delayMs)
{
    return int(std::min(std::max(delayMs, 0.0f), MaxDelayMs));
}

} // namespace OV2
