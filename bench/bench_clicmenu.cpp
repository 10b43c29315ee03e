// The canvas menu's update when the selection changes while it is open, on
// 500 shapes in 30 groups, beside building a plain QMenu with the same
// entries in the same run: the entries alone (the "Move to" list is made
// again when it shows), and with the "Move to" list made again (29 or 30
// entries, each a widget). Goal: within twice the plain menu, and under a
// quarter of a 60 fps frame.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/layers/sceneviewcontroller.h"
#include "bench/benchcontext.h"
#include "bench/benchsequenceworld.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <memory>

using namespace OV2;
using OV2::bench::spinUntil;

namespace {

constexpr int kShapes = 500;
constexpr int kGroups = 30;

struct World
{
    bench::SequenceWorld base;
    std::unique_ptr<SceneViewController> layers;
    std::unique_ptr<OV_CanvasDrawWidget> canvas;

    bool build()
    {
        if (!base.build(kShapes, 25, 0.06f, kGroups, [this] { layers = std::make_unique<SceneViewController>(); }))
            return false;
        canvas = std::make_unique<OV_CanvasDrawWidget>();
        OV_ClicMenu::installOn(canvas.get());
        canvas->resize(1920, 1080);
        QMetaObject::invokeMethod(canvas.get(), "onResizedImpl", Q_ARG(int, 1920), Q_ARG(int, 1080));
        return true;
    }
    void release()
    {
        canvas.reset();
        layers.reset();
        base.release();
    }
};

// The same entries as the canvas menu, with one per group, in a new menu.
void buildPlainMenu()
{
    QMenu menu;
    QMenu* add = menu.addMenu(QStringLiteral("Add Shape"));
    for (int i = 0; i < 10; ++i)
        add->addAction(QStringLiteral("Entry %1").arg(i));
    for (int i = 0; i < 30; ++i)
        menu.addAction(QStringLiteral("Entry %1").arg(i))->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_A + i % 20));
    QMenu* moveTo = menu.addMenu(QStringLiteral("Move to"));
    for (int g = 0; g < kGroups; ++g)
        moveTo->addAction(QStringLiteral("Group %1").arg(g));
    benchmark::DoNotOptimize(menu.actions().size());
}

void BM_ClicMenuUpdateOnSelectionChange(benchmark::State& state)
{
    World* world = bench::builtWorld<World>();
    if (!world) {
        state.SkipWithError("no map");
        return;
    }
    World& w = *world;
    auto* menu = qobject_cast<OV_ClicMenu*>(w.canvas->contextMenu());
    if (!menu) {
        state.SkipWithError("no canvas menu");
        return;
    }
    const std::vector<MappingGeoObjectID> ids = w.base.map->mappingGeoObjects().ids();
    double update = 0.0, plain = 0.0;
    std::size_t n = 0;
    for (auto _ : state) {
        // The selection grows by one shape of another group each time.
        w.base.maps->setMappingGeoObjectSelected(w.base.mid, ids[n % ids.size()], (n / ids.size()) % 2 == 0);
        QElapsedTimer timer;
        timer.start();
        menu->refresh();
        double spent = double(timer.nsecsElapsed()) * 1e-9;
        if (state.range(0) == 1) {
            // "Move to" made again too, as while it is open.
            timer.restart();
            menu->rebuildMoveTo();
            spent += double(timer.nsecsElapsed()) * 1e-9;
        }
        update += spent;
        state.PauseTiming();
        // What the event loop does between two selection changes.
        QCoreApplication::processEvents();
        timer.restart();
        buildPlainMenu();
        plain += double(timer.nsecsElapsed()) * 1e-9;
        state.ResumeTiming();
        ++n;
    }
    state.counters["update_ms"] = update / double(n) * 1e3;
    state.counters["plain_menu_ms"] = plain / double(n) * 1e3;
    state.counters["ratio_to_plain_menu"] = update / plain;
    state.counters["share_of_frame"] = (update / double(n)) / (1.0 / 60.0);
}
// Argument 0: the menu's entries; 1: with the "Move to" list made again.
BENCHMARK(BM_ClicMenuUpdateOnSelectionChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWorldBenchmarks<World>(argc, argv);
}
