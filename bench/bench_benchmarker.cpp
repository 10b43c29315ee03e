// Cost of one benchmark sample: the disabled path must be a single test, the
// enabled one an append under the lock into room reserved up front (a ring
// once the kept samples are full) with the running statistics of its
// values, printed against the plain form of that append (the same sample
// into a reserved vector under a std::mutex) measured in the same run.

#include "app/benchmarker.h"

#include "bench/benchcontext.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>

#include <mutex>
#include <vector>

namespace {

std::unique_ptr<OV2::Benchmarker> makeBenchmarker(bool enabled)
{
    static QByteArray program("Orvane");
    static QByteArray argument = ("--benchmark=" + QDir::tempPath() + "/orvane-bench-unused").toLocal8Bit();
    char* argv[] = {program.data(), argument.data(), nullptr};
    return std::make_unique<OV2::Benchmarker>(enabled ? 2 : 1, argv);
}

void BM_AddTimestampDisabled(benchmark::State& state)
{
    auto benchmarker = makeBenchmarker(false);
    const QVariantMap values{{"cpu_time_msec", 1.0}};
    for (auto _ : state)
        benchmarker->addTimestamp(QStringLiteral("glworker_fps"), values);
}
BENCHMARK(BM_AddTimestampDisabled);

void BM_AddTimestampEnabled(benchmark::State& state)
{
    auto benchmarker = makeBenchmarker(true);
    benchmarker->createRecord(QStringLiteral("glworker_fps"), {}, OV2::computeRecordsStatistics, 216000);
    const QVariantMap values{{"cpu_time_msec", 1.0}};
    for (auto _ : state)
        benchmarker->addTimestamp(QStringLiteral("glworker_fps"), values);
    // The folder is never written: the records stay in memory.
}
BENCHMARK(BM_AddTimestampEnabled)->Iterations(200000);

void BM_PlainAppendUnderMutex(benchmark::State& state)
{
    std::mutex mutex;
    OV2::Benchmarker::Records samples;
    samples.reserve(216000);
    const QVariantMap values{{"cpu_time_msec", 1.0}};
    qint64 time = 0;
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(mutex);
        samples.append({++time, values});
    }
    benchmark::DoNotOptimize(samples.data());
}
BENCHMARK(BM_PlainAppendUnderMutex)->Iterations(200000);

void BM_ComputeRecordsStatistics(benchmark::State& state)
{
    OV2::Benchmarker::Records samples;
    for (int i = 0; i < state.range(0); ++i)
        samples.append({i, {{"cpu_time_msec", i * 0.5}, {"gpu_time_msec", i * 0.25}}});
    for (auto _ : state)
        benchmark::DoNotOptimize(OV2::computeRecordsStatistics(samples));
}
BENCHMARK(BM_ComputeRecordsStatistics)->Arg(1000)->Arg(100000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("one recorded sample / plain append under a mutex", "BM_AddTimestampEnabled",
                        "BM_PlainAppendUnderMutex");
    benchmark::Shutdown();
    return 0;
}
