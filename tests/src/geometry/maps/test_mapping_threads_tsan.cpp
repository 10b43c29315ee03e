// Map edits racing the render thread: shapes built, shared points dragged in
// many small steps, joined and split while the render thread applies the
// geometry commands and reports handle positions back. Every completion
// must run once on the GUI thread, and in the end every point must sit where
// its handles are.

#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

// One pass over a single map and a threaded manager: build and weld a row of shapes, flood the
// shared corners with moves, split and rejoin one of them, then compare both sides. Each stage
// waits for the completions of the one before where it depends on them, and the edits within a
// stage are posted back to back so that they overlap with the render thread's work.
TEST(MappingThreads, DragsJoinsAndSplitsStayInStepWithTheRenderSide)
{
    // The render steps are static state of GLWorker, so the previous ones are kept for the end,
    // and the new ones are installed before the manager is constructed.
    const GLWorker::RenderSteps previousSteps = GLWorker::renderSteps();
    GLWorker::RenderSteps steps;
    steps.createManagers = [](GLManager& m) { m.setSceneManager(std::make_shared<SceneManager>()); };
    steps.destroyManagers = [](GLManager& m) { m.setSceneManager(nullptr); };
    GLWorker::setRenderSteps(steps);
    auto gl = std::make_unique<GLManager>(false);
    ASSERT_FALSE(gl->isSingleThreaded());
    setMappingGLManager(gl.get());
    auto map = std::make_unique<Mapping>();
    map->setMappingID(MappingID(1));

    // A row of squares, each sharing its left edge with the previous one.
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> blueprints;
    for (int i = 0; i < 8; ++i) {
        auto b = std::make_unique<MappingGeoObjectBlueprint>();
        b->type = MappingGeoObjectBlueprint::CurveFromVertices;
        // Square 0 spans x from -0.8 to -0.6 and square 1 from -0.6 to -0.4, so neighbours have
        // two coincident corners to weld.
        const float x = -0.8f + 0.2f * float(i);
        b->pointsCoordinates = {{x, 0.1f}, {x + 0.2f, 0.1f}, {x + 0.2f, -0.1f}, {x, -0.1f}};
        blueprints.push_back(std::move(b));
    }
    bool created = false;
    map->addObjectsFromBlueprints([&](SharedMGOIDVec ids, std::function<void()>) { created = ids->size() == 8; },
                                  blueprints);
    ASSERT_TRUE(test::spinUntil([&] { return created; }));
    map->weldCoincidentPoints();

    std::vector<MappingPoint*> shared;
    // Eight squares in a row have seven common edges with two corners each, which gives the 14
    // points holding one handle per neighbouring curve.
    for (MappingPoint* p : map->mappingPoints())
        if (p->handles().size() == 2)
            shared.push_back(p);
    ASSERT_EQ(shared.size(), 14u);

    QThread* gui = QCoreApplication::instance()->thread();
    // Plain variables captured by reference: the wait for completed to reach started also keeps
    // them in use until the last expected completion has run.
    int started = 0, completed = 0;
    bool offThread = false;
    for (int step = 0; step < 40; ++step) {
        for (MappingPoint* p : shared) {
            // Even steps go down by 0.002 and odd ones up, so the corners jitter around their
            // place; 40 steps over 14 points request 560 moves.
            const Coordinates to = p->coordinates() + Coordinates(0.0f, step % 2 ? 0.002f : -0.002f);
            ++started;
            map->moveMappingPoint(p, to, true, {}, [&] {
                offThread = offThread || QThread::currentThread() != gui;
                ++completed;
            });
        }
        // Events are handled only at steps 0, 8, 16, 24 and 32, so moves pile up in between and
        // reports arrive while newer moves are still being posted.
        if (step % 8 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(test::spinUntil([&] { return completed == started; }));
    EXPECT_FALSE(offThread);

    // Split the first shared point off the selected shape, move it, join it back.
    const MappingGeoObjectID first = map->mappingGeoObjects().ids()[0];
    map->setMappingGeoObjectSelected(first, true, true, true);
    MappingPoint* p = shared.front();
    MappingPoint* fresh = map->splitMappingPoint(p, std::nullopt);
    ASSERT_NE(fresh, nullptr);
    int done = 0;
    map->moveMappingPoint(p, p->coordinates() + Coordinates(0.05f, 0), true, {}, [&] { ++done; });
    // The join is posted without waiting for the move's completion. The point p is named first and
    // is read again below, where it must hold both handles.
    map->connectMappingPoints(p->handleId, fresh->handleId);
    ASSERT_TRUE(test::spinUntil([&] { return done == 1; }));

    auto inStep = [&] {
        for (MappingPoint* q : map->mappingPoints())
            for (const MappingHandle& h : q->handles()) {
                // The guard lives for one handle: it covers the lookup and the read through the
                // returned reference, and is released before the next handle.
                ThreadAwareLocker guard;
                GeoObject* object = gl->geoObject(h.geoObjectId, guard);
                if (!object || !object->hasHandle(h.geoHandleId))
                    return false;
                const Coordinates g = object->handleCoordinatesRef(h.geoHandleId);
                if (std::abs(g.x - q->coordinates().x) > 1e-5f || std::abs(g.y - q->coordinates().y) > 1e-5f)
                    return false;
            }
        return true;
    };
    gl->waitForPendingTasks();
    // Polled because handle reports can still be on their way back to the points once the
    // manager's tasks are done. The tolerance of 1e-5 is far below one 0.002 step, so a single
    // lost move would show.
    EXPECT_TRUE(test::spinUntil(inStep));
    // The same comparison again, since the polled check yields only a bool; this one names the
    // point and kind that differ.
    for (MappingPoint* q : map->mappingPoints())
        for (const MappingHandle& h : q->handles()) {
            ThreadAwareLocker guard;
            GeoObject* object = gl->geoObject(h.geoObjectId, guard);
            const Coordinates g = object->handleCoordinatesRef(h.geoHandleId);
            EXPECT_NEAR(g.x, q->coordinates().x, 1e-5) << "point " << q->handleId.value() << " kind " << int(q->kind());
            EXPECT_NEAR(g.y, q->coordinates().y, 1e-5) << "point " << q->handleId.value() << " kind " << int(q->kind());
        }
    EXPECT_EQ(p->handles().size(), 2u);

    // The map goes first, while its manager is still set and alive, and the previous render steps
    // return only after the manager is destroyed.
    map.reset();
    setMappingGLManager(nullptr);
    gl.reset();
    GLWorker::setRenderSteps(previousSteps);
}

} // namespace
