#include <algorithm>
#include "app/sequences/beatclock.h"
#include "support_playbackrecorder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;
using OV2::test::waitFor;

namespace {

// The engine's private slot, reached as the sequence manager's signal
// reaches it.
void announceRemoval(SequenceDisplayerPrivate& engine, const SequenceBackend* seq)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&engine, "onSequenceAboutToBeDestroyed", Qt::DirectConnection,
                                          Q_ARG(const OV2::SequenceBackend*, seq)));
}

// An engine at 20 BPM: its first beat comes three seconds after a reset, so
// a test sees the signals of its own actions alone.
struct Engine
{
    explicit Engine(TempoSession* link = nullptr) : engine(link), recorder(engine)
    {
        engine.setRenderClockReset([this] { ++renderResets; });
        engine.setBpm(20);
        // The engine's own start (at 120) comes first on its thread.
        EXPECT_TRUE(waitFor([&] {
            for (const auto& ev : recorder.copy())
                if (ev.name == "bpm" && ev.value == 20)
                    return true;
            return false;
        }));
        recorder.clear();
    }
    SequenceDisplayerPrivate engine;
    PlaybackRecorder recorder;
    std::atomic<int> renderResets {0};
};

} // namespace

TEST(BeatClock, PeriodsClampsAndQuantumDelays)
{
    const struct
    {
        int bpm;
        std::int64_t periodMs;
        int stored;
    } tempi[] = {{120, 500, 120}, {130, 461, 130}, {999, 60, 999}, {20, 3000, 20}, {10, 3000, 20}, {5000, 60, 999}};
    for (const auto& t : tempi) {
        EXPECT_EQ(BeatClock::periodMs(t.bpm), t.periodMs) << t.bpm;
        EXPECT_EQ(BeatClock::clampBpm(t.bpm), t.stored) << t.bpm;
    }
    const struct
    {
        double phase, quantum, tempo;
        std::int64_t ms;
    } quanta[] = {{1.5, 4, 120, 1250}, {3.999, 4, 120, 0}, {0.0, 4, 120, 2000}, {1.0, 4, 90, 2000}};
    for (const auto& q : quanta)
        EXPECT_EQ(BeatClock::msToNextQuantum(q.phase, q.quantum, q.tempo), q.ms) << q.phase << " " << q.tempo;
}

// Deadlines count from the bar's start: a minute at 130 BPM holds exactly
// 130 beats, where whole-millisecond periods laid end to end would be 70 ms
// short.
TEST(BeatClock, AbsoluteDeadlinesDoNotDrift)
{
    const int bpm = 130;
    std::int64_t previous = 0;
    for (int n = 1; n <= bpm; ++n) {
        const std::int64_t at = BeatClock::beatOffsetNs(n, bpm);
        const std::int64_t step = at - previous;
        EXPECT_TRUE(step == 461538461 || step == 461538462) << n << ": " << step;
        previous = at;
    }
    EXPECT_EQ(BeatClock::beatOffsetNs(bpm, bpm), 60'000'000'000LL);
    const double averageMs = double(BeatClock::beatOffsetNs(bpm, bpm)) / bpm / 1e6;
    EXPECT_NEAR(averageMs, 461.54, 1.0);

    // A thread that wakes late resumes on the grid instead of catching up.
    const struct
    {
        std::int64_t sinceNs;
        std::int64_t next;
    } wakes[] = {{0, 1}, {-5, 1}, {499'999'999, 1}, {500'000'000, 2}, {1'730'000'000, 4}};
    for (const auto& w : wakes)
        EXPECT_EQ(BeatClock::nextBeatAfter(w.sinceNs, 120), w.next) << w.sinceNs;
}

TEST(PlaybackEngine, ATempoChangeClampsAndResetsTheBarFirst)
{
    Engine e;
    const struct
    {
        int asked, stored;
    } cases[] = {{10, 20}, {5000, 999}, {130, 130}};
    for (const auto& c : cases) {
        e.recorder.clear();
        const int resets = e.renderResets;
        e.engine.setBpm(c.asked);
        ASSERT_TRUE(waitFor([&] { return e.recorder.count("bpm") == 1; }));
        EXPECT_EQ(e.recorder.sequence(), "bar bpm:" + std::to_string(c.stored));
        EXPECT_EQ(e.engine.bpm(), c.stored);
        EXPECT_EQ(e.renderResets, resets + 1);
    }
}

TEST(PlaybackEngine, ABarResetRestartsTheCountAndAnnouncesOnlyAChange)
{
    Engine e;
    e.engine.resetBar();
    ASSERT_TRUE(waitFor([&] { return e.recorder.count("bar") == 1; }));
    EXPECT_EQ(e.recorder.count("beat"), 0); // already at 0: no beat change

    e.engine.setBpm(999);
    ASSERT_TRUE(waitFor([&] { return e.engine.globalBeat() >= 3; }));
    e.recorder.clear();
    e.engine.resetBar();
    ASSERT_TRUE(waitFor([&] { return e.recorder.count("bar") == 1; }));
    const auto events = e.recorder.copy();
    // The reset's own beat change (to 0) comes right before barReseted.
    bool sawZero = false;
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        sawZero |= events[i].name == "beat" && events[i].value == 0 && events[i + 1].name == "bar";
    EXPECT_TRUE(sawZero) << e.recorder.sequence(true);
    EXPECT_LT(e.engine.globalBeat(), 3);
}

// Real time: at 999 BPM forty beats take 40 × 60.06 ms.
TEST(PlaybackEngine, BeatsKeepTheirTempoInRealTime)
{
    Engine e;
    e.engine.setBpm(999);
    ASSERT_TRUE(waitFor([&] { return e.recorder.count("bar") == 1; }));
    ASSERT_TRUE(waitFor([&] { return e.recorder.count("beat") >= 41; }));
    std::vector<std::chrono::steady_clock::time_point> beats;
    for (const auto& ev : e.recorder.copy())
        if (ev.name == "beat")
            beats.push_back(ev.at);
    // The beats are scheduled on absolute times: one delivered late on a
    // loaded machine makes one long and one short interval, so the median
    // interval is the tempo, where the mean of the span would take the lag.
    std::vector<double> intervalsMs;
    for (std::size_t i = 1; i < beats.size(); ++i)
        intervalsMs.push_back(std::chrono::duration<double, std::milli>(beats[i] - beats[i - 1]).count());
    std::nth_element(intervalsMs.begin(), intervalsMs.begin() + intervalsMs.size() / 2, intervalsMs.end());
    const double medianMs = intervalsMs[intervalsMs.size() / 2];
    EXPECT_NEAR(medianMs, 60000.0 / 999.0, 2.0);
}

TEST(PlaybackEngine, TimedCallsStartRestartAndCancel)
{
    Engine e;
    std::atomic<int> first {0}, replaced {0}, cancelled {0}, sentinel {0};
    const int a = e.engine.startTimedCall(5000, [&] { ++first; });
    const int b = e.engine.startTimedCall(10, [&] { ++cancelled; });
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    e.engine.restartTimedCall(a, 20, [&] { ++replaced; });
    e.engine.cancelTimedCall(b);
    e.engine.restartTimedCall(12345, 1, [&] { ++cancelled; }); // unknown: ignored
    e.engine.startTimedCall(60, [&] { ++sentinel; });
    ASSERT_TRUE(waitFor([&] { return sentinel == 1; }));
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(cancelled, 0);

    // A fired call stays, ready to be armed again.
    e.engine.restartTimedCall(a, 1, [&] { ++replaced; });
    ASSERT_TRUE(waitFor([&] { return replaced == 2; }));
}

TEST(PlaybackEngine, WithoutASessionDisplaysSwitchAtOnce)
{
    Engine e;
    SequenceBackend one(SceneID(1)), two(SceneID(2)), draft(SceneID(3));
    draft.markAsDraft(true);
    std::vector<bool> results;
    auto done = [&](bool shown) { results.push_back(shown); };

    e.engine.requestDisplay(&one, Beats {4, 1}, done);
    e.engine.requestDisplay(&draft, Beats {4, 1}, done);
    e.engine.requestDisplay(&two, Beats {4, 1}, done);
    EXPECT_EQ(results, (std::vector<bool> {true, false, true}));
    EXPECT_EQ(e.engine.displayedSequence(), &two);
    EXPECT_EQ(e.recorder.sequence(), "displayed undisplayed:1 displayed");

    e.recorder.clear();
    announceRemoval(e.engine, &two);
    EXPECT_EQ(e.engine.displayedSequence(), nullptr);
    EXPECT_EQ(e.recorder.sequence(), "undisplayed:2 displayed");
}

TEST(PlaybackEngine, QuantisedRequestsSwitchAtTheBoundaryAndEveryCompletionRuns)
{
    FakeTempoSession link;
    Engine e(&link);
    SequenceBackend one(SceneID(1)), two(SceneID(2));
    std::mutex m;
    std::vector<std::pair<int, bool>> results;
    auto done = [&](int which) {
        return [&, which](bool shown) {
            std::lock_guard<std::mutex> lock(m);
            results.push_back({which, shown});
        };
    };
    auto resultCount = [&] {
        std::lock_guard<std::mutex> lock(m);
        return results.size();
    };

    link.delayMs = 5000;
    e.engine.requestDisplay(&one, Beats {4, 1}, done(1));
    ASSERT_TRUE(waitFor([&] { return e.recorder.count("pending") == 1; }));
    EXPECT_EQ(e.engine.displayedSequence(), nullptr);
    // A second request within the bar ends the first without showing it.
    link.delayMs = 30;
    e.engine.requestDisplay(&two, Beats {4, 1}, done(2));
    ASSERT_TRUE(waitFor([&] { return resultCount() == 2; }));
    EXPECT_EQ(e.engine.displayedSequence(), &two);
    EXPECT_EQ(link.lastQuantum, 4.0);
    EXPECT_EQ(results, (std::vector<std::pair<int, bool>> {{1, false}, {2, true}}));
    EXPECT_EQ(e.recorder.sequence(), "pending:1 pending:0 pending:2 pending:0 displayed");
    EXPECT_EQ(e.engine.pendingSceneId(), SceneID());

    // A sequence destroyed before its boundary is not shown, and its
    // completion still runs. Its owner announces its end first, as the
    // sequence manager does.
    auto doomed = std::make_unique<SequenceBackend>(SceneID(4));
    link.delayMs = 400;
    e.engine.requestDisplay(doomed.get(), Beats {4, 1}, done(3));
    EXPECT_EQ(e.engine.pendingSceneId(), SceneID(4));
    announceRemoval(e.engine, doomed.get());
    EXPECT_EQ(e.engine.pendingSceneId(), SceneID());
    doomed.reset();
    ASSERT_TRUE(waitFor([&] { return resultCount() == 3; }));
    EXPECT_EQ(results.back(), std::make_pair(3, false));
    EXPECT_EQ(e.engine.displayedSequence(), &two);
}

TEST(PlaybackEngine, TheEngineRunsOnTheAsioThread)
{
    Engine e;
    std::atomic<bool> named {false};
    e.engine.runOnAsioThread([&] { named = QThread::currentThread()->objectName() == QStringLiteral("Asio Thread"); });
    ASSERT_TRUE(waitFor([&] { return named.load(); }));
    EXPECT_FALSE(e.engine.isAsioThread());
}
