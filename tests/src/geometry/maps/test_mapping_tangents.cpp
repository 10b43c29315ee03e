// Tangent editing of a map against a real GL manager (render thread, and
// again single-threaded): default tangents, removal and replay, symmetry
// modes, the lock of a selected tangent, and deletions that fold tangents
// back or take vertices with real tangents away and bring them back. After
// each operation every point sits where its handles are on the render side.

#include "src/core/glmanager.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"
#include "support_blueprints.h"
#include "support_mapfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

using test::polygon;
using test::square;

const auto all = [](MappingPoint*) { return true; };

// A closed curve of n anchors on a circle, each with real tangents along the
// circle (length l, the outgoing one twice as long for free anchors) and the
// given symmetry mode per anchor.
MappingGeoObjectBlueprint roundCurve(Coordinates c, float r, const std::vector<int>& modes, float l = 0.05f)
{
    const int n = int(modes.size());
    std::vector<Coordinates> anchors, in, out;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * float(k) / float(n);
        const Coordinates p = c + Coordinates(r * std::cos(a), r * std::sin(a));
        const Coordinates t(-std::sin(a), std::cos(a));
        anchors.push_back(p);
        in.push_back(p - l * t);
        out.push_back(p + (modes[std::size_t(k)] == 0 ? 2.0f * l : l) * t);
    }
    MappingGeoObjectBlueprint b;
    b.type = MappingGeoObjectBlueprint::CurveFromBezierPoints;
    std::vector<qint32> symmetries;
    for (int k = 0; k < n; ++k) {
        b.pointsCoordinates.insert(b.pointsCoordinates.end(), {anchors[std::size_t(k)], out[std::size_t(k)],
                                                               in[std::size_t((k + 1) % n)]});
        symmetries.insert(symmetries.end(),
                          {modes[std::size_t(k)], modes[std::size_t(k)], modes[std::size_t((k + 1) % n)]});
    }
    b.tangentSymmetries = symmetries;
    return b;
}

// Ends the test program when a call does not return in time (a thread that
// waits on a lock it holds itself never would).
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_condition.wait_for(lock, limit, [this] { return m_done; })) {
                std::fprintf(stderr, "Watchdog: the call did not return, it waits on itself\n");
                std::_Exit(3);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_condition.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
    std::thread m_thread;
};

class MappingTangentTest : public test::MapFixture
{
protected:
    void settle()
    {
        manager->waitForPendingTasks();
        test::spinUntil([&] { return pointsMatchHandles(); });
    }

    int curveMode(const MappingGeoObject& s, HandleID handle)
    {
        ThreadAwareLocker guard;
        auto* curve = dynamic_cast<Curve*>(s.lockedGeoObject(guard));
        return curve && curve->hasHandle(handle) ? curve->tangentsSymmetry(handle) : -1;
    }

    // What a shape is, point by point in curve order, on both sides.
    struct PointState
    {
        HandleID id;
        HandleID geoHandle;
        MappingPointKind kind;
        Coordinates position;
        int mode;
        int renderMode;
        bool active;
    };
    std::vector<PointState> snapshot(MappingGeoObjectID id)
    {
        std::vector<PointState> out;
        MappingGeoObject* s = shape(id);
        for (MappingPoint* p : s->points()) {
            const HandleID geo = p->handleForMappingGeoObject(id).geoHandleId;
            out.push_back({p->handleId, geo, p->kind(), p->coordinates(), p->tangentSymmetryMode(), curveMode(*s, geo),
                           p->isActive()});
        }
        return out;
    }
    void expectSame(const std::vector<PointState>& a, const std::vector<PointState>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            EXPECT_EQ(a[i].id, b[i].id);
            EXPECT_EQ(a[i].geoHandle, b[i].geoHandle);
            EXPECT_EQ(a[i].kind, b[i].kind);
            EXPECT_NEAR(a[i].position.x, b[i].position.x, 1e-5);
            EXPECT_NEAR(a[i].position.y, b[i].position.y, 1e-5);
            EXPECT_EQ(a[i].mode, b[i].mode);
            EXPECT_EQ(a[i].renderMode, b[i].renderMode);
            EXPECT_EQ(a[i].active, b[i].active);
        }
    }
};

TEST_P(MappingTangentTest, ASelectedTangentOfAFreeShapeUnlocksItselfAndItsNeighbours)
{
    const MappingGeoObjectBlueprint b = roundCurve({0, 0}, 0.3f, {1, 1, 1, 1});
    const MappingGeoObjectID id = create(b);
    MappingGeoObject* s = shape(id);
    // Outgoing tangent of vertex 1 (entry 4): it and T1- (3), T2- (5) unlock.
    MappingPoint* t1out = s->points()[4];
    ASSERT_EQ(t1out->kind(), MappingPointKind::Tangent);
    ASSERT_TRUE(t1out->locked);
    ASSERT_TRUE(map->setMappingPointSelected(t1out, true, false, all));
    for (std::size_t i = 0; i < s->points().size(); ++i) {
        MappingPoint* p = s->points()[i];
        if (p->kind() == MappingPointKind::Tangent) {
            EXPECT_EQ(p->locked, !(i == 2 || i == 4 || i == 5)) << "entry " << i;
        }
    }

    // A selected tangent of a shape locked or selected as a whole keeps its flag.
    for (const bool lockShape : {true, false}) {
        t1out->locked = true;
        if (lockShape)
            s->setLocked(true);
        else
            s->setSelected(true);
        map->unlockTangentIfShapeFree(t1out);
        EXPECT_TRUE(t1out->locked);
        s->setLocked(false);
        s->setSelected(false);
        map->unlockTangentIfShapeFree(t1out);
        EXPECT_FALSE(t1out->locked);
    }
    // Not for vertices: reported, nothing changes.
    MappingPoint* v0 = s->points()[0];
    v0->locked = true;
    {
        test::MessageCapture capture;
        map->unlockTangentIfShapeFree(v0);
        EXPECT_TRUE(capture.contains(QStringLiteral("meant to be used with tangents only")));
    }
    EXPECT_TRUE(v0->locked);
}

// The tangent locks of a curve's points set in one call (one pass per curve
// where that gives the same) match a pass for each point in turn, whatever
// is selected: nothing, a tangent (of a free vertex, of a locked one, whose
// neighbours a second pass locks again), a vertex, the shape as a whole.
TEST_P(MappingTangentTest, TangentLocksOfAWholeCurveMatchAPassPerPoint)
{
    const MappingGeoObjectBlueprint b = roundCurve({0, 0}, 0.3f, {1, 1, 1, 1, 1, 1});
    enum class Selected { Nothing, Tangent, TangentOfLockedVertex, Vertex, Shape };
    for (const Selected selected : {Selected::Nothing, Selected::Tangent, Selected::TangentOfLockedVertex,
                                    Selected::Vertex, Selected::Shape}) {
        SCOPED_TRACE(int(selected));
        const std::vector<MappingGeoObjectID> ids = create({&b, &b});
        ASSERT_EQ(ids.size(), 2u);
        std::vector<MappingGeoObject*> shapes{shape(ids[0]), shape(ids[1])};
        for (MappingGeoObject* s : shapes) {
            if (selected == Selected::Tangent || selected == Selected::TangentOfLockedVertex)
                s->points()[4]->selected = true;
            if (selected == Selected::Vertex)
                s->points()[3]->selected = true;
            if (selected == Selected::Shape)
                s->setSelected(true);
            // Every point free first: a pass left out shows as a free tangent.
            for (MappingPoint* p : s->points())
                p->locked = false;
            if (selected == Selected::TangentOfLockedVertex)
                s->points()[3]->locked = true;
        }
        map->lockOrUnlockTangentsFromSelectedStates(std::vector<MappingPoint*>(shapes[0]->points()));
        for (MappingPoint* p : std::vector<MappingPoint*>(shapes[1]->points()))
            map->lockOrUnlockTangentsFromMappingPointSelectedState(p);
        std::size_t tangents = 0, locked = 0;
        for (std::size_t i = 0; i < shapes[0]->points().size(); ++i) {
            const MappingPoint* p = shapes[0]->points()[i];
            EXPECT_EQ(p->locked, shapes[1]->points()[i]->locked) << "entry " << i;
            if (p->kind() == MappingPointKind::Tangent) {
                ++tangents;
                locked += p->locked ? 1 : 0;
            }
        }
        EXPECT_EQ(tangents, 12u);
        if (selected == Selected::Nothing || selected == Selected::Shape || selected == Selected::TangentOfLockedVertex)
            EXPECT_EQ(locked, tangents);
        else
            EXPECT_LT(locked, tangents) << "the selection frees tangents next to it";
    }
}

TEST_P(MappingTangentTest, DefaultTangentsNamedByATangentStayInItsCurve)
{
    auto a = polygon({{0, 0}, {0.4f, 0}, {0.4f, -0.4f}, {0, -0.4f}});
    auto b = polygon({{0, 0}, {-0.4f, 0}, {-0.4f, 0.4f}, {0, 0.4f}});
    const auto ids = create({a.get(), b.get()});
    map->weldCoincidentPoints();
    MappingPoint* shared = shape(ids[0])->points()[0];
    ASSERT_EQ(shared->tangents().size(), 4u);
    MappingPoint* tangentA = shape(ids[0])->points()[1];
    ASSERT_EQ(tangentA->anchor(), shared);
    EXPECT_FALSE(tangentA->isActive());

    map->makeDefaultTangents(tangentA->handleId);
    settle();
    // In the first curve: V0 -/+ (V1 - V3) / 4, with V1 (0.4, 0), V3 (0, -0.4).
    const Coordinates d(0.1f, 0.1f);
    for (MappingPoint* t : shared->tangents()) {
        const bool inA = t->hasHandleForMappingGeoObject(ids[0]);
        EXPECT_EQ(t->isActive(), inA);
        if (inA) {
            const Coordinates want = t == tangentA ? d : Coordinates(-d.x, -d.y);
            EXPECT_NEAR(t->coordinates().x, want.x, 1e-5);
            EXPECT_NEAR(t->coordinates().y, want.y, 1e-5);
        } else {
            EXPECT_EQ(t->coordinates(), Coordinates(0, 0)) << "the other curve keeps its tangents";
        }
    }
    expectPointsMatchHandles();

    // Named by the vertex: both curves.
    map->makeDefaultTangents(shared->handleId);
    settle();
    for (MappingPoint* t : shared->tangents()) {
        EXPECT_TRUE(t->isActive());
        EXPECT_NE(t->coordinates(), Coordinates(0, 0));
    }
    expectPointsMatchHandles();
}

TEST_P(MappingTangentTest, RemovedTangentsComeBackWithTheirPlacesAndMode)
{
    const MappingGeoObjectBlueprint b = roundCurve({0, 0}, 0.3f, {2, 0, 2, 1});
    const MappingGeoObjectID id = create(b);
    MappingGeoObject* s = shape(id);
    settle();
    MappingPoint* v1 = s->points()[3];
    ASSERT_EQ(v1->kind(), MappingPointKind::Vertex);
    const std::vector<PointState> before = snapshot(id);
    std::vector<MappingPoint*> tangents(v1->tangents().begin(), v1->tangents().end());
    ASSERT_EQ(tangents.size(), 2u);
    map->setMappingPointSelected(tangents[1], true, false, all);

    const Coordinates places[2] = {tangents[0]->coordinates(), tangents[1]->coordinates()};
    std::vector<RemovedTangentRecord> records{{HandleID(77), 1, {1, 1}}};
    map->removeTangents(v1->handleId, records);
    ASSERT_EQ(records.size(), 2u) << "cleared, then one per tangent";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].tangent, tangents[i]->handleId) << "vertex's tangent order";
        EXPECT_EQ(records[i].tangentSymmetryMode, 0);
        EXPECT_EQ(records[i].position, places[i]);
    }
    settle();
    for (MappingPoint* t : tangents) {
        EXPECT_EQ(t->coordinates(), v1->coordinates());
        EXPECT_FALSE(t->isActive());
        EXPECT_FALSE(t->selected);
    }
    EXPECT_TRUE(v1->selected);
    expectPointsMatchHandles();

    runOnce([&](auto done) { map->setTangentPositions(records, done); });
    settle();
    expectSame(before, snapshot(id));
    expectPointsMatchHandles();

    // Nothing to replay: done at once. A record of a tangent that is gone is
    // reported and skipped; the others still come back.
    runOnce([&](auto done) { map->setTangentPositions({}, done); });
    test::MessageCapture capture;
    runOnce([&](auto done) { map->setTangentPositions({{HandleID(4242), 1, {0, 0}}}, done); });
    EXPECT_TRUE(capture.contains(QStringLiteral("No such tangent")));
}

TEST_P(MappingTangentTest, SymmetryActivatesResetsAndReachesTheCurve)
{
    auto a = polygon(square(0, 0, 0.4f));
    const MappingGeoObjectID id = create(*a);
    MappingGeoObject* s = shape(id);
    MappingPoint* v1 = s->points()[3];
    struct Case
    {
        int mode;
        bool activate;
        bool makeDefault;
        int stored;
        bool active;
    };
    // Each case starts from the previous one's state.
    const Case cases[] = {
        {MIRRORED, false, true, 1, false},  // nothing activated: stays folded
        {COLINEAR, true, true, 2, true},    // activated and given default places
        {DECORRELATED, false, false, 0, true}, // free tangents are stored as 0
        {MIRRORED, true, true, 1, true},    // already active: places kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const Coordinates before = v1->tangents().back()->coordinates();
        bool posted = false;
        runOnce([&](auto done) { posted = map->setTangentsSymmetry(v1->handleId, c.mode, c.activate, c.makeDefault, done); });
        EXPECT_TRUE(posted);
        settle();
        EXPECT_EQ(v1->tangentSymmetryMode(), c.stored);
        for (MappingPoint* t : v1->tangents()) {
            EXPECT_EQ(t->isActive(), c.active);
            EXPECT_EQ(t->tangentSymmetryMode(), c.stored);
            EXPECT_EQ(curveMode(*s, t->handles().front().geoHandleId), c.stored);
        }
        if (c.mode == COLINEAR) {
            // V1 (0.4, 0) +/- (V2 - V0) / 4 = (0.4, 0) +/- (0.1, -0.1).
            EXPECT_NEAR(v1->tangents().back()->coordinates().x, 0.5f, 1e-5);
            EXPECT_NEAR(v1->tangents().back()->coordinates().y, -0.1f, 1e-5);
        } else if (c.activate) {
            EXPECT_NEAR(v1->tangents().back()->coordinates().x, before.x, 1e-5);
        }
        expectPointsMatchHandles();
    }

    // No curve holds a player's corner, an unknown point, a bad mode: the
    // completion still runs once, and the refusal is reported.
    MappingGeoObjectBlueprint player;
    player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player.pointsCoordinates = {{-1, 1}, {-0.5f, 1}, {-0.5f, 0.5f}, {-1, 0.5f}};
    const HandleID corner = shape(create(player))->points()[0]->handleId;
    test::MessageCapture capture;
    for (const auto& [point, mode] : {std::pair{corner, 1}, {HandleID(4242), 1}, {v1->handleId, 7}}) {
        bool posted = true;
        runOnce([&, point = point, mode = mode](auto done) { posted = map->setTangentsSymmetry(point, mode, true, true, done); });
        EXPECT_FALSE(posted);
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("no curve holds point")));
}

TEST_P(MappingTangentTest, SymmetryOfASharedVertexFinishesWhenReportsComeBackInsideThePost)
{
    // Without a render thread each curve reports inside the command, on this
    // thread: the countdown must not be locked while commands are posted.
    auto a = polygon(square(0, 0, 0.3f));
    auto b = polygon(square(0, 0, -0.3f));
    const auto ids = create({a.get(), b.get()});
    map->weldCoincidentPoints();
    MappingPoint* shared = shape(ids[0])->points()[0];
    ASSERT_EQ(shared->handles().size(), 2u);
    int calls = 0;
    {
        Watchdog watchdog(std::chrono::seconds(20));
        map->setTangentsSymmetry(shared->handleId, COLINEAR, true, true, [&] { ++calls; });
    }
    EXPECT_TRUE(test::spinUntil([&] { return calls > 0; }));
    manager->waitForPendingTasks();
    test::spinUntil([] { return false; }, 30);
    EXPECT_EQ(calls, 1);
    for (const MappingGeoObjectID id : ids)
        for (MappingPoint* t : shared->tangents())
            if (t->hasHandleForMappingGeoObject(id)) {
                EXPECT_EQ(curveMode(*shape(id), t->handles().front().geoHandleId), 2);
            }
    expectPointsMatchHandles();
}

TEST_P(MappingTangentTest, DeletingASelectedTangentFoldsItBackAndItsRecordPutsItBack)
{
    const MappingGeoObjectBlueprint b = roundCurve({0, 0}, 0.3f, {1, 2, 1, 1});
    const MappingGeoObjectID id = create(b);
    MappingGeoObject* s = shape(id);
    settle();
    const std::vector<PointState> before = snapshot(id);
    MappingPoint* v1 = s->points()[3];
    MappingPoint* tangent = s->points()[4]; // V1's outgoing tangent
    ASSERT_EQ(tangent->anchor(), v1);
    const Coordinates place = tangent->coordinates();
    ASSERT_TRUE(map->setMappingPointSelected(tangent, true, false, all));

    std::vector<MappingHandle> handles;
    std::vector<RemovedTangentRecord> tangents;
    map->collectPointsToDelete(handles, tangents);
    EXPECT_TRUE(handles.empty());
    ASSERT_EQ(tangents.size(), 1u);
    EXPECT_EQ(tangents[0].tangent, tangent->handleId);
    EXPECT_EQ(tangents[0].tangentSymmetryMode, 2) << "the curve's mode";
    EXPECT_NEAR(tangents[0].position.x, place.x, 1e-6);

    auto records = std::make_shared<std::vector<DeletedPointDesc>>();
    EXPECT_TRUE(map->deletePoints(records, handles, tangents).empty());
    EXPECT_TRUE(records->empty());
    settle();
    EXPECT_EQ(tangent->coordinates(), v1->coordinates());
    EXPECT_FALSE(tangent->isActive());
    EXPECT_FALSE(tangent->selected);
    EXPECT_EQ(tangent->tangentSymmetryMode(), NO_TANGENT);
    EXPECT_EQ(curveMode(*s, tangent->handles().front().geoHandleId), 0);
    EXPECT_TRUE(v1->selected);
    EXPECT_EQ(s->points().size(), 12u) << "nothing leaves the curve";
    expectPointsMatchHandles();

    runOnce([&](auto done) { map->setTangentPositions(tangents, done); });
    settle();
    expectSame(before, snapshot(id));
    expectPointsMatchHandles();
}

TEST_P(MappingTangentTest, DeletedVerticesWithRealTangentsComeBackAsTheyWere)
{
    // Five anchors of mixed modes; a second curve whose vertex is deleted in
    // between, so that a later record links to it.
    const MappingGeoObjectBlueprint a = roundCurve({0, 0}, 0.3f, {1, 2, 0, 1, 2});
    const MappingGeoObjectBlueprint b = roundCurve({1, 0}, 0.2f, {2, 1, 0, 2});
    const auto ids = create({&a, &b});
    settle();
    const std::vector<PointState> beforeA = snapshot(ids[0]);
    const std::vector<PointState> beforeB = snapshot(ids[1]);
    MappingGeoObject* s = shape(ids[0]);
    MappingPoint* v1 = s->points()[3];
    MappingPoint* v2 = s->points()[6];
    MappingPoint* v4tangent = s->points()[13]; // V4's outgoing tangent, folded back
    ASSERT_EQ(v4tangent->kind(), MappingPointKind::Tangent);
    const HandleID v1Id = v1->handleId;
    map->setMappingPointSelected(v2, true, false, all);
    map->setMappingPointSelected(shape(ids[1])->points()[3], true, false, all);
    map->setMappingPointSelected(v1, true, false, all);
    map->setMappingPointSelected(v4tangent, true, false, all);

    std::vector<MappingHandle> handles;
    std::vector<RemovedTangentRecord> tangents;
    map->collectPointsToDelete(handles, tangents);
    ASSERT_EQ(handles.size(), 9u);
    ASSERT_EQ(tangents.size(), 1u);
    // Collected shape by shape (V2, V1, then the other curve's vertex); the
    // other curve's vertex goes in between here.
    ASSERT_EQ(handles[1].pointId, v2->handleId);
    ASSERT_EQ(handles[4].pointId, v1Id);
    std::rotate(handles.begin() + 3, handles.begin() + 6, handles.end());
    auto records = std::make_shared<std::vector<DeletedPointDesc>>();
    map->deletePoints(records, handles, tangents);
    ASSERT_EQ(records->size(), 9u);
    EXPECT_EQ((*records)[1].previousVertex, v1Id) << "V2 follows V1";
    EXPECT_EQ((*records)[1].link, 4) << "linked to the latest vertex record when V1 was recorded";
    EXPECT_EQ((*records)[4].link, -1);
    EXPECT_EQ((*records)[7].link, -1);
    EXPECT_EQ(s->points().size(), 9u);
    EXPECT_EQ(shape(ids[1])->points().size(), 9u);
    settle();
    expectPointsMatchHandles();

    const std::shared_ptr<std::vector<MappingPoint*>> back = restore(records);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 9u);
    runOnce([&](auto done) { map->setTangentPositions(tangents, done); });
    settle();
    expectSame(beforeA, snapshot(ids[0]));
    expectSame(beforeB, snapshot(ids[1]));
    expectPointsMatchHandles();
}

INSTANTIATE_TEST_SUITE_P(Modes, MappingTangentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SingleThreaded" : "RenderThread");
                         });

} // namespace
