// Per-frame cost of the modulation plumbing: 10,000 LFOs registered with one
// ressource manager, each bound to its own float client, sampled and pushed
// by one tick of the sample clock, beside 10,000 plain sin evaluations in the
// same run. The heap allocations made inside the measured frames are counted
// (operator new is replaced in this program) and reported per frame: the
// steady state must allocate nothing.

#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/sinelfo.h"

#include "bench/benchcontext.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<long long> g_allocations{0};

constexpr int Count = 10000;

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace OV2;

struct Rig
{
    Rig()
    {
        clients.reserve(Count);
        for (int i = 0; i < Count; ++i) {
            const RessourceID id = manager.addRessource(new SineLFO(0.5f + 0.001f * i, 0.0f, 1.0f), true);
            clients.push_back(std::make_unique<RessourceClient>(
                RessourceClient::Float, [this](const AnyValue& v) { sink += *std::any_cast<float>(&v); }, false));
            manager.connect(id, clients.back().get(), false);
        }
    }
    ~Rig()
    {
        // Clients first: they detach from ressources that still exist.
        clients.clear();
    }

    RessourceManager manager;
    std::vector<std::unique_ptr<RessourceClient>> clients;
    float sink = 0.0f;
};

void BM_TenThousandLFOsSampledAndPushed(benchmark::State& state)
{
    Rig rig;
    double ms = 0.0;
    // Warm-up frames: any lazy growth happens here, not in the measure.
    for (int i = 0; i < 3; ++i)
        rig.manager.sampleClock()->tickAt(ms += 16.6667);
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        rig.manager.sampleClock()->tickAt(ms += 16.6667);
        ++frames;
    }
    const long long allocations = g_allocations.load() - before;
    benchmark::DoNotOptimize(rig.sink);
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
}
BENCHMARK(BM_TenThousandLFOsSampledAndPushed)->Unit(benchmark::kMicrosecond);

void BM_TenThousandPlainSin(benchmark::State& state)
{
    std::vector<float> frequencies(Count);
    for (int i = 0; i < Count; ++i)
        frequencies[std::size_t(i)] = 0.5f + 0.001f * i;
    double ms = 0.0;
    float sink = 0.0f;
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        ms += 16.6667;
        for (float f : frequencies) {
            const double x = ms * f * 0.001;
            const float phase = float(x - std::floor(x));
            sink += 0.5f + 0.5f * std::sin(6.2831855f * phase);
        }
        benchmark::DoNotOptimize(sink);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(g_allocations.load() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_TenThousandPlainSin)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("10,000 LFOs sampled and pushed / 10,000 plain sin", "BM_TenThousandLFOsSampledAndPushed",
                        "BM_TenThousandPlainSin");
    benchmark::Shutdown();
    return 0;
}
