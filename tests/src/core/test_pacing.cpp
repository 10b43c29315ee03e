#include "src/core/renderclock.h"

#include <gtest/gtest.h>

#include <cstdint>

using OV2::RenderClock;

namespace {
constexpr std::int64_t Ms = 1000000; // nanoseconds

struct FakeClock
{
    std::int64_t t = 5 * Ms;
    RenderClock::NowFunction fn()
    {
        return [this] { return t; };
    }
};
} // namespace

TEST(Pacing, DurationsTruncateToMicroseconds)
{
    EXPECT_FLOAT_EQ(RenderClock::msBetween(0, 2999), 0.002f);
    EXPECT_FLOAT_EQ(RenderClock::msBetween(0, 16666999), 16.666f);
    EXPECT_FLOAT_EQ(RenderClock::msBetween(10 * Ms, 10 * Ms), 0.0f);
}

TEST(Pacing, SmoothingFoldsEachFrameNinetyTen)
{
    FakeClock clock;
    RenderClock pacing(clock.fn());
    pacing.beginFrame();
    clock.t += 10 * Ms;
    auto first = pacing.endFrame(6.0f);
    EXPECT_FALSE(first.hadLastFrame);
    EXPECT_FLOAT_EQ(first.intervalMs, 0.0f);
    EXPECT_FLOAT_EQ(first.cpuMs, 10.0f);
    EXPECT_FLOAT_EQ(pacing.smoothedCpuMs(), 0.10000002f * 10.0f);
    const float gpu1 = 0.10000002f * 6.0f + 0.9f * 16.666666f;
    EXPECT_FLOAT_EQ(pacing.smoothedGpuMs(), gpu1);
    // The variance uses the new smoothed GPU time.
    const float var1 = 0.10000002f * (6.0f - gpu1) * (6.0f - gpu1);
    EXPECT_FLOAT_EQ(pacing.smoothedGpuVariance(), var1);

    clock.t += 7 * Ms;
    pacing.beginFrame();
    clock.t += 4 * Ms;
    auto second = pacing.endFrame(2.0f);
    EXPECT_TRUE(second.hadLastFrame);
    EXPECT_FLOAT_EQ(second.intervalMs, 11.0f);
    EXPECT_FLOAT_EQ(pacing.smoothedCpuMs(), 0.9f * (0.10000002f * 10.0f) + 0.10000002f * 4.0f);
    const float gpu2 = 0.10000002f * 2.0f + 0.9f * gpu1;
    EXPECT_FLOAT_EQ(pacing.smoothedGpuMs(), gpu2);
    EXPECT_FLOAT_EQ(pacing.smoothedGpuVariance(), 0.10000002f * (2.0f - gpu2) * (2.0f - gpu2) + 0.9f * var1);
}

TEST(Pacing, FrameDelayFollowsThePeriodAndClamps)
{
    struct Case
    {
        float cpu, gpu, interval;
        bool slow;
        float delay;
        int timer;
        // The time the frame itself took, spent towards the smoothed times.
        float frame = 0.0f;
    };
    const Case cases[] = {
        {3, 5, 2, false, 16.666666f - 2 - 3, 11},   // period term wins
        {3, 30, 2, false, 28.0f, 28},               // the GPU is the bottleneck
        {3, 5, 2, true, 33.333332f - 2 - 3, 28},    // slow period
        {1, 60, 2, false, 40.0f, 40},               // clamped above
        {10, 5, 30, false, 0.0f, 0},                // late: no wait
        {30, 25, 0, false, 0.0f, 0, 30},            // a frame slower than the period: the next at once
        {30, 25, 0, true, 33.333332f - 30, 3, 30},  // ... unless the slow period is longer
        {3, 30, 1, false, 30.0f - 1 - 3, 26, 3},    // the GPU's time counts from the frame's start
        {3, 5, 2, false, 16.666666f - 2 - 3, 11, 3} // the period counts from the frame's end
    };
    for (const Case& c : cases) {
        RenderClock pacing;
        pacing.setSmoothedTimes(c.cpu, c.gpu);
        const float delay = pacing.frameDelay(c.interval, c.slow, c.frame);
        EXPECT_FLOAT_EQ(delay, c.delay) << c.cpu << " " << c.gpu << " " << c.interval << " " << c.slow << " " << c.frame;
        EXPECT_EQ(RenderClock::timerMs(delay), c.timer);
    }
}

TEST(Pacing, RequestDelayCountsFromTheLastFrameEnd)
{
    FakeClock clock;
    RenderClock pacing(clock.fn());
    // Before any frame the elapsed time is 0.
    pacing.setSmoothedTimes(3.0f, 5.0f);
    EXPECT_FLOAT_EQ(pacing.requestDelay(), 16.666666f - 3.0f);

    pacing.beginFrame();
    pacing.endFrame(5.0f);
    pacing.setSmoothedTimes(3.0f, 5.0f);
    clock.t += 2 * Ms;
    const float delay = pacing.requestDelay();
    EXPECT_FLOAT_EQ(delay, 11.666666f);
    EXPECT_EQ(RenderClock::timerMs(delay), 11);

    // Long after the last frame the delay goes negative: render at once.
    clock.t += 100 * Ms;
    EXPECT_LT(pacing.requestDelay(), 0.0f);
    EXPECT_EQ(RenderClock::timerMs(pacing.requestDelay()), 0);
    // The request period stays the normal one (no slow-mode argument), and a
    // huge smoothed time is clamped only by the timer conversion.
    pacing.setSmoothedTimes(1.0f, 500.0f);
    EXPECT_GT(pacing.requestDelay(), 40.0f);
    EXPECT_EQ(RenderClock::timerMs(pacing.requestDelay()), 40);
}
