// The canvas menu's update when the selection changes while it is open, on
// 500 shapes in 30 groups, beside building a plain QMenu with the same
// entries in the same run: the entries alone (the "Move to" list is made
// again when it shows), and with the "Move to" list made again (29 or 30
// entries, each a widget). Goal: within twice the plain menu, and under a
// quarter of a 60 fps frame.

#include "app/Actions/undoredostack.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/layers/sceneviewcontroller.h"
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
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effects;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
    std::unique_ptr<SceneViewController> layers;
    std::unique_ptr<OV_CanvasDrawWidget> canvas;
    MappingID mid;
    Mapping* map = nullptr;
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
    w.layers = std::make_unique<SceneViewController>();
    MappingManager::Services services = MappingManager::services();
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(std::move(services));
    MappingBlueprint record;
    for (int i = 0; i < kShapes; ++i) {
        auto b = std::make_unique<MappingGeoObjectBlueprint>();
        b->type = MappingGeoObjectBlueprint::CurveFromVertices;
        const float x = -1.5f + 3.0f * float(i % 25) / 25.0f;
        const float y = -0.9f + 1.8f * float(i / 25) / 20.0f;
        b->pointsCoordinates = {{x, y + 0.03f}, {x + 0.06f, y + 0.03f}, {x + 0.06f, y - 0.03f}, {x, y - 0.03f}};
        record.mappingGeoObjects.push_back(std::move(b));
    }
    bool done = false;
    w.maps->addMappingFromBlueprint(record, [&](MappingID id) {
        w.mid = id;
        done = true;
    });
    if (!spinUntil([&] { return done; }) || w.mid.isNull())
        return false;
    w.map = w.maps->mapping(w.mid);
    SceneID scene;
    w.gl->post([&] { scene = w.gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* sequence = w.sequences->addSequence(scene);
    sequence->setMappingId(w.mid);
    sequence->setInitialized(true);
    w.sequences->setEditedSequence(scene);
    std::vector<OV_GroupContent*> groups;
    for (int g = 1; g <= kGroups; ++g) {
        OV_GroupContent* made = nullptr;
        OV_GroupContent::createInSequence(*sequence, GroupID(g), QColor::fromHsv(g * 12, 200, 220),
                                          [&](OV_GroupContent* c) { made = c; });
        if (!spinUntil([&] { return made != nullptr; }))
            return false;
        groups.push_back(made);
    }
    sequence->setCurrentGroup(groups.front()->groupId);
    int added = 0, i = 0;
    for (const MappingGeoObjectID id : w.map->mappingGeoObjects().ids())
        groups[std::size_t(i++ % kGroups)]->addGroupObject(id, [&] { ++added; });
    if (!spinUntil([&] { return added == kShapes; }))
        return false;
    w.canvas = std::make_unique<OV_CanvasDrawWidget>();
    w.canvas->resize(1920, 1080);
    w.canvas->onResizedImpl(1920, 1080);
    w.ready = true;
    return true;
}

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
    if (!setUp()) {
        state.SkipWithError("no map");
        return;
    }
    World& w = world();
    OV_ClicMenu* menu = w.canvas->contextMenu();
    const std::vector<MappingGeoObjectID> ids = w.map->mappingGeoObjects().ids();
    double update = 0.0, plain = 0.0;
    std::size_t n = 0;
    for (auto _ : state) {
        // The selection grows by one shape of another group each time.
        w.maps->setMappingGeoObjectSelected(w.mid, ids[n % ids.size()], (n / ids.size()) % 2 == 0);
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
    return bench::runGLBenchmarks(argc, argv, [] {
        World& w = world();
        w.canvas.reset();
        w.layers.reset();
        w.sequences.reset();
        w.undo.reset();
        w.maps.reset();
        if (w.effects)
            resetEffectsRenderSide(w.effects.get());
        setMappingGLManager(nullptr);
        w.gl.reset();
    });
}
