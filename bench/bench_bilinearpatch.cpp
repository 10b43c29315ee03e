// Warp grid edits on vertex grids of about 64 x 64: the players' 5 x 5
// control grid at resolution 64 (53 x 53 vertices), 8 x 8 at resolution 72
// (exactly 64 x 64) and the finest 16 x 16 (61 x 61). Measured: one
// control-point drag step (touches the four cells around the point only),
// a corner drag step (moves the whole mesh), and a change of the column
// count, resampled from the cached splines or rebuilt from scratch. Printed
// at the end, per grid: a control-point step against the corner step that
// recomputes the whole mesh (the local edit must cost a fraction of it), and
// the cached resampling against the rebuild.

#include "src/geometry/bilinearpatch.h"

#include "bench/benchcontext.h"

#include <benchmark/benchmark.h>

namespace {

using OV2::BilinearPatch;
using OV2::Coordinates;
using OV2::HandleID;

BilinearPatch makePatch(unsigned count, unsigned resolution = 64)
{
    return BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, count, count, resolution);
}

void gridSizes(benchmark::internal::Benchmark* b)
{
    b->Args({5, 64})->Args({8, 72})->Args({16, 64});
}

void BM_ControlPointMove(benchmark::State& state)
{
    const unsigned count = unsigned(state.range(0));
    BilinearPatch patch = makePatch(count, unsigned(state.range(1)));
    const unsigned middle = count / 2;
    const HandleID handle(middle * count + middle + 1);
    const Coordinates home = patch.handleCoordinates(handle);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        patch.setHandleCoordinates(handle, home + (out ? Coordinates(0.05f, 0.03f) : Coordinates(0, 0)));
        benchmark::DoNotOptimize(patch.vertices().data());
    }
    state.counters["vertices"] = double(patch.vertices().size());
}
BENCHMARK(BM_ControlPointMove)->Apply(gridSizes);

void BM_CornerMove(benchmark::State& state)
{
    BilinearPatch patch = makePatch(unsigned(state.range(0)), unsigned(state.range(1)));
    const HandleID corner(BilinearPatch::topRightHandle);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        patch.setHandleCoordinates(corner, out ? Coordinates(1.1f, 1.05f) : Coordinates(1, 1));
        benchmark::DoNotOptimize(patch.vertices().data());
    }
}
BENCHMARK(BM_CornerMove)->Apply(gridSizes);

// Stepping 5 <-> 9 columns with nothing moved in between reuses the splines.
void BM_ResolutionChangeCached(benchmark::State& state)
{
    BilinearPatch patch = makePatch(5);
    patch.setHandleCoordinates(HandleID(13), patch.handleCoordinates(HandleID(13)) + Coordinates(0, 0.2f));
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        patch.setWarpingResolutionAlongAxis(0, wide ? 9 : 5);
        benchmark::DoNotOptimize(patch.vertices().data());
    }
}
BENCHMARK(BM_ResolutionChangeCached);

// A move before each change drops the cache: splines are rebuilt each time.
void BM_ResolutionChangeRebuilt(benchmark::State& state)
{
    BilinearPatch patch = makePatch(5);
    const Coordinates home = patch.handleCoordinates(HandleID(1));
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        // A real move each time: a handle set where it already is may keep the cache.
        patch.setHandleCoordinates(HandleID(1), home + (wide ? Coordinates(0.01f, 0.0f) : Coordinates(0, 0)));
        patch.setWarpingResolutionAlongAxis(0, wide ? 9 : 5);
        benchmark::DoNotOptimize(patch.vertices().data());
    }
}
BENCHMARK(BM_ResolutionChangeRebuilt);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string grid : {"5/64", "8/72", "16/64"})
        reporter.printRatio("grid " + grid + ": control-point step / whole-mesh corner step",
                            "BM_ControlPointMove/" + grid, "BM_CornerMove/" + grid);
    reporter.printRatio("column change from cached splines / rebuilt", "BM_ResolutionChangeCached",
                        "BM_ResolutionChangeRebuilt");
    benchmark::Shutdown();
    return 0;
}
