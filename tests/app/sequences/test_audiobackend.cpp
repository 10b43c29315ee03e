// The null playback device: it consumes its periods at real speed, and a
// stop ends its thread at once, in the middle of a period's wait.

#include "app/sequences/audiobackend.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace OV2;
using OV2::test::spinUntil;

TEST(NullPlayback, ConsumesPeriodsAtItsRateAndStopsWithoutWaitingOutAPeriod)
{
    // 10 frames at 1,000 Hz: a period every 10 ms.
    std::atomic<int> periods{0};
    std::atomic<int> frames{0};
    std::unique_ptr<AudioStream> fast = AudioBackend::createNullPlayback(2, 1000, 10, [&](float* out, const float* in, int n) {
        if (out && !in)
            ++periods;
        frames += n;
    });
    ASSERT_TRUE(fast->start());
    EXPECT_TRUE(fast->isNullDevice());
    EXPECT_TRUE(spinUntil([&] { return periods.load() >= 5; })) << "the device goes on asking for periods";
    fast->stop();
    const int stopped = periods.load();
    EXPECT_EQ(frames.load(), stopped * 10);

    // A period of 100 s: the first callback comes at once, the stop in its
    // wait returns long before the period's end.
    std::atomic<int> calls{0};
    std::unique_ptr<AudioStream> slow =
        AudioBackend::createNullPlayback(2, 1, 100, [&](float*, const float*, int) { ++calls; });
    ASSERT_TRUE(slow->start());
    ASSERT_TRUE(spinUntil([&] { return calls.load() == 1; }));
    const auto before = std::chrono::steady_clock::now();
    slow->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(periods.load(), stopped) << "a stopped device calls no more";
}

// The device library keeps process-wide state while it lists devices (its
// PulseAudio layer, one main loop pointer for the whole process): the
// backend lists and opens devices one thread at a time, so the audio
// analysis listing its capture devices beside the audio engine opening
// its playback never crosses them.
TEST(RtAudioBackend, DevicesListedAndOpenedFromManyThreadsAtOnce)
{
    std::unique_ptr<AudioBackend> backend = AudioBackend::createDefault();
    if (!backend)
        GTEST_SKIP() << "no audio device library answers on this machine";
    constexpr int threads = 8, rounds = 6;
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                if ((t + r) % 2 == 0) {
                    backend->captureDeviceNames();
                } else {
                    QString error;
                    std::unique_ptr<AudioStream> stream =
                        backend->openPlayback(2, 48000, 256, [](float* out, const float*, int n) {
                            if (out)
                                std::fill(out, out + 2 * n, 0.0f);
                        }, &error);
                }
                ++done;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(done.load(), threads * rounds);
}
