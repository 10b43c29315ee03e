// Maps against a real GL manager (render thread, and again single-threaded):
// shapes built from records, their points and shared points, names,
// selection with its propagation and tangent locks and what a removal
// takes out of it, point queries, moves, joins and splits. After every edit
// the points must sit where their handles are on the render side.

#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"
#include "support_blueprints.h"
#include "support_mapfixture.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

using test::polygon;

using test::square;

// Runs each test body on the map the fixture builds anew, once per render side. Edits reach the
// geometry by way of the render side, so the tests wait for a completion before they read results,
// and many of them end with expectPointsMatchHandles to compare the map's points with the handles
// behind them.
class MappingTest : public test::MapFixture
{
protected:
    // Returns what moveMappingPoint answered at once, that is whether a move was started, not
    // where the point ended up. A refused move has to call its completion too, or the wait here
    // fails. The counter is a local captured by reference, so the helper waits for the completion
    // before it returns.
    bool move(MappingPoint* p, Coordinates to, bool force = false)
    {
        int calls = 0;
        const bool started = map->moveMappingPoint(p, to, force, {}, [&] { ++calls; });
        EXPECT_TRUE(test::spinUntil([&] { return calls > 0; }));
        // The condition never holds, so the event loop keeps turning until the time runs out. A
        // second completion still in the queue would arrive here and raise the count to 2.
        test::spinUntil([] { return false; }, 20);
        EXPECT_EQ(calls, 1) << "completion must run exactly once";
        return started;
    }
};

// A curve's points form one ring with a period of three: vertex, its outgoing tangent, then the
// incoming tangent of the next vertex. Four corners therefore give 12 entries, with vertices at 0,
// 3, 6 and 9 and tangents in between.
TEST_P(MappingTest, PolygonRecordBuildsVerticesTangentsAndCentreInCurveOrder)
{
    const auto b = polygon(square(0, 0, 0.5f));
    MappingGeoObject* s = shape(create(*b));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), QStringLiteral("Face 1"));
    // Has to stop the test on failure, since the loop and the lookups below index up to entry 11.
    ASSERT_EQ(s->points().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        MappingPoint* p = s->points()[i];
        EXPECT_EQ(p->kind(), i % 3 == 0 ? MappingPointKind::Vertex : MappingPointKind::Tangent) << i;
        if (p->kind() == MappingPointKind::Tangent) {
            EXPECT_FALSE(p->isActive()) << "polygon tangents lie on their vertex";
        }
    }
    // Vertex 0: incoming tangent is the last entry, outgoing the second.
    MappingPoint* v0 = s->points()[0];
    // The ring closes on itself: the tangent that arrives at vertex 0 stands at index 11, the one
    // that leaves it at index 1. The order in tangents() is incoming first, outgoing last.
    ASSERT_EQ(v0->tangents().size(), 2u);
    EXPECT_EQ(v0->tangents().front(), s->points()[11]);
    EXPECT_EQ(v0->tangents().back(), s->points()[1]);
    EXPECT_EQ(v0->coordinates(), Coordinates(0, 0));
    ASSERT_TRUE(s->hasCustomCenter());
    EXPECT_TRUE(s->customCenter()->locked) << "centres are hidden by default";
    // Twelve ring points and the centre. The centre is a point of the map but is not among the
    // shape's points().
    EXPECT_EQ(map->mappingPoints().size(), 13u);
    expectPointsMatchHandles();
}

TEST_P(MappingTest, RecordSettingsReachTheShapeAndTheRenderSide)
{
    // A triangle with real tangents, every tangent colinear (2), locked and named.
    MappingGeoObjectBlueprint b;
    b.type = MappingGeoObjectBlueprint::CurveFromBezierPoints;
    // Bézier records list the ring in the same order as the built shape, so the vertices are
    // entries 0, 3 and 6: (0, 0.5), (0.5, 0) and (-0.5, 0). The last entry, (-0.2, 0.5), is the
    // incoming tangent of the first vertex.
    b.pointsCoordinates = {{0, 0.5f}, {0.2f, 0.5f}, {0.5f, 0.2f}, {0.5f, 0}, {0.4f, -0.3f},
                           {-0.3f, -0.4f}, {-0.5f, 0}, {-0.5f, 0.3f}, {-0.2f, 0.5f}};
    // One value for each of the nine ring entries, vertices included, so that a value's index is
    // the index of its point.
    b.tangentSymmetries = std::vector<qint32>(9, 2);
    b.locked = true;
    b.name = QStringLiteral("Stage left");
    b.customCenter = Coordinates(0.05f, 0.05f);
    MappingGeoObject* s = shape(create(b));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), QStringLiteral("Stage left"));
    EXPECT_TRUE(s->locked());
    EXPECT_TRUE(s->customCenter()->locked);
    // Waited for rather than read at once, because the render side may still report a centre of
    // its own through a queued call before the requested one has settled.
    EXPECT_TRUE(test::spinUntil([&] { return s->customCenter()->coordinates() == Coordinates(0.05f, 0.05f); }));
    expectPointsMatchHandles();
    // The guard is handed to lockedGeoObject and stays alive as long as curve is read. The
    // position check comes before it because that check waits for the render side and takes guards
    // of its own.
    ThreadAwareLocker guard;
    auto* curve = dynamic_cast<Curve*>(s->lockedGeoObject(guard));
    ASSERT_NE(curve, nullptr);
    for (MappingPoint* p : s->points()) {
        EXPECT_TRUE(p->locked);
        if (p->kind() == MappingPointKind::Tangent) {
            EXPECT_EQ(p->tangentSymmetryMode(), 2);
            // The map's point and the curve each keep the symmetry mode, so both are compared. The
            // shape stands alone, hence each point has a single handle and front() is the one on
            // this curve.
            EXPECT_EQ(curve->tangentsSymmetry(p->handles().front().geoHandleId), 2);
        }
    }
}

TEST_P(MappingTest, BatchReportsIdsInRecordOrderAndDefaultNamesCountPerKind)
{
    auto a = polygon(square(0, 0, 0.2f));
    auto b = polygon(square(0.5f, 0, 0.2f));
    MappingGeoObjectBlueprint player;
    player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player.pointsCoordinates = {{-1, 1}, {0, 1}, {0, 0}, {-1, 0}};
    // The player stands between the two curves on purpose. If names were counted over all shapes,
    // the last one would be Face 3 instead of Face 2, and if results came back grouped by kind,
    // ids[1] would not be the player.
    const auto ids = create({a.get(), &player, b.get()});
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(shape(ids[0])->name(), QStringLiteral("Face 1"));
    EXPECT_EQ(shape(ids[1])->name(), QStringLiteral("Player 1"));
    EXPECT_EQ(shape(ids[2])->name(), QStringLiteral("Face 2"));
    EXPECT_EQ(shape(ids[2])->points()[0]->coordinates(), Coordinates(0.5f, 0));

    // Player: four unlocked corners in ring order, locked warp points, 5 x 5.
    MappingGeoObject* p = shape(ids[1]);
    ASSERT_EQ(p->points().size(), 4u);
    // The ring runs top left, top right, bottom right, bottom left. Index 2 is therefore the
    // bottom right corner (0, 0), whereas a row by row order would put (-1, 0) there.
    EXPECT_EQ(p->points()[2]->coordinates(), Coordinates(0, 0));
    EXPECT_FALSE(p->points()[0]->locked);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(p->warpHandles().empty());
    for (MappingPoint* w : p->warpHandles()) {
        EXPECT_TRUE(w->locked);
    }
    {
        ThreadAwareLocker guard;
        auto* patch = dynamic_cast<BilinearPatch*>(p->lockedGeoObject(guard));
        ASSERT_NE(patch, nullptr);
        // The record carries no warping at all, so 5 by 5 is the grid a player gets by default.
        EXPECT_EQ(patch->columns(), 5u);
        EXPECT_EQ(patch->rows(), 5u);
    }

    // An empty batch answers at once.
    bool called = false;
    // The flag becomes true only if the callback ran and its list was empty. It is read on the
    // next statement without turning the event loop, so an answer that came through the queue
    // would fail.
    map->addObjectsFromBlueprints([&](SharedMGOIDVec r, std::function<void()>) { called = r->empty(); },
                                  std::vector<const MappingGeoObjectBlueprint*>{});
    EXPECT_TRUE(called);
    expectPointsMatchHandles();
}

TEST_P(MappingTest, PlayerRecordRestoresGridPositionsIdsAndCrop)
{
    MappingGeoObjectBlueprint b = gridPlayer(3, 2);
    // Refers into the record itself, so what is set here is part of b when the shape is created,
    // and the loop after the creation can compare against the same values.
    PlayerWarpBlueprint& warp = *b.warping;
    warp.show = false;
    warp.displayedTextureArea = QRectF(0.1, 0.2, 0.5, 0.4);
    std::vector<HandleID> ids;
    for (int i = 0; i < 6; ++i) {
        // Grid points go row by row from the top. The first three have x = -0.4, 0 and 0.4 with y
        // near 0.45, the next three the same x with y near -0.45. The extra 0.01 per index makes
        // each height different: index 4 lies at (0, -0.41). Swapped rows and columns or a
        // mixed-up order would show.
        warp.coordinates.emplace_back(-0.4f + 0.4f * float(i % 3), (i < 3 ? 0.45f : -0.45f) + 0.01f * float(i));
        ids.push_back(HandleID(300 + quint32(i)));
    }
    warp.requestedMpids = ids;
    MappingGeoObject* s = shape(create(b));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isWarpingShown());
    EXPECT_EQ(s->cropArea(), QRectF(0.1, 0.2, 0.5, 0.4));
    // The list may hold more than the grid points, but these have to come first and in record
    // order, since index i is compared with record entry i.
    ASSERT_GE(s->warpHandles().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        MappingPoint* w = s->warpHandles()[std::size_t(i)];
        EXPECT_EQ(w->handleId, ids[std::size_t(i)]);
        EXPECT_TRUE(w->locked);
        EXPECT_NEAR(w->coordinates().x, warp.coordinates[std::size_t(i)].x, 1e-5);
        EXPECT_NEAR(w->coordinates().y, warp.coordinates[std::size_t(i)].y, 1e-5);
    }
    {
        ThreadAwareLocker guard;
        auto* patch = dynamic_cast<BilinearPatch*>(s->lockedGeoObject(guard));
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->columns(), 3u);
        EXPECT_EQ(patch->rows(), 2u);
    }
    expectPointsMatchHandles();
}

TEST_P(MappingTest, EllipseIsRightForAnyAxisLengths)
{
    // Half-axes 0.6 along x and 0.2 along y, centre (0.1, -0.1).
    MappingGeoObjectBlueprint e;
    e.type = MappingGeoObjectBlueprint::EllipseFromPoints;
    const Coordinates c(0.1f, -0.1f);
    // The four ends of the axes go round the ellipse: right, top, left, bottom. The two half-axes
    // differ by a factor of three, so a tangent length taken from the wrong axis cannot go
    // unnoticed as it would on a circle.
    e.pointsCoordinates = {c + Coordinates(0.6f, 0), c + Coordinates(0, 0.2f), c - Coordinates(0.6f, 0),
                           c - Coordinates(0, 0.2f)};
    MappingGeoObject* s = shape(create(e));
    ASSERT_NE(s, nullptr);
    std::vector<Coordinates> raw;
    {
        ThreadAwareLocker guard;
        auto* curve = dynamic_cast<Curve*>(s->lockedGeoObject(guard));
        ASSERT_NE(curve, nullptr);
        // Only the coordinates are copied while the guard is held. The arithmetic and the later
        // waits happen without it.
        for (const auto& p : curve->cubicBezierPoints())
            raw.push_back(p.coordinates);
    }
    ASSERT_EQ(raw.size(), 12u);
    // The middle of each quarter arc lies on the ellipse (Bézier error < 0.1 %).
    for (int k = 0; k < 4; ++k) {
        // Each arc takes its start vertex, two tangents and the next vertex. For k = 3 the entries
        // are 9, 10, 11 and 12 % 12 = 0, which closes the ring.
        const Coordinates p0 = raw[3 * k], c1 = raw[3 * k + 1], c2 = raw[3 * k + 2], p3 = raw[(3 * k + 3) % 12];
        // A cubic Bézier curve at t = 0.5 has the weights 1/8, 3/8, 3/8 and 1/8.
        const Coordinates mid = 0.125f * p0 + 0.375f * c1 + 0.375f * c2 + 0.125f * p3;
        const Coordinates d = mid - c;
        // Left side of the ellipse equation, 1 for a point on the outline. For the first arc d is
        // about (0.424, 0.141), which gives 0.5 + 0.5. Checking the ends alone would prove
        // nothing, as they are the record's own points.
        const float onEllipse = (d.x / 0.6f) * (d.x / 0.6f) + (d.y / 0.2f) * (d.y / 0.2f);
        EXPECT_NEAR(onEllipse, 1.0f, 2e-3f) << "arc " << k;
    }
    EXPECT_NEAR(s->customCenter()->coordinates().x, c.x, 1e-6);
    EXPECT_NEAR(s->customCenter()->coordinates().y, c.y, 1e-6);
    expectPointsMatchHandles();
}

TEST_P(MappingTest, RequestedIdsMakeSharedPointsAndAreNotTakenEarlier)
{
    // Two squares sharing their first vertex (id 50); the second asks for 2
    // for a tangent, which the shape built first (fresh ids) may not take.
    auto first = polygon(square(0.5f, 0.5f, 0.1f));
    auto a = polygon(square(0, 0, 0.3f));
    // A negative side turns the square over its first corner: its vertices are (0, 0), (-0.3, 0),
    // (-0.3, 0.3) and (0, 0.3). The two squares therefore touch in the origin and nowhere else.
    auto b = polygon(square(0, 0, -0.3f));
    std::vector<HandleID> ida, idb;
    // Thirteen ids, for the twelve ring points and the centre. The first square asks for 50 and
    // 101 to 112, the second for 50, 2 and 202 to 212, so 50 is the one id they have in common.
    for (quint32 i = 0; i < 13; ++i) {
        ida.push_back(HandleID(i == 0 ? 50 : 100 + i));
        idb.push_back(HandleID(i == 0 ? 50 : (i == 1 ? 2 : 200 + i)));
    }
    a->requestedMpids = ida;
    b->requestedMpids = idb;
    // The record without requested ids goes first, because it draws new ids while the others are
    // still waiting to be built. Ids asked for anywhere in the batch have to be set aside before
    // that, or it could take 2.
    auto all = create({first.get(), a.get(), b.get()});
    ASSERT_EQ(all.size(), 3u);
    const std::vector<MappingGeoObjectID> ids{all[1], all[2]};
    MappingPoint* shared = map->mappingPoint(HandleID(50));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->handles().size(), 2u);
    EXPECT_EQ(shape(ids[0])->points()[0], shared);
    EXPECT_EQ(shape(ids[1])->points()[0], shared);
    // The shared vertex carries the incoming and outgoing tangents of both shapes.
    EXPECT_EQ(shared->tangents().size(), 4u);
    ASSERT_NE(map->mappingPoint(HandleID(2)), nullptr);
    EXPECT_TRUE(map->mappingPoint(HandleID(2))->hasHandleForMappingGeoObject(ids[1]));

    // Moving the shared point moves both shapes' handles.
    EXPECT_TRUE(move(shared, Coordinates(0.05f, 0.05f), true));
    // Looks up the front handle in the first square, the shape that got this point earlier. The
    // other shape's handle is covered by the check of all points that follows.
    EXPECT_EQ(handlePosition(shape(ids[0])->geoObjectId(), shared->handles().front().geoHandleId),
              Coordinates(0.05f, 0.05f));
    expectPointsMatchHandles();
}

TEST_P(MappingTest, UniqueNamesStripOneNumberSuffixAndCompareLiterally)
{
    auto a = polygon(square(0, 0, 0.1f), QStringLiteral("Shape (3)"));
    auto b = polygon(square(0.3f, 0, 0.1f), QStringLiteral("A+[b]"));
    const auto ids = create({a.get(), b.get()});
    const MappingGeoObjectID none;
    // The suffix is stripped before the search for a free name, and plain Shape is not in use, so
    // no number is added.
    EXPECT_EQ(map->makeUniqueName(QStringLiteral("Shape (3)"), none), QStringLiteral("Shape"));
    // Naming a shape as the second argument leaves it out of the comparison, so a shape may keep
    // the name it already has, suffix included.
    EXPECT_EQ(map->makeUniqueName(QStringLiteral("Shape (3)"), ids[0]), QStringLiteral("Shape (3)"));
    // Read as a regular expression, A+[b] would match Ab but not itself, and the clash would be
    // missed. The name has to be compared character by character.
    EXPECT_EQ(map->makeUniqueName(QStringLiteral("A+[b]"), none), QStringLiteral("A+[b] (1)"));
    EXPECT_EQ(map->makeUniqueName(QStringLiteral("A+[c]"), none), QStringLiteral("A+[c]"));
    map->renameMappingGeoObject(ids[1], QStringLiteral("Shape"));
    EXPECT_EQ(shape(ids[1])->name(), QStringLiteral("Shape"));
    // The rename above made plain Shape taken. Counting starts again from the stripped name, so
    // the result is (1) and not a number following the 3.
    EXPECT_EQ(map->makeUniqueName(QStringLiteral("Shape (3)"), none), QStringLiteral("Shape (1)"));
    // The search ignores case and blanks anywhere in the text, unlike makeUniqueName.
    EXPECT_EQ(map->findMappingGeoObjectByName(QStringLiteral(" sha pe ")), shape(ids[1]));
    EXPECT_EQ(map->findMappingGeoObjectByName(QStringLiteral("nothing")), nullptr);
}

TEST_P(MappingTest, SelectionPropagatesBetweenPointsAndShapesAndDrivesTangentLocks)
{
    auto b = polygon(square(0, 0, 0.5f));
    const MappingGeoObjectID id = create(*b);
    MappingGeoObject* s = shape(id);
    const auto all = [](MappingPoint*) { return true; };
    QSignalSpy selection(map.get(), &Mapping::selectionChanged);

    // Vertex 1 selected: the four tangents around it unlock, others lock.
    MappingPoint* v1 = s->points()[3];
    ASSERT_TRUE(map->setMappingPointSelected(v1, true, true, all));
    for (std::size_t i = 0; i < 12; ++i) {
        MappingPoint* p = s->points()[i];
        if (p->kind() != MappingPointKind::Tangent)
            continue;
        // Vertex 1 is entry 3, with its own tangents at 2 and 4. Entries 1 and 5 are the far
        // tangents of the two edges that meet there, so all handles shaping those edges become
        // free, while 7, 8, 10 and 11 stay locked.
        const bool nearV1 = i == 1 || i == 2 || i == 4 || i == 5;
        EXPECT_EQ(p->locked, !nearV1) << "tangent " << i;
    }
    EXPECT_FALSE(s->selected());
    // Inactive tangents cannot be selected; an already selected point answers true silently.
    EXPECT_FALSE(map->setMappingPointSelected(s->points()[1], true, true, all));
    const int before = selection.count();
    EXPECT_TRUE(map->setMappingPointSelected(v1, true, true, all));
    EXPECT_EQ(selection.count(), before);

    // The last vertex selects the shape and its centre.
    for (std::size_t i : {0u, 6u, 9u})
        map->setMappingPointSelected(s->points()[i], true, true, all);
    // Selecting the vertices one by one has to give the same state as selecting the shape: the
    // centre joins the selection and loses its lock.
    EXPECT_TRUE(s->selected());
    EXPECT_TRUE(s->customCenter()->selected);
    EXPECT_FALSE(s->customCenter()->locked);
    EXPECT_EQ(map->selectedMappingGeoObjects().size(), 1u);
    EXPECT_FLOAT_EQ(map->selectedPointsBox().max.x, 0.5f);
    EXPECT_FLOAT_EQ(map->selectedPointsBox().min.y, -0.5f);

    // Deselecting one vertex deselects the shape but keeps the others.
    map->setMappingPointSelected(v1, false, true, all);
    EXPECT_FALSE(s->selected());
    EXPECT_TRUE(s->points()[0]->selected);
    EXPECT_TRUE(map->selectedMappingGeoObjects().empty());

    // Everything off: tangents locked, boxes collapse.
    EXPECT_TRUE(map->setAllSelected(false, false));
    EXPECT_TRUE(map->selectedMappingPoints().empty());
    for (MappingPoint* p : s->points()) {
        if (p->kind() == MappingPointKind::Tangent) {
            EXPECT_TRUE(p->locked);
        }
    }
    // An empty selection gives a box and a centre at the origin, so callers need no special case
    // for extreme start values.
    EXPECT_EQ(map->selectedPointsBox().max, Coordinates(0, 0));
    EXPECT_EQ(map->selectionCentre(), Coordinates(0, 0));
    // The result tells whether anything changed, not whether the request was valid.
    EXPECT_FALSE(map->setAllSelected(false, false)) << "nothing to deselect";
    EXPECT_TRUE(map->setAllSelected(true, false));
    for (MappingPoint* p : map->selectedMappingPoints()) {
        EXPECT_NE(p->kind(), MappingPointKind::Tangent);
    }
    EXPECT_TRUE(s->selected());
}

TEST_P(MappingTest, RectangleSelectionIsStrictAndSeparatesWarpPoints)
{
    MappingGeoObjectBlueprint player;
    player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player.pointsCoordinates = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    MappingGeoObject* p = shape(create(player));
    BoundingBox box;
    box.min = Coordinates(-0.6f, -0.6f);
    box.max = Coordinates(0.6f, 0.6f);
    map->selectMappingPointsInRectangle(box, {}, false);
    for (MappingPoint* c : p->points()) {
        EXPECT_TRUE(c->selected);
    }
    for (MappingPoint* w : p->warpHandles()) {
        EXPECT_FALSE(w->selected);
    }
    map->setAllSelected(false, false);
    // Edges running through the corners select none of them.
    box.min = Coordinates(-0.5f, -0.5f);
    // The corners at 0.5 and -0.5 are exact in floating point, so they lie precisely on the border
    // and the test really decides between strict and inclusive comparison.
    box.max = Coordinates(0.5f, 0.5f);
    map->selectMappingPointsInRectangle(box, {}, false);
    EXPECT_FALSE(p->points()[1]->selected);
    EXPECT_TRUE(map->selectedMappingPoints().empty());
    // The caller's filter is asked.
    box.min = Coordinates(-0.6f, -0.6f);
    box.max = Coordinates(0.6f, 0.6f);
    map->selectMappingPointsInRectangle(box, [&](MappingPoint* q) { return q == p->points()[0]; }, false);
    EXPECT_EQ(map->selectedMappingPoints().size(), 1u);
}

// The box and the frame are worked out once a rectangle selection or a list
// of moves ends: they must still be those of the whole result.
TEST_P(MappingTest, RectangleSelectionAndListMoveLeaveTheBoxOfTheWholeResult)
{
    // One row is a selection and what a shift of the first square by 0.1 makes of it. With both
    // selected the box runs from 0 to 0.7 before and from 0.1 to 0.7 after, so the centre goes
    // from 0.35 to 0.4. With only the first it goes from 0 to 0.2 to 0.1 to 0.3, centre 0.2.
    struct Case
    {
        const char* name;
        BoundingBox rectangle;
        Coordinates boxMin, boxMax, centre;
        float selectedMaxX; // before the move
    };
    const auto rect = [](Coordinates a, Coordinates b) {
        BoundingBox r;
        r.min = a;
        r.max = b;
        return r;
    };
    const Case cases[] = {
        {"both squares", rect({-0.1f, -0.3f}, {0.8f, 0.1f}), {0.1f, -0.2f}, {0.7f, 0.0f}, {0.4f, -0.1f}, 0.7f},
        {"first square", rect({-0.1f, -0.3f}, {0.3f, 0.1f}), {0.1f, -0.2f}, {0.3f, 0.0f}, {0.2f, -0.1f}, 0.2f},
    };
    auto a = polygon(square(0, 0, 0.2f));
    auto b = polygon(square(0.5f, 0, 0.2f));
    const auto ids = create({a.get(), b.get()});
    ASSERT_EQ(ids.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setAllSelected(false, false);
        map->selectMappingPointsInRectangle(c.rectangle, {}, false);
        ASSERT_FALSE(map->selectedMappingGeoObjects().empty());
        EXPECT_NEAR(map->selectedPointsBox().min.x, 0.0f, 1e-5f);
        EXPECT_NEAR(map->selectedPointsBox().max.x, c.selectedMaxX, 1e-5f);
        EXPECT_NEAR(map->selectionCentre().x, c.selectedMaxX * 0.5f, 1e-5f);
        // The first square goes 0.1 right in one list of moves.
        std::vector<MovedPointDesc> moves;
        // Only vertices are listed. Tangents and the centre follow them by themselves, and listing
        // them would not test that the box comes from the finished result.
        for (MappingPoint* p : shape(ids[0])->points()) {
            if (p->kind() != MappingPointKind::Vertex)
                continue;
            MovedPointDesc m;
            m.point = p->handleId;
            m.position = p->coordinates() + Coordinates(0.1f, 0.0f);
            m.animationLeft = Coordinates(0, 0);
            m.animationRight = Coordinates(1920, 1080);
            moves.push_back(m);
        }
        int calls = 0;
        map->setPositionAndFineMagnetListOfPointsIfNotLocked(moves, std::nullopt, [&] { ++calls; });
        // The box is read right after the completion, so it has to be up to date by the time the
        // completion runs.
        ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
        EXPECT_NEAR(map->selectedPointsBox().min.x, c.boxMin.x, 1e-5f);
        EXPECT_NEAR(map->selectedPointsBox().min.y, c.boxMin.y, 1e-5f);
        EXPECT_NEAR(map->selectedPointsBox().max.x, c.boxMax.x, 1e-5f);
        EXPECT_NEAR(map->selectedPointsBox().max.y, c.boxMax.y, 1e-5f);
        EXPECT_NEAR(map->selectionCentre().x, c.centre.x, 1e-5f);
        EXPECT_NEAR(map->selectionCentre().y, c.centre.y, 1e-5f);
        // And back, for the next case.
        for (MovedPointDesc& m : moves)
            m.position = m.position - Coordinates(0.1f, 0.0f);
        // Has to go back to 0, or the wait below would end at once on the count of the first list
        // and the next case could start before the squares are back.
        calls = 0;
        map->setPositionAndFineMagnetListOfPointsIfNotLocked(moves, std::nullopt, [&] { ++calls; });
        ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    }
}

TEST_P(MappingTest, ClosestPointHonoursExclusionsAndKeepsTheEarlierOfEquals)
{
    auto a = polygon(square(0, 0, 0.2f));
    auto b = polygon(square(0.6f, 0, 0.2f));
    const auto ids = create({a.get(), b.get()});
    float d = -1;
    // A query between the two squares, with the centres left out so that only vertices compete.
    MappingPoint* p = map->closestMappingPoint(Coordinates(0.4f, 0), d, nullptr, Mapping::ExcludeCenters);
    ASSERT_NE(p, nullptr);
    // (0.2, 0) and (0.6, 0) are both 0.2 away: the earlier one wins.
    EXPECT_EQ(p, shape(ids[0])->points()[3]);
    EXPECT_NEAR(d, 0.2f, 1e-6);
    // Inactive tangents never come back, even without exclusion bits.
    p = map->closestMappingPoint(Coordinates(0.01f, 0.01f), d, nullptr, 0);
    EXPECT_NE(p->kind(), MappingPointKind::Tangent);
    // Locked points are left out with 0x40.
    shape(ids[0])->points()[3]->locked = true;
    // With the winner of the first query locked, the vertex at the same distance in the other
    // square has to take its place.
    p = map->closestMappingPoint(Coordinates(0.4f, 0), d, nullptr, Mapping::ExcludeCenters | Mapping::ExcludeLocked);
    EXPECT_EQ(p, shape(ids[1])->points()[0]);
    // Only joinable points with a reference: not of its own shape.
    MappingPoint* ref = shape(ids[0])->points()[0];
    // The query sits exactly on the reference, so the reference and its shape would win at
    // distance 0 if they were not left out.
    p = map->closestMappingPoint(ref->coordinates(), d, ref, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->hasHandleForMappingGeoObject(ids[0]));
    // Points the edited sequence does not show are never found.
    Mapping::EditorAccess access;
    access.isPointVisible = [](const MappingPoint&) { return false; };
    // The access is static and holds for all maps, so it lasts beyond this test body until
    // TearDown replaces it with an empty one.
    Mapping::setEditorAccess(access);
    EXPECT_EQ(map->closestMappingPoint(Coordinates(0, 0), d, nullptr, 0), nullptr);
}

TEST_P(MappingTest, OutlineAndSizeQueries)
{
    float d = 0;
    // The answer for a map without curves.
    EXPECT_FLOAT_EQ(map->smallestCurveSize(), 1000.0f);
    // FLT_MAX in x stands for no outline found, so callers have to test for it before they use the
    // point.
    EXPECT_EQ(map->closestOutlinePoint(Coordinates(0, 0), d, {}).x, FLT_MAX);
    auto a = polygon(square(0, 0, 0.3f));
    auto b = polygon(square(1, 0, 0.4f));
    const auto ids = create({a.get(), b.get()});
    manager->waitForPendingTasks();
    // The size of a square is its diagonal, here sqrt(0.3² + 0.3²), about 0.424. The larger square
    // would give about 0.566.
    EXPECT_NEAR(map->smallestCurveSize(), std::sqrt(0.18f), 1e-4);
    // Only curves with a selected point count.
    EXPECT_EQ(map->closestOutlinePoint(Coordinates(0.5f, -0.1f), d, {}).x, FLT_MAX);
    map->setMappingPointSelected(shape(ids[1])->points()[0], true, true, [](MappingPoint*) { return true; });
    // The first square's edge at x = 0.3 is only 0.2 away but has no selected point. The answer is
    // (1, -0.1) on the second square, 0.5 away.
    const Coordinates c = map->closestOutlinePoint(Coordinates(0.5f, -0.1f), d, {});
    EXPECT_NEAR(c.x, 1.0f, 1e-4);
    EXPECT_NEAR(d, 0.5f, 1e-3);
    EXPECT_EQ(map->closestOutlinePoint(Coordinates(0.5f, -0.1f), d, [](const MappingGeoObject&) { return false; }).x,
              FLT_MAX);
    EXPECT_TRUE(map->mappingGeoObjectContains(Coordinates(1.2f, -0.2f), ids[1]));
    EXPECT_EQ(map->mappingGeoObjectsAt(Coordinates(0.1f, -0.1f), {}), std::vector<MappingGeoObjectID>{ids[0]});
}

TEST_P(MappingTest, PanelPredicatesFollowTheSelection)
{
    auto a = polygon(square(0, 0, 0.3f));
    MappingGeoObjectBlueprint player;
    player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player.pointsCoordinates = {{-1, 1}, {-0.5f, 1}, {-0.5f, 0.5f}, {-1, 0.5f}};
    const auto ids = create({a.get(), &player});
    const auto all = [](MappingPoint*) { return true; };
    map->setMappingPointSelected(shape(ids[0])->points()[0], true, true, all);
    EXPECT_TRUE(map->isSingleVertexSelected());
    EXPECT_FALSE(map->isSingleUnlockedCenterPointSelected());
    map->setAllSelected(false, false);
    map->setMappingPointSelected(shape(ids[0])->customCenter(), true, false, all);
    // The centre starts out locked, so this holds only because selecting it also unlocks it.
    EXPECT_TRUE(map->isSingleUnlockedCenterPointSelected());
    map->setAllSelected(false, false);

    map->setMappingGeoObjectSelected(ids[1], true, true, true);
    EXPECT_FALSE(map->isSingleSelectedPlayerInCurrentGroup()) << "no current group";
    const MappingGeoObject* shown = nullptr;
    Mapping::EditorAccess access;
    // Captures shown by reference. Assigning shown later changes the current group without setting
    // the access again.
    access.isInCurrentGroup = [&](const MappingGeoObject& s) { return &s == shown; };
    Mapping::setEditorAccess(access);
    EXPECT_FALSE(map->isSingleSelectedPlayerInCurrentGroup());
    shown = shape(ids[1]);
    EXPECT_TRUE(map->isSingleSelectedPlayerInCurrentGroup());
    EXPECT_FALSE(map->isSingleSelectedShapeInCurrentGroup());
    map->setMappingGeoObjectSelected(ids[0], true, true, true);
    // Only the player is in the current group, yet the second selected shape counts against it:
    // the predicate looks at the whole selection, not just at the part within the group.
    EXPECT_FALSE(map->isSingleSelectedPlayerInCurrentGroup()) << "two shapes selected";
    map->setMappingGeoObjectSelected(ids[1], false, true, true);
    shown = shape(ids[0]);
    EXPECT_TRUE(map->isSingleSelectedShapeInCurrentGroup());
}

TEST_P(MappingTest, MovesRespectLocksAndKeepGeometryInStep)
{
    auto b = polygon(square(0, 0, 0.4f));
    MappingGeoObject* s = shape(create(*b));
    MappingPoint* v = s->points()[3];
    v->locked = true;
    // A refused move answers false, leaves the point at (0.4, 0) and, as the helper checks, still
    // completes once.
    EXPECT_FALSE(move(v, Coordinates(1, 1)));
    EXPECT_EQ(v->coordinates(), Coordinates(0.4f, 0));
    // The third argument of the helper overrides the lock, which itself stays set.
    EXPECT_TRUE(move(v, Coordinates(0.45f, 0.05f), true));
    EXPECT_EQ(v->coordinates(), Coordinates(0.45f, 0.05f));
    // A filter refusal also completes at once.
    v->locked = false;
    int calls = 0;
    EXPECT_FALSE(map->moveMappingPoint(v, Coordinates(0, 0), false,
                                       [](MappingPoint*, Coordinates, bool) { return false; }, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    expectPointsMatchHandles();
}

TEST_P(MappingTest, JoinsMergeHandlesButNeverALockedPoint)
{
    auto a = polygon(square(0, 0, 0.2f));
    auto b = polygon(square(0.5f, 0, 0.2f));
    const auto ids = create({a.get(), b.get()});
    MappingPoint* moved = shape(ids[0])->points()[3];  // (0.2, 0)
    MappingPoint* target = shape(ids[1])->points()[0]; // (0.5, 0)
    // The ids are copied because a join removes the target point, after which its pointer must not
    // be used.
    const HandleID movedId = moved->handleId, targetId = target->handleId;

    // Same shape, or a tangent: refused.
    test::MessageCapture log;
    map->connectMappingPoints(movedId, shape(ids[0])->points()[0]->handleId);
    map->connectMappingPoints(movedId, shape(ids[1])->points()[1]->handleId);
    // Both refused calls report the same text: one named two points of a single shape, the other a
    // tangent.
    EXPECT_EQ(log.count(QStringLiteral("Points are not connectibles !")), 2);
    // A locked point is never merged.
    target->locked = true;
    map->connectMappingPoints(movedId, targetId);
    EXPECT_NE(map->mappingPoint(targetId), nullptr);
    target->locked = false;

    map->connectMappingPoints(movedId, targetId);
    // The first point named survives with its id and takes the place of the second. The second
    // shape's ring then refers to the survivor, which carries two handles and the tangents of both
    // vertices.
    EXPECT_EQ(map->mappingPoint(targetId), nullptr);
    EXPECT_EQ(moved->handles().size(), 2u);
    EXPECT_EQ(moved->coordinates(), Coordinates(0.5f, 0));
    EXPECT_EQ(shape(ids[1])->points()[0], moved);
    EXPECT_EQ(moved->tangents().size(), 4u);
    map->connectMappingPoints(movedId, targetId);
    EXPECT_TRUE(log.contains(QStringLiteral("Point to magnet does not exist")));
    expectPointsMatchHandles();
}

TEST_P(MappingTest, WeldingJoinsOnlyCloseUnlockedVerticesWhereverTheyLie)
{
    // A row places one corner, the distance of a second square's corner from it, whether that
    // square is locked, and the expected result. The first two rows enclose the limit: 0.0009 is
    // joined, 0.0011 is not.
    struct Case
    {
        Coordinates corner;
        Coordinates offset;
        bool lockSecond;
        bool welded;
    };
    const Case cases[] = {
        {{0.2f, 0.2f}, {0.0009f, 0.0f}, false, true},
        {{0.2f, -0.2f}, {0.0011f, 0.0f}, false, false},
        {{0.00399f, 0.6f}, {0.0002f, 0.0001f}, false, true},  // across a grid line
        {{-0.4003f, -0.3001f}, {-0.0005f, 0.0005f}, false, true},
        {{-0.6f, 0.5f}, {0.0003f, 0.0f}, true, false},        // a locked point is never merged
    };
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> records;
    std::vector<const MappingGeoObjectBlueprint*> list;
    // The records own the blueprints and the list only borrows them. When the vector grows it
    // moves the owning pointers, not the blueprints, so the borrowed addresses stay valid.
    for (const Case& c : cases) {
        const Coordinates q = c.corner + c.offset;
        records.push_back(polygon(square(c.corner.x, c.corner.y, 0.05f)));
        // Shifted left by its own side, so that the top right corner falls on q. The candidates
        // for a join are therefore entry 0 of the first square and entry 3 of the second, and the
        // squares lie side by side.
        records.push_back(polygon(square(q.x - 0.05f, q.y, 0.05f)));
        records.back()->locked = c.lockSecond;
        list.push_back(records[records.size() - 2].get());
        list.push_back(records.back().get());
    }
    const auto ids = create(list);
    ASSERT_EQ(ids.size(), 2 * std::size(cases));
    map->weldCoincidentPoints();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        MappingPoint* corner = shape(ids[2 * i])->points()[0];
        EXPECT_EQ(corner->handles().size(), cases[i].welded ? 2u : 1u);
        // Case i owns the ids 2i and 2i + 1. Comparing the pointers shows whether both rings lead
        // to one point, which the handle count alone would not.
        EXPECT_EQ(shape(ids[2 * i + 1])->points()[3] == corner, cases[i].welded);
    }
    expectPointsMatchHandles();
}

TEST_P(MappingTest, SplitGivesTheUnselectedShapeItsOwnPoint)
{
    auto a = polygon(square(0, 0, 0.3f));
    auto b = polygon(square(0, 0, -0.3f));
    const auto ids = create({a.get(), b.get()});
    map->weldCoincidentPoints();
    MappingPoint* shared = shape(ids[0])->points()[0];
    ASSERT_EQ(shared->handles().size(), 2u) << "coincident vertices are welded";
    EXPECT_EQ(shape(ids[1])->points()[0], shared);

    map->setMappingGeoObjectSelected(ids[0], true, true, true);
    // The shared point stays with the selected shape, and the new one with the requested id goes
    // to the shape that is not selected. Without a selection to tell them apart there would be no
    // rule for who keeps the old point.
    MappingPoint* fresh = map->splitMappingPoint(shared, std::nullopt, HandleID(77));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->handleId, HandleID(77));
    EXPECT_TRUE(shared->selected);
    EXPECT_FALSE(fresh->selected);
    EXPECT_TRUE(fresh->hasHandleForMappingGeoObject(ids[1]));
    EXPECT_TRUE(shared->hasHandleForMappingGeoObject(ids[0]));
    EXPECT_EQ(shape(ids[1])->points()[0], fresh);
    // The four tangents of the shared point are divided again, two for each shape.
    EXPECT_EQ(fresh->tangents().size(), 2u);
    // Moving the split point leaves the other shape where it was.
    move(shared, Coordinates(-0.1f, 0.1f), true);
    EXPECT_EQ(fresh->coordinates(), Coordinates(0, 0));
    expectPointsMatchHandles();
    // Two selected shapes: nothing to split.
    map->setMappingGeoObjectSelected(ids[1], true, true, true);
    // Joins the two points again so that there is something to split. Point 77 is gone after this,
    // so fresh must not be used any more.
    map->connectMappingPoints(shared->handleId, HandleID(77));
    EXPECT_EQ(map->splitMappingPoint(shared, std::nullopt), nullptr);
}

TEST_P(MappingTest, MoveListsMoveVerticesBeforeTangentsAndCompleteOnce)
{
    auto b = polygon(square(0, 0, 0.4f));
    MappingGeoObject* s = shape(create(*b));
    MappingPoint* v = s->points()[3];
    MappingPoint* t = s->points()[4];
    // The tangent is listed first on purpose. The vertex goes from (0.4, 0) to (0.5, 0) and takes
    // its tangents along, so if it moved last it would shift the tangent by 0.1 from (0.6, 0.1),
    // where it has to end up.
    std::vector<MovedPointDesc> moves(3);
    moves[0].point = t->handleId;
    moves[0].position = Coordinates(0.6f, 0.1f);
    moves[1].point = HandleID(9999); // gone
    moves[2].point = v->handleId;
    moves[2].position = Coordinates(0.5f, 0.0f);
    for (auto& m : moves) {
        m.animationLeft = Coordinates(0, 0);
        m.animationRight = Coordinates(1920, 1080);
    }
    std::vector<HandleID> order;
    QObject::connect(v, &MappingPoint::coordinatesChanged, [&] { order.push_back(v->handleId); });
    QObject::connect(t, &MappingPoint::coordinatesChanged, [&] { order.push_back(t->handleId); });
    test::MessageCapture log;
    int calls = 0;
    map->setPositionAndFineMagnetListOfPointsIfNotLocked(moves, std::nullopt, [&] { ++calls; });
    ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    test::spinUntil([] { return false; }, 20);
    EXPECT_EQ(calls, 1);
    // A point that no longer exists is reported once and skipped. The entries after it are still
    // carried out and the list still completes.
    EXPECT_EQ(log.count(QStringLiteral("Mapping point does not exist")), 1);
    ASSERT_FALSE(order.empty());
    // Only the first signal is checked, since the tangent may signal more than once: when it
    // follows its vertex and when it takes its own place.
    EXPECT_EQ(order.front(), v->handleId);
    EXPECT_EQ(t->coordinates(), Coordinates(0.6f, 0.1f));
    expectPointsMatchHandles();

    calls = 0;
    // With nothing to move the completion has to run within the call, as no event loop turns
    // before the count is read.
    map->setPositionAndFineMagnetListOfPointsIfNotLocked({}, std::nullopt, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_P(MappingTest, LockingAShapeLocksItsPointsAndCentreRule)
{
    auto b = polygon(square(0, 0, 0.4f));
    const MappingGeoObjectID id = create(*b);
    MappingGeoObject* s = shape(id);
    map->setMappingGeoObjectLocked(id, true, false);
    for (MappingPoint* p : s->points()) {
        EXPECT_TRUE(p->locked);
    }
    EXPECT_TRUE(s->customCenter()->locked);
    // Unlocking a shape does not free its centre. Its lock depends on whether it is shown or
    // selected, which is what the display switch below changes.
    map->setMappingGeoObjectLocked(id, false, false);
    EXPECT_FALSE(s->points()[0]->locked);
    EXPECT_TRUE(s->customCenter()->locked) << "hidden, unselected centre stays locked";
    // The slot is private: the canvas reaches it through its connection.
    ASSERT_TRUE(QMetaObject::invokeMethod(map.get(), "onDisplayAllCentersChanged", Q_ARG(bool, true)));
    EXPECT_FALSE(s->customCenter()->locked);
    ASSERT_TRUE(QMetaObject::invokeMethod(map.get(), "onDisplayAllCentersChanged", Q_ARG(bool, false)));
    EXPECT_TRUE(s->customCenter()->locked);

    // A crop area on a curve is reported and still completes.
    test::MessageCapture log;
    int calls = 0;
    map->setPlayerCropArea(id, QRectF(0, 0, 0.5, 0.5), [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Object should be a player")));
    // The refused area leaves no trace: the answer is the full texture, from 0 to 1 in both
    // directions.
    EXPECT_EQ(map->playerCropArea(id), QRectF(0, 0, 1, 1));
}

TEST_P(MappingTest, RemovedCurveGetsItsGeometryIdBackAndMapRemovesGeometryOnDestruction)
{
    auto b = polygon(square(0, 0, 0.4f));
    const MappingGeoObjectID id = create(*b);
    // Read before the removal, since the shape is gone afterwards.
    const GeoObjectID geo = shape(id)->geoObjectId();
    map->removeMappingGeoObject(id);
    EXPECT_EQ(shape(id), nullptr);
    EXPECT_TRUE(map->mappingPoints().empty());
    EXPECT_EQ(map->removedGeoObjectIDs().at(id), geo);
    // The map forgets the shape at once, but its geometry goes only when the render side has
    // worked off its tasks.
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasGeoObject(geo));

    // Asking for the old shape id makes the map look up the geometry id it kept for it. Both come
    // back, and the kept entry is used up, so a later shape cannot receive the same geometry id
    // again.
    b->id = id;
    const MappingGeoObjectID again = create(*b);
    EXPECT_EQ(again, id);
    EXPECT_EQ(shape(again)->geoObjectId(), geo);
    EXPECT_TRUE(map->removedGeoObjectIDs().empty());
    expectPointsMatchHandles();

    // The map goes while the manager lives on, so that the manager can still be asked about the
    // geometry. TearDown then finds an empty pointer and does nothing for the map.
    map.reset();
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasGeoObject(geo));
}

// A removal takes the shape and its own points out of the selection; what
// shows the selection hears of it only through selectionChanged, so it is
// emitted exactly when the selection lost something.
TEST_P(MappingTest, RemovingASelectedShapeOrPointAnnouncesTheSelection)
{
    const auto all = [](MappingPoint*) { return true; };
    // The frame drawn around the selection is the one of what is left.
    const auto expectFrameOfTheSelection = [this] {
        const Quad frame = map->selectionFrame();
        map->updateSelectionFrame();
        EXPECT_EQ(frame.points, map->selectionFrame().points);
    };
    struct Case
    {
        const char* what;
        // Selects on the map; the removed shape is the first, the other
        // one lies apart.
        std::function<void(Mapping&, MappingGeoObject& removed, MappingGeoObject& other)> select;
        bool announced;
        // Shapes still selected after the removal (the other one or none).
        std::size_t shapesLeft;
    };
    // The table covers a whole shape, a part of it, a mixture, a selection not touched by the
    // removal, and none. With a single vertex selected the shape itself does not count as
    // selected, yet the signal is still due because a selected point goes.
    const std::vector<Case> cases = {
        {"the removed shape selected",
         [](Mapping& m, MappingGeoObject& removed, MappingGeoObject&) {
             m.setMappingGeoObjectSelected(removed.id(), true, true, false);
         },
         true, 0},
        {"one vertex of the removed shape selected",
         [&all](Mapping& m, MappingGeoObject& removed, MappingGeoObject&) {
             m.setMappingPointSelected(removed.points()[0], true, true, all);
         },
         true, 0},
        {"both shapes selected",
         [](Mapping& m, MappingGeoObject& removed, MappingGeoObject& other) {
             m.setMappingGeoObjectSelected(removed.id(), true, true, false);
             m.setMappingGeoObjectSelected(other.id(), true, true, false);
         },
         true, 1},
        {"only the other shape selected",
         [](Mapping& m, MappingGeoObject&, MappingGeoObject& other) {
             m.setMappingGeoObjectSelected(other.id(), true, true, false);
         },
         false, 1},
        {"nothing selected", [](Mapping&, MappingGeoObject&, MappingGeoObject&) {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both shapes are built anew for each case, and both are removed at its end, so no
        // selection is carried into the next one. They lie apart and share no point.
        auto a = polygon(square(0, 0, 0.2f));
        auto b = polygon(square(0.6f, 0.6f, 0.2f));
        const auto ids = create({a.get(), b.get()});
        ASSERT_EQ(ids.size(), 2u);
        c.select(*map, *shape(ids[0]), *shape(ids[1]));
        // Counted before the removal, because the number of selected points depends on the case.
        // Afterwards the whole selection must have exactly this size.
        std::size_t otherPoints = 0;
        for (MappingPoint* p : map->selectedMappingPoints())
            otherPoints += p->hasHandleForMappingGeoObject(ids[1]) ? 1 : 0;
        // Set up after the selecting, so that it counts only what the removal emits. One signal is
        // expected however many points leave the selection.
        QSignalSpy selection(map.get(), &Mapping::selectionChanged);
        map->removeMappingGeoObject(ids[0]);
        EXPECT_EQ(selection.count(), c.announced ? 1 : 0);
        EXPECT_EQ(map->selectedMappingGeoObjects().size(), c.shapesLeft);
        for (const MappingGeoObject* s : map->selectedMappingGeoObjects())
            EXPECT_EQ(s->id(), ids[1]);
        // The other shape's points stay selected as they were, and only they.
        EXPECT_EQ(map->selectedMappingPoints().size(), otherPoints);
        expectFrameOfTheSelection();
        map->removeMappingGeoObject(ids[1]);
        EXPECT_TRUE(map->selectedMappingGeoObjects().empty());
        EXPECT_TRUE(map->selectedMappingPoints().empty());
        expectFrameOfTheSelection();
    }
}

TEST_P(MappingTest, ABatchOutlivingItsMapStillCompletesAndLeavesNoGeometry)
{
    auto a = polygon(square(0, 0, 0.2f));
    int calls = 0;
    // A start value no result can have, so that 0 later proves the callback set it.
    std::size_t created = 99;
    map->addObjectsFromBlueprints(
        [&](SharedMGOIDVec ids, std::function<void()>) {
            ++calls;
            created = ids->size();
        },
        std::vector<const MappingGeoObjectBlueprint*>{a.get()});
    // Destroys the map before the event loop has turned, while the batch is still under way. The
    // callback must run all the same and report no shapes, as the map that would own them is gone.
    map.reset();
    ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(created, 0u);
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasGeoObject(GeoObjectID(1)));
}

TEST_P(MappingTest, MalformedRecordsAreReportedAndStillComplete)
{
    MappingGeoObjectBlueprint odd;
    odd.type = MappingGeoObjectBlueprint::CurveFromBezierPoints;
    // Four points do not divide into groups of vertex and two tangents, so no closed ring can be
    // built from them.
    odd.pointsCoordinates = {{0, 0}, {0.1f, 0}, {0.2f, 0}, {0.3f, 0}};
    auto good = polygon(square(0, 0, 0.2f));
    test::MessageCapture log;
    const auto ids = create({&odd, good.get()});
    // A failed record leaves no gap in the result. The one id belongs to the second record, so
    // after a failure positions in the list no longer match those of the records.
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot build shape")));
}

// False runs the tests with a render thread of its own, where missing waits show up, and true with
// all work on the GUI thread, where calls that wait for themselves would.
INSTANTIATE_TEST_SUITE_P(Modes, MappingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite.
                             return std::string(info.param ? "SingleThreaded" : "RenderThread");
                         });

} // namespace
