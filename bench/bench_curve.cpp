// Tessellation of a curve with many anchors: the full rebuild (both sample
// sets, inward normals, fan and ear clipping) and one handle drag, which
// resamples and re-orients only the two segments around the moved anchor.
//
// The drag benchmark also reports its cost as a fraction of a full rebuild
// ("drag_over_full"); the anchor counts show the whole drag (boxes,
// centroid, resampling, normals, vertex range) does not grow with the
// outline: the boxes grow with the moved handles, the even-odd probes of
// the normals go through the outline's band index, the centroid and the
// orientation are kept as running sums. The counters also give the work
// done per drag, which must stay flat as well.

#include "src/geometry/curve.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A wavy closed outline: a circle whose radius wobbles, with tangents along
// it, so the curve is not a polygon and has concave stretches.
std::vector<OV2::Coordinates> wavyRaw(int anchors)
{
    std::vector<OV2::Coordinates> raw;
    raw.reserve(std::size_t(anchors) * 3);
    const auto at = [anchors](int k) {
        const float a = 6.2831853f * float(k) / float(anchors);
        const float r = 0.8f + 0.1f * std::sin(7.0f * a);
        return OV2::Coordinates(r * std::cos(a), r * std::sin(a));
    };
    for (int k = 0; k < anchors; ++k) {
        const OV2::Coordinates p = at(k);
        const OV2::Coordinates q = at(k + 1);
        const OV2::Coordinates d = (at(k + 1) - at(k - 1)) * (1.0f / 6.0f);
        const OV2::Coordinates e = (at(k + 2) - at(k)) * (1.0f / 6.0f);
        raw.push_back(p);
        raw.push_back(p + d);
        raw.push_back(q - e);
    }
    return raw;
}

double secondsOfFullRebuild(OV2::Curve& curve)
{
    const auto start = std::chrono::steady_clock::now();
    const int rounds = 3;
    for (int i = 0; i < rounds; ++i)
        curve.rebuildTessellation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_FullTessellation(benchmark::State& state)
{
    std::unique_ptr<OV2::Curve> curve = OV2::Curve::fromRawBezierPoints(wavyRaw(int(state.range(0))));
    for (auto _ : state) {
        curve->rebuildTessellation();
        benchmark::DoNotOptimize(curve->samples().data());
    }
    state.counters["anchors"] = double(state.range(0));
}

void BM_HandleDrag(benchmark::State& state)
{
    const int anchors = int(state.range(0));
    std::unique_ptr<OV2::Curve> curve = OV2::Curve::fromRawBezierPoints(wavyRaw(anchors));
    const double full = secondsOfFullRebuild(*curve);
    // An anchor dragged back and forth: the second argument says where, in
    // twelfths of the way round (4: a third, where the outline climbs; 3:
    // the top, where it runs nearly level).
    auto it = curve->cubicBezierPoints().begin();
    std::advance(it, 3 * (anchors * int(state.range(1)) / 12));
    const OV2::HandleID anchor = it->handleId;
    const OV2::Coordinates home = it->coordinates;
    const OV2::Coordinates away = home + OV2::Coordinates(0.01f, -0.005f);
    bool out = false;
    curve->resetWork();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        out = !out;
        curve->setHandleCoordinates(anchor, out ? away : home);
        benchmark::DoNotOptimize(curve->samples().data());
    }
    const double perDrag = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / double(state.iterations());
    const OV2::GeometryWork& work = curve->work();
    const double drags = double(state.iterations());
    state.counters["anchors"] = double(anchors);
    state.counters["handles_read"] = double(work.handlesVisited) / drags;
    state.counters["outline_read"] = double(work.outlinePointsVisited) / drags;
    state.counters["edges_tested"] = double(work.edgesTested) / drags;
    state.counters["full_rebuild_us"] = full * 1e6;
    state.counters["drag_over_full"] = perDrag / full;
}

// The curve's own share of a drag: the handle's new position written, then
// the local resampling, orientation, centroid and vertex range, without
// the base's boxes and notifications.
void BM_CurveShareOfDrag(benchmark::State& state)
{
    const int anchors = int(state.range(0));
    std::unique_ptr<OV2::Curve> curve = OV2::Curve::fromRawBezierPoints(wavyRaw(anchors));
    auto it = curve->cubicBezierPoints().begin();
    std::advance(it, 3 * (anchors / 3));
    const OV2::HandleID anchor = it->handleId;
    const OV2::Coordinates home = it->coordinates;
    const OV2::Coordinates away = home + OV2::Coordinates(0.01f, -0.005f);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        curve->writeHandleCoordinates(anchor, out ? away : home);
        curve->retessellateAroundHandle(anchor);
        benchmark::DoNotOptimize(curve->vertexRange(anchor));
    }
    state.counters["anchors"] = double(anchors);
}

// A polygon curve (every tangent on its anchor) also keeps the 2-sample
// set, whose ear clipping is redone on every move of an anchor.
void BM_PolygonAnchorDrag(benchmark::State& state)
{
    const int anchors = int(state.range(0));
    std::vector<OV2::Coordinates> points;
    for (int k = 0; k < anchors; ++k) {
        const float a = 6.2831853f * float(k) / float(anchors);
        const float r = 0.8f + 0.1f * std::sin(7.0f * a);
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    OV2::Curve curve(points);
    const OV2::HandleID anchor = std::next(curve.cubicBezierPoints().begin(), 3 * (anchors / 3))->handleId;
    const OV2::Coordinates home = points[std::size_t(anchors / 3)];
    const OV2::Coordinates away = home * 0.99f;
    bool out = false;
    for (auto _ : state) {
        out = !out;
        curve.setHandleCoordinates(anchor, out ? away : home);
        benchmark::DoNotOptimize(curve.polygonTriangles().data());
    }
    state.counters["anchors"] = double(anchors);
}

// Building a curve from stored data: registering its handles must not
// rebuild the boxes once per handle.
void BM_CurveConstruction(benchmark::State& state)
{
    const std::vector<OV2::Coordinates> raw = wavyRaw(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<OV2::Curve> curve = OV2::Curve::fromRawBezierPoints(raw);
        benchmark::DoNotOptimize(curve.get());
    }
    state.counters["anchors"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_PolygonAnchorDrag)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveShareOfDrag)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullTessellation)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleDrag)->ArgsProduct({{100, 1000, 10000}, {4, 3}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveConstruction)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The curve's deferred re-centring uses timers, which need an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
