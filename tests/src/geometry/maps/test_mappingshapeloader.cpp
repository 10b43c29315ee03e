// The warp grid of a player built by a map (real GL manager, render thread
// and single-threaded): the 256 control-point records of the grid, of which
// only the grid shown has map points. The records outside it keep their
// point identifiers held back in the map, their places and locks, follow
// drags and transforms, get their points again when the grid shows them,
// and the player's record (save, undo) is the same as if every record had
// its point: every place where the render side has it, every identifier
// the one first given.

#include "src/geometry/bilinearpatch.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpoint.h"

#include "support/testsupport.h"
#include "support_blueprints.h"
#include "support_mapfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace OV2;

namespace {

constexpr quint32 firstGridId = 300;

class MappingShapeLoaderTest : public test::MapFixture
{
protected:
    // A player with a 3 x 2 grid, its first grid point pulled off the flat
    // grid, and every record naming its point identifier (300 onwards) and
    // its place (the records outside the grid anywhere, as a file that
    // showed other grids holds them).
    MappingGeoObjectBlueprint playerRecord() const
    {
        MappingGeoObjectBlueprint b = gridPlayer(3, 2);
        PlayerWarpBlueprint& warp = *b.warping;
        std::vector<HandleID> ids;
        for (quint32 k = 0; k < BilinearPatch::recordCount; ++k)
            ids.push_back(HandleID(firstGridId + k));
        for (int i = 0; i < 6; ++i)
            warp.coordinates.emplace_back(-0.5f + 0.5f * float(i % 3) + (i == 0 ? 0.1f : 0.0f),
                                          i < 3 ? 0.5f : -0.5f);
        for (quint32 k = 6; k < BilinearPatch::recordCount; ++k)
            warp.coordinates.emplace_back(-0.9f + 0.007f * float(k), 0.3f - 0.002f * float(k));
        warp.requestedMpids = ids;
        return b;
    }

    std::pair<unsigned, unsigned> gridSize(MappingGeoObject& s)
    {
        ThreadAwareLocker guard;
        auto* patch = dynamic_cast<BilinearPatch*>(s.lockedGeoObject(guard));
        return patch ? std::make_pair(patch->columns(), patch->rows()) : std::make_pair(0u, 0u);
    }

    // The grid shown has map points, the others none; every record keeps
    // its first identifier (held back while it has no point), and the
    // player's record holds every place where the render side has it.
    void expectGridState(MappingGeoObject& s, const char* step)
    {
        SCOPED_TRACE(step);
        manager->waitForPendingTasks();
        ASSERT_TRUE(test::spinUntil([&] { return pointsMatchHandles(); }));
        const auto [columns, rows] = gridSize(s);
        const std::size_t shown = std::size_t(columns) * rows;
        const auto& records = s.warpRecords();
        ASSERT_EQ(records.size(), std::size_t(BilinearPatch::recordCount));
        EXPECT_EQ(s.warpHandles().size(), shown);
        EXPECT_EQ(map->mappingPoints().size(), 4 + shown);
        for (std::size_t k = 0; k < records.size(); ++k) {
            const HandleID id(firstGridId + quint32(k));
            if (k < shown) {
                ASSERT_NE(records[k].point, nullptr) << k;
                EXPECT_EQ(records[k].point->handleId, id) << k;
                EXPECT_TRUE(records[k].point->isActive()) << k;
                EXPECT_EQ(map->mappingPoint(id), records[k].point) << k;
            } else {
                EXPECT_EQ(records[k].point, nullptr) << k;
                EXPECT_EQ(records[k].mpid, id) << k;
                EXPECT_TRUE(map->mappingPoints().isReserved(id)) << k;
                EXPECT_FALSE(map->mappingPoints().contains(id)) << k;
            }
        }
        const PlayerWarpBlueprint record = s.createPlayerBlueprint(false);
        EXPECT_EQ(record.nbHandlesX, columns);
        EXPECT_EQ(record.nbHandlesY, rows);
        ASSERT_EQ(record.coordinates.size(), records.size());
        ASSERT_TRUE(record.requestedMpids.has_value());
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ((*record.requestedMpids)[k], HandleID(firstGridId + quint32(k))) << k;
            const Coordinates g = handlePosition(s.geoObjectId(), HandleID(quint32(k + 1)));
            EXPECT_NEAR(record.coordinates[k].x, g.x, 1e-5) << k;
            EXPECT_NEAR(record.coordinates[k].y, g.y, 1e-5) << k;
        }
    }
};

TEST_P(MappingShapeLoaderTest, APlayerHasMapPointsOnlyForTheGridShownAndHoldsBackTheOtherIdentifiers)
{
    MappingGeoObject* s = shape(create(playerRecord()));
    ASSERT_NE(s, nullptr);
    expectGridState(*s, "loaded");
    for (MappingPoint* w : s->warpHandles()) {
        EXPECT_TRUE(w->locked);
    }
    EXPECT_NEAR(s->warpHandles()[0]->coordinates().x, -0.4f, 1e-5);

    // A shape made later takes none of the identifiers held back.
    MappingGeoObject* face = shape(create(*test::polygon(test::square(0.8f, 0.8f, 0.1f))));
    ASSERT_NE(face, nullptr);
    for (MappingPoint* p : face->points()) {
        EXPECT_FALSE(p->handleId.value() >= firstGridId && p->handleId.value() < firstGridId + 256)
            << p->handleId.value();
    }
}

TEST_P(MappingShapeLoaderTest, ResolutionChangesGiveAndTakeBackPointsAndKeepEveryRecord)
{
    const MappingGeoObjectID id = create(playerRecord());
    MappingGeoObject* s = shape(id);
    ASSERT_NE(s, nullptr);
    struct Step
    {
        int axis;
        int count;
        const char* name;
    };
    const Step steps[] = {{0, 5, "5 x 2"}, {1, 4, "5 x 4"}, {0, 2, "2 x 4"}, {1, 2, "2 x 2"},
                          {0, 16, "16 x 2"}, {1, 16, "16 x 16"}, {0, 3, "3 x 16"}, {1, 2, "3 x 2"}};
    for (const Step& step : steps) {
        map->setWarpingResolution(id, step.axis, step.count);
        expectGridState(*s, step.name);
    }
    runOnce([&](std::function<void()> done) { map->resetWarping(id, std::move(done)); });
    expectGridState(*s, "reset");
}

TEST_P(MappingShapeLoaderTest, DragsAndTransformsMoveTheRecordsOutsideTheGrid)
{
    const MappingGeoObjectID id = create(playerRecord());
    MappingGeoObject* s = shape(id);
    ASSERT_NE(s, nullptr);
    const PlayerWarpBlueprint before = s->createPlayerBlueprint(false);
    map->setMappingGeoObjectSelected(id, true, true, false);
    const Coordinates delta(0.125f, -0.25f);
    runOnce([&](std::function<void()> done) {
        map->translateSelection(delta, false, {}, {}, std::move(done));
    });
    expectGridState(*s, "dragged");
    const PlayerWarpBlueprint dragged = s->createPlayerBlueprint(false);
    for (std::size_t k = 0; k < before.coordinates.size(); ++k) {
        EXPECT_NEAR(dragged.coordinates[k].x, before.coordinates[k].x + delta.x, 1e-5) << k;
        EXPECT_NEAR(dragged.coordinates[k].y, before.coordinates[k].y + delta.y, 1e-5) << k;
    }
    // A record that comes back into the grid has its animation range moved
    // with the drag, as a point that stayed would.
    map->setWarpingResolution(id, 0, 4);
    const MappingPoint* back = s->warpRecords()[6].point;
    ASSERT_NE(back, nullptr);
    const MappingPoint* stayed = s->warpRecords()[0].point;
    float backLeft[2], backRight[2], stayedLeft[2], stayedRight[2];
    back->fixedRange(backLeft, backRight);
    stayed->fixedRange(stayedLeft, stayedRight);
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_NEAR(backLeft[axis], stayedLeft[axis], 1e-2) << axis;
        EXPECT_NEAR(backRight[axis], stayedRight[axis], 1e-2) << axis;
    }
    map->setWarpingResolution(id, 0, 3);

    runOnce([&](std::function<void()> done) {
        map->rotateMappingGeoObjects({id}, Coordinates(0.1f, 0.0f), 0.5f, std::move(done));
    });
    expectGridState(*s, "rotated");
    runOnce([&](std::function<void()> done) {
        map->scaleMappingGeoObjects({id}, Coordinates(0.0f, 0.1f), 1.5f, 0.75f, std::move(done));
    });
    expectGridState(*s, "scaled");
    map->setWarpingResolution(id, 1, 6);
    expectGridState(*s, "transformed, then 3 x 6");
}

TEST_P(MappingShapeLoaderTest, AWarpedGridRecordedAndRebuiltGivesTheSameRecord)
{
    const MappingGeoObjectID id = create(playerRecord());
    MappingGeoObject* s = shape(id);
    ASSERT_NE(s, nullptr);
    map->setWarpingResolution(id, 0, 6);
    MappingPoint* pulled = s->warpRecords()[7].point;
    ASSERT_NE(pulled, nullptr);
    int calls = 0;
    map->moveMappingPoint(pulled, pulled->coordinates() + Coordinates(0.05f, 0.03f), true, {}, [&] { ++calls; });
    ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    map->setWarpingResolution(id, 0, 4);
    expectGridState(*s, "warped");

    const std::unique_ptr<MappingGeoObjectBlueprint> first = s->createBlueprint(true);
    ASSERT_TRUE(first->warping.has_value());
    map->removeMappingGeoObject(id);
    manager->waitForPendingTasks();
    // The identifiers held back went with the player.
    for (quint32 k = 0; k < BilinearPatch::recordCount; ++k) {
        EXPECT_FALSE(map->mappingPoints().isReserved(HandleID(firstGridId + k))) << k;
        EXPECT_FALSE(map->mappingPoints().contains(HandleID(firstGridId + k))) << k;
    }

    MappingGeoObject* rebuilt = shape(create(*first));
    ASSERT_NE(rebuilt, nullptr);
    expectGridState(*rebuilt, "rebuilt");
    const std::unique_ptr<MappingGeoObjectBlueprint> second = rebuilt->createBlueprint(true);
    ASSERT_TRUE(second->warping.has_value());
    EXPECT_EQ(second->warping->nbHandlesX, first->warping->nbHandlesX);
    EXPECT_EQ(second->warping->nbHandlesY, first->warping->nbHandlesY);
    EXPECT_EQ(second->warping->requestedMpids, first->warping->requestedMpids);
    ASSERT_EQ(second->warping->coordinates.size(), first->warping->coordinates.size());
    for (std::size_t k = 0; k < first->warping->coordinates.size(); ++k) {
        EXPECT_NEAR(second->warping->coordinates[k].x, first->warping->coordinates[k].x, 1e-5) << k;
        EXPECT_NEAR(second->warping->coordinates[k].y, first->warping->coordinates[k].y, 1e-5) << k;
    }
    // The reversed record, as a mirrored copy takes it, reads the same grid.
    EXPECT_EQ(rebuilt->createPlayerBlueprint(true).coordinates.size(), std::size_t(4 * 2));
}

TEST_P(MappingShapeLoaderTest, TheLockOfTheRecordsOutsideTheGridReachesThePointsTheyGetBack)
{
    const MappingGeoObjectID id = create(playerRecord());
    MappingGeoObject* s = shape(id);
    ASSERT_NE(s, nullptr);
    for (const bool locked : {false, true, false}) {
        map->setMappingGeoObjectLocked(id, locked, false);
        map->setWarpingResolution(id, 1, 5);
        for (MappingPoint* w : s->warpHandles()) {
            EXPECT_EQ(w->locked, locked) << w->handleId.value();
        }
        map->setWarpingResolution(id, 1, 2);
        // Skipping the warp points leaves every record as it was.
        map->setMappingGeoObjectLocked(id, !locked, true);
        map->setWarpingResolution(id, 1, 5);
        for (MappingPoint* w : s->warpHandles()) {
            EXPECT_EQ(w->locked, locked) << w->handleId.value();
        }
        map->setWarpingResolution(id, 1, 2);
    }
}

TEST_P(MappingShapeLoaderTest, APointThatHoldsMoreThanItsPlaceStaysAMapPointOutsideTheGrid)
{
    const MappingGeoObjectID id = create(playerRecord());
    MappingGeoObject* s = shape(id);
    ASSERT_NE(s, nullptr);
    MappingPoint* faced = s->warpRecords()[5].point;
    ASSERT_NE(faced, nullptr);
    ASSERT_NE(faced->qmlBackend(), nullptr);
    map->setWarpingResolution(id, 0, 2);
    EXPECT_EQ(s->warpRecords()[5].point, faced);
    EXPECT_FALSE(faced->isActive());
    EXPECT_EQ(map->mappingPoint(HandleID(firstGridId + 5)), faced);
    EXPECT_EQ(s->warpRecords()[4].point, nullptr);
    EXPECT_EQ(s->warpHandles().size(), 5u);
    map->setWarpingResolution(id, 0, 3);
    EXPECT_EQ(s->warpRecords()[5].point, faced);
    EXPECT_TRUE(faced->isActive());
    expectGridState(*s, "back to 3 x 2");
}

INSTANTIATE_TEST_SUITE_P(Modes, MappingShapeLoaderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SingleThreaded" : "RenderThread");
                         });

} // namespace
