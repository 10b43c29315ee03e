#pragma once

// Frame-pacing arithmetic of the render worker, free of timers and GL so that
// it can be driven by an injected clock. Times come in as steady-clock
// nanoseconds; durations are kept in float milliseconds, truncated to whole
// microseconds first, as the worker has always measured them.

#include <cstdint>
#include <functional>

namespace OV2 {

class RenderClock
{
public:
    using NowFunction = std::function<std::int64_t()>;

    static constexpr float NormalPeriodMs = 16.666666f;
    static constexpr float SlowPeriodMs = 33.333332f;
    static constexpr float MaxDelayMs = 40.0f;
    static constexpr float SmoothingKeep = 0.9f;
    static constexpr float SmoothingTake = 0.10000002f;

    // What one finished frame measured.
    struct FrameTimes
    {
        float cpuMs = 0.0f;
        float gpuMs = 0.0f;
        // Time since the previous frame ended; 0 for the first frame.
        float intervalMs = 0.0f;
        // False for the first frame: there was no previous one to compare.
        bool hadLastFrame = false;
    };

    // Without a clock the steady clock of the process is used.
    explicit RenderClock(NowFunction now = {});

    std::int64_t now() const;
    // Nanosecond difference to milliseconds: whole microseconds, then * 0.001.
    static float msBetween(std::int64_t fromNs, std::int64_t toNs);

    void beginFrame();
    // Closes the frame begun last: measures CPU time and the interval since
    // the previous frame, and folds both times into the smoothed values.
    FrameTimes endFrame(float gpuMs);

    // Delay before the next frame when a frame schedules the next one itself,
    // given the time spent since that frame ended and the time the frame
    // itself took, clamped to [0, 40] ms. The period counts from the frame's
    // end, less the smoothed CPU time the next frame will take; the smoothed
    // frame time counts from the frame's start: the frame already spent its
    // own time, so a frame slower than the period is followed by the next at
    // once instead of by an idle gap as long as itself.
    float frameDelay(float sinceFrameEndMs, bool slowMode, float frameMs = 0.0f) const;
    // Delay when rendering is requested, measured from the last frame's end
    // at the clock's current time; always the normal period; not clamped.
    float requestDelay() const;
    // Timer milliseconds for a delay: clamped to [0, 40], truncated.
    static int timerMs(float delayMs);

    // Seeds the smoothed times, e.g. from a previous run's measurements.
    void setSmoothedTimes(float cpuMs, float gpuMs)
    {
        m_smoothedCpuMs = cpuMs;
        m_smoothedGpuMs = gpuMs;
    }

    float smoothedCpuMs() const { return m_smoothedCpuMs; }
    float smoothedGpuMs() const { return m_smoothedGpuMs; }
    float smoothedGpuVariance() const { return m_smoothedGpuVariance; }
    float gpuMs() const { return m_gpuMs; }
    bool hasLastFrame() const { return m_hasLastFrame; }
    std::int64_t lastFrameEnd() const { return m_lastFrameEnd; }

private:
    float delayFor(float elapsedMs, float periodMs, float frameMs = 0.0f) const;

    NowFunction m_now;
    std::int64_t m_frameStart = 0;
    std::int64_t m_lastFrameEnd = 0;
    bool m_hasLastFrame = false;
    float m_smoothedCpuMs = 0.0f;
    float m_gpuMs = 0.0f;
    float m_smoothedGpuMs = NormalPeriodMs;
    float m_smoothedGpuVariance = 0.0f;
};

} // namespace OV2
