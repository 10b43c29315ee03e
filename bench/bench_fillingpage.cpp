// The filling page's Inside fill editor moved 100 times on a group of 50
// shapes: each move writes the Inside fill and, through the page's fill
// group, the fills of Outside, Corner, Swipe Solo, Swipe Global and Stairs
// (six setters). Beside it in the same run, the six backend setters called
// directly with the same values. Goal: the page within 1.5x the setters.

#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "bench/benchcontext.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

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
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effects;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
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
    GLWorker::RenderSteps steps;
    steps.createManagers = [](GLManager& m) { m.setSceneManager(std::make_shared<SceneManager>()); };
    steps.destroyManagers = [](GLManager& m) { m.setSceneManager(nullptr); };
    GLWorker::setRenderSteps(steps);
    setRenderingResolution(QSize(1920, 1080));
    w.gl = std::make_unique<GLManager>();
    setMappingGLManager(w.gl.get());
    w.effects = std::make_shared<GLManagerEffectsRenderSide>(w.gl.get());
    setEffectsRenderSide(w.effects);
    w.maps = std::make_unique<MappingManager>();
    w.undo = std::make_unique<UndoRedoStack>();
    w.sequences = std::make_unique<SequenceManager>();
    MappingManager::Services services = MappingManager::services();
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(std::move(services));
    MappingBlueprint record;
    for (int i = 0; i < kShapes; ++i) {
        auto b = std::make_unique<MappingGeoObjectBlueprint>();
        b->type = MappingGeoObjectBlueprint::CurveFromVertices;
        const float x = -1.5f + 3.0f * float(i % 10) / 10.0f;
        const float y = -0.9f + 1.8f * float(i / 10) / 5.0f;
        b->pointsCoordinates = {{x, y + 0.05f}, {x + 0.1f, y + 0.05f}, {x + 0.1f, y - 0.05f}, {x, y - 0.05f}};
        record.mappingGeoObjects.push_back(std::move(b));
    }
    MappingID mid;
    bool done = false;
    w.maps->addMappingFromBlueprint(record, [&](MappingID id) {
        mid = id;
        done = true;
    });
    if (!spinUntil([&] { return done; }) || mid.isNull())
        return false;
    Mapping* map = w.maps->mapping(mid);
    SceneID scene;
    w.gl->post([&] { scene = w.gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* sequence = w.sequences->addSequence(scene);
    sequence->setMappingId(mid);
    sequence->setInitialized(true);
    w.sequences->setEditedSequence(scene);
    OV_GroupContent::createInSequence(*sequence, GroupID(1), QColor(Qt::red), [&](OV_GroupContent* c) { w.group = c; });
    if (!spinUntil([&] { return w.group != nullptr; }))
        return false;
    sequence->setCurrentGroup(w.group->groupId);
    int added = 0;
    for (const MappingGeoObjectID id : map->mappingGeoObjects().ids())
        w.group->addGroupObject(id, [&] { ++added; });
    if (!spinUntil([&] { return added == kShapes; }))
        return false;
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
        w.gl->waitForPendingTasks();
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
        w.gl->waitForPendingTasks();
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
        w.sequences.reset();
        w.undo.reset();
        w.maps.reset();
        if (w.effects)
            resetEffectsRenderSide(w.effects.get());
        setMappingGLManager(nullptr);
        w.gl.reset();
    });
}
