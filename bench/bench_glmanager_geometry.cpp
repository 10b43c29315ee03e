// What a handle drag costs through the GL manager, with a real render
// thread. The caller only pays for the post (a copy of the arguments and a
// queue push): the re-tessellation runs on the render thread. The round
// trip adds that work, which for a curve is the two segments around the
// moved point and so must not grow with the number of points.

#include "src/appearance/blankappearance.h"
#include "src/core/glmanager.h"
#include "src/geometry/curve.h"
#include "bench/benchcontext.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV2;

std::vector<Coordinates> circle(int n)
{
    std::vector<Coordinates> points;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        points.emplace_back(std::cos(a), std::sin(a));
    }
    return points;
}

struct Fixture
{
    explicit Fixture(int anchors) : manager(std::make_unique<GLManager>(false))
    {
        std::atomic<quint32> given{0};
        manager->addGeoObject([&](GeoObjectID g) { given = g.value(); }, new Curve(circle(anchors)));
        manager->waitForPendingTasks();
        id = GeoObjectID(given.load());
    }
    std::unique_ptr<GLManager> manager;
    GeoObjectID id;
};

// Anchor 0 is handle 1; it moves back and forth a little.
Coordinates dragPosition(std::int64_t step)
{
    return {1.0f + 0.01f * float(step % 16), 0.0f};
}

void BM_HandleMovePostOnly(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    std::int64_t step = 0;
    for (auto _ : state) {
        f.manager->setHandleCoordinates(f.id, HandleID(1), dragPosition(step++), {});
        if (step % 64 == 0) {
            state.PauseTiming();
            f.manager->waitForPendingTasks();
            state.ResumeTiming();
        }
    }
    f.manager->waitForPendingTasks();
}
// A fixed count: the caller is far faster than the render side, which would
// otherwise be handed millions of drags to work through.
BENCHMARK(BM_HandleMovePostOnly)->Arg(100)->Arg(1000)->Iterations(2048);

void BM_HandleMoveRoundTrip(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    std::int64_t step = 0;
    for (auto _ : state) {
        f.manager->setHandleCoordinates(f.id, HandleID(1), dragPosition(step++), {});
        f.manager->waitForPendingTasks();
    }
}
BENCHMARK(BM_HandleMoveRoundTrip)->Arg(100)->Arg(1000)->Arg(10000);

void BM_TranslateRoundTrip(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    float sign = 1.0f;
    for (auto _ : state) {
        f.manager->translateGeoObject(f.id, Coordinates(0.001f * sign, 0.0f), {});
        f.manager->waitForPendingTasks();
        sign = -sign;
    }
}
BENCHMARK(BM_TranslateRoundTrip)->Arg(100)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen surface, the render thread's timers and deferred
    // deletions need one.
    QGuiApplication app(argc, argv);
    // Scene objects draw their masks with the plain look, as in the application.
    OV2::installDefaultSceneLook();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double hundred = reporter.median("BM_HandleMoveRoundTrip/100");
    for (const char* n : {"1000", "10000"}) {
        const double many = reporter.median(std::string("BM_HandleMoveRoundTrip/") + n);
        if (hundred > 0.0 && many > 0.0)
            std::printf("handle move round trip at %s points to 100 points: %.2f\n", n, many / hundred);
    }
    benchmark::Shutdown();
    return 0;
}
