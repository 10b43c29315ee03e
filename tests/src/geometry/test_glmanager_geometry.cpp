// The GL manager's geometry commands with a real render thread (and the same
// tests in single-threaded mode): where and under which locks they run, how
// often and where their completions run, and what happens to commands that
// name objects which are gone or were never there.

#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"
#include "support/glmanagerfixture.h"
#include "support/maprenderside.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace OV2;
using test::Calls;

namespace {

// Where and under which locks a hook of the geometry ran.
struct Visit
{
    QThread* thread = nullptr;
    // Both flags ask whether the recording thread itself holds the lock. A lock held by some other
    // thread counts as not held.
    bool managerLocked = false;
    bool geometryLocked = false;
};

// A plain shape with n handles on a unit-spaced row; records every edit.
class Shape : public TestMesh
{
public:
    // Handle n starts at (n - 1, 0). The positions get their full size before any accessor is
    // registered and are not resized afterwards, so the references handed out stay valid. The
    // manager is kept as a plain pointer and is asked about its lock on each recorded edit.
    Shape(GLManager* manager, int n) : m_manager(manager), m_positions(size_t(n))
    {
        for (int i = 0; i < n; ++i) {
            m_positions[size_t(i)] = Coordinates(float(i), 0.0f);
            // The accessor looks the position up by index on each call, through the captured
            // shape, so it returns the current place after any edit.
            addHandle(HandleID(quint32(i + 1)), [this, i]() -> Coordinates& { return m_positions[size_t(i)]; });
        }
        // The outline is a copy of the starting row. The hooks below change the positions, not
        // this copy.
        m_outline = m_positions;
        recomputeBoundingBox();
    }
    ~Shape() override
    {
        // The flag is optional, and a test that sets it has to keep it alive until the shape is
        // gone. It is atomic because the deletion may happen on the render thread while the test
        // polls it.
        if (deleted)
            *deleted = true;
    }

    // Set by the destructor, on whichever thread deletes the shape.
    std::atomic<bool>* deleted = nullptr;

    const std::vector<Coordinates>& outline() const override { return m_outline; }
    // Returns a copy taken under the mutex, so the test can walk it while the render thread goes
    // on recording.
    std::vector<Visit> visits()
    {
        std::lock_guard<std::mutex> guard(m_visitsMutex);
        return m_visits;
    }
    // Takes no lock of its own. The tests call it from a posted task, with the geometry lock held,
    // or once the edits have finished.
    Coordinates position(int i) { return m_positions[size_t(i)]; }

protected:
    // Runs once for a whole-shape move, not once per handle, so the number of visits equals the
    // number of commands that reached the shape.
    void translateShape(const Coordinates& delta) override
    {
        record();
        for (Coordinates& p : m_positions)
            p += delta;
    }
    void rotateShape(const Coordinates& centre, float angle) override
    {
        record();
        for (Coordinates& p : m_positions)
            p = rotatePoint(p, centre, angle);
    }
    void scaleShape(const Coordinates& centre, float sx, float sy, float angle) override
    {
        record();
        for (Coordinates& p : m_positions)
            p = scalePoint(p, centre, sx, sy, angle);
    }
    // Leaves the point alone: the base class stores the new position, and this hook just notes
    // where the call ran.
    void onHandleMoved(const HandleID&, const Coordinates&) override { record(); }

private:
    // Has to run on the thread that performs the edit, since the thread and both lock states are
    // taken from the caller. The mutex guards the list against a test thread that reads the visits
    // at the same time.
    void record()
    {
        std::lock_guard<std::mutex> guard(m_visitsMutex);
        m_visits.push_back({QThread::currentThread(), m_manager->isLockedByCurrentThread(),
                            geometryMutex().isHeldByCurrentThread()});
    }

    GLManager* m_manager;
    std::vector<Coordinates> m_positions;
    std::vector<Coordinates> m_outline;
    std::mutex m_visitsMutex;
    std::vector<Visit> m_visits;
};

// A shape whose whole-shape move fails (a bad ressource value, say).
class BrokenShape : public Shape
{
public:
    using Shape::Shape;

protected:
    // Throws before anything is recorded or moved, so the shape keeps its positions. Rotation and
    // scaling still work, as they come from Shape.
    void translateShape(const Coordinates&) override { throw std::runtime_error("broken translate"); }
};

// Keeps the coordinate and the thread of each sync at the same index in the two lists. They have
// no lock, because the tests expect syncs on the thread that registered the view, which is also
// the one that reads them.
class View : public HandleView
{
public:
    std::vector<Coordinates> synced;
    std::vector<QThread*> threads;

private:
    void onSyncWithCoordinates(Coordinates coord) override
    {
        synced.push_back(coord);
        threads.push_back(QThread::currentThread());
    }
};

// A source that accepts Float clients alone and reads as 0. Other values reach its clients through
// pushValue.
class FloatSource : public Ressource
{
public:
    bool isType(int type) const override { return type == RessourceClient::Float; }
    AnyValue value() const override { return AnyValue(0.0f); }
};

// The handles of a curve in list order, with whether each is a tangent.
std::vector<std::pair<quint32, bool>> listOf(const Curve& curve)
{
    // Walks the live list of the curve, so the caller holds the geometry lock meanwhile.
    std::vector<std::pair<quint32, bool>> out;
    for (const Curve::CubicBezierPoint& p : curve.cubicBezierPoints())
        out.emplace_back(p.handleId.value(), p.isTangent);
    return out;
}

// Records the callback of a point insertion, which delivers three handles. The identifiers start
// at 99, so a refusal, reported as zeros, can be told from a callback that has not run.
struct Triple
{
    std::atomic<int> calls{0};
    std::atomic<QThread*> thread{nullptr};
    quint32 ids[3] = {99, 99, 99};
    // The returned function points back to this object, which therefore has to outlive the pending
    // command.
    std::function<void(HandleID, HandleID, HandleID)> fn()
    {
        return [this](HandleID a, HandleID b, HandleID c) {
            ids[0] = a.value();
            ids[1] = b.value();
            ids[2] = c.value();
            thread = QThread::currentThread();
            // Counted last: a test that sees the count go up also sees the identifiers and the
            // thread written before it.
            ++calls;
        };
    }
    std::vector<quint32> values() const { return {ids[0], ids[1], ids[2]}; }
};

// The common tail of the message. Tests put the command's name in front when they check who
// reported it, and count the bare tail when several commands report the same object.
QString missing(GeoObjectID id)
{
    return QStringLiteral("No geoObject with given id : ") + QString::number(id.value());
}

// Runs each test with the graphics thread and in single-threaded mode. The base fixture is started
// without a ressource manager; the test that needs one installs it itself.
class GLManagerGeometry : public test::GLManagerTest
{
protected:
    GLManagerGeometry() : GLManagerTest(Options::withoutRessourceManager()) {}
    void TearDown() override
    {
        // Checked after each test: no command may mark the project as modified from another thread
        // than the one that built the fixture. In single-threaded mode the tasks run on that same
        // thread, so the check bites in the threaded mode.
        EXPECT_EQ(modifiedElsewhere.load(), 0);
        GLManagerTest::TearDown();
    }
    // Marked on the calling thread (the GUI thread here), never in a task.
    void noteModified() override
    {
        GLManagerTest::noteModified();
        if (QThread::currentThread() != m_gui)
            ++modifiedElsewhere;
    }

    // Turns the asynchronous add into a plain call. The callback writes to locals of this
    // function, so it waits for the callback before it returns. A zero stands for "not called
    // yet", as an added object gets a nonzero identifier. Leaving out the requested identifier
    // asks for a fresh one.
    GeoObjectID add(GeoObject* object, GeoObjectID requested = GeoObjectID())
    {
        std::atomic<quint32> id{0};
        manager->addGeoObject([&](GeoObjectID given) { id = given.value(); }, object, requested);
        EXPECT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        return GeoObjectID(id.load());
    }
    // A scene with one render group, made on the render thread.
    std::pair<SceneID, RenderGroupID> makeGroup() { return test::addSceneWithGroup(*manager); }
    std::vector<SceneObjectID> groupOrder(SceneID scene, RenderGroupID group)
    {
        std::vector<SceneObjectID> ids;
        // The final argument makes the call wait until the task has run. That keeps the captured
        // references valid and lets the caller read the list straight away.
        manager->post([&] {
            ThreadAwareLocker guard = manager->sceneManager()->lock();
            const auto& order = manager->sceneManager()->scene(scene)->renderGroup(group)->sceneObjects().ids();
            ids.assign(order.begin(), order.end());
        }, true);
        return ids;
    }
    // Waits for the number of calls, not for a nonzero identifier: a refused attachment calls back
    // with 0 and would otherwise look like one that is still pending. The identifier is stored
    // before the count goes up, so it is ready when the wait ends.
    SceneObjectID attach(GeoObjectID geometry, SceneID scene, RenderGroupID group, int index,
                         SceneObjectID requested = SceneObjectID())
    {
        std::atomic<int> calls{0};
        std::atomic<quint32> id{0};
        manager->addSceneObject([&](SceneObjectID given) { id = given.value(); ++calls; }, geometry, scene, group,
                                index, requested);
        EXPECT_TRUE(test::spinUntil([&] { return calls.load() == 1; }));
        return SceneObjectID(id.load());
    }

    std::atomic<int> modifiedElsewhere{0};

private:
    // Taken when the fixture is built, which happens on the thread that then runs the test body.
    QThread* m_gui = QThread::currentThread();
};

} // namespace

TEST_P(GLManagerGeometry, AddedObjectsLiveOnTheRenderThreadUnderTheirIdentifiers)
{
    auto* a = new Shape(manager.get(), 3);
    auto* b = new Shape(manager.get(), 3);
    auto* c = new Shape(manager.get(), 3);
    std::atomic<QThread*> calledOn{nullptr};
    std::atomic<quint32> first{0};
    // Called directly instead of through the helper, to catch the thread of the callback. The
    // thread is stored before the identifier, so a nonzero identifier means that both are there.
    manager->addGeoObject([&](GeoObjectID id) { calledOn = QThread::currentThread(); first = id.value(); }, a);
    ASSERT_TRUE(test::spinUntil([&] { return first.load() != 0; }));
    EXPECT_EQ(calledOn.load(), render);
    // The object now belongs to the render thread, so its queued events, a deferred deletion among
    // them, are handled there.
    EXPECT_EQ(a->thread(), render);
    EXPECT_EQ(a->id(), GeoObjectID(first.load()));
    const GeoObjectID second = add(b);
    EXPECT_NE(second, GeoObjectID(first.load()));
    EXPECT_EQ(add(c, GeoObjectID(40)), GeoObjectID(40));
    EXPECT_EQ(c->id(), GeoObjectID(40));

    // A requested identifier that is taken keeps the stored object and gives
    // the newcomer a fresh one.
    test::MessageCapture capture;
    auto* d = new Shape(manager.get(), 3);
    const GeoObjectID dId = add(d, GeoObjectID(40));
    // The taken identifier is not an error for the caller: the object is stored all the same,
    // under another number, and one message tells of it.
    EXPECT_NE(dId, GeoObjectID(40));
    EXPECT_EQ(capture.count(QStringLiteral("Requested geoObject id already in use : 40")), 1);
    ThreadAwareLocker guard;
    // The look-up hands the object's geometry lock to the guard along with the pointer. The next
    // look-up uses the same guard again.
    EXPECT_EQ(manager->geoObject(GeoObjectID(40), guard), c);
    EXPECT_EQ(manager->geoObject(dId, guard), d);
    // Adding geometry by itself does not mark the project as modified.
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerGeometry, EditsRunOnTheRenderThreadUnderBothLocksAndCompleteOnce)
{
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID id = add(shape);
    Calls translated, rotated, scaled;
    manager->translateGeoObject(id, Coordinates(1.0f, 2.0f), translated.fn());
    // Single-threaded, the task and its completion have run inside the call.
    if (singleThreaded()) {
        EXPECT_EQ(translated.count.load(), 1);
    }
    manager->rotateGeoObject(id, Coordinates(0.0f, 0.0f), 0.5f, rotated.fn());
    manager->scaleGeoObject(id, Coordinates(0.0f, 0.0f), 2.0f, 3.0f, 0.0f, scaled.fn());
    // Tasks run in the order of posting, so the completion of the last one implies the other two.
    // The wait after it lets anything left in the queue finish before the calls are counted.
    ASSERT_TRUE(test::spinUntil([&] { return scaled.count.load() == 1; }));
    manager->waitForPendingTasks();
    for (Calls* c : {&translated, &rotated, &scaled}) {
        EXPECT_EQ(c->count.load(), 1);
        EXPECT_EQ(c->thread.load(), render);
    }
    const std::vector<Visit> visits = shape->visits();
    // Three commands, three visits, although the shape has three handles: the hooks run per shape.
    ASSERT_EQ(visits.size(), 3u);
    for (const Visit& v : visits) {
        EXPECT_EQ(v.thread, render);
        EXPECT_TRUE(v.managerLocked);
        EXPECT_TRUE(v.geometryLocked);
    }
    // Applied in posting order: translate, rotate, then scale.
    const Coordinates moved = scalePoint(rotatePoint(Coordinates(2.0f, 2.0f), {0, 0}, 0.5f), {0, 0}, 2, 3, 0);
    // Read in a posted task, on the thread that made the edits. Index 1 starts at (1, 0), the
    // translation takes it to (2, 2), the clockwise turn to about (2.71, 0.80) and the scale to
    // about (5.43, 2.39). Another order would give another point.
    manager->post([&] {
        EXPECT_NEAR(shape->position(1).x, moved.x, 1e-5f);
        EXPECT_NEAR(shape->position(1).y, moved.y, 1e-5f);
    }, true);
    // One mark per command, made by the calls and not by the tasks.
    EXPECT_EQ(modified.load(), 3);
}

TEST_P(GLManagerGeometry, HandleMoveCompletesOnTheGuiThreadAfterTheCallReturns)
{
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID id = add(shape);
    Calls moved;
    manager->setHandleCoordinates(id, HandleID(2), Coordinates(5.0f, -1.0f), moved.fn());
    // Not from inside the call, whichever thread ran the task.
    EXPECT_EQ(moved.count.load(), 0);
    // The task has now run, but its completion is still waiting in the event loop of this thread.
    // This wait does not deliver it, so the count stays at 0 until the spin below.
    manager->waitForPendingTasks();
    EXPECT_EQ(moved.count.load(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return moved.count.load() == 1; }));
    EXPECT_EQ(moved.thread.load(), QThread::currentThread());
    const std::vector<Visit> visits = shape->visits();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].thread, render);
    EXPECT_TRUE(visits[0].managerLocked);
    EXPECT_TRUE(visits[0].geometryLocked);
    ThreadAwareLocker guard;
    ASSERT_EQ(manager->geoObject(id, guard), shape);
    EXPECT_EQ(shape->handleCoordinates(HandleID(2)), Coordinates(5.0f, -1.0f));
    // Let go before the idle wait, so that a stray task could still get the lock and show itself.
    guard.release();
    // The condition is never true, which makes this a fixed idle wait: a second completion would
    // get its chance to arrive and be counted.
    test::spinUntil([] { return false; }, 30);
    EXPECT_EQ(moved.count.load(), 1);
    EXPECT_EQ(modified.load(), 1);
}

// A geometry operation that throws still completes once, after the locks
// are released, so nothing waits forever and the next command runs.
TEST_P(GLManagerGeometry, ACompletionRunsOnceWhenTheOperationThrows)
{
    test::MessageCapture capture;
    auto* broken = new BrokenShape(manager.get(), 3);
    const GeoObjectID id = add(broken);
    Calls translated, after;
    // Single-threaded, the task runs inside the call, so the exception reaches the caller. With a
    // graphics thread it has no caller to go to: it ends up as a message that carries its text,
    // which is checked further down.
    if (singleThreaded()) {
        EXPECT_THROW(manager->translateGeoObject(id, {1, 0}, translated.fn()), std::runtime_error);
    }
    else
        manager->translateGeoObject(id, {1, 0}, translated.fn());
    // The same object takes the next command: the failed one has left neither the queue stuck nor
    // the geometry locked.
    manager->rotateGeoObject(id, {0, 0}, 0.1f, after.fn());
    ASSERT_TRUE(test::spinUntil([&] { return after.count.load() == 1; }));
    EXPECT_EQ(translated.count.load(), 1);
    EXPECT_EQ(translated.thread.load(), render);
    if (!singleThreaded()) {
        EXPECT_TRUE(capture.contains(QStringLiteral("broken translate")));
    }
    // Asked on the render thread, because the check concerns the calling thread alone. A manager
    // lock left behind by the exception would show here.
    manager->post([&] { EXPECT_FALSE(manager->isLockedByCurrentThread()); }, true);
}

TEST_P(GLManagerGeometry, ASelectionMovesInOneTaskThatSkipsWhatIsGoneAndCompletesOnce)
{
    auto* a = new Shape(manager.get(), 2);
    auto* b = new Shape(manager.get(), 3);
    const GeoObjectID first = add(a);
    const GeoObjectID second = add(b);
    const GeoObjectID gone(4321);
    test::MessageCapture capture;
    Calls translated;
    // The list mixes two stored shapes with a zero identifier and one that was not added. The two
    // bad entries are passed over, and the shape behind them still moves.
    manager->translateGeoObjects({first, GeoObjectID(), gone, second}, Coordinates(0.5f, -1.0f), translated.fn());
    ASSERT_TRUE(test::spinUntil([&] { return translated.count.load() == 1; }));
    manager->waitForPendingTasks();
    EXPECT_EQ(translated.count.load(), 1);
    EXPECT_EQ(translated.thread.load(), render);
    for (Shape* s : {a, b}) {
        // One visit per shape, with both locks held each time.
        ASSERT_EQ(s->visits().size(), 1u);
        EXPECT_EQ(s->visits()[0].thread, render);
        EXPECT_TRUE(s->visits()[0].managerLocked);
        EXPECT_TRUE(s->visits()[0].geometryLocked);
    }
    EXPECT_EQ(a->position(1), Coordinates(1.5f, -1.0f));
    // Index 2 starts at (2, 0), so the shift by (0.5, -1) ends at (2.5, -1).
    EXPECT_EQ(b->position(2), Coordinates(2.5f, -1.0f));
    // The zero identifier and the unknown one are reported with different texts, once each.
    EXPECT_EQ(capture.count(QStringLiteral("GLManager::translateGeoObjects Invalid ID")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("GLManager::translateGeoObjects ") + missing(gone)), 1);
    // The whole selection counts as one modification, however many shapes it names.
    EXPECT_EQ(modified.load(), 1);

    // Nothing left to move: called back at once, on the calling thread.
    Calls none;
    manager->translateGeoObjects({}, Coordinates(1.0f, 0.0f), none.fn());
    EXPECT_EQ(none.count.load(), 1);
    EXPECT_EQ(none.thread.load(), QThread::currentThread());
    EXPECT_EQ(modified.load(), 1);
}

TEST_P(GLManagerGeometry, ACurveRecomputesEverySegmentOnTheRenderThread)
{
    // Four anchors on a closed curve make four segments, the factor in the sample count below.
    auto* curve = new Curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const GeoObjectID id = add(curve);
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID other = add(shape);
    // Building the curve has already done sampling work. The counters are cleared so that the sum
    // below belongs to the one command.
    manager->post([&] { curve->resetWork(); }, true);
    test::MessageCapture capture;
    manager->recomputeCurveSegments(id);
    // Another kind of object is left alone; a missing one is reported.
    manager->recomputeCurveSegments(other);
    manager->recomputeCurveSegments(GeoObjectID(999));
    manager->waitForPendingTasks();
    GeometryWork work;
    manager->post([&] { work = curve->work(); }, true);
    // Four segments, sampled for the curve and for the polygon set.
    EXPECT_EQ(work.samplesWritten,
              std::uint64_t(4 * (Curve::samplesPerSegment + Curve::polygonSamplesPerSegment)));
    EXPECT_TRUE(shape->visits().empty());
    EXPECT_EQ(capture.count(QStringLiteral("GLManager::recomputeCurveSegments ") + missing(GeoObjectID(999))), 1);
    // One message in total: the call for the plain shape passed without a word.
    EXPECT_EQ(capture.count(QStringLiteral("recomputeCurveSegments")), 1);
}

// A command with a zero identifier does nothing but call back at once, on
// the calling thread, with zeros; the project stays unmodified.
TEST_P(GLManagerGeometry, ZeroIdentifiersCallBackAtOnceAndPostNothing)
{
    test::MessageCapture capture;
    const GeoObjectID none;
    Calls translated, rotated, scaled, moved;
    std::vector<quint32> sceneObject, effect;
    manager->translateGeoObject(none, {1, 1}, translated.fn());
    manager->rotateGeoObject(none, {0, 0}, 1.0f, rotated.fn());
    manager->scaleGeoObject(none, {0, 0}, 2, 2, 0, scaled.fn());
    // A single zero among the identifiers is enough. Object 7 was not added either, but the zero
    // handle is found before any look-up, so the message speaks of an invalid identifier and not
    // of a missing object.
    manager->setHandleCoordinates(GeoObjectID(7), HandleID(), {0, 0}, moved.fn());
    manager->addSceneObject([&](SceneObjectID id) { sceneObject.push_back(id.value()); }, GeoObjectID(7), SceneID(1),
                            RenderGroupID(), 0);
    manager->addRenderGroupShaderEffect(SceneID(), RenderGroupID(1), QStringLiteral("x.fs"), GLShaderEffectId(),
                                        [&](GLShaderEffectId id) { effect.push_back(id.value()); });
    manager->addAppearanceShaderEffect(SceneID(1), RenderGroupID(1), SceneObjectID(1), GLAppearanceID(),
                                       QStringLiteral("x.fs"), GLShaderEffectId(),
                                       [&](GLShaderEffectId id) { effect.push_back(id.value()); });
    // The handle move also calls back inside the call here, unlike a move that is really carried
    // out.
    for (Calls* c : {&translated, &rotated, &scaled, &moved}) {
        EXPECT_EQ(c->count.load(), 1);
        EXPECT_EQ(c->thread.load(), QThread::currentThread());
    }
    EXPECT_EQ(sceneObject, std::vector<quint32>{0});
    EXPECT_EQ(effect, (std::vector<quint32>{0, 0}));
    manager->removeGeoObject(none);
    manager->registerHandleView(none, HandleID(1), nullptr);
    // Seven commands with a callback plus the removal and the view registration, one message each.
    EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 9);
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::translateGeoObject Invalid ID")));
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::addSceneObject Invalid ID")));
    EXPECT_EQ(modified.load(), 0);
    manager->waitForPendingTasks();
    // After the queue has drained there is still no message about a missing object, so nothing was
    // posted that would have looked for object 7.
    EXPECT_FALSE(capture.contains(QStringLiteral("No geoObject")));
}

// Commands queued behind a removal (or sent by an undo step or a binding
// for a shape that is gone) are skipped with one message each and still
// complete exactly once; the program goes on.
TEST_P(GLManagerGeometry, CommandsForARemovedObjectAreSkippedAndStillComplete)
{
    auto* shape = new Shape(manager.get(), 3);
    std::atomic<bool> deleted{false};
    // Set before the shape is handed over, so the render thread cannot delete it with the flag
    // still missing.
    shape->deleted = &deleted;
    const GeoObjectID id = add(shape);
    const auto [scene, group] = makeGroup();
    test::MessageCapture capture;
    std::atomic<bool> gate{false};
    // Hold the render thread so that everything below queues up behind the
    // removal (single-threaded mode runs each at once instead).
    if (!singleThreaded())
        manager->post([&] { test::waitFor([&] { return gate.load(); }); }, false);
    // Queued ahead of the six commands below, so each of them finds the object already gone.
    // Single-threaded, the removal is over before the first of them is called.
    manager->removeGeoObject(id);
    Calls translated, rotated, scaled, moved, accurate;
    std::atomic<int> attached{0};
    // Starts at 99, so that the expected 0 can come from nowhere but the callback.
    std::atomic<quint32> attachedId{99};
    manager->translateGeoObject(id, {1, 1}, translated.fn());
    manager->rotateGeoObject(id, {0, 0}, 1.0f, rotated.fn());
    manager->scaleGeoObject(id, {0, 0}, 2, 2, 0, scaled.fn());
    manager->setHandleCoordinates(id, HandleID(1), {3, 3}, moved.fn());
    manager->setAccurateRendering(id, true, accurate.fn());
    manager->addSceneObject([&](SceneObjectID sid) { attachedId = sid.value(); ++attached; }, id, scene, group, 0);
    // Opened once everything is queued. From here the render thread works through the removal and
    // then the six commands.
    gate = true;
    manager->waitForPendingTasks();
    ASSERT_TRUE(test::spinUntil([&] { return moved.count.load() == 1 && attached.load() == 1; }));
    // The handle move is called back on the render thread too. A move that takes place completes
    // on the GUI thread instead.
    for (Calls* c : {&translated, &rotated, &scaled, &moved, &accurate}) {
        EXPECT_EQ(c->count.load(), 1);
        EXPECT_EQ(c->thread.load(), render);
    }
    EXPECT_EQ(attachedId.load(), 0u);
    // Six commands, six messages: translate, rotate, scale, handle move, accurate rendering and
    // scene object.
    EXPECT_EQ(capture.count(missing(id)), 6);
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::translateGeoObject ") + missing(id)));
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::setHandleCoordinates ") + missing(id)));
    // The removed object was deleted by its thread's event loop, and the
    // view and reader calls for it are harmless.
    ASSERT_TRUE(test::spinUntil([&] {
        // Deferred deletions of this (GUI) thread's objects when single-threaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return deleted.load();
    }));
    View view;
    // Taking a view off a missing object is silent: the count of messages stays at six.
    manager->unregisterHandleView(id, HandleID(1), &view);
    EXPECT_EQ(capture.count(missing(id)), 6);
    ThreadAwareLocker guard;
    // A failed look-up gives a null pointer and leaves the guard empty, so a caller can test
    // either one.
    EXPECT_EQ(manager->geoObject(id, guard), nullptr);
    EXPECT_FALSE(guard.holds());
    // Removing the object a second time does nothing except report it.
    manager->removeGeoObject(id);
    manager->waitForPendingTasks();
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::removeGeoObject ") + missing(id)));
    test::spinUntil([] { return false; }, 20);
    EXPECT_EQ(moved.count.load(), 1);
}

TEST_P(GLManagerGeometry, SceneObjectsTakeTheirPlaceAndLeaveWithTheirGeometry)
{
    auto* shape = new Shape(manager.get(), 3);
    auto* other = new Shape(manager.get(), 3);
    const GeoObjectID id = add(shape);
    const GeoObjectID otherId = add(other);
    const auto [scene, group] = makeGroup();
    const auto [scene2, group2] = makeGroup();
    // Index -1 inserts in front: a goes in first, then b before it. The index 1000 is cut to the
    // end, which gives b, a, c.
    const SceneObjectID a = attach(id, scene, group, -1);
    const SceneObjectID b = attach(otherId, scene, group, -1);
    const SceneObjectID c = attach(id, scene, group, 1000);
    const SceneObjectID d = attach(id, scene2, group2, 0, SceneObjectID(31));
    EXPECT_EQ(d, SceneObjectID(31));
    // One mark for each of the four attachments. Making the scenes and groups adds none.
    EXPECT_EQ(modified.load(), 4);
    // Index -1 goes first, an index past the end last.
    EXPECT_EQ(groupOrder(scene, group), (std::vector<SceneObjectID>{b, a, c}));
    // The scene and group are captured by copy because they are structured bindings, which a C++17
    // lambda cannot capture by name.
    manager->post([&, scene2 = scene2, group2 = group2] {
        ThreadAwareLocker guard = manager->sceneManager()->lock();
        SceneGLObject* object = manager->sceneManager()->scene(scene2)->renderGroup(group2)->sceneObject(d);
        EXPECT_EQ(object->geometry(), shape);
        EXPECT_EQ(object->sceneID(), scene2);
        EXPECT_EQ(object->renderGroupID(), group2);
        EXPECT_EQ(object->id(), d);
    }, true);
    // The shape lists its scene objects across scenes: a and c in the first, d in the second.
    EXPECT_EQ(shape->sceneObjects().size(), 3u);

    // A stale group refuses the attachment instead of ending the program.
    test::MessageCapture capture;
    // The refusal still calls back, with 0, which is why the helper returns instead of waiting on.
    EXPECT_EQ(attach(id, scene, RenderGroupID(555), 0), SceneObjectID());
    EXPECT_EQ(capture.count(QStringLiteral("No render group 555")), 1);

    // Removing the geometry removes all three of its scene objects first.
    manager->removeGeoObject(id);
    manager->waitForPendingTasks();
    // Only b is left, as it shows the other shape. The second scene held nothing but d and is now
    // empty.
    EXPECT_EQ(groupOrder(scene, group), std::vector<SceneObjectID>{b});
    EXPECT_TRUE(groupOrder(scene2, group2).empty());
    EXPECT_FALSE(manager->hasGeoObject(id));
    EXPECT_TRUE(manager->hasGeoObject(otherId));
    EXPECT_EQ(other->sceneObjects().size(), 1u);
    // Each scene object was detached once. A second detach from the shape would have left this
    // message.
    EXPECT_FALSE(capture.contains(QStringLiteral("Attached scobj not found")));
}

TEST_P(GLManagerGeometry, HandleViewsAreSyncedOnTheCallingThreadOnce)
{
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID id = add(shape);
    View view;
    manager->registerHandleView(id, HandleID(3), &view);
    manager->registerHandleView(id, HandleID(3), &view);
    // The second registration of the same view is not a second client, so it brings no further
    // sync. Handle 3 sits at index 2, hence (2, 0).
    ASSERT_EQ(view.synced.size(), 1u);
    EXPECT_EQ(view.synced[0], Coordinates(2.0f, 0.0f));
    EXPECT_EQ(view.threads[0], QThread::currentThread());
    // A move on the render thread reaches the view on its own thread.
    manager->setHandleCoordinates(id, HandleID(3), Coordinates(4.0f, 4.0f), [] {});
    manager->waitForPendingTasks();
    // Asks for the sync from the render thread. The view must still hear of it on the thread it
    // was registered from, so the result arrives through that thread's events.
    manager->post([&] { shape->syncHandleViews(HandleID(3)); }, true);
    // Looks at the last value and accepts more than one new sync, so it does not depend on how
    // many the move itself brings.
    ASSERT_TRUE(test::spinUntil([&] { return view.synced.size() >= 2 && view.synced.back() == Coordinates(4, 4); }));
    EXPECT_EQ(view.threads.back(), QThread::currentThread());
    manager->unregisterHandleView(id, HandleID(3), &view);
    // The count is taken after unregistering. The sync and the idle wait that follow must not add
    // to it, not even by a delivery that was already on its way.
    const size_t seen = view.synced.size();
    manager->post([&] { shape->syncHandleViews(HandleID(3)); }, true);
    test::spinUntil([] { return false; }, 30);
    EXPECT_EQ(view.synced.size(), seen);

    test::MessageCapture capture;
    manager->registerHandleView(GeoObjectID(999), HandleID(1), &view);
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::registerHandleView ") + missing(GeoObjectID(999))));
    // Just the handle move counts. Registering or unregistering a view changes nothing in the
    // project.
    EXPECT_EQ(modified.load(), 1);
}

// A reader on the GUI thread holds the geometry lock: an edit posted
// meanwhile waits for it.
TEST_P(GLManagerGeometry, GuiReaderHoldsOffEditsWhileItReads)
{
    if (singleThreaded())
        GTEST_SKIP() << "one thread: the reader and the edit cannot overlap";
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID id = add(shape);
    Calls translated;
    ThreadAwareLocker guard;
    // From here until the release this thread holds the geometry lock, though not the manager's.
    // The posting below therefore returns at once, while its task has to wait.
    ASSERT_EQ(manager->geoObject(id, guard), shape);
    ASSERT_TRUE(guard.holds());
    EXPECT_TRUE(shape->geometryMutex().isHeldByCurrentThread());
    // The manager's own lock is not kept by the reader.
    EXPECT_FALSE(manager->isLockedByCurrentThread());
    manager->translateGeoObject(id, {1, 0}, translated.fn());
    // Gives the render thread time to reach the lock. Without the pause the checks below could
    // pass just because the task had not started yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(translated.count.load(), 0);
    EXPECT_EQ(shape->position(0), Coordinates(0.0f, 0.0f));
    guard.release();
    ASSERT_TRUE(test::spinUntil([&] { return translated.count.load() == 1; }));
    // The released guard can take the lock again. It does so here to read the moved position:
    // index 0 went from (0, 0) to (1, 0).
    ASSERT_EQ(manager->geoObject(id, guard), shape);
    EXPECT_EQ(shape->position(0), Coordinates(1.0f, 0.0f));
}

TEST_P(GLManagerGeometry, MediaIdentifiersAreFreshAndShaderEffectsJoinTheirGroup)
{
    std::vector<quint32> media;
    std::atomic<QThread*> mediaThread{nullptr};
    for (int i = 0; i < 3; ++i)
        manager->generateMediaID([&](MediaID id) {
            // The list is filled by the tasks and has no lock of its own. The test reads it after
            // all three have run.
            media.push_back(id.value());
            mediaThread = QThread::currentThread();
        });
    manager->waitForPendingTasks();
    ASSERT_EQ(media.size(), 3u);
    EXPECT_NE(media[0], 0u);
    EXPECT_NE(media[0], media[1]);
    EXPECT_NE(media[1], media[2]);
    EXPECT_EQ(mediaThread.load(), render);

    const auto [scene, group] = makeGroup();
    std::vector<quint32> effects;
    std::atomic<QThread*> effectThread{nullptr};
    // Used by all the effect calls of this test, so the answers pile up in order: two accepted,
    // then the refused ones at index 2 and 3.
    const auto record = [&](GLShaderEffectId id) {
        effects.push_back(id.value());
        effectThread = QThread::currentThread();
    };
    manager->addRenderGroupShaderEffect(scene, group, QStringLiteral(":/missing.fs"), GLShaderEffectId(12), record);
    // The zero identifier asks for a fresh one, whereas 12 in the call before is taken as
    // requested.
    manager->addRenderGroupShaderEffect(scene, group, QStringLiteral(":/missing.fs"), GLShaderEffectId(), record);
    manager->waitForPendingTasks();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0], 12u);
    EXPECT_NE(effects[1], 0u);
    EXPECT_EQ(effectThread.load(), render);
    std::vector<GLShaderEffectId> stacked;
    manager->post([&, scene = scene, group = group] {
        ThreadAwareLocker guard = manager->sceneManager()->lock();
        stacked = manager->sceneManager()->scene(scene)->renderGroup(group)->effects()->ids();
    }, true);
    // The stack keeps the order in which the effects were added.
    EXPECT_EQ(stacked, (std::vector<GLShaderEffectId>{GLShaderEffectId(12), GLShaderEffectId(effects[1])}));
    {
        // Looked up by identifier with the effect manager's lock handed over.
        ThreadAwareLocker guard;
        EXPECT_NE(manager->shaderEffect(GLShaderEffectId(12), guard), nullptr);
        EXPECT_TRUE(guard.holds());
    }
    EXPECT_EQ(modified.load(), 2);

    // A stale group gets no effect made for it, and hears back 0.
    test::MessageCapture capture;
    // Compared again after both refusals. An effect that was made first and dropped by the group
    // later would raise it.
    const size_t before = manager->shaderEffectManager()->count();
    manager->addRenderGroupShaderEffect(scene, RenderGroupID(77), QStringLiteral(":/missing.fs"), GLShaderEffectId(),
                                        record);
    manager->waitForPendingTasks();
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[2], 0u);
    EXPECT_EQ(manager->shaderEffectManager()->count(), before);
    EXPECT_EQ(capture.count(QStringLiteral("No render group 77")), 1);

    // A look that cannot be found (or takes no effects) hears back 0 too.
    manager->addAppearanceShaderEffect(scene, group, SceneObjectID(5), GLAppearanceID(1), QStringLiteral(":/m.fs"),
                                       GLShaderEffectId(), record);
    manager->waitForPendingTasks();
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[3], 0u);
    EXPECT_EQ(manager->shaderEffectManager()->count(), before);
}

TEST_P(GLManagerGeometry, WarpGridCommandsChangeOnlyWarpGrids)
{
    auto* patch = new BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 3, 3, 8);
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID patchId = add(patch);
    const GeoObjectID shapeId = add(shape);
    Calls resolution, crop;
    // Axis 0 sets the columns: they go from 3 to 5 and the 3 rows stay.
    manager->setWarpingResolution(patchId, 0, 5, resolution.fn());
    manager->setPlayerCropArea(patchId, QRectF(0.25, 0.0, 0.5, 1.0), crop.fn());
    ASSERT_TRUE(test::spinUntil([&] { return crop.count.load() == 1; }));
    // Posted before the crop command, so it is finished once the crop has completed.
    EXPECT_EQ(resolution.count.load(), 1);
    EXPECT_EQ(resolution.thread.load(), render);
    EXPECT_EQ(modified.load(), 2);
    {
        ThreadAwareLocker guard;
        ASSERT_EQ(manager->geoObject(patchId, guard), patch);
        EXPECT_EQ(patch->columns(), 5u);
        EXPECT_EQ(patch->rows(), 3u);
        EXPECT_EQ(patch->textureRect(), QRectF(0.25, 0.0, 0.5, 1.0));
    }

    // Bending one control point, then resetting, puts the grid back.
    const HandleID inner = patch->controlPoints()[size_t(5 + 2)].id;
    // With 5 columns and 3 rows the grid has 15 points, and index 7 is the one in the middle. It
    // rests at the origin, so moving it to (0.3, 0.4) bends the grid without touching an edge.
    manager->setHandleCoordinates(patchId, inner, Coordinates(0.3f, 0.4f), [] {});
    manager->waitForPendingTasks();
    {
        ThreadAwareLocker guard;
        // Called just to put the geometry lock into the guard. The patch pointer is already known.
        manager->geoObject(patchId, guard);
        EXPECT_TRUE(patch->warped());
    }
    Calls reset;
    manager->resetWarping(patchId, reset.fn());
    manager->waitForPendingTasks();
    EXPECT_EQ(reset.count.load(), 1);
    {
        ThreadAwareLocker guard;
        manager->geoObject(patchId, guard);
        EXPECT_FALSE(patch->warped());
    }

    // On anything else: one message each, nothing changes, the completions
    // still run (a crop area sent for a shape that is not a player).
    test::MessageCapture capture;
    Calls wrongResolution, wrongCrop, wrongReset;
    manager->setWarpingResolution(shapeId, 1, 4, wrongResolution.fn());
    manager->setPlayerCropArea(shapeId, QRectF(0, 0, 0.5, 0.5), wrongCrop.fn());
    manager->resetWarping(shapeId, wrongReset.fn());
    manager->waitForPendingTasks();
    EXPECT_EQ(wrongResolution.count.load(), 1);
    EXPECT_EQ(wrongCrop.count.load(), 1);
    EXPECT_EQ(wrongReset.count.load(), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::setWarpingResolution Not a bilinear patch")));
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::setPlayerCropArea Not a bilinear patch")));
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::resetWarping Not a bilinear patch")));
    // Not even a hook ran on the plain shape: the commands stop once they see what kind of object
    // it is.
    EXPECT_TRUE(shape->visits().size() == 0);

    // A zero identifier is reported from the task and still completes.
    Calls zero;
    // Unlike the translate or rotate commands, this one does not answer a zero identifier inside
    // the call, hence the wait before the checks.
    manager->setWarpingResolution(GeoObjectID(), 0, 4, zero.fn());
    manager->waitForPendingTasks();
    EXPECT_EQ(zero.count.load(), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::setWarpingResolution Invalid ID")));
    // Two successful commands at the start, the bent point, the reset and the three refused on the
    // plain shape make seven. A refusal found in the task still counts, since the mark was made by
    // the call; the zero identifier adds none.
    EXPECT_EQ(modified.load(), 7);
}

// A curve of three anchors: handles 1 .. 9 in list order, anchors 1, 4, 7.
TEST_P(GLManagerGeometry, CurvePointsAreInsertedAsIncomingTangentPointOutgoingTangent)
{
    auto* curve = new Curve({{0, 0}, {1, 0}, {0, 1}});
    const GeoObjectID id = add(curve);
    Triple fresh, requested, afterTangent;
    // Handle 1 is an anchor, so the new point goes between its outgoing tangent 2 and the next
    // incoming tangent 3.
    manager->insertCurvePoint(fresh.fn(), id, HandleID(1), Coordinates(0.5f, -0.5f));
    manager->insertCurvePoint(requested.fn(), id, HandleID(4), Coordinates(0.8f, 0.6f),
                              RequestedPointIds{HandleID(50), HandleID(51), HandleID(52), true});
    test::MessageCapture capture;
    // Handle 2 is a tangent, and a point can be inserted after an anchor only. The refusal is
    // reported as three zeros.
    manager->insertCurvePoint(afterTangent.fn(), id, HandleID(2), Coordinates(0, 0));
    manager->waitForPendingTasks();
    ASSERT_EQ(fresh.calls.load(), 1);
    EXPECT_EQ(fresh.thread.load(), render);
    EXPECT_EQ(requested.values(), (std::vector<quint32>{50, 51, 52}));
    EXPECT_EQ(afterTangent.values(), (std::vector<quint32>{0, 0, 0}));
    EXPECT_EQ(afterTangent.calls.load(), 1);
    const std::vector<quint32> f = fresh.values();
    EXPECT_TRUE(f[0] != 0 && f[1] != 0 && f[2] != 0);
    // The refused insertion is counted too: the mark is made when the command is sent, before the
    // curve has been asked.
    EXPECT_EQ(modified.load(), 3);
    {
        ThreadAwareLocker guard;
        ASSERT_EQ(manager->geoObject(id, guard), curve);
        // New handles follow the previous point's outgoing tangent.
        const std::vector<std::pair<quint32, bool>> expected = {
            {1, false}, {2, true},  {f[0], true}, {f[1], false}, {f[2], true}, {3, true},  {4, false},
            {5, true},  {50, true}, {51, false},  {52, true},    {6, true},    {7, false}, {8, true}, {9, true}};
        EXPECT_EQ(listOf(*curve), expected);
        // The middle one of the three requested identifiers is the anchor, and it lies where the
        // point was asked for.
        EXPECT_EQ(curve->handleCoordinates(HandleID(51)), Coordinates(0.8f, 0.6f));
    }

    // Zero identifiers: zeros at once, on this thread, nothing posted.
    Triple zero;
    // The curve exists, but the handle is zero, and that alone keeps the command from being posted
    // or counted.
    manager->insertCurvePoint(zero.fn(), id, HandleID(), Coordinates(0, 0));
    EXPECT_EQ(zero.calls.load(), 1);
    EXPECT_EQ(zero.thread.load(), QThread::currentThread());
    EXPECT_EQ(zero.values(), (std::vector<quint32>{0, 0, 0}));
    EXPECT_EQ(modified.load(), 3);

    // A curve removed before the insertion runs: zeros on the render thread.
    manager->removeGeoObject(id);
    Triple gone;
    manager->insertCurvePoint(gone.fn(), id, HandleID(1), Coordinates(0, 0));
    manager->waitForPendingTasks();
    EXPECT_EQ(gone.calls.load(), 1);
    EXPECT_EQ(gone.thread.load(), render);
    EXPECT_EQ(gone.values(), (std::vector<quint32>{0, 0, 0}));
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::insertCurvePoint ") + missing(id)));
}

TEST_P(GLManagerGeometry, CurveEditsRefuseWhatTheCurveCannotDo)
{
    auto* curve = new Curve({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // A second curve with the same points loses some of them, so that the first keeps its four
    // anchors for the tangent checks.
    auto* removals = new Curve({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    auto* shape = new Shape(manager.get(), 3);
    const GeoObjectID id = add(curve);
    const GeoObjectID removalsId = add(removals);
    const GeoObjectID shapeId = add(shape);
    test::MessageCapture capture;
    // A stale point is refused; then down to two points and no further.
    manager->removeCurvePoint(removalsId, HandleID(10));
    // The anchors are 1, 4, 7 and 10. The removals of 10 and 1 succeed, 777 is unknown, and 4 is
    // refused because 4 and 7 are the last two. That makes two refusals.
    manager->removeCurvePoint(removalsId, HandleID(777));
    manager->removeCurvePoint(removalsId, HandleID(1));
    manager->removeCurvePoint(removalsId, HandleID(4));
    manager->waitForPendingTasks();
    {
        ThreadAwareLocker guard;
        manager->geoObject(removalsId, guard);
        EXPECT_EQ(removals->anchorCount(), 2);
    }
    EXPECT_EQ(capture.count(QStringLiteral("Curve refused to remove handle")), 2);
    EXPECT_TRUE(capture.contains(QStringLiteral("minimum has already been reached")));

    // Default tangents: P -/+ (Pnext - Pprev) / 4 around anchor 4 at (2, 0),
    // between (0, 0) and (2, 2).
    manager->resetCurveTangents(id, HandleID(4));
    manager->waitForPendingTasks();
    {
        ThreadAwareLocker guard;
        manager->geoObject(id, guard);
        // The neighbours differ by (2, 2), a quarter of which is (0.5, 0.5). Taken from (2, 0) it
        // gives (1.5, -0.5) for the incoming tangent, added to it (2.5, 0.5) for the outgoing one.
        EXPECT_EQ(curve->handleCoordinates(HandleID(3)), Coordinates(1.5f, -0.5f));
        EXPECT_EQ(curve->handleCoordinates(HandleID(5)), Coordinates(2.5f, 0.5f));
    }

    // Tangent modes: decorrelated is kept as the curve's free mode; an
    // unknown mode changes nothing; the completion runs every time.
    Calls mirrored, decorrelated, unknown, notACurve;
    manager->setTangentMode(id, HandleID(4), MIRRORED, mirrored.fn());
    manager->waitForPendingTasks();
    int modeAfterMirror = -1;
    // Read through a task that is waited for, so the mode is seen on the render thread, after the
    // command.
    manager->post([&] { modeAfterMirror = curve->tangentsSymmetry(HandleID(4)); }, true);
    EXPECT_EQ(modeAfterMirror, int(MIRRORED));
    manager->setTangentMode(id, HandleID(4), DECORRELATED, decorrelated.fn());
    manager->setTangentMode(id, HandleID(4), TangentSymmetryMode(9), unknown.fn());
    manager->setTangentMode(shapeId, HandleID(1), MIRRORED, notACurve.fn());
    manager->waitForPendingTasks();
    for (Calls* c : {&mirrored, &decorrelated, &unknown, &notACurve}) {
        EXPECT_EQ(c->count.load(), 1);
    }
    int mode = -1;
    manager->post([&] { mode = curve->tangentsSymmetry(HandleID(4)); }, true);
    // What the decorrelated mode was stored as. The unknown mode 9 came later and has not replaced
    // it.
    EXPECT_EQ(mode, int(NO_TANGENT));
    EXPECT_EQ(capture.count(QStringLiteral("Invalid tangent mode 9")), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("Not a curve")));

    // The backends command leaves anything but a curve alone.
    const int before = capture.count(QStringLiteral("ov_verify"));
    manager->reinitializeCurveBackends(id);
    manager->reinitializeCurveBackends(shapeId);
    manager->waitForPendingTasks();
    // Compared with the count from before the two calls, so messages of earlier steps do not
    // matter.
    EXPECT_EQ(capture.count(QStringLiteral("ov_verify")), before);
    EXPECT_EQ(shape->visits().size(), 0u);
}

TEST_P(GLManagerGeometry, CurveCentreFollowsABoundRessourceUntilUnbound)
{
    auto* curve = new Curve({{0, 0}, {1, 0}, {0, 1}});
    const GeoObjectID id = add(curve);
    FloatSource source;
    RessourceID sourceId;
    // The ressource manager is installed and filled on the render thread. The source lives on the
    // stack of this test, so it is taken out again before the test ends.
    manager->post([&] {
        manager->setRessourceManager(std::make_shared<RessourceManager>());
        sourceId = manager->ressourceManager()->addRessource(&source, false);
    }, true);
    test::MessageCapture capture;
    // One past the identifier just given, so it names nothing. The message is there without
    // waiting for the queue: this refusal happens inside the call.
    manager->bindCurveCenterToRessource(RessourceID(sourceId.value() + 1), id, 0);
    EXPECT_TRUE(capture.contains(QStringLiteral("GLManager::bindCurveCenterToRessource Invalid ID")));
    manager->bindCurveCenterToRessource(sourceId, id, 0);
    // Axis 0 binds the horizontal client of the centre and axis 1 the vertical one. They are
    // separate clients, so one source can drive both.
    manager->bindCurveCenterToRessource(sourceId, id, 1);
    manager->waitForPendingTasks();
    EXPECT_TRUE(source.hasClient(curve->centerXClient()));
    EXPECT_TRUE(source.hasClient(curve->centerYClient()));
    // A pushed pixel value moves the centre on the bound axes.
    Coordinates centre;
    manager->post([&] {
        source.pushValue(AnyValue(1500.0f));
        centre = curve->customCenterRef();
    }, true);
    // Both axes get the same pixel value, but each is converted with its own flag, so the vertical
    // one must not reuse the horizontal result.
    EXPECT_NEAR(centre.x, pixelToGl(1500.0f, false), 1e-5f);
    EXPECT_NEAR(centre.y, pixelToGl(1500.0f, true), 1e-5f);
    manager->unbindCurveCenterFromRessource(id, 0);
    manager->waitForPendingTasks();
    // Unbinding is done per axis: the vertical client stays connected until its own call.
    EXPECT_FALSE(source.hasClient(curve->centerXClient()));
    EXPECT_TRUE(source.hasClient(curve->centerYClient()));
    // Neither binding nor unbinding marks the project as modified.
    EXPECT_EQ(modified.load(), 0);
    manager->unbindCurveCenterFromRessource(id, 1);
    manager->waitForPendingTasks();
    EXPECT_FALSE(source.hasClient(curve->centerYClient()));
    manager->post([&] {
        // The source is taken out while the manager still exists. Dropping the manager next brings
        // back the state that the look-up below needs.
        manager->ressourceManager()->takeRessource(sourceId);
        manager->setRessourceManager(nullptr);
    }, true);

    // Without a ressource manager, an installed lookup answers.
    GLManager::setRessourceLookup([&](RessourceID r) -> Ressource* { return r == RessourceID(77) ? &source : nullptr; });
    manager->bindCurveCenterToRessource(RessourceID(77), id, 0);
    manager->waitForPendingTasks();
    EXPECT_TRUE(source.hasClient(curve->centerXClient()));
    manager->unbindCurveCenterFromRessource(id, 0);
    manager->waitForPendingTasks();
    // The look-up is static, so it would outlast this test while holding a reference to the local
    // source. It is cleared before the source goes out of scope.
    GLManager::setRessourceLookup({});
    EXPECT_FALSE(source.hasClient(curve->centerXClient()));
}

TEST_P(GLManagerGeometry, StoppingDeletesTheObjectsStillRegistered)
{
    auto* kept = new Shape(manager.get(), 3);
    std::atomic<bool> deleted{false};
    kept->deleted = &deleted;
    const GeoObjectID id = add(kept);
    ASSERT_TRUE(manager->hasGeoObject(id));
    manager->stop();
    // Checked without any waiting: the deletion is finished by the time the stop returns.
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(manager->hasGeoObject(id));
    // Added and removed after the stop: no event loop is left to delete it
    // later, so it goes at once.
    auto* late = new Shape(manager.get(), 3);
    std::atomic<bool> lateDeleted{false};
    late->deleted = &lateDeleted;
    // Adding still works after the stop, and the callback still delivers an identifier.
    const GeoObjectID lateId = add(late);
    manager->removeGeoObject(lateId);
    // Again no spinning. The flag has to be set when the removal returns.
    EXPECT_TRUE(lateDeleted.load());
}

// Runs the whole suite twice: false uses a real graphics thread, true runs the tasks inside the
// calls.
INSTANTIATE_TEST_SUITE_P(Modes, GLManagerGeometry, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names become part of the test names, where gtest accepts
                             // letters, digits and underscores.
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
