// Quill::OpaqueList at 10^5 entries: add, lookup by identifier, removal.

#include "Quill/opaquelist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Times a list of 100,000 null pointers under insertion, lookup by identifier, membership test and
// removal. Each benchmark fills its list through the same helper, and lookup and random removal
// take the identifiers in shuffled order. Filling is itself the work measured for insertion;
// elsewhere it happens before the loop or while the timer is paused.
struct Tag {};
using BenchID = Quill::ID<Tag, quint32>;
using List = Quill::OpaqueList<BenchID, int*>;

List filled(int n)
{
    List list;
    for (int i = 0; i < n; ++i)
        list.add(nullptr);
    return list;
}

std::vector<BenchID> shuffledIds(const List& list)
{
    std::vector<BenchID> ids = list.ids();
    // The fixed seed gives the same visiting order on every run, so results stay comparable.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    return ids;
}

void BM_Add(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        // The list is built and destroyed inside the loop, so the time covers growth from empty
        // and teardown too.
        List list = filled(n);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Add)->Arg(100000);

void BM_Lookup(benchmark::State& state)
{
    const List list = filled(int(state.range(0)));
    const std::vector<BenchID> ids = shuffledIds(list);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.at(ids[i]));
        if (++i == ids.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lookup)->Arg(100000);

void BM_Contains(benchmark::State& state)
{
    const List list = filled(int(state.range(0)));
    quint32 probe = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.contains(BenchID(probe)));
        // 7919 shares no factor with 200000, so the probe takes every value from 0 to 199999 once
        // before repeating: after 197975 comes 5894.
        probe = (probe + 7919) % 200000; // half hits, half misses
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Contains)->Arg(100000);

// Removal walks the order vector, so it is linear in the list size; owners
// keep tens to hundreds of objects. Removing from the back is the cheap case.
void BM_RemoveFromBack(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        List list = filled(n);
        std::vector<BenchID> ids = list.ids();
        state.ResumeTiming();
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            benchmark::DoNotOptimize(list.remove(*it));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveFromBack)->Arg(100000);

void BM_RemoveRandom(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        List list = filled(n);
        std::vector<BenchID> ids = shuffledIds(list);
        // Keeps the first 1000 shuffled identifiers as the sample. The list must hold at least
        // that many, or resize would pad with default identifiers.
        ids.resize(1000);
        state.ResumeTiming();
        for (BenchID id : ids)
            benchmark::DoNotOptimize(list.remove(id));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RemoveRandom)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
