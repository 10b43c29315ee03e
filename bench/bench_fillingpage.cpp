// The filling page's Inside fill editor moved 100 times on a group of 50
// shapes: each move writes the Inside fill and, through the page's fill
// group, the fills of Outside, Corner, Swipe Solo, Swipe Global and Stairs
// (six setters). Beside it in the same run, the six backend setters called
// directly with the same values. Goal: the page within 1.5x the setters.

#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "bench/benchcontext.h"
#include "bench/benchsequenceworld.h"

#include <QCoreApplication>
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
    std::unique_ptr<OV_EffectGroup_Filling> page;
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
    // The Inside fill is on, so its writes reach every shape's look.
    bool on = false;
    w.group->groupEffectsBackend()->toggleEffect(Effect::FillInside, true, [&](bool) { on = true; });
    if (!spinUntil([&] { return on; }))
        return false;
    w.page = std::make_unique<OV_EffectGroup_Filling>();
    w.page->show();
    w.ready = true;
    return true;
}

void BM_InsideFillMovesBesideTheSixSetters(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no group");
        return;
    }
    World& w = world();
    GroupEffectsBackend& fx = *w.group->groupEffectsBackend();
    OV2::LearnableDoubleSpinBox* box = w.page->insideFill->numberBox();
    double page = 0.0, direct = 0.0;
    std::size_t moves = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMoves; ++i)
            box->setValue(float(10 + (i % 80)));
        page += double(timer.nsecsElapsed()) * 1e-9;
        state.PauseTiming();
        QCoreApplication::processEvents();
        w.base.gl->waitForPendingTasks();
        timer.restart();
        for (int i = 0; i < kMoves; ++i) {
            const float v = float(10 + (i % 80)) * 0.01f;
            fx.setFillInsidePercentage(v);
            fx.setFillOutsidePercentage(v);
            fx.setFillCornerPercentage(v);
            fx.setFillSwipeSoloPercentage(v);
            fx.setFillSwipeGlobalPercentage(v);
            fx.setFillStairsPercentage(v);
        }
        direct += double(timer.nsecsElapsed()) * 1e-9;
        QCoreApplication::processEvents();
        w.base.gl->waitForPendingTasks();
        state.ResumeTiming();
        moves += kMoves;
    }
    state.counters["page_us_per_move"] = page / double(moves) * 1e6;
    state.counters["setters_us_per_move"] = direct / double(moves) * 1e6;
    state.counters["ratio_to_setters"] = page / direct;
    std::printf("filling page: %.1f us a move, six setters %.1f us, ratio %.2f\n", page / double(moves) * 1e6,
                direct / double(moves) * 1e6, page / direct);
}
BENCHMARK(BM_InsideFillMovesBesideTheSixSetters)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGLBenchmarks(argc, argv, [] {
        World& w = world();
        w.page.reset();
        w.base.release();
    });
}
