// The QML face of a map point: the handle mode read from the vertex's
// tangents and symmetry, the undoable edits a write starts (and the writes
// that start none), and a centre's X/Y editors with their ranges and names.

#include "src/core/glcoordinates.h"
#include "src/geometry/maps/centeranimableparameterbackendimpl.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <QSignalSpy>


#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

using Backend = MappingPointQmlBackend;

// The backend reaches the undo side, the map and the output size through static hooks. The fixture
// fills each hook with a recorder, so a write made by a test ends as a line in log or a pair in
// moves and changes no point by itself.
class MappingPointQmlBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMappingGLManager(nullptr);
        setRenderingResolution(QSize(1920, 1080));
        Backend::Edits e;
        // The -1 tells describe() to leave out the trailing number, so a removal logs as "remove
        // 7/5".
        e.removeTangents = [this](MappingID m, HandleID p) { log.push_back(describe("remove", m, p, -1)); };
        e.setTangentsSymmetry = [this](MappingID m, HandleID p, int s) { log.push_back(describe("symmetry", m, p, s)); };
        e.resetCustomCenter = [this](MappingID m, HandleID p) { log.push_back(describe("reset", m, p, -1)); };
        // The value is printed by std::to_string, which gives six decimals: a phase of 0.5 reads
        // "0.500000" and a flag set to true "1.000000".
        e.setCenterAnimation = [this](MappingID m, HandleID p, int axis, Backend::CenterSetting s, double v) {
            log.push_back(describe("centre", m, p, axis) + " setting " + std::to_string(int(s)) + " = "
                          + std::to_string(v));
        };
        // The log line names just the point; both descriptions are kept whole in moves, where a
        // test can compare positions and ranges.
        e.moveCenter = [this](MappingID m, const MovedPointDesc& before, const MovedPointDesc& after) {
            log.push_back(describe("move", m, before.point, -1));
            moves.push_back({before, after});
        };
        // The lambdas capture this and the hook is static, so TearDown() has to clear it before
        // the fixture is destroyed.
        Backend::setEdits(e);
        MappingPoint::MapAccess access;
        // The points here are built with a null map, so the accessors ignore the pointer and
        // answer for a map numbered 7. That is the 7 before the slash in the logged lines.
        access.mappingId = [](const Mapping*) { return MappingID(7); };
        access.mappingName = [this](const Mapping*) { return mapName; };
        // Shape 2 alone has a name. A "?" in an editor's name would show that the identifier of
        // the point's handle was not the one passed on.
        access.shapeName = [this](const Mapping*, MappingGeoObjectID id) {
            return id == MappingGeoObjectID(2) ? shapeName : QStringLiteral("?");
        };
        MappingPoint::setMapAccess(access);
        // Nothing is connected: the slot is stored and an empty connection returned. A test plays
        // a change of output size by calling the stored slots itself.
        MappingPoint::setRenderedSizeConnector([this](QObject*, std::function<void(QSize, QSize)> slot) {
            sizeSlots.push_back(std::move(slot));
            return QMetaObject::Connection();
        });
    }
    void TearDown() override
    {
        // These hooks outlive the test, and the installed functions point into the fixture; left
        // in place they would be called on a destroyed object by the next test that edits a point.
        Backend::setEdits({});
        MappingPoint::setMapAccess({});
        MappingPoint::setRenderedSizeConnector({});
        setRenderingResolution(QSize(1920, 1080));
    }
    // Gives "what map/point", then the extra number when it is not negative: ("symmetry", 7, 5, 1)
    // becomes "symmetry 7/5 1". Zero counts as a number, since it is both a valid symmetry mode
    // and the X axis.
    static std::string describe(const char* what, MappingID m, HandleID p, int extra)
    {
        return std::string(what) + " " + std::to_string(m.value()) + "/" + std::to_string(p.value())
               + (extra >= 0 ? " " + std::to_string(extra) : "");
    }
    // A vertex of shape 2 with two tangents, handles in shape 2.
    struct Vertex
    {
        // The points live on the heap, so the raw pointers handed to addTangent() stay valid when
        // a Vertex is returned by value. Members are destroyed in reverse order, both tangents
        // before their vertex.
        std::unique_ptr<MappingPoint> vertex, before, after;
    };
    // Builds the two inputs of the handle mode separately: whether the tangents are active, and
    // the symmetry number stored on the vertex. The stored number stays even when the tangents are
    // in, which the corner cases rely on.
    static Vertex vertex(bool tangentsOut, int symmetry)
    {
        Vertex v;
        v.vertex = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Vertex);
        v.vertex->handleId = HandleID(5);
        v.vertex->setTangentSymmetryMode(symmetry);
        v.before = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
        v.after = std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Tangent);
        for (MappingPoint* t : {v.before.get(), v.after.get()}) {
            t->setActive(tangentsOut);
            v.vertex->addTangent(t);
        }
        return v;
    }
    // Just the shape varies between callers. The handle's pointId of 9 differs on purpose from the
    // identifiers given to the points, so an edit logged as 7/11 shows that the point's own
    // handleId was used.
    static MappingHandle handleIn(quint32 shape)
    {
        MappingHandle h;
        h.geoObjectId = GeoObjectID(1);
        h.geoHandleId = HandleID(10);
        h.mappingGeoObjectId = MappingGeoObjectID(shape);
        h.pointId = HandleID(9);
        return h;
    }

    std::vector<std::string> log;
    std::vector<std::pair<MovedPointDesc, MovedPointDesc>> moves;
    std::vector<std::function<void(QSize, QSize)>> sizeSlots;
    // Read through this at each call, so a test can rename the map or the shape halfway and see
    // whether the editors follow.
    QString mapName = QStringLiteral("Map 1");
    QString shapeName = QStringLiteral("Face 2");
};

} // namespace

TEST_F(MappingPointQmlBackendTest, HandleModeFollowsTheTangentsAndTheSymmetry)
{
    struct Case
    {
        bool out;
        int symmetry;
        Backend::TangentMode expected;
    };
    // With the tangents in, the symmetry number must not matter; with them out, 0, 1 and 2 select
    // decorrelated, mirrored and colinear.
    const std::vector<Case> cases = {
        {false, 0, Backend::NO_TANGENT}, {false, 1, Backend::NO_TANGENT}, {false, 2, Backend::NO_TANGENT},
        {true, 0, Backend::DECORRELATED}, {true, 1, Backend::MIRRORED},    {true, 2, Backend::COLINEAR},
    };
    for (const Case& c : cases) {
        Vertex v = vertex(c.out, c.symmetry);
        // The backends are built directly because qmlBackend() gives null for a point without a
        // handle, and these points have none.
        const Backend onVertex(v.vertex.get(), v.vertex->xParameter(), v.vertex->yParameter());
        const Backend onTangent(v.after.get(), v.after->xParameter(), v.after->yParameter());
        EXPECT_EQ(onVertex.tangentMode(), c.expected) << c.out << " " << c.symmetry;
        // A tangent answers for its vertex.
        EXPECT_EQ(onTangent.tangentMode(), c.expected) << c.out << " " << c.symmetry;
        EXPECT_EQ(onVertex.property("tangentMode").toInt(), int(c.expected));
    }
}

TEST_F(MappingPointQmlBackendTest, WritesStartAnUndoableEditOnlyWhenTheModeChanges)
{
    struct Case
    {
        const char* what;
        bool out;
        int symmetry;
        Backend::TangentMode write;
        std::vector<std::string> expected;
    };
    // The expected text holds map 7, vertex 5 and the symmetry number to store. An empty list
    // means that the write must start no edit, so that no undo step appears for a write without
    // effect.
    const std::vector<Case> cases = {
        {"corner, no tangent", false, 2, Backend::NO_TANGENT, {}},
        {"tangents out, removed", true, 1, Backend::NO_TANGENT, {"remove 7/5"}},
        {"decorrelated again", true, 0, Backend::DECORRELATED, {}},
        {"decorrelated to mirrored", true, 0, Backend::MIRRORED, {"symmetry 7/5 1"}},
        {"mirrored to colinear", true, 1, Backend::COLINEAR, {"symmetry 7/5 2"}},
        {"colinear to decorrelated", true, 2, Backend::DECORRELATED, {"symmetry 7/5 0"}},
        // From a corner the stored mode already says mirrored; the tangents must still come out.
        {"corner to mirrored", false, 1, Backend::MIRRORED, {"symmetry 7/5 1"}},
        {"mode out of range", true, 1, Backend::TangentMode(9), {}},
    };
    for (const Case& c : cases) {
        log.clear();
        // A new vertex for each case keeps the starting state exactly as the table gives it.
        Vertex v = vertex(c.out, c.symmetry);
        Backend backend(v.vertex.get(), v.vertex->xParameter(), v.vertex->yParameter());
        backend.setTangentMode(c.write);
        EXPECT_EQ(log, c.expected) << c.what;
    }
    // QML writes through the property.
    log.clear();
    Vertex v = vertex(true, 1);
    Backend backend(v.vertex.get(), v.vertex->xParameter(), v.vertex->yParameter());
    // setProperty() returns true for a declared property that accepts the value, so this also
    // checks that a plain int from QML converts to the enum.
    EXPECT_TRUE(backend.setProperty("tangentMode", int(Backend::COLINEAR)));
    EXPECT_EQ(log, (std::vector<std::string>{"symmetry 7/5 2"}));
}

TEST_F(MappingPointQmlBackendTest, PointChangesAreAnnouncedAsModeChanges)
{
    Vertex v = vertex(true, 1);
    Backend backend(v.vertex.get(), v.vertex->xParameter(), v.vertex->yParameter());
    QSignalSpy changed(&backend, &Backend::tangentModeChanged);
    v.vertex->setTangentSymmetryMode(2);
    EXPECT_EQ(changed.count(), 1);
    // One tangent changing is enough, and the signal comes from the vertex's backend although the
    // change was made on the tangent.
    v.before->setActive(false);
    EXPECT_EQ(changed.count(), 2);
    v.vertex->setActive(false);
    EXPECT_EQ(changed.count(), 3);
    // The backend itself announces nothing on a write: the edit's effect does.
    backend.setTangentMode(Backend::DECORRELATED);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(MappingPointQmlBackendTest, OnlyCentresHavePositionEditorsWithRangesBeyondTheOutput)
{
    for (MappingPointKind kind : {MappingPointKind::Vertex, MappingPointKind::Tangent, MappingPointKind::WarpHandle}) {
        MappingPoint p(nullptr, Coordinates(), kind);
        const Backend backend(&p, p.xParameter(), p.yParameter());
        EXPECT_EQ(backend.centerXPosParamBackend(), nullptr);
        EXPECT_EQ(backend.centerYPosParamBackend(), nullptr);
    }
    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    // Cleared after the point is built, so that what the list holds afterwards was registered by
    // the backend and its editors.
    sizeSlots.clear(); // the point's own size slot is tested with the point
    Backend backend(&centre, centre.xParameter(), centre.yParameter());
    AnimableParameterBackend* x = backend.centerXPosParamBackend();
    AnimableParameterBackend* y = backend.centerYPosParamBackend();
    ASSERT_TRUE(x && y);
    EXPECT_EQ(backend.property("centerXPosParamBackend").value<AnimableParameterBackend*>(), x);
    EXPECT_EQ(x->parameter(), centre.xParameter());
    // As QObject children the editors are deleted with the backend; a caller must not delete them
    // or keep them longer.
    EXPECT_EQ(x->parent(), &backend);
    // The range reaches half an output past each edge: for a width of 1920, from -960 to 1920 +
    // 960 = 2880, and for a height of 1080, from -540 to 1080 + 540 = 1620.
    EXPECT_DOUBLE_EQ(x->minimum(), -960.0);
    EXPECT_DOUBLE_EQ(x->maximum(), 2880.0);
    EXPECT_DOUBLE_EQ(y->minimum(), -540.0);
    EXPECT_DOUBLE_EQ(y->maximum(), 1620.0);
    EXPECT_EQ(x->decimals(), 0);

    QSignalSpy xChanged(x->assignableInterface(), &AssignableInterfaceBase::rangedSettingsChanged);
    QSignalSpy yChanged(y->assignableInterface(), &AssignableInterfaceBase::rangedSettingsChanged);
    // The connector merely stored the slots, so the loop below has to stand in for the size
    // signal, passing the old size first and then the new one.
    setRenderingResolution(QSize(1280, 720));
    ASSERT_EQ(sizeSlots.size(), 2u);
    for (auto& slot : sizeSlots)
        slot(QSize(1920, 1080), QSize(1280, 720));
    // Both slots were called, yet each editor announces once: a size change must not reach an
    // editor twice.
    EXPECT_EQ(xChanged.count(), 1);
    EXPECT_EQ(yChanged.count(), 1);
    // The same rule at the new size: 1280 / 2 = 640 on either side gives -640 to 1920, and 720 / 2
    // = 360 gives -360 to 1080.
    EXPECT_DOUBLE_EQ(x->minimum(), -640.0);
    EXPECT_DOUBLE_EQ(x->maximum(), 1920.0);
    EXPECT_DOUBLE_EQ(y->minimum(), -360.0);
    EXPECT_DOUBLE_EQ(y->maximum(), 1080.0);
}

TEST_F(MappingPointQmlBackendTest, CentreEditorsNameTheirShapeAndEditThroughTheUndoSide)
{
    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    // Set before any edit, since the edits name the point by this identifier.
    centre.handleId = HandleID(11);
    centre.addHandle(handleIn(2)); // no GL manager: only the record is kept
    Backend* backend = centre.qmlBackend();
    ASSERT_NE(backend, nullptr);
    AnimableParameterBackend* x = backend->centerXPosParamBackend();
    AnimableParameterBackend* y = backend->centerYPosParamBackend();
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->name(), QStringLiteral("Map 1 / Face 2 / Center"));
    // The names change after both editors exist. The name of y must show the new ones, so it is
    // put together when asked for and not stored when the editor is made.
    mapName = QStringLiteral("Stage");
    shapeName = QStringLiteral("Face 9");
    EXPECT_EQ(y->name(), QStringLiteral("Stage / Face 9 / Center"));

    // X logs as axis 0 and Y as axis 1; the reset further down concerns the whole centre and
    // carries no axis.
    x->setPhase(0.5f);
    y->setAnimationMode(2);
    y->setInvert(true);
    backend->resetCenter();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "centre 7/11 0 setting " + std::to_string(int(Backend::CenterSetting::Phase)) + " = 0.500000",
                       "centre 7/11 1 setting " + std::to_string(int(Backend::CenterSetting::AnimationType))
                           + " = 2.000000",
                       "centre 7/11 1 setting " + std::to_string(int(Backend::CenterSetting::Invert)) + " = 1.000000",
                       "reset 7/11",
                   }));
    // The editor's own edit changed nothing directly: the undo side does it.
    EXPECT_FLOAT_EQ(centre.xParameter()->phase(), 0.0f);
}

TEST_F(MappingPointQmlBackendTest, ACentreEditFromAnotherThreadRunsOnTheGuiThreadUnlessItsStrategyIsGone)
{
    MappingPoint centre(nullptr, Coordinates(), MappingPointKind::Center);
    centre.handleId = HandleID(11);
    centre.addHandle(handleIn(2));
    QThread* gui = QThread::currentThread();
    std::vector<QThread*> threads;
    // Starts from the installed set and replaces one function, leaving the fixture's other
    // recorders in place.
    Backend::Edits e = Backend::installedEdits();
    e.setCenterAnimation = [&](MappingID, HandleID, int axis, Backend::CenterSetting, double v) {
        threads.push_back(QThread::currentThread());
        // Tenths as an integer keep the text short: axis 0 with speed 2.5 logs "0 25".
        log.push_back(std::to_string(axis) + " " + std::to_string(int(v * 10)));
    };
    Backend::setEdits(e);
    // The strategies are made without an editor so that the test decides when each one dies. The
    // second argument is the axis.
    auto kept = std::make_unique<CenterAnimableParameterBackendImpl>(&centre, 0);
    auto dropped = std::make_unique<CenterAnimableParameterBackendImpl>(&centre, 1);
    std::thread controller([&] {
        kept->setSpeed(2.5f);
        dropped->setSpeed(4.0f);
    });
    // Joining first means both calls have returned before log is read, so the test does not race
    // with the controller, and their edits are still waiting for the GUI thread.
    controller.join();
    EXPECT_TRUE(log.empty()) << "nothing runs on the controller's thread";
    // Destroyed after its edit was queued and before the queue runs. The edit must be dropped with
    // it; had it run, the log would also hold "1 40".
    dropped.reset();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(test::spinUntil([&] { return !log.empty(); }));
    // One more round gives a stray edit of the dropped strategy the chance to show up before the
    // log is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"0 25"}));
    EXPECT_EQ(threads, (std::vector<QThread*>{gui}));
}

TEST_F(MappingPointQmlBackendTest, ACentreMoveShiftsItsRangeByTheMoveInPixels)
{
    struct Case
    {
        const char* what;
        int axis;
        float pixels; // the new coordinate; NAN: the current one
        float gl;     // the new position on that axis, in canvas units
    };
    // Canvas units divide by half the output height on both axes, and Y points up. Pixel 1200 on X
    // gives 240 * 2 / 1080 = 0.444, and pixel 100 on Y gives -440 * -2 / 1080 = 0.815.
    const Case cases[] = {
        {"right on X", 0, 1200.0f, (1200.0f - 960.0f) * 2.0f / 1080.0f},
        {"up on Y", 1, 100.0f, (100.0f - 540.0f) * -2.0f / 1080.0f},
        {"to where it is", 0, std::nanf(""), 0.25f},
    };
    for (const Case& c : cases) {
        MappingPoint centre(nullptr, Coordinates(0.25f, -0.5f), MappingPointKind::Center);
        centre.handleId = HandleID(11);
        Backend backend(&centre, centre.xParameter(), centre.yParameter());
        AnimableParameterClientWrapper* p = c.axis == 0 ? centre.xParameter() : centre.yParameter();
        // The parameter's value is in pixels while the point's place is in canvas units. By the
        // table's formula an x of 0.25 is 0.25 * 540 + 960 = 1095, so the first case shifts the
        // range by 105.
        const float now = anyCast<float>(p->value());
        const float pixels = std::isnan(c.pixels) ? now : c.pixels;
        // Both ends on both axes are read before the write, as the reference for the old record
        // and, with the shift added, for the new one.
        const float left[2] = {centre.xParameter()->leftValue<float>(), centre.yParameter()->leftValue<float>()};
        const float right[2] = {centre.xParameter()->rightValue<float>(), centre.yParameter()->rightValue<float>()};
        moves.clear();
        AnimableParameterBackend* editor = c.axis == 0 ? backend.centerXPosParamBackend() : backend.centerYPosParamBackend();
        // Through the strategy: an equal value still moves (the editor
        // itself compares first).
        editor->strategy()->setValue(pixels);
        // One write must give exactly one record, even when the value is unchanged. The assertion
        // also guards the indexing below.
        ASSERT_EQ(moves.size(), 1u) << c.what;
        const MovedPointDesc& before = moves[0].first;
        const MovedPointDesc& after = moves[0].second;
        EXPECT_EQ(before.point, HandleID(11));
        EXPECT_EQ(after.point, HandleID(11));
        EXPECT_EQ(before.position, Coordinates(0.25f, -0.5f)) << c.what;
        const float shift = pixels - now;
        for (int axis = 0; axis < 2; ++axis) {
            // The axis that was not edited must keep its range, so its expected shift is zero.
            const float moved = axis == c.axis ? shift : 0.0f;
            const float beforeLeft = axis == 0 ? before.animationLeft.x : before.animationLeft.y;
            const float afterLeft = axis == 0 ? after.animationLeft.x : after.animationLeft.y;
            const float afterRight = axis == 0 ? after.animationRight.x : after.animationRight.y;
            EXPECT_FLOAT_EQ(beforeLeft, left[axis]) << c.what << " axis " << axis;
            // Ranges are compared in pixels and positions in canvas units, hence the wider
            // tolerance here than for the position below.
            EXPECT_NEAR(afterLeft, left[axis] + moved, 1e-3f) << c.what << " axis " << axis << ": moved in pixels";
            EXPECT_NEAR(afterRight, right[axis] + moved, 1e-3f) << c.what << " axis " << axis;
            const float position = axis == 0 ? after.position.x : after.position.y;
            const float expected = axis == c.axis ? c.gl : (axis == 0 ? 0.25f : -0.5f);
            EXPECT_NEAR(position, expected, 1e-5f) << c.what << " axis " << axis;
        }
        // Nothing moved yet: the undo side applies the record.
        EXPECT_EQ(centre.coordinates(), Coordinates(0.25f, -0.5f)) << c.what;
    }
}

using OV2::test::heapInUse;

// A map's points are shown in the panel one at a time: a vertex's or a
// tangent's QML face is made when it is first asked for, a centre's (whose
// editors offer their actions to controllers) with its first handle. The
// face made late follows its point as one made early did.
TEST_F(MappingPointQmlBackendTest, APointsFaceIsMadeWhenFirstAskedForAndACentresWithItsHandle)
{
    // Many points make the heap growth large enough to compare with the size of that many faces.
    constexpr int count = 200;
    std::vector<std::unique_ptr<MappingPoint>> points;
    for (int k = 0; k < count; ++k) {
        points.push_back(std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Vertex));
        // The handle comes first because a point without one has no face; for a vertex, adding it
        // must not create the face yet.
        points.back()->addHandle(handleIn(2));
    }
    // Asking makes each face now, not before.
    const std::size_t before = heapInUse();
    std::vector<Backend*> faces;
    for (const auto& p : points)
        faces.push_back(p->qmlBackend());
    const std::size_t after = heapInUse();
    // A lower bound on the growth: had addHandle() already made the faces, asking for them would
    // allocate far less than this.
    EXPECT_GE(after, before + count * sizeof(Backend)) << "the faces were made before they were asked for";
    for (int k = 0; k < count; ++k) {
        ASSERT_NE(faces[std::size_t(k)], nullptr);
        EXPECT_EQ(points[std::size_t(k)]->qmlBackend(), faces[std::size_t(k)]) << "one face per point";
        EXPECT_EQ(faces[std::size_t(k)]->mappingPoint(), points[std::size_t(k)].get());
    }

    // Without a handle there is none.
    MappingPoint loose(nullptr, Coordinates(), MappingPointKind::Vertex);
    EXPECT_EQ(loose.qmlBackend(), nullptr);

    // A face made after its point's tangents were set reads them and hears
    // their changes.
    Vertex v = vertex(true, 1);
    // The tangents and the symmetry are set before the face exists, so it has to read the present
    // state when made as well as connect to later changes.
    v.vertex->addHandle(handleIn(2));
    Backend* face = v.vertex->qmlBackend();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->tangentMode(), Backend::MIRRORED);
    QSignalSpy changed(face, &Backend::tangentModeChanged);
    v.vertex->setTangentSymmetryMode(2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(face->tangentMode(), Backend::COLINEAR);

    // A centre's face and its position editors exist once it has a handle.
    std::vector<std::unique_ptr<MappingPoint>> centres;
    // The centres are built before the measurement starts, so their own memory does not count as
    // that of their faces.
    for (int k = 0; k < count; ++k)
        centres.push_back(std::make_unique<MappingPoint>(nullptr, Coordinates(), MappingPointKind::Center));
    const std::size_t centresBefore = heapInUse();
    for (const auto& c : centres)
        c->addHandle(handleIn(2));
    const std::size_t centresAfter = heapInUse();
    // The reverse of the vertex case: the growth must come from addHandle(), before qmlBackend()
    // is called on any centre.
    EXPECT_GE(centresAfter, centresBefore + count * sizeof(Backend)) << "a centre's face comes with its handle";
    const std::size_t askedBefore = heapInUse();
    for (const auto& c : centres) {
        ASSERT_NE(c->qmlBackend(), nullptr);
        EXPECT_NE(c->qmlBackend()->centerXPosParamBackend(), nullptr);
    }
    // Here the bound is an upper one: growth by a whole face per centre would mean that asking had
    // built them again.
    EXPECT_LT(heapInUse(), askedBefore + count * sizeof(Backend)) << "asking made no second face";
}
