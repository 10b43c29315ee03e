// The filling page's shown Inside fill editor moved 100 times on a group of 50
// shapes: each move writes the Inside fill and, through the page's fill
// group, the fills of Outside, Corner, Swipe Solo, Swipe Global and Stairs
// (six setters). Beside it in the same run, the six backend setters called
// directly with the same values. Goal: the page within 1.5x the setters.

#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_foldablesection.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "bench/benchcontext.h"
#include "bench/benchsequenceworld.h"

#include <benchmark/benchmark.h>

using namespace OV2;

namespace {

constexpr int kShapes = 50;
constexpr int kMoves = 100;

bench::PageWorld<OV_EffectGroup_Filling>& world()
{
    static bench::PageWorld<OV_EffectGroup_Filling> w;
    return w;
}

// The value of move i, in editor units (percent).
float moveValue(int i)
{
    return float(10 + (i % 80));
}

void BM_InsideFillMovesBesideTheSixSetters(benchmark::State& state)
{
    auto& w = world();
    // The Inside fill is on, so its writes reach every shape's look.
    if (!w.setUp(kShapes, Effect::FillInside)) {
        state.SkipWithError("no group");
        return;
    }
    // The page as the operator moves the editor: the Special tab on the
    // Inside page; the five editors that follow it are on hidden pages.
    w.page->showCategory(EffectType::Special);
    w.page->setSpecialMode(int(Effect::FillInside));
    GroupEffectsBackend& fx = *w.effects;
    OV2::LearnableDoubleSpinBox* box = w.page->insideFill->numberBox();
    // Its box opens, as the operator opens it to reach the editor.
    for (OV_FoldableSection* section : w.page->foldableBoxes())
        if (section->isAncestorOf(box))
            section->setUnfolded(true);
    if (!box->isVisible()) {
        state.SkipWithError("the Inside fill editor is not shown");
        return;
    }
    bench::MovesBesideSetters timing;
    for (auto _ : state)
        timing.round(
            state, w.base, kMoves, [&](int i) { box->setValue(moveValue(i)); },
            [&](int i) {
                const float v = moveValue(i) * 0.01f;
                fx.setFillInsidePercentage(v);
                fx.setFillOutsidePercentage(v);
                fx.setFillCornerPercentage(v);
                fx.setFillSwipeSoloPercentage(v);
                fx.setFillSwipeGlobalPercentage(v);
                fx.setFillStairsPercentage(v);
            });
    timing.report(state, "filling page, Inside fill moves", 1.5);
}
BENCHMARK(BM_InsideFillMovesBesideTheSixSetters)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGLBenchmarks(argc, argv, [] { world().release(); });
}
