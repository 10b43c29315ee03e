#pragma once

// The fixture of the map tests: one map on a render side (a real Graphics
// Thread, or the GUI thread when the parameter is true), shapes built from
// records, and the check that every point lies where its handles are on the
// render side.

#include "src/core/glmanager.h"
#include "src/core/base/threadawarelocker.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace OV2::test {

class MapFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        manager = startMapRenderSide(GetParam());
        map = std::make_unique<Mapping>();
        map->setMappingID(MappingID(1));
    }
    void TearDown() override
    {
        map.reset();
        Mapping::setEditorAccess({});
        stopMapRenderSide(manager);
    }

    // Runs op with a completion and checks it runs once, on the GUI thread.
    void runOnce(const std::function<void(std::function<void()>)>& op)
    {
        int calls = 0;
        bool onGui = true;
        op([&] {
            ++calls;
            onGui = onGui && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        EXPECT_TRUE(spinUntil([&] { return calls > 0; }));
        manager->waitForPendingTasks();
        spinUntil([] { return false; }, 30);
        EXPECT_EQ(calls, 1) << "completion must run exactly once";
        EXPECT_TRUE(onGui);
    }

    // A player on the square of side 1 around the centre, with a warp grid
    // of the given columns and rows and neither places nor identifiers for
    // its grid points yet.
    static MappingGeoObjectBlueprint gridPlayer(quint32 columns, quint32 rows)
    {
        MappingGeoObjectBlueprint b;
        b.type = MappingGeoObjectBlueprint::PlayerFromCorners;
        b.pointsCoordinates = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
        PlayerWarpBlueprint warp;
        warp.nbHandlesX = columns;
        warp.nbHandlesY = rows;
        b.warping = warp;
        return b;
    }

    std::vector<MappingGeoObjectID> create(const std::vector<const MappingGeoObjectBlueprint*>& blueprints)
    {
        bool done = false;
        std::vector<MappingGeoObjectID> ids;
        map->addObjectsFromBlueprints(
            [&](SharedMGOIDVec result, std::function<void()>) {
                EXPECT_FALSE(done) << "batch callback called twice";
                done = true;
                ids = *result;
            },
            blueprints);
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return ids;
    }
    MappingGeoObjectID create(const MappingGeoObjectBlueprint& b) { return create({&b}).at(0); }
    MappingGeoObject* shape(MappingGeoObjectID id) { return map->mappingGeoObject(id); }

    Coordinates handlePosition(GeoObjectID id, HandleID handle)
    {
        ThreadAwareLocker guard;
        GeoObject* object = manager->geoObject(id, guard);
        return object && object->hasHandle(handle) ? object->handleCoordinatesRef(handle) : Coordinates(-999, -999);
    }
    Coordinates handlePosition(const MappingHandle& h) { return handlePosition(h.geoObjectId, h.geoHandleId); }

    // Every point lies where each of its handles is on the render side.
    bool pointsMatchHandles()
    {
        for (MappingPoint* p : map->mappingPoints())
            for (const MappingHandle& h : p->handles()) {
                const Coordinates g = handlePosition(h);
                if (std::abs(g.x - p->coordinates().x) > 1e-5f || std::abs(g.y - p->coordinates().y) > 1e-5f)
                    return false;
            }
        return true;
    }
    void expectPointsMatchHandles()
    {
        // Also past the render side's own deferred moves (see settleRenderSide).
        EXPECT_TRUE(settleRenderSide(*manager));
        // The render side reports handles it moved itself (tangents that
        // follow their vertex, a centre that follows the outline) through
        // queued calls.
        spinUntil([&] { return pointsMatchHandles(); });
        for (MappingPoint* p : map->mappingPoints())
            for (const MappingHandle& h : p->handles()) {
                const Coordinates g = handlePosition(h);
                EXPECT_NEAR(g.x, p->coordinates().x, 1e-5) << "point " << p->handleId.value();
                EXPECT_NEAR(g.y, p->coordinates().y, 1e-5) << "point " << p->handleId.value();
            }
    }

    // The deleted points put back; the points the restore handed back, once
    // it was seen to answer exactly once.
    std::shared_ptr<std::vector<MappingPoint*>> restore(const SharedDeletedPoints& records)
    {
        struct Answer
        {
            int calls = 0;
            std::shared_ptr<std::vector<MappingPoint*>> points;
        };
        auto answer = std::make_shared<Answer>();
        map->restoreDeletedPoints(records, [answer](std::shared_ptr<std::vector<MappingPoint*>> points) {
            ++answer->calls;
            answer->points = std::move(points);
        });
        EXPECT_TRUE(spinUntil([&] { return answer->calls > 0; }));
        manager->waitForPendingTasks();
        spinUntil([] { return false; }, 30);
        EXPECT_EQ(answer->calls, 1);
        return answer->points;
    }

    std::unique_ptr<GLManager> manager;
    std::unique_ptr<Mapping> map;
};

} // namespace OV2::test
