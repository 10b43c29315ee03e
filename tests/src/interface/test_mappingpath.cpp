// The stroke over a map: which shapes it collects, in which order, what
// activation and deactivation forget, and the replay of stored positions.
#include "src/interface/mappingpath.h"

#include "src/interface/support_pathfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV2::test {
namespace {

// Draws strokes from fixed points over the fixture's map and checks the two records a path keeps:
// the positions as given, and the ids of the shapes they hit. A path is activated with a map, then
// started, then extended; starting clears both records, while ending only stops the drawing.
// Activating again or deactivating also clears them, and the constructor taking positions does the
// whole sequence at once. Each test runs in two modes, with and without a graphics thread, so
// created shapes are waited for before a stroke looks for them.
TEST_P(MappingPathTest, StrokeCollectsCrossedShapesOnceInFirstHitOrder)
{
    MappingPath path;
    path.activate(map.get());
    // The start point counts as a position and is tested for shapes itself: A is found here,
    // before any addPosition.
    path.startPath(InA);
    EXPECT_TRUE(path.isDrawing());
    for (Coordinates p : {Between, InB, InA, InAandC})
        path.addPosition(p);

    // C is met last, inside the overlap; A twice but listed once.
    EXPECT_EQ(path.mappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{A, B, C}));
    // Positions keep their repeats, InA twice, unlike the shape list.
    EXPECT_EQ(path.positions(), (std::vector<Coordinates>{InA, Between, InB, InA, InAandC}));

    // Ending keeps the stroke; a new start discards it.
    path.endPath();
    EXPECT_FALSE(path.isDrawing());
    EXPECT_TRUE(path.isActive());
    EXPECT_EQ(path.mappingGeoObjectIDs().size(), 3u);
    path.startPath(InB);
    EXPECT_EQ(path.mappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{B}));
    EXPECT_EQ(path.positions(), (std::vector<Coordinates>{InB}));
}

TEST_P(MappingPathTest, ShapeFilterKeepsRefusedShapesOut)
{
    MappingGeoObjectBlueprint player;
    player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player.pointsCoordinates = square(0.1f, 0.3f, 0.6f);
    const MappingGeoObjectID P = create(player);
    ASSERT_TRUE(shape(P)->isPlayer());
    // Creating the player may leave work pending; the strokes below need it finished to hit the
    // shape.
    manager->waitForPendingTasks();

    struct Case
    {
        const char* name;
        // Returns true for a shape to keep. An empty filter accepts them all.
        MappingPath::ShapeFilter filter;
        std::vector<MappingGeoObjectID> expected;
    };
    const std::vector<Case> cases = {
        {"no filter", {}, {B, P}},
        {"players refused", [](const MappingGeoObject& s) { return !s.isPlayer(); }, {B}},
        {"curves refused", [](const MappingGeoObject& s) { return s.isPlayer(); }, {P}},
    };
    for (const Case& c : cases) {
        // The filter is given at construction, so each case needs a path of its own.
        MappingPath path(c.filter);
        path.activate(map.get());
        path.startPath(Between);
        path.addPosition(InB);
        EXPECT_EQ(path.mappingGeoObjectIDs(), c.expected) << c.name;
    }
}

TEST_P(MappingPathTest, ActivationAndDeactivationForgetTheStroke)
{
    MappingPath path;
    EXPECT_FALSE(path.isActive());
    EXPECT_EQ(path.mapping(), nullptr);

    // Reactivating after a finished stroke, and deactivating during one.
    for (bool reactivate : {true, false}) {
        path.activate(map.get());
        path.startPath(InA);
        path.addPosition(InB);
        if (reactivate) {
            path.endPath();
            // Activating with the map already attached is not a no-op: it still drops the finished
            // stroke.
            path.activate(map.get());
        } else {
            // No endPath() before this: deactivation has to cope with a stroke in progress.
            path.deactivate();
        }
        EXPECT_TRUE(path.positions().empty()) << reactivate;
        EXPECT_TRUE(path.mappingGeoObjectIDs().empty()) << reactivate;
        EXPECT_EQ(path.isActive(), reactivate);
        EXPECT_EQ(path.mapping(), reactivate ? map.get() : nullptr);
    }
}

TEST_P(MappingPathTest, ContainsCrossedShapesOnlyWhileActive)
{
    ShapeView viewA(shape(A), map->mappingID());
    ShapeView viewB(shape(B), map->mappingID());
    ShapeView viewC(shape(C), map->mappingID());
    // The same shape number seen through another map's view.
    ShapeView otherMapsA(shape(A), MappingID(map->mappingID().value() + 1));

    MappingPath path;
    path.activate(map.get());
    path.startPath(InA);
    path.addPosition(InB);
    EXPECT_TRUE(path.containsMappingGeoObject(viewA));
    EXPECT_TRUE(path.containsMappingGeoObject(viewB));
    // C overlaps A, but InA lies outside the overlap, so C is not met.
    EXPECT_FALSE(path.containsMappingGeoObject(viewC));
    EXPECT_FALSE(path.containsMappingGeoObject(otherMapsA));

    path.endPath();
    EXPECT_TRUE(path.containsMappingGeoObject(viewA));
    EXPECT_TRUE(path.containsMappingGeoObject(viewB));

    path.activate(map.get());
    EXPECT_FALSE(path.containsMappingGeoObject(viewA));
    EXPECT_FALSE(path.containsMappingGeoObject(viewB));

    path.startPath(InA);
    path.addPosition(InB);
    path.deactivate();
    EXPECT_FALSE(path.containsMappingGeoObject(viewA));
    EXPECT_FALSE(path.containsMappingGeoObject(viewB));
}

TEST_P(MappingPathTest, ReplayEqualsTheManualStroke)
{
    // InAandC comes before InA, so a single point finds two shapes, and A is listed before C. The
    // closing InB adds a position but no id.
    const std::vector<Coordinates> stroke = {InB, Between, InAandC, InA, InB};
    MappingPath manual;
    manual.activate(map.get());
    manual.startPath(stroke.front());
    for (size_t i = 1; i < stroke.size(); ++i)
        manual.addPosition(stroke[i]);

    const MappingPath replayed(map.get(), stroke);
    EXPECT_TRUE(replayed.isActive());
    // The replay starts the stroke and does not end it, which matches the manual path above.
    EXPECT_TRUE(replayed.isDrawing());
    EXPECT_EQ(replayed.mapping(), map.get());
    EXPECT_EQ(replayed.positions(), manual.positions());
    EXPECT_EQ(replayed.mappingGeoObjectIDs(), manual.mappingGeoObjectIDs());
    EXPECT_EQ(replayed.mappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{B, A, C}));

    // The filter applies to the replay as well.
    const MappingPath filtered(map.get(), stroke, [this](const MappingGeoObject& s) { return s.id() != A; });
    EXPECT_EQ(filtered.mappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{B, C}));

    // Without a first position there is nothing to start, so the path stays inactive and does not
    // even keep the map it was given.
    const MappingPath empty(map.get(), {});
    EXPECT_FALSE(empty.isActive());
    EXPECT_FALSE(empty.isDrawing());
    EXPECT_EQ(empty.mapping(), nullptr);
    EXPECT_TRUE(empty.positions().empty());
    EXPECT_TRUE(empty.mappingGeoObjectIDs().empty());
}

TEST_P(MappingPathTest, MapDeletedWhileAttachedIsForgotten)
{
    auto other = std::make_unique<Mapping>();
    other->setMappingID(MappingID(7));
    // Passed on below as a raw pointer; this local keeps the blueprint alive until the creation
    // has reported back.
    auto square1 = polygon(square(-0.6f, 0.2f, 0.4f));
    bool created = false;
    other->addObjectsFromBlueprints([&](SharedMGOIDVec, std::function<void()>) { created = true; }, {square1.get()});
    // Creation reports through the callback, possibly later, so the test waits for the flag before
    // using the shape.
    ASSERT_TRUE(spinUntil([&] { return created; }));
    manager->waitForPendingTasks();

    MappingPath path;
    path.activate(other.get());
    path.startPath(InA);
    // Makes sure the stroke really hit the map, so that the single id checked at the end is one
    // collected before the deletion.
    ASSERT_EQ(path.mappingGeoObjectIDs().size(), 1u);
    other.reset();
    // Null, not a dangling pointer: the path notices that its map is gone without being
    // deactivated.
    EXPECT_EQ(path.mapping(), nullptr);
    // Still recorded, without asking the deleted map.
    path.addPosition(InB);
    EXPECT_EQ(path.positions().size(), 2u);
    // InB adds a position, but with no map there is nothing to hit. The id found earlier stays.
    EXPECT_EQ(path.mappingGeoObjectIDs().size(), 1u);
}

// Runs each test of the suite twice; the parameter selects the mode.
INSTANTIATE_TEST_SUITE_P(Modes, MappingPathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Readable suffixes in place of gtest's default 0 and 1: false is the
                             // graphics thread, true the single thread.
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });

} // namespace
} // namespace OV2::test
