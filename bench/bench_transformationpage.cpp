// The transformation page on a group of 50 shapes, on a real render thread:
// 100 moves of the Radial Glow Thickness editor, each of which writes the
// thickness of all six structure effects (the controls group copies the
// value into the five other Thickness editors, each writing its own
// effect), timed on the GUI thread per move, beside the six backend
// thickness setters called directly with the same values in the same run.
// Goal: within 1.5 times the direct setters.

#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "bench/benchcontext.h"
#include "bench/benchsequenceworld.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace OV2;
using OV2::bench::spinUntil;

namespace {

constexpr int kShapes = 50;
constexpr int kMoves = 100;

struct World
{
    bench::SequenceWorld base;
    std::unique_ptr<OV_EffectGroup_Transformation> page;
    OV_GroupContent* group = nullptr;
    bool ready = false;
};

World& world()
{
    static World w;
    return w;
}

bool setUp()
{
    World& w = world();
    if (w.ready)
        return true;
    if (!w.base.build(kShapes, 10, 0.1f, 1))
        return false;
    w.group = w.base.groups.front();
    bool on = false;
    w.group->groupEffectsBackend()->toggleEffect(Effect::StructRadialGlow, true, [&](bool) { on = true; });
    if (!spinUntil([&] { return on; }))
        return false;
    w.page = std::make_unique<OV_EffectGroup_Transformation>();
    w.page->show();
    w.base.gl->waitForPendingTasks();
    w.ready = true;
    return true;
}

// The value of move i, in editor units (0 to 10).
float moveValue(int i)
{
    return 1.0f + float(i % 80) * 0.1f;
}

void BM_RadialGlowThicknessMoves(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("the group could not be set up");
        return;
    }
    World& w = world();
    OV_Widget_SlidersMode* thickness = w.page->structureEditors(0).thickness;
    GroupEffectsBackend& effects = *w.group->groupEffectsBackend();
    double pageSeconds = 0.0;
    double directSeconds = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMoves; ++i)
            thickness->setValue(moveValue(i));
        pageSeconds += double(timer.nsecsElapsed()) * 1e-9;
        w.base.gl->waitForPendingTasks();

        timer.restart();
        for (int i = 0; i < kMoves; ++i) {
            const float v = moveValue(i) * 0.01f;
            effects.setRadialGlowThickness(v);
            effects.setWireFrameThickness(v);
            effects.setRoundTripThickness(v);
            effects.setStrokesThickness(v);
            effects.setOrigamiThickness(v);
            effects.setElasticThickness(v);
        }
        directSeconds += double(timer.nsecsElapsed()) * 1e-9;
        w.base.gl->waitForPendingTasks();
    }
    const double moves = double(state.iterations()) * kMoves;
    state.counters["page_ms_per_move"] = pageSeconds / moves * 1e3;
    state.counters["setters_ms_per_move"] = directSeconds / moves * 1e3;
    state.counters["ratio"] = pageSeconds / directSeconds;
    std::printf("transformation page: %.4f ms per Thickness move, six setters %.4f ms, ratio %.2f (goal 1.5)\n",
                pageSeconds / moves * 1e3, directSeconds / moves * 1e3, pageSeconds / directSeconds);
}

BENCHMARK(BM_RadialGlowThicknessMoves)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGLBenchmarks(argc, argv, [] {
        World& w = world();
        w.page.reset();
        w.base.release();
    });
}
