// The transformation page on a group of 50 shapes, on a real render thread:
// 100 moves of the Radial Glow Thickness editor, each of which writes the
// thickness of all six structure effects (the controls group copies the
// value into the five other Thickness editors, each writing its own
// effect), timed on the GUI thread per move, beside the six backend
// thickness setters called directly with the same values in the same run.
// Goal: within 1.5 times the direct setters.

#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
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
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effects;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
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
    // A render thread that keeps scenes but draws nothing.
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
    OV_GroupContent::createInSequence(*sequence, 1, QColor(Qt::red), [&](OV_GroupContent* g) { w.group = g; });
    if (!spinUntil([&] { return w.group != nullptr; }))
        return false;
    sequence->setCurrentGroup(w.group->groupId);
    int added = 0;
    for (const MappingGeoObjectID id : map->mappingGeoObjects().ids())
        w.group->addGroupObject(id, [&] { ++added; });
    if (!spinUntil([&] { return added == kShapes; }))
        return false;
    bool on = false;
    w.group->groupEffectsBackend()->toggleEffect(Effect::StructRadialGlow, true, [&](bool) { on = true; });
    if (!spinUntil([&] { return on; }))
        return false;
    w.page = std::make_unique<OV_EffectGroup_Transformation>();
    w.page->show();
    w.gl->waitForPendingTasks();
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
        w.gl->waitForPendingTasks();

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
        w.gl->waitForPendingTasks();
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
        w.sequences.reset();
        w.undo.reset();
        w.maps.reset();
        if (w.effects)
            resetEffectsRenderSide(w.effects.get());
        setMappingGLManager(nullptr);
        w.gl.reset();
    });
}
