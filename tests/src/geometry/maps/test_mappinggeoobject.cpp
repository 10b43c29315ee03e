// Map shapes against a real GL manager (render thread, and again in
// single-threaded mode): a shape built from a record the way a map builds
// it, its points kept equal to the render-side handles after moves, its
// records, flags and signals, its views (notifications, mask countdown,
// deletion announcement), the player's crop and warp resolution, and the
// QML backend.

#include "app/Groups/abstractgroupobject.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/pointidtranslator.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace OV2;

namespace {

// A group object reduced to what the shape sees of one: its scene
// identifiers, its notifications (logged in order) and its record.
class TestGroupObject : public AbstractGroupObject, public MappingGeoObjectView
{
public:
    // A null shape is allowed and leaves the view with a null map identifier. The three scene
    // identifiers have defaults for tests that never look at a scene object.
    TestGroupObject(MappingGeoObject* shape, std::vector<std::string>* log, std::string tag,
                    SceneID scene = SceneID(1), RenderGroupID group = RenderGroupID(1),
                    SceneObjectID object = SceneObjectID(1))
        : AbstractGroupObject(scene, group, object, 7, 0)
        , MappingGeoObjectView(shape, shape ? shape->mappingId() : MappingID())
        , m_log(log)
        , m_tag(std::move(tag))
    {
        // Brings the scene object in line with the flags the shape already has, which is how a
        // view made after a change starts out right. It runs in the body because it needs the
        // finished AbstractGroupObject part, as the report for PlainView shows.
        applyShapeState();
    }
    // Found through the map manager's lookup.
    TestGroupObject(MappingGeoObjectID shape, MappingID map)
        : AbstractGroupObject(SceneID(1), RenderGroupID(1), SceneObjectID(1), 7, 0)
        , MappingGeoObjectView(static_cast<MappingManager*>(nullptr), shape, map)
        , m_log(nullptr)
    {
    }

    // The shape counts on each view to run its completion once. This view either does so at once
    // or stores it, which lets a test choose the order in which views finish.
    void onMaskChanged(std::function<void()> completion) override
    {
        note("mask");
        // Recorded so that a test can check that the notification arrived on its own thread and
        // not on the render thread.
        maskThread = QThread::currentThread();
        if (finishMaskAtOnce)
            completion();
        else
            pendingMask.push_back(std::move(completion));
    }
    void onLockedChanged() override { note("locked"); }
    void onSelectedChanged() override { note("selected"); }
    void onNameChanged() override { note("name"); }
    void onClippedChanged() override { note("clipped"); }
    void onMappingGeoObjectAboutToBeDeleted() override
    {
        ++aboutToBeDeleted;
        // Read during the call because the view is detached straight after it: the identifier is
        // still the shape's here and null once the announcement is over.
        idDuringAnnouncement = mappingGeoObjectID();
        if (onAnnouncement)
            onAnnouncement();
    }
    // Fills in the identifiers a test can compare. The shape calls this for its views when it
    // writes its own record, and mappingGeoObjectID ties the two together.
    std::unique_ptr<GroupObjectBlueprint> groupObjectBlueprint() const override
    {
        auto record = std::make_unique<GroupObjectBlueprint>();
        record->sceneID = sceneID;
        record->sceneObjectID = sceneObjectID;
        record->groupID = groupID;
        record->mappingGeoObjectID = mappingGeoObjectID();
        return record;
    }

    // Runs inside the announcement, so it can change the shape's list of views while the shape is
    // going through it.
    std::function<void()> onAnnouncement;
    bool finishMaskAtOnce = true;
    // Completions held back while finishMaskAtOnce is false. A test runs them itself; until then
    // the shape's mask change stays open.
    std::vector<std::function<void()>> pendingMask;
    QThread* maskThread = nullptr;
    int aboutToBeDeleted = 0;
    MappingGeoObjectID idDuringAnnouncement;

private:
    // The log is shared by the views of a test and keeps the order of the calls across them; a
    // null log turns the notes off.
    void note(const char* what)
    {
        if (m_log)
            m_log->push_back(m_tag + ":" + what);
    }
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// A view that is not a group object.
class PlainView : public MappingGeoObjectView
{
public:
    // Meets the view interface without being an AbstractGroupObject, so the shape's search for a
    // scene object behind it fails. It still completes mask changes.
    explicit PlainView(MappingGeoObject* shape) : MappingGeoObjectView(shape, MappingID(1)) {}
    void onMaskChanged(std::function<void()> completion) override { completion(); }
    void onLockedChanged() override {}
    void onSelectedChanged() override {}
    void onNameChanged() override {}
    void onClippedChanged() override {}
    void onMappingGeoObjectAboutToBeDeleted() override {}
};

// A shape with its points, built the way a map builds one.
struct Built
{
    // Holds no ownership of the points it lists; those are in the next member, and the destructor
    // below sets the order in which the two go.
    std::unique_ptr<MappingGeoObject> shape;
    std::vector<std::unique_ptr<MappingPoint>> points;
    GeoObjectID geo;

    // The shape is announced as leaving, then destroyed, then its points are freed. Left to the
    // compiler, the points would go first, being declared later, and the shape would hold dangling
    // pointers. The check skips the announcement when the test has already made it.
    ~Built()
    {
        if (shape && !shape->soonDeletedCalled())
            shape->onSoonDeleted();
        shape.reset();
        points.clear();
    }
    // Indexes the shape's own list, which follows the curve and changes with edits. The owning
    // vector keeps creation order and also holds the centre.
    MappingPoint* point(std::size_t i) const { return shape->points()[i]; }
};

// Runs each test against a started render side in both modes and builds shapes by hand, without a
// map. The builders do the map's part: they hand the geometry to the manager, then make one point
// per handle and link the two.
class MappingGeoObjectTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        manager = test::startMapRenderSide(GetParam());
    }
    void TearDown() override
    {
        // The shapes go first, while the manager they talk to is still running. The static hooks
        // are cleared next, because those set by tests capture locals that no longer exist by
        // then.
        built.clear();
        MappingGeoObject::setSceneObjectCommands({});
        // Puts back the longer wait, since the busy-thread test cuts this process-wide value to 50
        // ms.
        MappingGeoObject::setWarpingWaitTimeout(std::chrono::milliseconds(5000));
        MappingGeoObjectQMLBackend::setForwarders({});
        MappingGeoObjectView::setShapeLocator({});
        PointIdTranslator::setHandleIdGenerator({});
        test::stopMapRenderSide(manager);
    }
    bool singleThreaded() const { return GetParam(); }

    GeoObjectID add(GeoObject* object)
    {
        // The identifier arrives through a callback that may run on the render thread, hence the
        // atomic. Zero means that no answer has come yet.
        std::atomic<quint32> id{0};
        manager->addGeoObject([&](GeoObjectID given) { id = given.value(); }, object);
        EXPECT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        return GeoObjectID(id.load());
    }

    MappingPoint* makePoint(Built& b, Coordinates c, MappingPointKind kind, HandleID geoHandle)
    {
        b.points.push_back(std::make_unique<MappingPoint>(nullptr, c, kind));
        MappingPoint* p = b.points.back().get();
        // Set before the handle is filled in, because the handle keeps a copy of it in pointId.
        // The counter is shared by all shapes of a test, so two shapes have no point identifier in
        // common unless a test gives them one.
        p->handleId = HandleID(nextPointId++);
        MappingHandle h;
        h.geoObjectId = b.geo;
        h.geoHandleId = geoHandle;
        h.mappingGeoObjectId = b.shape->id();
        h.kind = kind;
        h.pointId = p->handleId;
        p->addHandle(h);
        return p;
    }

    // A curve shape from a record of Bézier points (anchor, outgoing tangent,
    // next incoming tangent per anchor) and a centre.
    Built& curveFromBlueprint(const MappingGeoObjectBlueprint& record)
    {
        built.push_back(std::make_unique<Built>());
        Built& b = *built.back();
        std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(record.pointsCoordinates, record.customCenter);
        EXPECT_NE(curve, nullptr);
        // Ownership passes to the manager on the next line, so this plain pointer is what remains
        // for building the shape and reading the handles.
        Curve* raw = curve.get();
        b.geo = add(curve.release());
        b.shape = std::make_unique<MappingGeoObject>(MappingID(1), raw, b.geo, MappingGeoObjectKind::Curve);
        // Must come before makePoint, which writes the shape's identifier into each handle;
        // handles are later looked up by that identifier.
        b.shape->setId(MappingGeoObjectID(nextShapeId++));
        std::vector<Curve::CubicBezierPoint> handles;
        HandleID centre;
        {
            // From here on the render side has the curve too, so the handles are copied out under
            // the guard and the points are built from the copy after it is released.
            ThreadAwareLocker guard;
            manager->geoObject(b.geo, guard);
            handles.assign(raw->cubicBezierPoints().begin(), raw->cubicBezierPoints().end());
            centre = raw->centerHandle();
        }
        std::vector<MappingPoint*> made;
        for (const Curve::CubicBezierPoint& h : handles) {
            const MappingPointKind kind = h.isTangent ? MappingPointKind::Tangent : MappingPointKind::Vertex;
            MappingPoint* p = makePoint(b, h.coordinates, kind, h.handleId);
            b.shape->addPoint(p, kind);
            made.push_back(p);
        }
        // Entry 3k is the k-th anchor, 3k+1 its outgoing tangent, 3k+2 the next anchor's incoming one.
        const std::size_t n = made.size();
        // Each round takes one triple: its second entry belongs to its own anchor, its third to
        // the next. With 9 points, k = 6 gives tangent 7 to anchor 6 and tangent 8 to anchor (6 +
        // 3) % 9 = 0, which closes the curve.
        for (std::size_t k = 0; k + 2 < n; k += 3) {
            made[k]->addTangent(made[k + 1]);
            made[(k + 3) % n]->addTangent(made[k + 2]);
        }
        // The centre is kept apart from the outline points and made last. Without one in the
        // record the point starts at the origin, while its handle is still the curve's own centre
        // handle.
        MappingPoint* c = makePoint(b, record.customCenter.value_or(Coordinates()), MappingPointKind::Center, centre);
        b.shape->addPoint(c, MappingPointKind::Center);
        b.shape->setName(record.name);
        return b;
    }

    // By default all tangents lie on their anchors, so the shape is a polygon. A pulled tangent
    // moves just the first anchor's outgoing one, which is enough to make it a curve.
    Built& triangle(Coordinates pulledTangent = Coordinates(0.0f, 0.0f))
    {
        MappingGeoObjectBlueprint record;
        record.name = QStringLiteral("Face 1");
        const Coordinates p0(0, 0), p1(1, 0), p2(0, 1);
        // Read in triples: anchor, its outgoing tangent, the incoming tangent of the next anchor.
        // The last entry is therefore p0, the tangent that arrives back at the first anchor.
        record.pointsCoordinates = {p0, p0 + pulledTangent, p1, p1, p1, p2, p2, p2, p0};
        record.customCenter = Coordinates(0.3f, 0.3f);
        return curveFromBlueprint(record);
    }

    // A player: corners top-left, top-right, bottom-right, bottom-left, and
    // one warp point per control-point record.
    Built& player(unsigned columns = 5, unsigned rows = 5)
    {
        built.push_back(std::make_unique<Built>());
        Built& b = *built.back();
        // The patch takes its corners row by row, top-left, top-right, bottom-left, bottom-right,
        // whereas the shape's points go around the outline. The handle list below does the
        // reordering.
        auto* patch = new BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, columns, rows, 64);
        b.geo = add(patch);
        b.shape = std::make_unique<MappingGeoObject>(MappingID(1), patch, b.geo, MappingGeoObjectKind::Player);
        b.shape->setId(MappingGeoObjectID(nextShapeId++));
        const quint32 corners[4] = {BilinearPatch::topLeftHandle, BilinearPatch::topRightHandle,
                                    BilinearPatch::bottomRightHandle, BilinearPatch::bottomLeftHandle};
        for (quint32 h : corners)
            b.shape->addPoint(makePoint(b, Coordinates(), MappingPointKind::Vertex, HandleID(h)), MappingPointKind::Vertex);
        // Control-point handles count from 1, so warp point k belongs to handle k + 1. All records
        // get a point, whatever the grid; those beyond columns * rows are there but inactive.
        for (quint32 h = 1; h <= BilinearPatch::recordCount; ++h)
            b.shape->addPoint(makePoint(b, Coordinates(), MappingPointKind::WarpHandle, HandleID(h)),
                              MappingPointKind::WarpHandle);
        return b;
    }

    // Reads a handle under the manager's guard. An object that isn't there fails the test and
    // yields default coordinates instead of a crash.
    Coordinates renderSide(GeoObjectID geo, HandleID handle)
    {
        ThreadAwareLocker guard;
        GeoObject* object = manager->geoObject(geo, guard);
        EXPECT_NE(object, nullptr);
        return object ? object->handleCoordinates(handle) : Coordinates();
    }

    // The centre isn't among points(), so it is added here; otherwise the comparisons below would
    // miss it.
    std::vector<MappingPoint*> pointsAndCentre(const Built& b)
    {
        std::vector<MappingPoint*> all = b.shape->points();
        if (b.shape->hasCustomCenter())
            all.push_back(b.shape->customCenter());
        return all;
    }
    bool pointsOnTheirHandles(const Built& b)
    {
        // The comparison is exact: point and handle are meant to hold the same float values, so no
        // tolerance is needed.
        for (MappingPoint* p : pointsAndCentre(b))
            if (p->coordinates() != renderSide(b.geo, p->handleForMappingGeoObject(b.shape->id()).geoHandleId))
                return false;
        return true;
    }
    // Every point of the shape stands where its handle stands on the render side.
    void expectPointsOnTheirHandles(const Built& b)
    {
        for (MappingPoint* p : pointsAndCentre(b)) {
            const MappingHandle& h = p->handleForMappingGeoObject(b.shape->id());
            const Coordinates there = renderSide(b.geo, h.geoHandleId);
            EXPECT_EQ(p->coordinates(), there) << "point " << p->handleId.value();
        }
    }

    // A move as the map makes it: the point takes the position, its handle
    // follows on the render side, which reports the handles it dragged along.
    void move(const Built& b, MappingPoint* point, Coordinates to)
    {
        // Counts the completions instead of setting a flag; the wait asks for exactly one.
        std::atomic<int> done{0};
        // The point is moved before the render side is asked. When the answer comes back, this
        // point is already in place and just the handles dragged along have to catch up.
        point->pushCoordinatesToParameters(to);
        manager->setHandleCoordinates(b.geo, point->handleForMappingGeoObject(b.shape->id()).geoHandleId, to,
                                      [&] { ++done; });
        ASSERT_TRUE(test::spinUntil([&] { return done.load() == 1; }));
        // Handle views are told through queued signals: wait until every
        // point has followed its handle.
        ASSERT_TRUE(test::spinUntil([&] { return point->coordinates() == to && pointsOnTheirHandles(b); }));
    }

    std::pair<SceneID, RenderGroupID> makeGroup() { return test::addSceneWithGroup(*manager); }
    SceneObjectID attach(GeoObjectID geo, SceneID scene, RenderGroupID group)
    {
        std::atomic<quint32> id{0};
        manager->addSceneObject([&](SceneObjectID given) { id = given.value(); }, geo, scene, group, -1);
        EXPECT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        return SceneObjectID(id.load());
    }
    // (clipped, mask) of a scene object, read on the render thread.
    std::pair<bool, bool> sceneObjectState(SceneID scene, RenderGroupID group, SceneObjectID object)
    {
        // The lambda writes to this local by reference, which works because the second argument of
        // post, true, makes the call return after the lambda has run.
        std::pair<bool, bool> state{false, false};
        manager->post([&] {
            ThreadAwareLocker guard = manager->sceneManager()->lock();
            SceneGLObject* o = manager->sceneManager()->scene(scene)->renderGroup(group)->sceneObject(object);
            state = {o->clipped(), o->mask()};
        }, true);
        return state;
    }

    std::unique_ptr<GLManager> manager;
    // Held by pointer so that the references returned by the builders stay valid when a later
    // shape makes the vector grow.
    std::vector<std::unique_ptr<Built>> built;
    quint32 nextPointId = 1;
    quint32 nextShapeId = 1;
};

} // namespace

// Follows one shape from its record through two moves and back to a record. After each step every
// point, the centre included, must equal its render-side handle.
TEST_P(MappingGeoObjectTest, AShapeFromARecordKeepsItsPointsOnTheRenderSideHandlesThroughMoves)
{
    Built& b = triangle(Coordinates(0.2f, 0.1f));
    ASSERT_EQ(b.shape->points().size(), 9u);
    const MappingPointKind expected[3] = {MappingPointKind::Vertex, MappingPointKind::Tangent, MappingPointKind::Tangent};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(b.point(i)->kind(), expected[i % 3]) << i;
    }
    expectPointsOnTheirHandles(b);

    // A vertex drags its tangents; a mirrored tangent drags its partner.
    move(b, b.point(3), Coordinates(1.5f, -0.25f));
    expectPointsOnTheirHandles(b);
    EXPECT_EQ(b.point(3)->coordinates(), Coordinates(1.5f, -0.25f));
    // Point 1 is the outgoing tangent of the first anchor. Dragging it may move the anchor's
    // incoming tangent, point 8, but the dragged one must end exactly where it was put.
    move(b, b.point(1), Coordinates(0.4f, 0.4f));
    expectPointsOnTheirHandles(b);
    EXPECT_EQ(b.point(1)->coordinates(), Coordinates(0.4f, 0.4f));
    // The GUI-side readers see the moved geometry.
    EXPECT_EQ(b.shape->handleBox().max.x, 1.5f);
    {
        ThreadAwareLocker guard;
        const GeoObject* object = manager->geoObject(b.geo, guard);
        EXPECT_EQ(b.shape->handleBox().min, object->handleBox()->min);
        EXPECT_EQ(b.shape->centroid(), object->centroid());
    }

    // The record that rebuilds this very shape.
    const std::unique_ptr<MappingGeoObjectBlueprint> record = b.shape->createBlueprint(true, nullptr, false);
    EXPECT_EQ(record->type, quint8(MappingGeoObjectKind::Curve));
    EXPECT_EQ(record->id, b.shape->id());
    EXPECT_EQ(record->name, QStringLiteral("Face 1"));
    ASSERT_EQ(record->pointsCoordinates.size(), 9u);
    ASSERT_TRUE(record->requestedMpids && record->requestedHandleIds && record->tangentSymmetries);
    // Nine outline points and the centre, which comes last. Tangent symmetries have no entry for
    // the centre, so that list has 9.
    ASSERT_EQ(record->requestedMpids->size(), 10u);
    ASSERT_EQ(record->requestedHandleIds->size(), 10u);
    EXPECT_EQ(record->tangentSymmetries->size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(record->pointsCoordinates[i], b.point(i)->coordinates());
        EXPECT_EQ((*record->requestedMpids)[i], b.point(i)->handleId);
        EXPECT_EQ((*record->requestedHandleIds)[i], b.point(i)->handles().front().geoHandleId);
    }
    EXPECT_EQ(record->requestedMpids->back(), b.shape->customCenter()->handleId);
    ASSERT_TRUE(record->customCenter && record->customCenterXAnimableParameter && record->usesFastRendering);
    EXPECT_EQ(*record->customCenter, b.shape->customCenter()->coordinates());
    EXPECT_FALSE(*record->usesFastRendering); // a pulled tangent: drawn accurately

    // Without identifiers the map chooses them all.
    const std::unique_ptr<MappingGeoObjectBlueprint> loose = b.shape->createBlueprint(false);
    EXPECT_EQ(loose->id, MappingGeoObjectID());
    EXPECT_FALSE(loose->requestedMpids.has_value() || loose->requestedHandleIds.has_value());
    EXPECT_EQ(loose->pointsCoordinates, record->pointsCoordinates);
}

// Two shapes are recorded through translators that share one table, one of them backwards. A point
// that both use must get the same new identifier in both records, or the copies would no longer be
// joined.
TEST_P(MappingGeoObjectTest, ReversedCopiesWindBackwardsAndShareTranslatedIdentifiers)
{
    Built& first = triangle();
    Built& second = triangle();
    quint32 issued = 100;
    PointIdTranslator::setHandleIdGenerator([&](const MappingGeoObject*) { return HandleID(++issued); });
    // The two shapes share a point, as welded shapes do.
    std::unordered_map<HandleID, HandleID> idMap;
    const HandleID shared = first.point(0)->handleId;
    // Joins the shapes by giving the second one's vertex at index 3 the identifier of the first
    // one's vertex 0.
    second.point(3)->handleId = shared;
    const PointIdTranslator t1(first.shape.get(), &idMap);
    const PointIdTranslator t2(second.shape.get(), &idMap);

    const auto a = first.shape->createBlueprint(false, &t1, true);
    const auto b = second.shape->createBlueprint(false, &t2, false);
    EXPECT_EQ(a->id, MappingGeoObjectID());
    EXPECT_FALSE(a->requestedHandleIds.has_value());
    // P0 T0+ T1- P1 T1+ T2- P2 T2+ T0-, reversed: P2 T2- T1+ P1 T1- T0+ P0 T0- T2+.
    const std::size_t order[9] = {6, 5, 4, 3, 2, 1, 0, 8, 7};
    ASSERT_EQ(a->pointsCoordinates.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(a->pointsCoordinates[i], first.point(order[i])->coordinates()) << i;
    }
    // Entry 6 of the reversed record is P0, entry 3 of the other is the same point.
    EXPECT_EQ((*a->requestedMpids)[6], idMap.at(shared));
    EXPECT_EQ((*b->requestedMpids)[3], idMap.at(shared));
    EXPECT_NE((*a->requestedMpids)[0], (*a->requestedMpids)[1]);

    std::vector<MappingGeoObjectBlueprint*> both{a.get(), b.get()};
    // Kept as a value, because the translation below changes the records in place. It has to move
    // the centre along with the outline points.
    const Coordinates before = *a->customCenter;
    translateMappingGeoObjectBlueprints(both, Coordinates(1.0f, -2.0f));
    EXPECT_EQ(*a->customCenter, before + Coordinates(1.0f, -2.0f));
    EXPECT_EQ(b->pointsCoordinates[3], second.point(3)->coordinates() + Coordinates(1.0f, -2.0f));
}

// One log takes the calls of both views and the shape's signal, so it shows the order: views as
// they were registered, then the signal. Setting the same value again must leave it empty.
TEST_P(MappingGeoObjectTest, NameLockAndSelectionTellEveryViewThenSignalOnlyOnChange)
{
    Built& b = triangle();
    std::vector<std::string> log;
    TestGroupObject v1(b.shape.get(), &log, "v1");
    TestGroupObject v2(b.shape.get(), &log, "v2");
    QObject::connect(b.shape.get(), &MappingGeoObject::nameChanged, [&](QString) { log.push_back("signal"); });
    QObject::connect(b.shape.get(), &MappingGeoObject::lockedChanged, [&](bool) { log.push_back("signal"); });
    QObject::connect(b.shape.get(), &MappingGeoObject::selectedChanged, [&](bool) { log.push_back("signal"); });
    QSignalSpy names(b.shape->qmlBackend(), &MappingGeoObjectQMLBackend::nameChanged);

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"name", [&] { b.shape->setName(QStringLiteral("Outline")); }},
        {"locked", [&] { b.shape->setLocked(true); }},
        {"selected", [&] { b.shape->setSelected(true); }},
    };
    for (const Case& c : cases) {
        log.clear();
        c.change();
        const std::string w = c.what;
        // Exactly three entries: a second signal, a missing view or a signal sent before the views
        // would each give a different list.
        EXPECT_EQ(log, (std::vector<std::string>{"v1:" + w, "v2:" + w, "signal"})) << w;
        log.clear();
        c.change(); // the same value again
        EXPECT_TRUE(log.empty()) << w;
    }
    EXPECT_EQ(b.shape->name(), QStringLiteral("Outline"));
    EXPECT_TRUE(b.shape->locked() && b.shape->selected());
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), QStringLiteral("Outline"));
    // The points are the map's business.
    EXPECT_FALSE(b.point(0)->locked || b.point(0)->selected);
}

// Clipping is kept per scene object on the render side, so it is checked there as well as in the
// views' notifications.
TEST_P(MappingGeoObjectTest, ClippingReachesEachViewsSceneObjectAndSignalsOncePerView)
{
    Built& p = player();
    const auto [scene, group] = makeGroup();
    const SceneObjectID o1 = attach(p.geo, scene, group);
    const SceneObjectID o2 = attach(p.geo, scene, group);
    std::vector<std::string> log;
    TestGroupObject v1(p.shape.get(), &log, "v1", scene, group, o1);
    TestGroupObject v2(p.shape.get(), &log, "v2", scene, group, o2);
    QSignalSpy clipped(p.shape.get(), &MappingGeoObject::clippedChanged);

    p.shape->setClipped(true);
    // Two signals for a single change, as there are two views; listeners must not take the count
    // for the number of changes.
    EXPECT_EQ(clipped.count(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"v1:clipped", "v2:clipped"}));
    // The change reaches the scene objects as work for the render side, so their state is read
    // after that work has been done.
    manager->waitForPendingTasks();
    EXPECT_TRUE(sceneObjectState(scene, group, o1).first);
    EXPECT_TRUE(sceneObjectState(scene, group, o2).first);

    // A group object made later shows the current clipping at once.
    const SceneObjectID o3 = attach(p.geo, scene, group);
    TestGroupObject late(p.shape.get(), &log, "late", scene, group, o3);
    manager->waitForPendingTasks();
    EXPECT_TRUE(sceneObjectState(scene, group, o3).first);

    p.shape->setClipped(true);
    EXPECT_EQ(clipped.count(), 2);
    p.shape->setClipped(false);
    // The repeated true added nothing to the 2. Switching off reaches three views, the late one
    // included, which makes 2 + 3 = 5.
    EXPECT_EQ(clipped.count(), 5);
    manager->waitForPendingTasks();
    EXPECT_FALSE(sceneObjectState(scene, group, o1).first);
}

// Holds the completions of three views and releases them out of order. The shape's own completion
// has to wait for the last one, whichever view that is.
TEST_P(MappingGeoObjectTest, AMaskChangeCompletesOnceAfterTheLastViewHasFinished)
{
    Built& face = triangle();
    const auto [scene, group] = makeGroup();
    std::vector<std::unique_ptr<TestGroupObject>> views;
    std::vector<SceneObjectID> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(attach(face.geo, scene, group));
        views.push_back(std::make_unique<TestGroupObject>(face.shape.get(), nullptr, "v", scene, group, objects.back()));
        // From here on this view stores its completion, which keeps the change open while the test
        // looks at the scene objects.
        views.back()->finishMaskAtOnce = false;
    }
    QSignalSpy masks(face.shape.get(), &MappingGeoObject::maskChanged);
    QSignalSpy relayed(face.shape->qmlBackend(), &MappingGeoObjectQMLBackend::maskChanged);
    int completions = 0;
    face.shape->setMask(true, [&] { ++completions; });
    EXPECT_TRUE(face.shape->mask());
    // The views are told after the render side has done its part, so their turn is waited for
    // rather than expected when setMask returns.
    ASSERT_TRUE(test::spinUntil([&] {
        return views[0]->pendingMask.size() == 1 && views[1]->pendingMask.size() == 1
               && views[2]->pendingMask.size() == 1;
    }));
    EXPECT_EQ(masks.count(), 3);
    ASSERT_TRUE(test::spinUntil([&] { return relayed.count() == 3; }));
    EXPECT_TRUE(relayed.at(0).at(0).toBool());
    for (const auto& v : views) {
        EXPECT_EQ(v->maskThread, QThread::currentThread());
    }
    // The scene objects are masked already although no view has finished: the notification comes
    // after the render-side change.
    for (const SceneObjectID o : objects) {
        EXPECT_TRUE(sceneObjectState(scene, group, o).second);
    }

    // Finished in the order 2, 0, 1. After two of the three the count must still be 0, and the
    // third brings it to 1.
    views[2]->pendingMask.front()();
    views[0]->pendingMask.front()();
    EXPECT_EQ(completions, 0);
    views[1]->pendingMask.front()();
    EXPECT_EQ(completions, 1);

    // Back to faces: the mask is off on every scene object.
    for (auto& v : views)
        v->finishMaskAtOnce = true;
    face.shape->setMask(false, [&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions == 2; }));
    for (const SceneObjectID o : objects) {
        EXPECT_FALSE(sceneObjectState(scene, group, o).second);
    }

    // A player is never a mask; a face without views completes at once.
    Built& p = player();
    p.shape->setMask(true, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    EXPECT_FALSE(p.shape->mask());
    Built& lonely = triangle();
    lonely.shape->setMask(true, [&] { ++completions; });
    EXPECT_EQ(completions, 4);
    EXPECT_TRUE(lonely.shape->mask());
}

// The countdown includes the second view, which is gone when its turn comes. Its piece must still
// be counted off, or the completion would never run, and its destroyed object must not be called.
TEST_P(MappingGeoObjectTest, AViewGoneBeforeItsMaskTurnStillLetsTheChangeComplete)
{
    Built& face = triangle();
    auto v1 = std::make_unique<TestGroupObject>(face.shape.get(), nullptr, "v1");
    auto v2 = std::make_unique<TestGroupObject>(face.shape.get(), nullptr, "v2");
    int completions = 0;
    face.shape->setMask(true, [&] { ++completions; });
    // The group object is destroyed while the render side works.
    v2.reset();
    ASSERT_TRUE(test::spinUntil([&] { return completions == 1; }));
    // The condition can't come true, so this just keeps things running until the time limit. A
    // second completion arriving late would show in the check below.
    test::spinUntil([] { return false; }, 20);
    EXPECT_EQ(completions, 1);
}

// A curve or a player is drawn accurately whatever is asked, so the setter has an effect on
// polygons alone. The flag also changes by itself when a polygon stops being one.
TEST_P(MappingGeoObjectTest, AccurateRenderingIsAChoiceOfPolygonsOnly)
{
    Built& polygon = triangle();
    Built& curved = triangle(Coordinates(0.2f, 0.1f));
    Built& p = player();
    EXPECT_TRUE(polygon.shape->isPolygon());
    EXPECT_FALSE(polygon.shape->accurateRendering());
    EXPECT_FALSE(curved.shape->isPolygon());
    EXPECT_TRUE(curved.shape->accurateRendering());
    EXPECT_FALSE(p.shape->isPolygon());
    EXPECT_TRUE(p.shape->accurateRendering());

    QSignalSpy polygonSignal(polygon.shape->qmlBackend(), &MappingGeoObjectQMLBackend::accurateRenderingChanged);
    QSignalSpy curvedSignal(curved.shape.get(), &MappingGeoObject::accurateRenderingChanged);
    polygon.shape->setAccurateRendering(true);
    ASSERT_TRUE(test::spinUntil([&] { return polygonSignal.count() == 1; }));
    EXPECT_TRUE(polygonSignal.at(0).at(0).toBool());
    EXPECT_TRUE(polygon.shape->accurateRendering());
    // Both requests change nothing: the curved shape already is accurate, and the player stays
    // accurate although false is asked. Neither may send a signal.
    curved.shape->setAccurateRendering(true);
    p.shape->setAccurateRendering(false);
    manager->waitForPendingTasks();
    // Waiting for the render side isn't enough to prove silence, because a queued signal could
    // still be on its way; this gives it time to arrive.
    test::spinUntil([] { return false; }, 30);
    EXPECT_EQ(curvedSignal.count(), 0);
    EXPECT_EQ(polygonSignal.count(), 1);

    // Pulling a tangent out makes the polygon a curve: both facts are announced.
    QSignalSpy polygonFlag(curved.shape->qmlBackend(), &MappingGeoObjectQMLBackend::isPolygonChanged);
    Built& flat = triangle();
    QSignalSpy flatPolygon(flat.shape->qmlBackend(), &MappingGeoObjectQMLBackend::isPolygonChanged);
    QSignalSpy flatAccurate(flat.shape.get(), &MappingGeoObject::accurateRenderingChanged);
    // Moving the first tangent off its anchor is what turns the polygon into a curve. Nothing
    // calls setAccurateRendering here; the signal follows from the move.
    move(flat, flat.point(1), Coordinates(0.3f, 0.2f));
    ASSERT_TRUE(test::spinUntil([&] { return flatPolygon.count() == 1 && flatAccurate.count() == 1; }));
    EXPECT_FALSE(flatPolygon.at(0).at(0).toBool());
    EXPECT_TRUE(flatAccurate.at(0).at(0).toBool());
    EXPECT_EQ(polygonFlag.count(), 0);
}

// A crop area is meant for players. Given to another kind of shape it is reported and dropped, yet
// the completion runs, so a chain of steps isn't cut off.
TEST_P(MappingGeoObjectTest, ACropAreaReachesThePatchAndANonPlayerStillCompletes)
{
    Built& p = player();
    QThread* completedOn = nullptr;
    int completions = 0;
    p.shape->setCropArea(QRectF(0.1, 0.2, 0.5, 0.4), [&] {
        completedOn = QThread::currentThread();
        ++completions;
    });
    // The shape answers with the new area as soon as the call returns, before the patch has
    // reported back.
    EXPECT_EQ(p.shape->cropArea(), QRectF(0.1, 0.2, 0.5, 0.4));
    ASSERT_TRUE(test::spinUntil([&] { return completions == 1; }));
    // The patch is changed on the render side, but the completion must come back to the thread
    // that made the call.
    EXPECT_EQ(completedOn, QThread::currentThread());
    {
        ThreadAwareLocker guard;
        auto* patch = dynamic_cast<BilinearPatch*>(manager->geoObject(p.geo, guard));
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->textureRect(), QRectF(0.1, 0.2, 0.5, 0.4));
    }
    const auto record = p.shape->createBlueprint(true, nullptr, false);
    ASSERT_TRUE(record->warping && record->clipped);
    EXPECT_EQ(record->warping->displayedTextureArea, QRectF(0.1, 0.2, 0.5, 0.4));
    // A record with identifiers lists all control points, inactive ones included, so a restored
    // player finds each warp point under its old identifier.
    EXPECT_EQ(record->warping->requestedMpids->size(), std::size_t(BilinearPatch::recordCount));
    EXPECT_FALSE(p.shape->createBlueprint(false)->warping->requestedMpids.has_value());

    Built& face = triangle();
    test::MessageCapture capture;
    face.shape->setCropArea(QRectF(0, 0, 0.5, 0.5), [&] { ++completions; });
    // Nothing was sent to the render side, so the completion has already run when the call
    // returns. The area stays at its default, the full texture.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(capture.contains(QStringLiteral("Object should be a player")));
    EXPECT_EQ(face.shape->cropArea(), QRectF(0, 0, 1, 1));
}

// Unlike other changes this one waits for the render side. A caller may read the warp points right
// after the call and find them on the new grid.
TEST_P(MappingGeoObjectTest, AWarpResolutionChangeLeavesEveryWarpPointOnItsControlPointWhenItReturns)
{
    Built& p = player();
    const auto& warp = p.shape->warpHandles();
    ASSERT_EQ(warp.size(), std::size_t(BilinearPatch::recordCount));
    // The grid is 5 x 5, so the first 25 points are active and the rest are spare.
    for (std::size_t k = 0; k < warp.size(); ++k) {
        ASSERT_EQ(warp[k]->isActive(), k < 25) << k;
    }

    // Axis 0 is the columns: 7 of them and 5 rows make 35 active points, so indices 25 to 34 come
    // into use.
    p.shape->setWarpingResolutionAlongAxis(0, 7);
    // No spinning: the call itself brought the points up to date.
    for (std::size_t k = 0; k < warp.size(); ++k) {
        ASSERT_EQ(warp[k]->isActive(), k < 35) << k;
        if (k < 35) {
            // Index k goes with handle k + 1, as control-point handles count from 1.
            EXPECT_EQ(warp[k]->coordinates(), renderSide(p.geo, HandleID(quint32(k + 1)))) << k;
        }
    }
    const PlayerWarpBlueprint record = p.shape->createPlayerBlueprint(false);
    EXPECT_EQ(record.nbHandlesX, 7u);
    EXPECT_EQ(record.nbHandlesY, 5u);

    Built& face = triangle();
    test::MessageCapture capture;
    face.shape->setWarpingResolutionAlongAxis(0, 7);
    EXPECT_TRUE(capture.contains(QStringLiteral("Cannot setWarpingResolutionAlongAxis : MappingGeoObject is not a Player")));
}

// Checks the limit on that wait: with the render thread held up the call must return on its own,
// leave the old grid in place and still take the answer when it comes.
TEST_P(MappingGeoObjectTest, ABusyRenderThreadEndsTheWarpWaitAndTheAnswerIsTakenLater)
{
    if (singleThreaded())
        GTEST_SKIP() << "one thread: the change runs inside the call";
    Built& p = player();
    std::atomic<bool> release{false};
    // Occupies the render thread until release is set. Passing false lets the call return at once;
    // waiting here would block for good, since release is set further down on this thread.
    manager->post([&] {
        while (!release.load())
            QThread::msleep(1);
    }, false);
    MappingGeoObject::setWarpingWaitTimeout(std::chrono::milliseconds(50));
    test::MessageCapture capture;
    // Axis 1 is the rows: 5 columns and 3 rows leave 15 active points. Index 20 is in use before
    // the change and spare after it, index 14 is the last one that stays, so the two tell old from
    // new.
    p.shape->setWarpingResolutionAlongAxis(1, 3);
    EXPECT_TRUE(capture.contains(QStringLiteral("Timed out waiting for the warping resolution change")));
    EXPECT_TRUE(p.shape->warpHandles()[20]->isActive());
    // Lets the render thread go on to the pending change. It also has to happen before teardown,
    // which stops that thread.
    release = true;
    ASSERT_TRUE(test::spinUntil([&] { return !p.shape->warpHandles()[20]->isActive(); }));
    EXPECT_TRUE(p.shape->warpHandles()[14]->isActive());
    EXPECT_EQ(p.shape->warpHandles()[14]->coordinates(), renderSide(p.geo, HandleID(15)));
}

// A player seen from behind keeps its rows but runs each from right to left. The record therefore
// has to follow the grid's width and can't simply reverse the list.
TEST_P(MappingGeoObjectTest, AReversedPlayerRecordMirrorsEachRowOfItsGrid)
{
    Built& p = player(3, 2);
    // Six points for 3 columns and 2 rows, numbered 1000 to 1005 along the rows. The first row
    // comes out as 1002, 1001, 1000 and the second as 1005, 1004, 1003.
    for (std::size_t k = 0; k < 6; ++k)
        p.shape->warpHandles()[k]->handleId = HandleID(quint32(1000 + k));
    const PlayerWarpBlueprint record = p.shape->createPlayerBlueprint(true);
    ASSERT_TRUE(record.requestedMpids.has_value());
    const std::vector<HandleID> expected = {HandleID(1002), HandleID(1001), HandleID(1000),
                                            HandleID(1005), HandleID(1004), HandleID(1003)};
    EXPECT_EQ(*record.requestedMpids, expected);
    // A reversed record carries just the active grid, 6 positions, whereas the plain record on the
    // next line keeps an identifier for all control points.
    EXPECT_EQ(record.coordinates.size(), 6u);
    EXPECT_EQ(p.shape->createPlayerBlueprint(false).requestedMpids->size(), std::size_t(BilinearPatch::recordCount));
}

// Goes through the end of a shape as its views see it: one warning while the identifier is still
// readable, then no shape at all.
TEST_P(MappingGeoObjectTest, ViewsAreWarnedOnceBeforeTheShapeGoesAndThenLeaveItAlone)
{
    Built& b = triangle();
    auto v1 = std::make_unique<TestGroupObject>(b.shape.get(), nullptr, "v1", SceneID(4));
    auto v2 = std::make_unique<TestGroupObject>(b.shape.get(), nullptr, "v2", SceneID(5));
    auto v3 = std::make_unique<TestGroupObject>(b.shape.get(), nullptr, "v3", SceneID(6));
    ASSERT_EQ(b.shape->views().size(), 3u);
    v2.reset();
    // A view destroyed before the shape takes itself out of the list, and the others keep their
    // order, which the group-object records below rely on.
    EXPECT_EQ(b.shape->views(), (std::vector<MappingGeoObjectView*>{v1.get(), v3.get()}));
    EXPECT_EQ(b.shape->groupObjectOfScene(SceneID(6)), static_cast<AbstractGroupObject*>(v3.get()));
    {
        test::MessageCapture capture;
        EXPECT_EQ(b.shape->groupObjectOfScene(SceneID(9)), nullptr);
        EXPECT_TRUE(capture.contains(QStringLiteral("Could not find such view")));
    }
    // The records of the group objects go with the shape's record.
    const auto record = b.shape->createBlueprint(true, nullptr, false);
    ASSERT_EQ(record->groupObjects.size(), 2u);
    EXPECT_EQ(record->groupObjects[1]->sceneID, SceneID(6));
    EXPECT_EQ(record->groupObjects[1]->mappingGeoObjectID, b.shape->id());

    QSignalSpy soonDeleted(b.shape.get(), &MappingGeoObject::soonDeleted);
    // Saved before the announcement, since the views answer with a null identifier afterwards.
    const MappingGeoObjectID id = b.shape->id();
    b.shape->onSoonDeleted();
    EXPECT_EQ(soonDeleted.count(), 1);
    for (TestGroupObject* v : {v1.get(), v3.get()}) {
        EXPECT_EQ(v->aboutToBeDeleted, 1);
        EXPECT_EQ(v->idDuringAnnouncement, id);
        EXPECT_TRUE(v->isShapeDeleted());
        EXPECT_EQ(v->mappingGeoObject(), nullptr);
        EXPECT_EQ(v->mappingGeoObjectID(), MappingGeoObjectID());
    }
    // Later changes reach no former view, and destroying one leaves the shape alone.
    b.shape->setName(QStringLiteral("gone"));
    v1.reset();
    // Still 2 although v1 is gone: once detached, a view no longer takes itself out of the list.
    // After the announcement the entries must not be followed, so the mask change below completes
    // without calling any view.
    EXPECT_EQ(b.shape->views().size(), 2u);
    int completions = 0;
    b.shape->setMask(true, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

// The list of views shrinks while the shape is going through it. The view taken out must not be
// called, and the one behind it must not be skipped.
TEST_P(MappingGeoObjectTest, AViewThatTakesAnotherWithItWhenWarnedLeavesNoDanglingCall)
{
    Built& b = triangle();
    auto first = std::make_unique<TestGroupObject>(b.shape.get(), nullptr, "first");
    auto second = std::make_unique<TestGroupObject>(b.shape.get(), nullptr, "second");
    auto third = std::make_unique<TestGroupObject>(b.shape.get(), nullptr, "third");
    // The group content lets go of the second object when the first announces
    // its end (here it stays alive, so that a late call would show).
    first->onAnnouncement = [&] { b.shape->unregisterView(second.get()); };
    // The first view's announcement removes the second, so the warnings go to the first and third.
    // A walk over a copy of the list without a further check would still reach the second.
    b.shape->onSoonDeleted();
    EXPECT_EQ(second->aboutToBeDeleted, 0);
    EXPECT_EQ(first->aboutToBeDeleted, 1);
    EXPECT_EQ(third->aboutToBeDeleted, 1);
    EXPECT_EQ(third->mappingGeoObject(), nullptr);
}

// The destructor makes up for a forgotten onSoonDeleted: it reports the omission, then sends the
// same signal and warnings, so no view keeps a pointer to freed memory.
TEST_P(MappingGeoObjectTest, AShapeDeletedWithoutItsAnnouncementStillDetachesItsViews)
{
    // No geometry object is needed, since the announcement concerns just the shape and its views.
    auto shape = std::make_unique<MappingGeoObject>(MappingID(1), nullptr, GeoObjectID(), MappingGeoObjectKind::Curve);
    shape->setId(MappingGeoObjectID(3));
    TestGroupObject view(shape.get(), nullptr, "v");
    QSignalSpy soonDeleted(shape.get(), &MappingGeoObject::soonDeleted);
    test::MessageCapture capture;
    // The view is still alive here and outlives the shape, the opposite of the usual order.
    shape.reset();
    EXPECT_TRUE(capture.contains(QStringLiteral("Must call onSoonDeleted before actual deletion !")));
    EXPECT_EQ(soonDeleted.count(), 1);
    EXPECT_EQ(view.aboutToBeDeleted, 1);
    EXPECT_EQ(view.idDuringAnnouncement, MappingGeoObjectID(3));
    EXPECT_EQ(view.mappingGeoObject(), nullptr);
}

// A view can be given identifiers instead of a shape and then asks the installed lookup. When
// nothing is found it stays without a shape and says so in the log.
TEST_P(MappingGeoObjectTest, ViewsFoundThroughTheManagerOrNotAtAll)
{
    Built& b = triangle();
    MappingGeoObject* shape = b.shape.get();
    // Stands in for the map manager: it ignores the manager argument, which is null here, and
    // knows one shape in map 1.
    MappingGeoObjectView::setShapeLocator([shape](MappingManager*, MappingID map, MappingGeoObjectID id) {
        return map == MappingID(1) && id == shape->id() ? shape : nullptr;
    });
    using Located = TestGroupObject;
    Located found(shape->id(), MappingID(1));
    EXPECT_EQ(found.mappingGeoObject(), shape);
    EXPECT_EQ(found.shapeMappingId(), MappingID(1));
    test::MessageCapture capture;
    Located missing(MappingGeoObjectID(77), MappingID(1));
    EXPECT_EQ(missing.mappingGeoObject(), nullptr);
    // Never having had a shape is different from having lost one: the flag is set by the
    // announcement, not by a null pointer.
    EXPECT_FALSE(missing.isShapeDeleted());
    EXPECT_TRUE(capture.contains(QStringLiteral("ID does not exist in map")));

    // A view that is not a group object cannot show the shape's state.
    PlainView plain(shape);
    plain.applyShapeState();
    EXPECT_TRUE(capture.contains(QStringLiteral("Not an AbstractGroupObject, change design ?")));
}

// Pins the list QML sees, in order, with which entries can be written, which are constant and
// which announce changes. Writes go out through the forwarders with identifiers and don't touch
// the shape directly.
TEST_P(MappingGeoObjectTest, TheQmlBackendShowsTenPropertiesTwoOfThemWritableThroughTheManager)
{
    Built& p = player();
    MappingGeoObjectQMLBackend* backend = p.shape->qmlBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->shape(), p.shape.get());
    const QMetaObject* meta = backend->metaObject();
    const char* names[10] = {"name",   "locked",   "selected", "clipped",     "mask",
                             "accurateRendering", "isPlayer", "isPolygon", "isEllipsis", "isCurve"};
    // Subtracting the offset leaves out the properties inherited from the base class, so the ten
    // are the backend's own.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 10);
    for (int i = 0; i < 10; ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        EXPECT_STREQ(property.name(), names[i]);
        // Index 3 is clipped and index 5 is accurateRendering, the two entries with a setter.
        const bool writable = i == 3 || i == 5;
        EXPECT_EQ(property.isWritable(), writable) << names[i];
        // The kind flags isPlayer, isEllipsis and isCurve are fixed when the shape is made.
        // isPolygon, index 7, isn't among them, because moving a tangent can change it.
        EXPECT_EQ(property.isConstant(), i == 6 || i == 8 || i == 9) << names[i];
        EXPECT_EQ(property.hasNotifySignal(), !property.isConstant()) << names[i];
    }
    EXPECT_TRUE(backend->property("isPlayer").toBool());
    EXPECT_FALSE(backend->property("isCurve").toBool() || backend->property("isEllipsis").toBool());
    EXPECT_TRUE(backend->property("accurateRendering").toBool());
    EXPECT_FALSE(backend->property("isPolygon").toBool());

    std::vector<std::tuple<MappingID, MappingGeoObjectID, bool>> clips;
    std::vector<bool> accurate;
    MappingGeoObjectQMLBackend::Forwarders forwarders;
    // Does what the manager would do, so the shape really changes and the backend's own signal and
    // value can be checked after the write.
    forwarders.setMappingGeoObjectClipped = [&](MappingID m, MappingGeoObjectID s, bool v) {
        clips.emplace_back(m, s, v);
        p.shape->setClipped(v);
    };
    forwarders.setAccurateRendering = [&](MappingID, MappingGeoObjectID, bool v) { accurate.push_back(v); };
    MappingGeoObjectQMLBackend::setForwarders(forwarders);

    QSignalSpy clippedSignal(backend, &MappingGeoObjectQMLBackend::clippedChanged);
    // Clipping is signalled once per view, so with this single view the change below gives a count
    // of 1.
    TestGroupObject view(p.shape.get(), nullptr, "v");
    EXPECT_TRUE(backend->setProperty("clipped", false)); // the current value: nothing is asked
    EXPECT_TRUE(clips.empty());
    EXPECT_TRUE(backend->setProperty("clipped", true));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], std::make_tuple(MappingID(1), p.shape->id(), true));
    EXPECT_TRUE(backend->property("clipped").toBool());
    EXPECT_EQ(clippedSignal.count(), 1);
    // Always asked, even when the shape will ignore it.
    backend->setProperty("accurateRendering", true);
    backend->setProperty("accurateRendering", true);
    EXPECT_EQ(accurate.size(), 2u);

    QSignalSpy lockedSignal(backend, &MappingGeoObjectQMLBackend::lockedChanged);
    QSignalSpy selectedSignal(backend, &MappingGeoObjectQMLBackend::selectedChanged);
    p.shape->setLocked(true);
    p.shape->setSelected(true);
    EXPECT_EQ(lockedSignal.count(), 1);
    EXPECT_EQ(selectedSignal.count(), 1);
    EXPECT_TRUE(backend->property("locked").toBool() && backend->property("selected").toBool());

    // Exactly one kind flag per kind; nothing creates ellipses but the flag exists.
    for (const MappingGeoObjectKind kind :
         {MappingGeoObjectKind::Ellipsis, MappingGeoObjectKind::Curve, MappingGeoObjectKind::Player}) {
        MappingGeoObject shape(MappingID(1), nullptr, GeoObjectID(), kind);
        const MappingGeoObjectQMLBackend& b = *shape.qmlBackend();
        EXPECT_EQ(int(b.isEllipsis()) + int(b.isCurve()) + int(b.isPlayer()), 1);
        EXPECT_EQ(b.isEllipsis(), kind == MappingGeoObjectKind::Ellipsis);
        EXPECT_EQ(b.isCurve(), kind == MappingGeoObjectKind::Curve);
        // These shapes aren't held in a Built, so the announcement that must precede destruction
        // is made here.
        shape.onSoonDeleted();
    }
}

// Removing a vertex drops its two tangents as well and returns the handles in the order incoming
// tangent, vertex, outgoing tangent, or with the ends swapped, depending on which way the curve
// turns there.
TEST_P(MappingGeoObjectTest, RemovingAVertexTakesItsTangentsAndReportsTheHandlesAroundIt)
{
    Built& b = triangle();
    // P0 T0+ T1- P1 T1+ T2- P2 T2+ T0-
    std::vector<MappingPoint*> before = b.shape->points();
    const HandleID vertexHandle = before[3]->handles().front().geoHandleId;
    const std::list<MappingHandle> removed = b.shape->removePoint(before[3]->handleId, false);
    // Vertex 3 leaves with tangent 2, which arrives at it, and tangent 4, which departs from it.
    // The six points left again read anchor, outgoing, incoming.
    EXPECT_EQ(b.shape->points(), (std::vector<MappingPoint*>{before[0], before[1], before[5], before[6], before[7], before[8]}));
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(std::next(removed.begin())->geoHandleId, vertexHandle);
    // Every tangent lies on its vertex: no turn, so the ends are swapped.
    EXPECT_EQ(removed.front().pointId, before[4]->handleId);
    EXPECT_EQ(removed.back().pointId, before[2]->handleId);

    EXPECT_TRUE(b.shape->removePoint(HandleID(9999), false).empty());

    // Incoming tangent, vertex, outgoing tangent turning the other way: kept in order.
    MappingGeoObjectBlueprint record;
    // Around the middle vertex the curve arrives from (1, -0.5) going up and leaves towards (1.5,
    // 0) going right. The cross product of (0, 0.5) and (0.5, 0) is -0.25, a real turn, where the
    // triangle above gave 0.
    record.pointsCoordinates = {{0, 0}, {0, 0}, {1, -0.5f}, {1, 0}, {1.5f, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 0}};
    record.customCenter = Coordinates(0.3f, 0.3f);
    Built& turning = curveFromBlueprint(record);
    const std::vector<MappingPoint*> turningPoints = turning.shape->points();
    const std::list<MappingHandle> kept = turning.shape->removePoint(turningPoints[3]->handleId, false);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front().pointId, turningPoints[2]->handleId);
    EXPECT_EQ(kept.back().pointId, turningPoints[4]->handleId);

    Built& c = triangle();
    before = c.shape->points();
    c.shape->removePoint(before[0]->handleId, false);
    // The first vertex takes tangents 1 and 8. What is left would start with tangent 2, so that
    // one moves to the end, where it is the incoming tangent of vertex 3, the new first anchor.
    // The list thus still begins with an anchor.
    EXPECT_EQ(c.shape->points(), (std::vector<MappingPoint*>{before[3], before[4], before[5], before[6], before[7], before[2]}));
}

// The shape doesn't own its points, so the edits here use points on the stack. They have to be out
// of the list again before the test ends, because the shape outlives them.
TEST_P(MappingGeoObjectTest, PointListEditsKeepTheCurveOrder)
{
    Built& b = triangle();
    const std::vector<MappingPoint*> points = b.shape->points();
    // Steps back over the tangents and wraps around: before vertex 0 comes vertex 6, not tangent
    // 8.
    EXPECT_EQ(b.shape->previousVertexId(points[0]->handleId), points[6]->handleId);
    EXPECT_EQ(b.shape->previousVertexId(points[3]->handleId), points[0]->handleId);

    MappingPoint extra(nullptr, Coordinates(), MappingPointKind::Vertex);
    // A position equal to the size is valid and appends.
    b.shape->insertPoint(&extra, int(points.size()), MappingPointKind::Vertex);
    EXPECT_EQ(b.shape->points().back(), &extra);
    {
        test::MessageCapture capture;
        // Both calls are refused with a message and leave the list alone: a centre doesn't belong
        // among the outline points, and a position can't be negative.
        b.shape->insertPoint(&extra, 0, MappingPointKind::Center);
        b.shape->insertPoint(&extra, -1, MappingPointKind::Vertex);
        EXPECT_TRUE(capture.contains(QStringLiteral("Unsupported point type for this function")));
        EXPECT_TRUE(capture.contains(QStringLiteral("Position should be >= 0")));
        EXPECT_EQ(b.shape->points().size(), points.size() + 1);
    }
    MappingPoint other(nullptr, Coordinates(), MappingPointKind::Vertex);
    EXPECT_TRUE(b.shape->replacePoint(&extra, &other));
    EXPECT_EQ(b.shape->points().back(), &other);
    // The first replacement took extra out of the list, so there is nothing left to replace, and
    // the result says so.
    EXPECT_FALSE(b.shape->replacePoint(&extra, &other));
    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    MappingPoint* oldCentre = b.shape->customCenter();
    // replacePoint looks at the centre too. The new one takes its place there, and the number of
    // outline points stays the same.
    EXPECT_TRUE(b.shape->replacePoint(oldCentre, &centre));
    EXPECT_EQ(b.shape->customCenter(), &centre);
    EXPECT_EQ(b.shape->points().size(), points.size() + 1);
    b.shape->replacePoint(&centre, oldCentre);
    b.shape->replacePoint(&other, points[0]); // leave only the map's own points
    EXPECT_FALSE(b.shape->hasSelectedPoint());
    // The flag is set on the point directly, without telling the shape, so the answer has to come
    // from looking at the points. Index 4 is a tangent, which counts as well.
    points[4]->selected = true;
    EXPECT_TRUE(b.shape->hasSelectedPoint());
}

// The message has to name the method that met the wrong kind of view. For the mask, such a view
// must also not keep the countdown from reaching its end.
TEST_P(MappingGeoObjectTest, AViewThatIsNoGroupObjectIsReportedUnderTheChangeThatMetIt)
{
    Built& face = triangle();
    PlainView plain(face.shape.get());
    test::MessageCapture capture;
    face.shape->setClipped(true);
    EXPECT_TRUE(capture.contains(QStringLiteral("MappingGeoObject::setClipped: Not an AbstractGroupObject")));
    // The mask change still completes, once.
    int completions = 0;
    face.shape->setMask(true, [&] { ++completions; });
    // Waits for any completion and then checks for exactly one, so a doubled run is reported as a
    // wrong count and not as a timeout.
    EXPECT_TRUE(test::spinUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("MappingGeoObject::setMask: Not an AbstractGroupObject")));
}

INSTANTIATE_TEST_SUITE_P(Modes, MappingGeoObjectTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
