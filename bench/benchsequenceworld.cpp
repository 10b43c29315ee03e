#include "bench/benchsequenceworld.h"

#include "bench/benchcontext.h"
#include "src/core/glcoordinates.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinghandle.h"

namespace OV2::bench {

bool SequenceWorld::build(int shapes, int columns, float side, int groupCount, const std::function<void()>& beforeMap)
{
    GLWorker::RenderSteps steps;
    steps.createManagers = [](GLManager& m) { m.setSceneManager(std::make_shared<SceneManager>()); };
    steps.destroyManagers = [](GLManager& m) { m.setSceneManager(nullptr); };
    GLWorker::setRenderSteps(steps);
    setRenderingResolution(QSize(1920, 1080));
    gl = std::make_unique<GLManager>();
    setMappingGLManager(gl.get());
    effects = std::make_shared<GLManagerEffectsRenderSide>(gl.get());
    setEffectsRenderSide(effects);
    maps = std::make_unique<MappingManager>();
    undo = std::make_unique<UndoRedoStack>();
    sequences = std::make_unique<SequenceManager>();
    if (beforeMap)
        beforeMap();
    MappingManager::Services services = MappingManager::services();
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(std::move(services));

    const int rows = (shapes + columns - 1) / columns;
    const float half = side / 2.0f;
    MappingBlueprint record;
    for (int i = 0; i < shapes; ++i) {
        auto b = std::make_unique<MappingGeoObjectBlueprint>();
        b->type = MappingGeoObjectBlueprint::CurveFromVertices;
        const float x = -1.5f + 3.0f * float(i % columns) / float(columns);
        const float y = -0.9f + 1.8f * float(i / columns) / float(rows);
        b->pointsCoordinates = {{x, y + half}, {x + side, y + half}, {x + side, y - half}, {x, y - half}};
        record.mappingGeoObjects.push_back(std::move(b));
    }
    bool done = false;
    maps->addMappingFromBlueprint(record, [&](MappingID id) {
        mid = id;
        done = true;
    });
    if (!spinUntil([&] { return done; }) || mid.isNull())
        return false;
    map = maps->mapping(mid);
    SceneID scene;
    gl->post([&] { scene = gl->sceneManager()->addScene(SceneID()); }, true);
    sequence = sequences->addSequence(scene);
    sequence->setMappingId(mid);
    sequence->setInitialized(true);
    sequences->setEditedSequence(scene);
    for (int g = 1; g <= groupCount; ++g) {
        OV_GroupContent* made = nullptr;
        OV_GroupContent::createInSequence(*sequence, GroupID(g), QColor::fromHsv((g * 12) % 360, 200, 220),
                                          [&](OV_GroupContent* c) { made = c; });
        if (!spinUntil([&] { return made != nullptr; }))
            return false;
        groups.push_back(made);
    }
    if (groups.empty())
        return true;
    sequence->setCurrentGroup(groups.front()->groupId);
    int added = 0, i = 0;
    for (const MappingGeoObjectID id : map->mappingGeoObjects().ids())
        groups[std::size_t(i++ % groupCount)]->addGroupObject(id, [&] { ++added; });
    return spinUntil([&] { return added == shapes; });
}

void SequenceWorld::release()
{
    groups.clear();
    sequence = nullptr;
    map = nullptr;
    sequences.reset();
    undo.reset();
    maps.reset();
    if (effects)
        resetEffectsRenderSide(effects.get());
    setMappingGLManager(nullptr);
    gl.reset();
}

} // namespace OV2::bench
