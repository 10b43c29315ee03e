// The transformation page on a group of 50 shapes, on a real render thread:
// 100 moves of the shown Radial Glow Thickness editor, each of which writes
// the thickness of all six structure effects (the controls group copies the
// value into the five other Thickness editors, each writing its own
// effect), timed on the GUI thread per move, beside the six backend
// thickness setters called directly with the same values in the same run.
// Goal: within 1.5 times the direct setters.

#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "bench/benchcontext.h"
#include "bench/benchsequenceworld.h"

#include <QStackedWidget>
#include <QTabWidget>

#include <benchmark/benchmark.h>

using namespace OV2;

namespace {

constexpr int kShapes = 50;
constexpr int kMoves = 100;

bench::PageWorld<OV_EffectGroup_Transformation>& world()
{
    static bench::PageWorld<OV_EffectGroup_Transformation> w;
    return w;
}

// The value of move i, in editor units (0 to 10).
float moveValue(int i)
{
    return 1.0f + float(i % 80) * 0.1f;
}

void BM_RadialGlowThicknessMoves(benchmark::State& state)
{
    auto& w = world();
    if (!w.setUp(kShapes, Effect::StructRadialGlow)) {
        state.SkipWithError("the group could not be set up");
        return;
    }
    // The page as the operator drags the editor: the Structure tab on Radial
    // Glow's page, its Thickness section open. The five editors that follow
    // it are on the hidden pages.
    w.page->form()->tabWidget_transformation->setCurrentIndex(1);
    w.page->form()->stackedWidget_structure->setCurrentIndex(0);
    w.page->form()->widget_structureRadialGlowThicknessCategory->setUnfolded(true);
    OV_Widget_SlidersMode* thickness = w.page->structureEditors(0).thickness;
    if (!thickness->isVisible()) {
        state.SkipWithError("the Thickness editor is not shown");
        return;
    }
    GroupEffectsBackend& effects = *w.effects;
    bench::MovesBesideSetters timing;
    for (auto _ : state)
        timing.round(
            state, w.base, kMoves, [&](int i) { thickness->setValue(moveValue(i)); },
            [&](int i) {
                const float v = moveValue(i) * 0.01f;
                effects.setRadialGlowThickness(v);
                effects.setWireFrameThickness(v);
                effects.setRoundTripThickness(v);
                effects.setStrokesThickness(v);
                effects.setOrigamiThickness(v);
                effects.setElasticThickness(v);
            });
    timing.report(state, "transformation page, Thickness moves", 1.5);
}

BENCHMARK(BM_RadialGlowThicknessMoves)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGLBenchmarks(argc, argv, [] { world().release(); });
}
