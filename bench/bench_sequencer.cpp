// The sequencer's clock and synchroniser: how fast timed calls are armed
// and fired, how steadily beats come, and how fast calls are encoded and
// decoded.

#include "app/sequences/playbackengine.h"
#include "netsync/datagram.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

using namespace OV2;
using Clock = std::chrono::steady_clock;

// Nanoseconds per item of each measure and of its baseline, filled by the
// runs and printed as ratios at the end (absolute times vary too much from
// machine to machine to compare).
namespace {
std::mutex g_resultsMutex;
// Only the pointer is stored, so a name has to outlive the list; the callers pass string literals.
// Entries are appended and never overwritten.
std::vector<std::pair<const char*, double>> g_nsPerItem;
void record(const char* name, double ns)
{
    std::lock_guard<std::mutex> lock(g_resultsMutex);
    g_nsPerItem.emplace_back(name, ns);
}
// Searches from the back, because the library may call a benchmark without a fixed iteration count
// several times while it settles on one, and each call records a value: the newest entry is the
// final, longest run. Names are compared by their text, since equal literals need not share an
// address. 0.0 means the measure never ran.
double lastOf(const char* name)
{
    std::lock_guard<std::mutex> lock(g_resultsMutex);
    for (auto it = g_nsPerItem.rbegin(); it != g_nsPerItem.rend(); ++it)
        if (std::string(it->first) == name)
            return it->second;
    return 0.0;
}
} // namespace

// 10,000 timed calls with delays from 0 to 9 ms, scheduled and all fired.
static void BM_TimedCallsScheduledAndFired(benchmark::State& state)
{
    SequenceDisplayerPrivate engine;
    constexpr int calls = 10000;
    // Taken after the engine is built, so its construction stays out of the recorded time.
    const auto start = Clock::now();
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        std::atomic<int> fired {0};
        // i % 10 spreads the calls evenly, 1,000 for each delay from 0 to 9 ms, with neighbouring
        // calls due at different times.
        for (int i = 0; i < calls; ++i)
            engine.startTimedCall(i % 10, [&] {
                if (++fired == calls) {
                    std::lock_guard<std::mutex> lock(m);
                    cv.notify_all();
                }
            });
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return fired == calls; });
    }
    state.SetItemsProcessed(state.iterations() * calls);
    // Five rounds of 10,000 calls divide the total by 50,000. As a round lasts until its 9 ms
    // calls have fired, the figure has a floor of about 9 ms / 10,000 = 900 ns per call, however
    // cheap the arming is.
    record("timed", std::chrono::duration<double, std::nano>(Clock::now() - start).count()
                        / double(state.iterations() * calls));
}
BENCHMARK(BM_TimedCallsScheduledAndFired)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the same 10,000 functions posted to the Asio Thread without a
// timer, the plain loop the timed calls are built on. The delays of the
// timed calls (up to 9 ms) are part of their cost.
static void BM_PostedCallsBaseline(benchmark::State& state)
{
    SequenceDisplayerPrivate engine;
    constexpr int calls = 10000;
    const auto start = Clock::now();
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        std::atomic<int> fired {0};
        for (int i = 0; i < calls; ++i)
            engine.runOnAsioThread([&] {
                if (++fired == calls) {
                    std::lock_guard<std::mutex> lock(m);
                    cv.notify_all();
                }
            });
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return fired == calls; });
    }
    state.SetItemsProcessed(state.iterations() * calls);
    // Divided exactly as for the timed calls, so that the two figures can be set against each
    // other as a ratio.
    record("posted", std::chrono::duration<double, std::nano>(Clock::now() - start).count()
                         / double(state.iterations() * calls));
}
BENCHMARK(BM_PostedCallsBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

// The lateness of each beat against its place on the grid of the bar, over
// 60 s at 120 BPM; median and p99 in microseconds.
static void BM_BeatJitter120Bpm60s(benchmark::State& state)
{
    for (auto _ : state) {
        SequenceDisplayerPrivate engine;
        std::mutex m;
        std::condition_variable cv;
        std::vector<Clock::time_point> beats;
        Clock::time_point barStart;
        // A direct connection runs the slot in the emitting thread at the moment of the signal. A
        // queued one would wait for an event loop, which this thread doesn't run while it sleeps
        // on the condition variable. A new bar moves the origin of the grid, so beats gathered
        // against the old one are dropped.
        QObject::connect(&engine, &SequenceDisplayerPrivate::barReseted, &engine, [&] {
            std::lock_guard<std::mutex> lock(m);
            barStart = Clock::now();
            beats.clear();
        }, Qt::DirectConnection);
        QObject::connect(&engine, &SequenceDisplayerPrivate::globalBeatChanged, &engine, [&](int beat) {
            std::lock_guard<std::mutex> lock(m);
            // Beat 0 is left out, which makes beats[0] the beat due one period after barStart.
            if (beat > 0)
                beats.push_back(Clock::now());
            cv.notify_all();
        }, Qt::DirectConnection);
        // Set once both slots are connected, so that no signal it brings about is missed.
        engine.setBpm(120);
        // Locked only after setBpm, as a direct slot run inside that call would need the same
        // mutex. It is then held to the end of the round, so beats and barStart stay still while
        // the figures are worked out.
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return beats.size() >= 120; });
        std::vector<double> lateUs;
        for (std::size_t k = 0; k < beats.size(); ++k) {
            // 120 BPM is one beat every 500 ms: beats[0] is due at 500 ms and beats[119] at 60,000
            // ms. Each is measured from the bar's start, not from the beat before, so drift adds
            // up and shows.
            const auto due = barStart + std::chrono::milliseconds(500 * (k + 1));
            // The absolute value counts an early beat as just as far off as a late one.
            lateUs.push_back(std::abs(std::chrono::duration<double, std::micro>(beats[k] - due).count()));
        }
        std::sort(lateUs.begin(), lateUs.end());
        const double median = lateUs[lateUs.size() / 2];
        // With 120 beats the index is 120 * 99 / 100 = 118, the second largest value; the median
        // above is index 60.
        const double p99 = lateUs[std::min(lateUs.size() - 1, lateUs.size() * 99 / 100)];
        // The jitter entries are in microseconds, unlike the others in the list.
        record("jitter_p99_us", p99);
        record("jitter_median_us", median);
        state.counters["median_us"] = median;
        state.counters["p99_us"] = p99;
        std::printf("beat jitter at 120 BPM over 60 s: median %.1f us, p99 %.1f us\n", median, p99);
    }
}
BENCHMARK(BM_BeatJitter120Bpm60s)->Unit(benchmark::kSecond)->Iterations(1);

// One fixed call shared by the encode, copy and decode runs, so they all work on the same content;
// its arguments are of three different types.
static netsync::Call sampleCall()
{
    netsync::Call call;
    call.key = netsync::makeFunctionKey(QStringLiteral("/setEditedSequence"));
    call.targetMicros = 1700000000000000LL;
    call.args = {std::uint32_t(42), netsync::makeIdentifier(QStringLiteral("computer")), true};
    return call;
}

static void BM_DatagramEncode(benchmark::State& state)
{
    // Built once outside the loop, so making the key and the identifier isn't timed.
    const netsync::Call call = sampleCall();
    const auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(netsync::encode(call));
    state.SetItemsProcessed(state.iterations());
    record("encode", std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(state.iterations()));
}

// Baseline: a byte array of the same size filled with one copy, the least
// any encoder does.
static void BM_DatagramCopyBaseline(benchmark::State& state)
{
    const QByteArray bytes = netsync::encode(sampleCall());
    const auto start = Clock::now();
    for (auto _ : state) {
        // Uninitialized skips the zero fill, so each byte is written once, by the memcpy. The
        // allocation is still part of every round.
        QByteArray copy(bytes.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), bytes.constData(), std::size_t(bytes.size()));
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
    record("copy", std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(state.iterations()));
}
BENCHMARK(BM_DatagramCopyBaseline);
BENCHMARK(BM_DatagramEncode);

static void BM_DatagramDecode(benchmark::State& state)
{
    const QByteArray bytes = netsync::encode(sampleCall());
    const auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(netsync::decode(bytes));
    state.SetItemsProcessed(state.iterations());
    record("decode", std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(state.iterations()));
}
BENCHMARK(BM_DatagramDecode);

static void BM_SignedDatagramDecode(benchmark::State& state)
{
    const QByteArray key("session key");
    // Signed once before timing starts, with the same key that the loop decodes with; only
    // decoding is measured.
    const QByteArray bytes = netsync::encodeSigned(sampleCall(), netsync::makeIdentifier(QStringLiteral("me")), key);
    const auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(netsync::decodeSigned(bytes, key));
    state.SetItemsProcessed(state.iterations());
    record("signed", std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(state.iterations()));
}
BENCHMARK(BM_SignedDatagramDecode);

int main(int argc, char** argv)
{
    // Lives until main returns, so the application object exists during all the runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints nothing if either side has no result, for instance when a benchmark filter left it
    // out; this also avoids dividing by zero. 1,200 ns against 300 ns prints 4.00.
    auto ratio = [](const char* what, const char* base) {
        const double b = lastOf(base);
        if (b > 0.0 && lastOf(what) > 0.0)
            std::printf("ratio %s / %s: %.2f\n", what, base, lastOf(what) / b);
    };
    ratio("timed", "posted");
    ratio("encode", "copy");
    ratio("decode", "copy");
    ratio("signed", "copy");
    // 500,000 is the beat period at 120 BPM in microseconds, the unit of the jitter entries: a p99
    // of 250 us prints 0.00050.
    if (lastOf("jitter_p99_us") > 0.0)
        std::printf("ratio beat jitter p99 / beat period: %.5f (median %.5f)\n", lastOf("jitter_p99_us") / 500000.0,
                    lastOf("jitter_median_us") / 500000.0);
    return 0;
}
