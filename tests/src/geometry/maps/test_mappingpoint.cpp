// Map points against a real GL manager (render thread, and again in
// single-threaded mode): handles registered as views of real curve handles,
// moves reported back, the X/Y parameters in pixels, centre animation bound
// to the curves that use the point, tangents, locks and which points may be
// welded.

#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/ressource.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>


#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OV2;

namespace {

// Plays the LFO that animated parameters attach to. The tests ask it just which clients it has, so
// a constant value is enough.
class FloatSource : public Ressource
{
public:
    bool isType(int type) const override { return type == 0; }
    AnyValue value() const override { return AnyValue(0.0f); }
};

// Stands for the map's notifications and the projection side's size signal.
struct Hooks
{
    int stateChanges = 0;
    // The size slots of the points made since the hooks were installed. They aren't dropped when a
    // point dies, because the connection returned below is an empty one; call resize while the
    // points that registered here are still alive.
    std::vector<std::function<void(QSize, QSize)>> sizeSlots;

    void install()
    {
        // Both hooks are static and capture this object, so they have to be removed before it
        // goes. The map pointer is ignored: the points under test are made without a map, and
        // counting the calls is enough.
        MappingPoint::MapAccess access;
        access.emitMappingStateChanged = [this](Mapping*) { ++stateChanges; };
        MappingPoint::setMapAccess(access);
        MappingPoint::setRenderedSizeConnector([this](QObject*, std::function<void(QSize, QSize)> slot) {
            sizeSlots.push_back(std::move(slot));
            return QMetaObject::Connection();
        });
    }
    static void remove()
    {
        MappingPoint::setMapAccess({});
        MappingPoint::setRenderedSizeConnector({});
    }
    void resize(QSize from, QSize to)
    {
        // The resolution is changed before the slots run, so a slot that reads the current
        // resolution finds the new one, while the old size reaches it as an argument.
        setRenderingResolution(to);
        for (auto& slot : sizeSlots)
            slot(from, to);
    }
};

// Takes every new ressource and answers with one identifier.
class FixedIdHost : public AnimationHost
{
public:
    explicit FixedIdHost(RessourceID id) : m_id(id) {}
    // Takes over the ressource and deletes it at once, so nothing may use the pointer after this
    // call. The answer is given inside the call, on the calling thread, and is the same identifier
    // each time, which lets a test predict it.
    void addRessource(Ressource* ressource, std::function<void(RessourceID)> onAdded) override
    {
        delete ressource;
        onAdded(m_id);
    }
    void removeRessource(RessourceID) override {}
    void detachClients(RessourceID) override {}
    void setLFOFrequency(RessourceID, float) override {}
    void setLFOPhaseOffset(RessourceID, float) override {}
    void setLFORange(RessourceID id, float minimum, float maximum) override
    {
        ranges.push_back({id, minimum, maximum});
    }
    void setLFOInterSetPhase(RessourceID, float) override {}
    void setInterpolator(RessourceID, const AnyValue&, const AnyValue&, bool) override {}
    void setInterpolatorSource(RessourceID, RessourceID) override {}

    // One call of setLFORange, recorded as given.
    struct Range
    {
        RessourceID id;
        float minimum, maximum;
    };
    // Every range the LFOs were given, in order (GUI thread).
    std::vector<Range> ranges;

private:
    RessourceID m_id;
};

// Fixture for points without a map. Each test builds its own points as locals, so they are gone by
// the time TearDown runs, while the render side and the hooks still exist.
class MappingPointTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        manager = test::startMapRenderSide(GetParam());
        hooks.install();
    }
    void TearDown() override
    {
        // The host, the lookup, the hooks and the resolution are global state. Each is put back
        // before the render side stops, so that the next test starts from 1920 x 1080, on which
        // the pixel numbers below rest.
        setAnimationHost(nullptr);
        GLManager::setRessourceLookup({});
        Hooks::remove();
        setRenderingResolution(QSize(1920, 1080));
        test::stopMapRenderSide(manager);
    }

    // A triangle curve: handles P0 1, T0+ 2, T1- 3, P1 4, ..., centre 10.
    std::pair<GeoObjectID, Curve*> addCurve(std::vector<Coordinates> vertices)
    {
        // The curve is handed to the manager and not deleted here. The raw pointer is returned for
        // tests that need the curve's own clients, and is good as long as the manager holds the
        // curve.
        auto* curve = new Curve(vertices);
        // Atomic because the callback may run on the render thread while this thread polls. 0
        // stands for "no identifier yet".
        std::atomic<quint32> id{0};
        manager->addGeoObject([&](GeoObjectID given) { id = given.value(); }, curve);
        EXPECT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        return {GeoObjectID(id.load()), curve};
    }
    // The position as the render side holds it, read under the lock. An unknown object gives
    // (-999, -999), which no test expects.
    Coordinates handlePosition(GeoObjectID id, HandleID handle)
    {
        ThreadAwareLocker guard;
        GeoObject* object = manager->geoObject(id, guard);
        return object ? object->handleCoordinates(handle) : Coordinates(-999.0f, -999.0f);
    }
    // Builds a handle record that isn't registered yet. Identity is given by the geometry, its
    // handle and the shape; removing a handle later works with a second record built from the same
    // numbers.
    static MappingHandle handle(GeoObjectID geo, quint32 geoHandle, quint32 shape, MappingPointKind kind,
                                quint32 point)
    {
        MappingHandle h;
        h.geoObjectId = geo;
        h.geoHandleId = HandleID(geoHandle);
        h.mappingGeoObjectId = MappingGeoObjectID(shape);
        h.kind = kind;
        h.pointId = HandleID(point);
        return h;
    }

    std::unique_ptr<GLManager> manager;
    Hooks hooks;
};

} // namespace

// Pixel space has its origin at a corner and one canvas unit is half the height, 540 pixels at
// 1920 x 1080. A centre at (0, 0) thus reads 960 and 540, and its range reaches 100 pixels to
// either side: 860 to 1060 and 440 to 640.
TEST_P(MappingPointTest, ParametersHoldThePositionInPixelsAndCentresARangeAroundIt)
{
    MappingPoint centre(nullptr, Coordinates(0, 0), MappingPointKind::Center);
    EXPECT_FLOAT_EQ(anyCast<float>(centre.xParameter()->value()), 960.0f);
    EXPECT_FLOAT_EQ(centre.xParameter()->leftValue<float>(), 860.0f);
    EXPECT_FLOAT_EQ(centre.xParameter()->rightValue<float>(), 1060.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(centre.yParameter()->value()), 540.0f);
    EXPECT_FLOAT_EQ(centre.yParameter()->leftValue<float>(), 440.0f);
    EXPECT_FLOAT_EQ(centre.yParameter()->rightValue<float>(), 640.0f);
    // Y starts a quarter of a cycle apart from X, so the two axes of an animated centre don't move
    // in step.
    EXPECT_FLOAT_EQ(centre.yParameter()->phase(), 0.25f);
    EXPECT_FLOAT_EQ(centre.xParameter()->phase(), 0.0f);
    EXPECT_EQ(centre.xParameter()->name(), "X");
    EXPECT_EQ(centre.yParameter()->name(), "Y");

    // Other than for a centre, the range of a vertex is the whole output, wherever the point lies.
    MappingPoint vertex(nullptr, Coordinates(0.5f, 0.5f), MappingPointKind::Vertex);
    EXPECT_FLOAT_EQ(vertex.xParameter()->leftValue<float>(), 0.0f);
    EXPECT_FLOAT_EQ(vertex.xParameter()->rightValue<float>(), 1920.0f);
    EXPECT_FLOAT_EQ(vertex.yParameter()->leftValue<float>(), 0.0f);
    EXPECT_FLOAT_EQ(vertex.yParameter()->rightValue<float>(), 1080.0f);
    // y up in the canvas, down in pixels.
    EXPECT_FLOAT_EQ(anyCast<float>(vertex.yParameter()->value()), 540.0f - 270.0f);
    // Only centres follow the rendered size.
    ASSERT_EQ(hooks.sizeSlots.size(), 1u);

    // The output shrinks to two thirds, and the centre's pixel values with it: 860 becomes 573.33,
    // 1060 becomes 706.67 and the value 960 becomes 640. The position in canvas units stays at 0,
    // since 640 is the middle of the new width.
    hooks.resize(QSize(1920, 1080), QSize(1280, 720));
    EXPECT_NEAR(centre.xParameter()->leftValue<float>(), 573.333f, 0.01f);
    EXPECT_NEAR(centre.xParameter()->rightValue<float>(), 706.667f, 0.01f);
    EXPECT_NEAR(centre.yParameter()->leftValue<float>(), 293.333f, 0.01f);
    EXPECT_NEAR(anyCast<float>(centre.xParameter()->value()), 640.0f, 0.01f);
    EXPECT_NEAR(centre.coordinates().x, 0.0f, 1e-5f);
}

TEST_P(MappingPointTest, ParameterValuesMoveThePointAndPushedCoordinatesComeBack)
{
    MappingPoint point(nullptr, Coordinates(0, 0), MappingPointKind::Vertex);
    QSignalSpy moved(&point, &MappingPoint::coordinatesChanged);
    // 270 pixels right of the middle are 270 / 540 = 0.5 units. The y axis isn't touched by a
    // write to x.
    point.xParameter()->setValue(AnyValue(960.0f + 270.0f));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_FLOAT_EQ(point.coordinates().x, 0.5f);
    EXPECT_FLOAT_EQ(point.coordinates().y, 0.0f);
    point.xParameter()->setValue(AnyValue(960.0f + 270.0f));
    EXPECT_EQ(moved.count(), 1); // same place: no signal
    // Pixel 0 is the top edge, so y becomes (540 - 0) / 540 = 1.
    point.yParameter()->setValue(AnyValue(0.0f));
    EXPECT_FLOAT_EQ(point.coordinates().y, 1.0f);

    // Pushed positions stay exact, so the point equals its handles afterwards.
    const Coordinates odd(-0.2345678f, 0.7654321f);
    moved.clear();
    point.pushCoordinatesToParameters(odd);
    EXPECT_EQ(point.coordinates(), odd);
    ASSERT_EQ(moved.count(), 1) << "both axes in one announcement";
    EXPECT_EQ(moved.at(0).at(0).value<Coordinates>(), odd);
    point.pushCoordinatesToParameters(odd);
    EXPECT_EQ(moved.count(), 1) << "same place: no signal";
    point.pushCoordinatesToParameters(Coordinates(-0.25f, 0.75f));
    EXPECT_FLOAT_EQ(anyCast<float>(point.xParameter()->value()), glToPixel(-0.25f, false));
    EXPECT_FLOAT_EQ(anyCast<float>(point.yParameter()->value()), glToPixel(0.75f, true));
    // From (-0.25, 0.75) back to the origin. These fractions are exact in binary, which allows an
    // exact comparison here and after the move that follows.
    point.translateParameters(Coordinates(0.25f, -0.75f));
    EXPECT_EQ(point.coordinates(), Coordinates(0, 0));
    point.moveBy(odd);
    EXPECT_EQ(point.coordinates(), odd);

    // A value of another type is refused loudly, not read as garbage.
    EXPECT_THROW(point.xParameter()->setValue(AnyValue(3)), std::bad_any_cast);
}

TEST_P(MappingPointTest, HandlesMakeThePointTheViewOfEachShapesHandle)
{
    auto [a, curveA] = addCurve({{0, 0}, {1, 0}, {0, 1}});
    auto [b, curveB] = addCurve({{0.5f, 0.5f}, {2, 0}, {2, 2}});
    // Starts far outside the canvas, so the positions seen later can come from nowhere but the
    // handles.
    MappingPoint point(nullptr, Coordinates(9, 9), MappingPointKind::Vertex);
    point.handleId = HandleID(3);
    EXPECT_EQ(point.qmlBackend(), nullptr);

    // Tangent handles: the geometry reports them when their anchor moves.
    point.addHandle(handle(a, 3, 1, MappingPointKind::Vertex, 3));
    // Registered from the GUI thread: the position arrives inside the call.
    EXPECT_EQ(point.coordinates(), Coordinates(1, 0));
    EXPECT_NE(point.qmlBackend(), nullptr);
    // Handle 2 is the tangent leaving the first vertex and lies on it at (0.5, 0.5). The point
    // takes the position of the handle registered last, not the one it had.
    point.addHandle(handle(b, 2, 2, MappingPointKind::Vertex, 3));
    EXPECT_EQ(point.coordinates(), Coordinates(0.5f, 0.5f));
    // Shapes and geometries are listed in the order their handles were added.
    EXPECT_EQ(point.mappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{MappingGeoObjectID(1), MappingGeoObjectID(2)}));
    EXPECT_EQ(point.geoObjectIDs(), (std::vector<GeoObjectID>{a, b}));
    EXPECT_TRUE(point.hasHandleForMappingGeoObject(MappingGeoObjectID(2)));
    EXPECT_FALSE(point.hasHandleInShape(MappingGeoObjectID(3)));
    EXPECT_EQ(point.handleForMappingGeoObject(MappingGeoObjectID(2)).geoHandleId, HandleID(2));
    for (const MappingHandle& h : point.handles()) {
        EXPECT_TRUE(h.registered);
    }

    // Moving the anchor on the render side moves the tangent, and the
    // tangent's position reaches the point on the GUI thread.
    const int before = hooks.stateChanges;
    // The curve moves handle 3 along with its anchor 4. The new position travels back through the
    // event loop, so it has to be waited for, and it announces a change of the map's state as
    // well.
    manager->setHandleCoordinates(a, HandleID(4), Coordinates(0.25f, -0.5f), {});
    ASSERT_TRUE(test::spinUntil([&] { return point.coordinates() == Coordinates(0.25f, -0.5f); }));
    EXPECT_GT(hooks.stateChanges, before);

    // Removing needs the same geometric handle and shape.
    EXPECT_FALSE(point.removeHandle(handle(a, 3, 2, MappingPointKind::Vertex, 3)));
    EXPECT_TRUE(point.removeHandle(handle(a, 3, 1, MappingPointKind::Vertex, 3)));
    EXPECT_FALSE(point.removeHandle(handle(a, 3, 1, MappingPointKind::Vertex, 3)));
    // The curve that was left moves first, the one still in view second. Once the second position
    // has arrived and the render side has settled, a report from the first would have arrived too.
    manager->setHandleCoordinates(a, HandleID(4), Coordinates(3, 3), {});
    manager->setHandleCoordinates(b, HandleID(1), Coordinates(-1, -1), {});
    ASSERT_TRUE(test::spinUntil([&] { return point.coordinates() == Coordinates(-1, -1); }));
    ASSERT_TRUE(test::settleRenderSide(*manager));
    // The removed handle's move did not arrive.
    EXPECT_EQ(point.coordinates(), Coordinates(-1, -1));
    // The handle did move on the render side, so the point's silence comes from the removal and
    // not from a move that didn't happen.
    EXPECT_EQ(handlePosition(a, HandleID(3)), Coordinates(3, 3));
}

TEST_P(MappingPointTest, DestroyedPointStopsBeingAView)
{
    auto [a, curve] = addCurve({{0, 0}, {1, 0}, {0, 1}});
    {
        MappingPoint point(nullptr, Coordinates(), MappingPointKind::Vertex);
        point.addHandle(handle(a, 1, 1, MappingPointKind::Vertex, 1));
        // Declared after the point, so it is released first at the end of the block: the point's
        // destructor, which takes its view off the curve, runs without this lock being held.
        ThreadAwareLocker guard;
        GeoObject* object = manager->geoObject(a, guard);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->viewsMap().at(HandleID(1)).size(), 1u);
    }
    ThreadAwareLocker guard;
    GeoObject* object = manager->geoObject(a, guard);
    ASSERT_NE(object, nullptr);
    // The entry of the handle remains in the map and merely has no views left; at() would throw if
    // it were gone.
    EXPECT_TRUE(object->viewsMap().at(HandleID(1)).empty());
}

TEST_P(MappingPointTest, RegisteringAHandleTwiceIsReportedAndAddsNoSecondView)
{
    auto [a, curve] = addCurve({{0, 0}, {1, 0}, {0, 1}});
    MappingPoint point(nullptr, Coordinates(), MappingPointKind::Vertex);
    // The handle is used directly, without addHandle. Its registered flag is what detects a
    // repeated call, so both calls must go to this same object and not to a copy.
    MappingHandle h = handle(a, 4, 1, MappingPointKind::Vertex, 1);
    test::MessageCapture capture;
    h.registerView(&point);
    h.registerView(&point);
    EXPECT_EQ(capture.count(QStringLiteral("Should not be registered")), 1);
    {
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->geoObject(a, guard)->viewsMap().at(HandleID(4)).size(), 1u);
    }
    // The first call takes the view off, the second finds the flag cleared and just reports it.
    // The handle has to be unregistered before the point it refers to is destroyed.
    h.unregisterView(&point);
    h.unregisterView(&point);
    EXPECT_EQ(capture.count(QStringLiteral("Should be registered")), 1);
    EXPECT_FALSE(h.registered);
    ThreadAwareLocker guard;
    EXPECT_TRUE(manager->geoObject(a, guard)->viewsMap().at(HandleID(4)).empty());
}

TEST_P(MappingPointTest, PointsDestroyedWhileTheirHandlesMoveGetNoLateReports)
{
    auto [a, curve] = addCurve({{0, 0}, {1, 0}, {0, 1}});
    // Anchor 4 moves on the render side; its tangents 3 and 5 report to their views.
    for (int round = 0; round < 20; ++round) {
        // Two points on one moving anchor, destroyed at different moments: one while reports may
        // wait in the queue, the other after the queue has been worked off but the render side may
        // still be sending.
        auto before = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
        auto after = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
        before->addHandle(handle(a, 3, 1, MappingPointKind::Tangent, 1));
        after->addHandle(handle(a, 5, 1, MappingPointKind::Tangent, 2));
        // Many moves in a row without a turn of the event loop, so that reports pile up. With the
        // rounds this gives the timing 20 chances to go wrong in the mode with a render thread.
        for (int i = 0; i < 50; ++i)
            manager->setHandleCoordinates(a, HandleID(4), Coordinates(float(i) * 0.01f, float(round) * 0.01f), {});
        // Gone while reports may still be queued for them.
        before.reset();
        QCoreApplication::processEvents();
        after.reset();
    }
    // Nothing may be on its way any more before the views are counted; each round has to leave
    // both tangent handles without one.
    ASSERT_TRUE(test::settleRenderSide(*manager));
    ThreadAwareLocker guard;
    GeoObject* object = manager->geoObject(a, guard);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->viewsMap().at(HandleID(3)).empty());
    EXPECT_TRUE(object->viewsMap().at(HandleID(5)).empty());
}

TEST_P(MappingPointTest, SyncAnnouncesTheMapStateOnlyForPointsThatShowIt)
{
    MappingPoint vertex(nullptr, Coordinates(1, 1), MappingPointKind::Vertex);
    // Two separate announcements are followed here: the point's own signal, which needs a new
    // position, and the map's state, which a visible point announces on each call.
    QSignalSpy moved(&vertex, &MappingPoint::coordinatesChanged);
    vertex.takeCoordinates(Coordinates(1, 1));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(hooks.stateChanges, 1); // unchanged, still announced
    vertex.takeCoordinates(Coordinates(2, 1));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).value<Coordinates>(), Coordinates(2, 1));
    EXPECT_EQ(hooks.stateChanges, 2);

    // A locked centre and an inactive tangent aren't shown, so the count of state changes stays at
    // 2 although both take their new position.
    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    centre.locked = true;
    MappingPoint tangent(nullptr, Coordinates(), MappingPointKind::Tangent);
    tangent.setActive(false);
    centre.takeCoordinates(Coordinates(0.5f, 0));
    tangent.takeCoordinates(Coordinates(0.5f, 0));
    EXPECT_EQ(hooks.stateChanges, 2);
    EXPECT_EQ(centre.coordinates(), Coordinates(0.5f, 0)); // the position is still taken
}

TEST_P(MappingPointTest, OnlyUnlockedPointsOfTheSameKindAndNoCommonShapeMayBeWelded)
{
    // A point reduced to what the rule looks at: its kind, the shapes that use it and its lock.
    struct P
    {
        MappingPointKind kind;
        std::vector<quint32> shapes;
        bool locked;
    };
    struct Case
    {
        const char* what;
        P a;
        P b;
        bool expected;
    };
    using K = MappingPointKind;
    // Two points may be joined when both are vertices or both are centres, neither is locked and
    // they have no shape in common. {1, 2} against {2} fails on shape 2, since a shape can't use
    // one point for two of its corners; a point without handles has no shape that could clash.
    // Tangents and warp handles are refused even among themselves.
    const std::vector<Case> cases = {
        {"vertices of different shapes", {K::Vertex, {1}, false}, {K::Vertex, {2, 3}, false}, true},
        {"vertices sharing a shape", {K::Vertex, {1, 2}, false}, {K::Vertex, {2}, false}, false},
        {"vertex without handles", {K::Vertex, {}, false}, {K::Vertex, {1}, false}, true},
        {"locked vertex", {K::Vertex, {1}, true}, {K::Vertex, {2}, false}, false},
        {"onto a locked vertex", {K::Vertex, {1}, false}, {K::Vertex, {2}, true}, false},
        {"centres of different shapes", {K::Center, {1}, false}, {K::Center, {2}, false}, true},
        {"locked centre", {K::Center, {1}, false}, {K::Center, {2}, true}, false},
        {"vertex and centre", {K::Vertex, {1}, false}, {K::Center, {2}, false}, false},
        {"two tangents", {K::Tangent, {1}, false}, {K::Tangent, {2}, false}, false},
        {"two warp handles", {K::WarpHandle, {1}, false}, {K::WarpHandle, {2}, false}, false},
    };
    // No GL manager: the handles here name no geometry.
    setMappingGLManager(nullptr);
    for (const Case& c : cases) {
        // The shape number also serves as the geometry identifier, and handles are added before
        // the lock is set. A fresh pair is made for each case.
        auto make = [](const P& p) {
            auto point = std::make_unique<MappingPoint>(nullptr, Coordinates(), p.kind);
            for (quint32 s : p.shapes)
                point->addHandle(handle(GeoObjectID(s), 1, s, p.kind, 1));
            point->locked = p.locked;
            return point;
        };
        auto a = make(c.a);
        auto b = make(c.b);
        // Both questions must give the same answer; the case's text names the one that fails.
        EXPECT_EQ(a->canMergeWith(*b), c.expected) << c.what;
        EXPECT_EQ(a->isConnectibleTo(*b), c.expected) << c.what;
    }
}

TEST_P(MappingPointTest, TangentsFollowTheirVertexAndLeaveItCleanly)
{
    auto vertex = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Vertex);
    // Without tangents "all active" holds and "one active" doesn't, as for an empty set.
    EXPECT_TRUE(vertex->areAllTangentsActive());
    EXPECT_FALSE(vertex->isAnyTangentActive());

    setMappingGLManager(nullptr);
    auto t1 = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
    auto t2 = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
    auto t3 = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
    // The first two tangents belong to shape 1 and the third to shape 2, all around one vertex, as
    // at a welded corner.
    t1->addHandle(handle(GeoObjectID(1), 2, 1, MappingPointKind::Tangent, 2));
    t2->addHandle(handle(GeoObjectID(1), 3, 1, MappingPointKind::Tangent, 3));
    t3->addHandle(handle(GeoObjectID(2), 2, 2, MappingPointKind::Tangent, 4));
    vertex->addTangent(t1.get());
    vertex->addTangent(t2.get());
    vertex->addTangent(t3.get());
    EXPECT_EQ(t2->anchorPoint(), vertex.get());
    // A tangent gets those of its own shape, itself included, in the order they were added. The
    // vertex has no single shape to filter by and returns all three.
    EXPECT_EQ(t2->tangentsOfSameShape(), (std::list<MappingPoint*>{t1.get(), t2.get()}));
    EXPECT_EQ(vertex->tangentsOfSameShape().size(), 3u);

    // The vertex passes on the changes of its tangents. Setting the same state again must stay
    // silent, so two calls give one signal.
    QSignalSpy relayed(vertex.get(), &MappingPoint::tangentsActiveChanged);
    t2->setActive(false);
    t2->setActive(false); // no change, no signal
    EXPECT_EQ(relayed.count(), 1);
    EXPECT_FALSE(vertex->areAllTangentsActive());
    // Two of the three are still active. A tangent asked the same questions gives its vertex's
    // answers, including for tangents of other shapes.
    EXPECT_TRUE(vertex->isAnyTangentActive());
    EXPECT_EQ(t3->areAllTangentsActive(), vertex->areAllTangentsActive());
    EXPECT_EQ(t3->isAnyTangentActive(), vertex->isAnyTangentActive());

    // The second removal finds nothing and says so. Afterwards the tangent has no anchor, and its
    // signal no longer reaches the vertex.
    EXPECT_TRUE(vertex->removeTangent(t3.get()));
    EXPECT_FALSE(vertex->removeTangent(t3.get()));
    EXPECT_EQ(t3->anchor(), nullptr);
    t3->setActive(false);
    EXPECT_EQ(relayed.count(), 1); // disconnected

    t1.reset(); // a destroyed tangent leaves its vertex's list
    EXPECT_EQ(vertex->tangents(), (std::list<MappingPoint*>{t2.get()}));
    // Either side may be destroyed first: the survivor drops its pointer, so neither the list nor
    // the anchor is left dangling.
    vertex.reset(); // a destroyed vertex leaves its tangents without anchor
    EXPECT_EQ(t2->anchor(), nullptr);
}

TEST_P(MappingPointTest, RangeUpdatesKeepTheMinimumBelowTheMaximum)
{
    MappingPoint point(nullptr, Coordinates(), MappingPointKind::Vertex);
    std::vector<std::string> order;
    auto* x = point.xParameter();
    // Each signal shows both ends: a listener never sees half a range.
    const auto ends = [x] {
        return std::to_string(int(x->leftValue<float>())) + ".." + std::to_string(int(x->rightValue<float>()));
    };
    QObject::connect(x, &AnimableParameterBase::minValueChanged, [&] { order.push_back("min " + ends()); });
    QObject::connect(x, &AnimableParameterBase::maxValueChanged, [&] { order.push_back("max " + ends()); });
    point.setAnimationRange(Coordinates(10, 0), Coordinates(40, 100));
    EXPECT_EQ(order, (std::vector<std::string>{"min 10..40", "max 10..40"}));
    order.clear();
    // Writing the minimum alone would give 50..40 for a moment. Both ends are stored before the
    // first signal, so a listener to either one sees 50..80.
    point.setAnimationRange(Coordinates(50, 0), Coordinates(80, 100)); // 50 >= current right 40
    EXPECT_EQ(order, (std::vector<std::string>{"min 50..80", "max 50..80"}));
    order.clear();

    // A normalised shift of the range: one unit is 540 pixels at 1920 x 1080.
    point.translateAnimationRange(Coordinates(0.5f, 1.0f));
    EXPECT_NEAR(x->leftValue<float>(), 50.0f + 270.0f, 1e-3f);
    EXPECT_NEAR(x->rightValue<float>(), 80.0f + 270.0f, 1e-3f);
    EXPECT_NEAR(point.yParameter()->leftValue<float>(), -540.0f, 1e-3f);
    EXPECT_NEAR(point.yParameter()->rightValue<float>(), 100.0f - 540.0f, 1e-3f);
    EXPECT_EQ(order, (std::vector<std::string>{"min 320..350", "max 320..350"}));
}

TEST_P(MappingPointTest, AShiftedRangeRetunesAnAnimatingLFOOnceWithBothEnds)
{
    // The host answers with identifier 7 and records each range it is given, which makes the
    // number of updates countable.
    auto host = std::make_shared<FixedIdHost>(RessourceID(7));
    setAnimationHost(host);
    MappingPoint point(nullptr, Coordinates(), MappingPointKind::Vertex);
    int completions = 0;
    // Axis 0 becomes animated. The completion comes through the event loop, and the parameter has
    // to be bound to its LFO before ranges can reach it.
    point.setAnimType(0, 1, [&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions == 1; }));
    point.setAnimationRange(Coordinates(100, 0), Coordinates(200, 100));
    // Setting the range already informed the LFO; clearing leaves just the effect of the shift.
    host->ranges.clear();
    // 540 pixels a unit at 1920 x 1080: the whole range jumps past its old
    // maximum, and the LFO hears of it once, never inverted on the way.
    point.translateAnimationRange(Coordinates(0.5f, 0.0f));
    // 270 pixels to the right: 100 to 370 and 200 to 470. Written end by end, the new minimum 370
    // would have met the old maximum 200.
    ASSERT_EQ(host->ranges.size(), 1u);
    EXPECT_EQ(host->ranges[0].id, RessourceID(7));
    EXPECT_NEAR(host->ranges[0].minimum, 370.0f, 1e-3f);
    EXPECT_NEAR(host->ranges[0].maximum, 470.0f, 1e-3f);
    // The fixed Y axis has no source: only the X LFO hears of a shift.
    host->ranges.clear();
    // A purely vertical shift still repeats the X range to its LFO, with unchanged numbers. The y
    // range moves by 270 pixels, from 0 to -270.
    point.translateAnimationRange(Coordinates(0.0f, 0.5f));
    ASSERT_EQ(host->ranges.size(), 1u);
    EXPECT_NEAR(host->ranges[0].minimum, 370.0f, 1e-3f);
    EXPECT_NEAR(host->ranges[0].maximum, 470.0f, 1e-3f);
    EXPECT_NEAR(point.yParameter()->leftValue<float>(), -270.0f, 1e-3f);
}

// A drag step on a fixed vertex writes nothing and announces nothing; the
// first reader of its parameters then finds the position and the range
// shifted exactly as if every step had written them.
TEST_P(MappingPointTest, DragStepsOfAFixedVertexWaitForTheirReaderAndMatchWritesDoneAtOnce)
{
    // Two points with the same start: one is dragged, with its parameters left behind, the other
    // writes position and range at each step. The second serves as the reference.
    MappingPoint dragged(nullptr, Coordinates(0.1f, 0.2f), MappingPointKind::Vertex);
    MappingPoint written(nullptr, Coordinates(0.1f, 0.2f), MappingPointKind::Vertex);
    for (MappingPoint* p : {&dragged, &written})
        p->setAnimationRange(Coordinates(100, 50), Coordinates(300, 250));
    // Taken before the steps: an accessor brings the parameters up to date.
    AnimableParameterClientWrapper* x = dragged.xParameter();
    AnimableParameterClientWrapper* y = dragged.yParameter();
    QSignalSpy moved(&dragged, &MappingPoint::coordinatesChanged);
    QSignalSpy xValue(x, &AnimableParameterBase::valueChanged);
    QSignalSpy xRange(x, &AnimableParameterBase::minValueChanged);
    QSignalSpy yRange(y, &AnimableParameterBase::maxValueChanged);
    // The pixel space is taken once and passed to each step, so all steps are converted alike.
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    // Together the steps move by (0.035, 0.02), which is 18.9 pixels right and 10.8 up: the x
    // range starts at 118.9 in the end and the y range at 39.2.
    const Coordinates steps[] = {{0.01f, -0.02f}, {0.03f, 0.0f}, {-0.005f, 0.04f}};
    Coordinates at(0.1f, 0.2f);
    for (const Coordinates& d : steps) {
        // The step call takes the new position along with the difference. The range is shifted by
        // the difference, while the position is stored as given, so it gathers no rounding of its
        // own.
        at += d;
        dragged.translateWithRange(at, d, frame);
        written.translateAnimationRange(d, frame);
        written.pushCoordinatesToParameters(at, frame);
        EXPECT_EQ(dragged.coordinates(), at) << "the point itself is where the step put it";
    }
    // Nothing was announced on either axis, although the point itself has moved three times.
    EXPECT_TRUE(dragged.hasParametersBehind());
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(xValue.count(), 0);
    EXPECT_EQ(xRange.count(), 0);
    EXPECT_EQ(yRange.count(), 0);

    // Every reader goes through an accessor of the point.
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis);
        // This read brings the dragged point's parameters up to date. The tolerances allow for
        // rounding, since one side adds up the steps and writes once, the other writes three
        // times.
        const AnimableParameterClientWrapper* a = dragged.parameter(axis);
        const AnimableParameterClientWrapper* b = written.parameter(axis);
        EXPECT_NEAR(anyCast<float>(a->value()), anyCast<float>(b->value()), 1e-3f);
        EXPECT_NEAR(a->leftValue<float>(), b->leftValue<float>(), 1e-2f);
        EXPECT_NEAR(a->rightValue<float>(), b->rightValue<float>(), 1e-2f);
    }
    EXPECT_FALSE(dragged.hasParametersBehind());
    EXPECT_EQ(dragged.coordinates(), at) << "catching up keeps the exact position";
    EXPECT_EQ(moved.count(), 0) << "the point did not move on catching up";
    // Three steps, but one value signal and one range signal. x was fetched before the spies were
    // made, so the signals come from the catch-up and not from making the parameters.
    EXPECT_EQ(xValue.count(), 1);
    EXPECT_EQ(xRange.count(), 1) << "one range write for every step";

    // A push after steps keeps their range shift and lands on its own place.
    dragged.translateWithRange(at + Coordinates(0.1f, 0.0f), Coordinates(0.1f, 0.0f), frame);
    dragged.pushCoordinatesToParameters(Coordinates(0, 0), frame);
    EXPECT_FALSE(dragged.hasParametersBehind());
    EXPECT_NEAR(x->leftValue<float>(), written.xParameter()->leftValue<float>() + 54.0f, 1e-2f);
    EXPECT_FLOAT_EQ(anyCast<float>(x->value()), 960.0f);
    EXPECT_EQ(dragged.coordinates(), Coordinates(0, 0));
}

// Points whose parameters something reads meanwhile write them at once: a
// centre (its panel and the render side's box), an animated point (its LFO
// sweeps the range), and steps asked in another pixel space than the ones
// left behind.
TEST_P(MappingPointTest, CentresAnimatedPointsAndAResizeWriteDragStepsAtOnce)
{
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    MappingPoint centre(nullptr, Coordinates(0, 0), MappingPointKind::Center);
    // Held as the panels and the render side hold them: no accessor later.
    AnimableParameterClientWrapper* centreX = centre.xParameter();
    AnimableParameterClientWrapper* centreY = centre.yParameter();
    QSignalSpy centreRange(centreX, &AnimableParameterBase::minValueChanged);
    QSignalSpy moved(&centre, &MappingPoint::coordinatesChanged);
    // Half a unit right is 270 pixels, 0.1 down is 54. The values are read through the pointers
    // taken earlier, since asking the point again would bring the parameters up to date and hide a
    // step left behind.
    centre.translateWithRange(Coordinates(0.5f, -0.1f), Coordinates(0.5f, -0.1f), frame);
    EXPECT_FALSE(centre.hasParametersBehind());
    EXPECT_EQ(centre.coordinates(), Coordinates(0.5f, -0.1f));
    EXPECT_EQ(moved.count(), 0) << "the map announces the step";
    EXPECT_FLOAT_EQ(anyCast<float>(centreX->value()), 960.0f + 270.0f);
    EXPECT_NEAR(anyCast<float>(centreY->value()), 540.0f + 54.0f, 1e-3f);
    EXPECT_NEAR(centreX->leftValue<float>(), 960.0f - 100.0f + 270.0f, 1e-2f);
    EXPECT_NEAR(centreY->rightValue<float>(), 540.0f + 100.0f + 54.0f, 1e-2f);
    // Forces out the announcements held back by quiet writes. There is still none for the range,
    // so it wasn't merely late.
    AnimableParameterBase::announceQuietWrites();
    EXPECT_EQ(centreRange.count(), 0) << "nothing shows this centre";

    auto host = std::make_shared<FixedIdHost>(RessourceID(7));
    setAnimationHost(host);
    MappingPoint animated(nullptr, Coordinates(), MappingPointKind::Vertex);
    // A step while fixed: the point knows it fixed until its animation changes.
    animated.translateWithRange(Coordinates(), Coordinates(), frame);
    EXPECT_TRUE(animated.hasParametersBehind());
    int completions = 0;
    animated.setAnimType(0, 1, [&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions == 1; }));
    animated.setAnimationRange(Coordinates(100, 0), Coordinates(200, 100));
    // From here on the record holds just what the step itself sends to the LFO: 100 + 270 and 200
    // + 270.
    host->ranges.clear();
    animated.translateWithRange(Coordinates(0.5f, 0.0f), Coordinates(0.5f, 0.0f), frame);
    EXPECT_FALSE(animated.hasParametersBehind());
    ASSERT_EQ(host->ranges.size(), 1u) << "the running LFO follows the step";
    EXPECT_NEAR(host->ranges[0].minimum, 370.0f, 1e-3f);
    EXPECT_NEAR(host->ranges[0].maximum, 470.0f, 1e-3f);

    // An LFO running on a centre sweeps the shifted range, and the curves'
    // boxes, which follow an animated range, hear of the step.
    MappingPoint animatedCentre(nullptr, Coordinates(), MappingPointKind::Center);
    animatedCentre.setAnimType(0, 1, [&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions == 2; }));
    AnimableParameterClientWrapper* lfoAxis = animatedCentre.xParameter();
    QSignalSpy lfoRange(lfoAxis, &AnimableParameterBase::maxValueChanged);
    host->ranges.clear();
    animatedCentre.translateWithRange(Coordinates(0.5f, 0.0f), Coordinates(0.5f, 0.0f), frame);
    ASSERT_EQ(host->ranges.size(), 1u);
    EXPECT_NEAR(host->ranges[0].minimum, 860.0f + 270.0f, 1e-2f);
    EXPECT_NEAR(host->ranges[0].maximum, 1060.0f + 270.0f, 1e-2f);
    // The LFO was told inside the call, the signal follows later and once. The number is an upper
    // limit in milliseconds; the wait ends with the first signal.
    ASSERT_TRUE(lfoRange.wait(30000)) << "announced on the next turn of the event loop";
    EXPECT_EQ(lfoRange.count(), 1);

    // Steps left behind at 1920 x 1080 are written in that space before a
    // step at 1280 x 720 is left behind.
    MappingPoint vertex(nullptr, Coordinates(0, 0), MappingPointKind::Vertex);
    vertex.setAnimationRange(Coordinates(100, 0), Coordinates(200, 100));
    vertex.translateWithRange(Coordinates(0.5f, 0.0f), Coordinates(0.5f, 0.0f), frame);
    MappingPoint::PixelFrame small;
    small.width = 1280;
    small.height = 720;
    // At 720 pixels of height one unit is 360 pixels, so this second half unit adds 180. Merging
    // both steps in one space would give a wrong shift: the first has to be written with its 270
    // before the new one is left behind.
    vertex.translateWithRange(Coordinates(1.0f, 0.0f), Coordinates(0.5f, 0.0f), small);
    EXPECT_TRUE(vertex.hasParametersBehind());
    // 270 pixels at 1920 x 1080, then 180 at 1280 x 720; the value in the
    // space of the last step.
    EXPECT_NEAR(vertex.xParameter()->leftValue<float>(), 100.0f + 270.0f + 180.0f, 1e-2f);
    // In the small space the position 1 lies at 640 + 360 = 1000 pixels.
    EXPECT_NEAR(anyCast<float>(vertex.xParameter()->value()), small.toPixel(1.0f, 0), 1e-3f);
}

TEST_P(MappingPointTest, AnimatedCentreDrivesEveryCurveThatUsesIt)
{
    auto [a, curveA] = addCurve({{0, 0}, {1, 0}, {0, 1}});
    auto [b, curveB] = addCurve({{0, 0}, {-1, 0}, {0, -1}});
    // The host answers with identifier 5 and the lookup resolves 5 to this source, so the curves'
    // clients attach to an object whose clients can be examined here.
    FloatSource lfo;
    lfo.setId(RessourceID(5));
    GLManager::setRessourceLookup([&](RessourceID r) -> Ressource* { return r == RessourceID(5) ? &lfo : nullptr; });
    setAnimationHost(std::make_shared<FixedIdHost>(RessourceID(5)));

    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    // Handle 10 is the centre of a triangle curve. Just the first curve uses the point when the
    // animation starts.
    centre.addHandle(handle(a, 10, 1, MappingPointKind::Center, 1));
    int completions = 0;
    centre.setAnimType(0, 2, [&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions == 1; }));
    EXPECT_TRUE(centre.isAnimated());
    // The completion tells that the point's parameter is set; binding the curve's client is a task
    // of the render side and has to be waited for separately.
    manager->waitForPendingTasks();
    EXPECT_TRUE(lfo.hasClient(curveA->centerXClient()));
    EXPECT_FALSE(lfo.hasClient(curveA->centerYClient()));

    // A shape added later follows the running animation too.
    centre.addHandle(handle(b, 10, 2, MappingPointKind::Center, 1));
    // Animating Y now has to reach both curves, while the second one's X client must have been
    // bound by adding its handle alone.
    bool yDone = false;
    centre.setAnimType(1, 1, [&] { yDone = true; });
    ASSERT_TRUE(test::spinUntil([&] { return yDone; }));
    manager->waitForPendingTasks();
    EXPECT_TRUE(lfo.hasClient(curveB->centerXClient()));
    EXPECT_TRUE(lfo.hasClient(curveA->centerYClient()));
    EXPECT_TRUE(lfo.hasClient(curveB->centerYClient()));

    // Leaving one shape unbinds both axes there only.
    EXPECT_TRUE(centre.removeHandle(handle(a, 10, 1, MappingPointKind::Center, 1)));
    manager->waitForPendingTasks();
    EXPECT_FALSE(lfo.hasClient(curveA->centerXClient()));
    EXPECT_FALSE(lfo.hasClient(curveA->centerYClient()));
    EXPECT_TRUE(lfo.hasClient(curveB->centerXClient()));
    EXPECT_TRUE(lfo.hasClient(curveB->centerYClient()));
    // With the last shape gone the source has no curve client left on X, although the point itself
    // is still animated.
    centre.removeHandle(handle(b, 10, 2, MappingPointKind::Center, 1));
    manager->waitForPendingTasks();
    EXPECT_FALSE(lfo.hasClient(curveB->centerXClient()));
}

TEST_P(MappingPointTest, AnimationFromARecordAppliesEverySettingThenTheType)
{
    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    // Values that differ from those of a new centre, so a setting that was skipped would show.
    AnimableParameterBlueprint record;
    record.min = 100.0f;
    record.max = 300.0f;
    record.phase = 0.5f;
    record.frequency = 4.0f;
    record.tempoMultiplier = 2.0f;
    record.speedOrTempo = 1;
    record.animType = 3;
    int typeAtCompletion = -1;
    // Axis 1 is Y. The completion reads the mode itself, which proves that the type is already in
    // force when the caller is told.
    centre.applyAnimation(1, record, [&] { typeAtCompletion = centre.yParameter()->animationMode(); });
    // The completion comes once the LFO's identifier is back on this thread.
    ASSERT_TRUE(test::spinUntil([&] { return typeAtCompletion != -1; }));
    EXPECT_EQ(typeAtCompletion, 3);
    auto* y = centre.yParameter();
    EXPECT_FLOAT_EQ(y->leftValue<float>(), 100.0f);
    EXPECT_FLOAT_EQ(y->rightValue<float>(), 300.0f);
    EXPECT_FLOAT_EQ(y->phase(), 0.5f);
    EXPECT_FLOAT_EQ(y->frequency(), 4.0f);
    EXPECT_FLOAT_EQ(y->tempoMultiplier(), 2.0f);
    EXPECT_EQ(y->timeMode(), 1);
    // A record applies to one axis; X stays fixed.
    EXPECT_FALSE(centre.xParameter()->isAnimated());

    // Copying from another point's parameter takes the same settings.
    MappingPoint other(nullptr, Coordinates(), MappingPointKind::Center);
    // The source is a Y parameter and the target the X axis: the settings don't depend on the axis
    // they came from. Range and mode can be read right after the call, without waiting for the
    // completion, which may be empty.
    other.copyAnimationFrom(*y, 0, {});
    EXPECT_FLOAT_EQ(other.xParameter()->rightValue<float>(), 300.0f);
    EXPECT_EQ(other.xParameter()->animationMode(), 3);

    // A parameter that is not ready yet keeps its range and mode; the completion still runs.
    MappingPoint early(nullptr, Coordinates(), MappingPointKind::Center);
    early.xParameter()->setReady(false);
    int earlyCalls = 0;
    // Refused while the parameter isn't ready: the left end stays at the default 960 - 100 = 860.
    // The completion of the type change runs inside the call, so a caller waiting for it goes on.
    early.setLeftAnimValue(0, 5.0f);
    early.setAnimType(0, 2, [&] { ++earlyCalls; });
    EXPECT_EQ(earlyCalls, 1);
    EXPECT_FLOAT_EQ(early.xParameter()->leftValue<float>(), 860.0f);
    EXPECT_FALSE(early.isAnimated());

    int calls = 0;
    centre.applyAnimation(2, record, [&] { ++calls; }); // no such axis: completion only
    EXPECT_EQ(calls, 1);
    // The record now holds an int. As with values, the type must match exactly; nothing is
    // converted.
    record.min = 1; // not a float
    EXPECT_THROW(centre.applyAnimation(0, record, {}), std::bad_any_cast);
}

TEST(CenterPointAnimationRange, ReadsOnlyAnExistingCentresRange)
{
    setRenderingResolution(QSize(1920, 1080));
    MappingPoint centre(nullptr, Coordinates(0, 0), MappingPointKind::Center);
    centre.setAnimationRange(Coordinates(800, 400), Coordinates(1100, 700));
    MappingPoint vertex(nullptr, Coordinates(0, 0), MappingPointKind::Vertex);
    // Map 1 holds the centre as point 4 and the vertex as point 5.
    setMappingPointLookup([&](MappingID m, HandleID p) -> MappingPoint* {
        // An unknown map or point is answered with null, which the reader has to cope with.
        if (m != MappingID(1))
            return nullptr;
        return p == HandleID(4) ? &centre : p == HandleID(5) ? &vertex : nullptr;
    });
    struct Record
    {
        // The start values differ from each other and from the real range, so an untouched record
        // can be told from one that was filled or had its sides mixed up.
        Coordinates leftValues{-1, -1};
        Coordinates rightValues{-2, -2};
    };
    struct Case
    {
        quint32 map, point;
        bool read;
    };
    // In turn: the centre itself, a map that doesn't exist, a point that doesn't exist, and a
    // vertex, which has a range but isn't a centre.
    for (const Case& c : {Case{1, 4, true}, Case{2, 4, false}, Case{1, 9, false}, Case{1, 5, false}}) {
        Record r;
        EXPECT_EQ(readCenterPointAnimationRange(r, MappingID(c.map), HandleID(c.point)), c.read);
        if (c.read) {
            EXPECT_EQ(r.leftValues, Coordinates(800, 400));
            EXPECT_EQ(r.rightValues, Coordinates(1100, 700));
        } else {
            EXPECT_EQ(r.leftValues, Coordinates(-1, -1)) << c.map << "/" << c.point;
            EXPECT_EQ(r.rightValues, Coordinates(-2, -2));
        }
    }
    // The lookup refers to locals of this test and must not outlive it. Without a lookup the
    // reader reports failure as well.
    setMappingPointLookup({});
    Record r;
    EXPECT_FALSE(readCenterPointAnimationRange(r, MappingID(1), HandleID(4)));
}

namespace {

// Signed, so that the difference of two readings may be negative without wrapping around.
long long mallocBytesInUse()
{
    return static_cast<long long>(OV2::test::heapInUse());
}

} // namespace

// A map holds thousands of warp-grid handles, vertices and tangents that are
// never animated: their X/Y parameters are made by the first reader. A
// centre, whose parameters the render side reads, has them from the start.
TEST(MappingPointParameters, AreMadeWithACentreAndForAnyOtherPointByItsFirstReader)
{
    setRenderingResolution(QSize(1920, 1080));
    // Enough points for the size of a pair, times 400, to stand out from small unrelated changes
    // of the heap.
    constexpr long long count = 400;
    // A lower bound: the size of the two objects themselves, without what they allocate in turn.
    const long long pair = 2 * static_cast<long long>(sizeof(AnimableParameterClientWrapper));
    // Heap growth per kind: making the points, then reading their parameters.
    struct Growth
    {
        MappingPointKind kind;
        long long made = 0;
        long long read = 0;
    };
    std::vector<Growth> growth;
    for (MappingPointKind kind : {MappingPointKind::Center, MappingPointKind::Vertex, MappingPointKind::Tangent,
                                  MappingPointKind::WarpHandle}) {
        SCOPED_TRACE(int(kind));
        std::vector<std::unique_ptr<MappingPoint>> points;
        // Reserved before the first reading, so the vector's own growth isn't mistaken for memory
        // of the points.
        points.reserve(std::size_t(count));
        Growth g{kind};
        const long long before = mallocBytesInUse();
        for (long long n = 0; n < count; ++n) {
            points.push_back(std::make_unique<MappingPoint>(nullptr, Coordinates(0.1f, -0.2f), kind));
            // Neither a push nor a drag step nor the question reads them.
            points.back()->pushCoordinatesToParameters(Coordinates(0.2f, -0.1f));
            points.back()->translateWithRange(Coordinates(0.3f, 0.0f), Coordinates(0.1f, 0.1f),
                                              MappingPoint::PixelFrame::current());
            EXPECT_FALSE(points.back()->isAnimated());
        }
        // Memory held after making and moving the points, before anyone asked for a parameter.
        g.made = mallocBytesInUse() - before;
        const long long read = mallocBytesInUse();
        // The first accessor is what makes the parameters. The calls after it must return the same
        // pair, otherwise the growth would be that of several.
        for (const auto& p : points) {
            ASSERT_NE(p->xParameter(), nullptr);
            ASSERT_NE(p->yParameter(), nullptr);
            EXPECT_EQ(p->xParameter()->name(), "X");
            EXPECT_EQ(p->parameter(1), p->yParameter()) << "one pair per point";
        }
        g.read = mallocBytesInUse() - read;
        growth.push_back(g);
    }
    const Growth& centres = growth.front();
    // Half a pair per point is the limit: below it no second pair can have been made, and small
    // allocations made on reading are still tolerated.
    EXPECT_LT(centres.read, count * pair / 2) << "a centre's first reader made a second pair";
    for (std::size_t k = 1; k < growth.size(); ++k) {
        SCOPED_TRACE(int(growth[k].kind));
        // Compared with the centres, which went through the same calls: each other kind must have
        // cost at least one pair less per point, and then gain at least that pair on reading.
        EXPECT_LE(growth[k].made + count * pair, centres.made) << "the parameters were made before anything read them";
        EXPECT_GE(growth[k].read, count * pair) << "the first reader made no parameters";
    }
}

// Every write before the first reader lands as it would have on parameters
// made with the point, in the pixel space each write was asked in; the point
// announces the same moves. The twin is read right after it is made.
TEST(MappingPointParameters, WritesBeforeTheFirstReaderMatchAPointReadFromTheStart)
{
    setRenderingResolution(QSize(1920, 1080));
    const MappingPoint::PixelFrame full = MappingPoint::PixelFrame::current();
    const MappingPoint::PixelFrame small{1280, 720};
    using Write = std::function<void(MappingPoint&)>;
    struct Case
    {
        const char* name;
        std::vector<Write> writes;
    };
    // The range case shifts x by 0.1 * 540 = 54 and then by -0.3 * 360 = -108 pixels, -54 in all.
    // Adding up the units first and converting once would give another result, so waiting shifts
    // have to remember the space they were asked in.
    const Case cases[] = {
        {"nothing", {}},
        {"a push", {[](MappingPoint& p) { p.pushCoordinatesToParameters(Coordinates(-0.2345678f, 0.7654321f)); }}},
        {"range shifts in two pixel spaces",
         {[&](MappingPoint& p) { p.translateAnimationRange(Coordinates(0.1f, -0.05f), full); },
          [&](MappingPoint& p) { p.translateAnimationRange(Coordinates(-0.3f, 0.2f), small); }}},
        {"drag steps, then a step in another pixel space",
         {[&](MappingPoint& p) { p.translateWithRange(Coordinates(0.11f, 0.18f), Coordinates(0.01f, -0.02f), full); },
          [&](MappingPoint& p) { p.translateWithRange(Coordinates(0.14f, 0.18f), Coordinates(0.03f, 0.0f), full); },
          [&](MappingPoint& p) {
              p.translateWithRange(Coordinates(0.1f, 0.25f), Coordinates(-0.04f, 0.07f), small);
          }}},
        {"a move, a push and a resize of the output",
         {[](MappingPoint& p) { p.moveBy(Coordinates(0.5f, 0.25f)); },
          [](MappingPoint& p) { p.pushCoordinatesToParameters(Coordinates(-1.0f, 1.0f)); },
          [](MappingPoint&) { setRenderingResolution(QSize(1280, 720)); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the last one leaves a smaller output behind.
        setRenderingResolution(QSize(1920, 1080));
        // Both points start alike. Asking early for a parameter makes its pair before the writes;
        // late must not be asked until the writes are done.
        MappingPoint late(nullptr, Coordinates(0.1f, 0.2f), MappingPointKind::WarpHandle);
        MappingPoint early(nullptr, Coordinates(0.1f, 0.2f), MappingPointKind::WarpHandle);
        ASSERT_NE(early.xParameter(), nullptr);
        QSignalSpy lateMoves(&late, &MappingPoint::coordinatesChanged);
        QSignalSpy earlyMoves(&early, &MappingPoint::coordinatesChanged);
        // Each write is applied to both points before they are compared. The one that resizes the
        // output runs twice, which changes nothing the second time.
        for (const Write& w : c.writes) {
            w(late);
            w(early);
            EXPECT_EQ(late.coordinates(), early.coordinates());
        }
        EXPECT_EQ(lateMoves.count(), earlyMoves.count());
        // The first pass makes the late point's parameters. The moves are counted before and after
        // this loop, because making them must not announce a move.
        for (int axis = 0; axis < 2; ++axis) {
            SCOPED_TRACE(axis);
            const AnimableParameterClientWrapper* a = late.parameter(axis);
            const AnimableParameterClientWrapper* b = early.parameter(axis);
            ASSERT_NE(a, nullptr);
            EXPECT_FLOAT_EQ(anyCast<float>(a->value()), anyCast<float>(b->value()));
            EXPECT_FLOAT_EQ(a->leftValue<float>(), b->leftValue<float>());
            EXPECT_FLOAT_EQ(a->rightValue<float>(), b->rightValue<float>());
            EXPECT_FALSE(a->isAnimated());
        }
        EXPECT_EQ(late.coordinates(), early.coordinates());
        EXPECT_EQ(lateMoves.count(), earlyMoves.count()) << "catching up moved one of them";
        // Made late, the parameters still move their point.
        late.xParameter()->setValue(AnyValue(anyCast<float>(late.xParameter()->value()) + 10.0f));
        EXPECT_EQ(lateMoves.count(), earlyMoves.count() + 1);
    }
    // The resolution is global, and this test has no fixture that would restore it.
    setRenderingResolution(QSize(1920, 1080));
}

// Runs each fixture test twice, with the mode as the readable end of its name; the plain TESTs
// above need no render side and run once.
INSTANTIATE_TEST_SUITE_P(Modes, MappingPointTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SingleThreaded" : "RenderThread"; });
