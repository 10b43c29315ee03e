#include "support_playbackrecorder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace OV2;
using OV2::test::waitFor;

// Controller threads, the GUI and the auto-pilot all reach the engine while
// its clock runs: tempo, bar resets, timed calls and display requests from
// several threads at once.
TEST(PlaybackEngineThreads, CallsFromManyThreadsWhileTheClockRuns)
{
    FakeTempoSession link;
    link.delayMs = 1;
    SequenceDisplayerPrivate engine(&link);
    PlaybackRecorder recorder(engine);
    SequenceBackend one(SceneID(1)), two(SceneID(2));
    engine.setBpm(999);

    constexpr int threads = 4, perThread = 50;
    std::atomic<int> fired {0}, completions {0};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const int id = engine.startTimedCall(1000, [] {});
                engine.restartTimedCall(id, i % 5, [&] { ++fired; });
                const int other = engine.startTimedCall(1, [&] { ++fired; });
                engine.cancelTimedCall(other);
                if (i % 10 == 0)
                    engine.setBpm(900 + t);
                if (i % 7 == 0)
                    engine.resetBar();
                engine.requestDisplay(i % 2 ? &one : &two, Beats {4, 1}, [&](bool) { ++completions; });
                (void)engine.globalBeat();
                (void)engine.displayedSequence();
            }
        });
    for (auto& c : callers)
        c.join();
    // Each restarted call fires once; each cancelled one never does (a
    // cancel that comes after its firing would add to the count, so the
    // count is at least the restarted calls and at most all of them).
    ASSERT_TRUE(waitFor([&] { return fired >= threads * perThread && completions == threads * perThread; }))
        << fired << " " << completions;
    EXPECT_LE(fired, 2 * threads * perThread);
    EXPECT_GE(engine.bpm(), 900);
}
