/*
 * Keeps the GUI side of one map shape (flags, points, warp records, attached views) in step with
 * the geometric object and the scene objects used by the render thread. Simple flags are stored,
 * told to the views and then signalled. Changes to the drawing go through the GL manager, and
 * their results come back as functions queued on the GUI thread, where a QPointer shows whether
 * the shape still exists. Values of the geometric object are read under its lock. onSoonDeleted
 * has to run before destruction, so that the views let go of the shape in time.
 */
#include "src/geometry/maps/mappinggeoobject.h"

#include "src/geometry/maps/abstractgroupobject.h"
#include "src/core/glmanager.h"
#include "src/core/base/ovcheck.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/pointidtranslator.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace OV2 {

namespace {

constexpr const char* unit = "src/geometry/maps/mappinggeoobject";

// One mutex guards both the scene object commands and the warping timeout. commandsStore and
// warpingTimeout hand out bare references, so a caller holds this mutex while using them.
std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}

// Runs fun on the GUI thread, later.
void postToGui(std::function<void()> fun)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!ov_verify(app != nullptr, OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                                QStringLiteral("No application object to run a function on"))))
        return;
    // Queued even when the caller already is on the GUI thread, so fun runs from the event loop
    // and not inside this call.
    QMetaObject::invokeMethod(app, std::move(fun), Qt::QueuedConnection);
}

void complete(const std::function<void()>& completion)
{
    if (completion)
        completion();
}

// A change of one scene object, run on the render thread under the GL
// manager's and the scene manager's locks; the completion runs in every case.
void postSceneObjectChange(SceneID sceneId, RenderGroupID groupId, SceneObjectID objectId,
                           std::function<void(Scene&)> change, std::function<void()> done)
{
    // Without a GL manager nothing can be changed, but done still runs, at once and on the calling
    // thread, so a chain of completions is not cut.
    GLManager* manager = mappingGLManager();
    if (!manager) {
        complete(done);
        return;
    }
    manager->post(
        [manager, sceneId, groupId, objectId, change = std::move(change), done = std::move(done)] {
            {
                // The enclosing block ends before done is called, so both locks are released by
                // then. That matters to setMask, whose done for switching a mask off starts a
                // second change. The lock order is GL manager, then scene manager.
                ThreadAwareLocker guard = manager->lock();
                if (SceneManager* scenes = manager->sceneManager()) {
                    ThreadAwareLocker scenesGuard = scenes->lock();
                    // The change runs later than it was asked for, and the scene, render group or
                    // object may have gone since. Each level is looked up before the next is used;
                    // if one is missing the change is skipped and done still runs.
                    if (scenes->hasScene(sceneId)) {
                        Scene* scene = scenes->scene(sceneId);
                        if (scene->renderGroups().contains(groupId)
                            && scene->renderGroup(groupId)->hasSceneObject(objectId))
                            change(*scene);
                    }
                }
            }
            complete(done);
        },
        false);
}

MappingGeoObject::SceneObjectCommands defaultCommands()
{
    MappingGeoObject::SceneObjectCommands c;
    c.setSceneObjectClipped = [](SceneID s, RenderGroupID g, SceneObjectID o, bool on, std::function<void()> done) {
        postSceneObjectChange(s, g, o, [g, o, on](Scene& scene) { scene.setSceneObjectClipped(g, o, on); },
                              std::move(done));
    };
    c.resetSceneObjectClipping = [](SceneID s, RenderGroupID g, SceneObjectID o, std::function<void()> done) {
        postSceneObjectChange(s, g, o, [g, o](Scene& scene) { scene.resetSceneObjectClipping(g, o); },
                              std::move(done));
    };
    c.setSceneObjectMask = [](SceneID s, RenderGroupID g, SceneObjectID o, bool on, std::function<void()> done) {
        postSceneObjectChange(s, g, o, [g, o, on](Scene& scene) { scene.setSceneObjectMask(g, o, on); },
                              std::move(done));
    };
    return c;
}

MappingGeoObject::SceneObjectCommands& commandsStore()
{
    static MappingGeoObject::SceneObjectCommands c = defaultCommands();
    return c;
}

std::chrono::milliseconds& warpingTimeout()
{
    static std::chrono::milliseconds t{5000};
    return t;
}

using WarpPointState = MappingGeoObject::WarpPointState;

// The hand-shake between the waiting GUI thread and the render thread.
struct WarpRefresh
{
    // Guards the fields below. done and abandoned are both changed under it, so whichever thread
    // comes second sees what the first one decided.
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool abandoned = false;
    std::vector<WarpPointState> states;
};

// The grid's warp points on the render thread, for the GUI's points.
std::vector<WarpPointState> readWarpStates(GLManager& manager, GeoObjectID id, const std::vector<HandleID>& handles)
{
    // One state per handle, in the same order, so that takeWarpStates can pair them with the
    // records by index. The size is right even if the object is not a BilinearPatch; the states
    // then keep their default values.
    std::vector<WarpPointState> states(handles.size());
    ThreadAwareLocker guard;
    if (auto* patch = dynamic_cast<BilinearPatch*>(manager.geoObject(id, guard))) {
        // Every record's place: a record outside the grid keeps the place
        // the grid's views were last given.
        for (std::size_t i = 0; i < handles.size(); ++i) {
            states[i].active = patch->isControlPointActive(handles[i]);
            if (patch->hasHandle(handles[i]))
                states[i].coordinates = patch->handleCoordinates(handles[i]);
        }
    }
    return states;
}

// Puts a vertex back in front after a list of vertex, tangent, tangent has been reversed: A a b B
// c d becomes d c B b a A, and rotated B b a A d c. Lists shorter than two are left alone, since
// begin() + 2 would pass their end.
template<class T>
void rotateLeftByTwo(std::vector<T>& v)
{
    if (v.size() >= 2)
        std::rotate(v.begin(), v.begin() + 2, v.end());
}

} // namespace

void MappingGeoObject::setSceneObjectCommands(SceneObjectCommands commands)
{
    std::lock_guard<std::mutex> guard(settingsMutex());
    const SceneObjectCommands defaults = defaultCommands();
    // Empty members are filled from the defaults, so the setters can call each command without
    // testing it. Passing an object with no command set brings all the defaults back.
    if (!commands.setSceneObjectClipped)
        commands.setSceneObjectClipped = defaults.setSceneObjectClipped;
    if (!commands.resetSceneObjectClipping)
        commands.resetSceneObjectClipping = defaults.resetSceneObjectClipping;
    if (!commands.setSceneObjectMask)
        commands.setSceneObjectMask = defaults.setSceneObjectMask;
    commandsStore() = std::move(commands);
}

// Returns a copy: the mutex is free again before a command runs, and a setter under way keeps the
// set it started with even if the commands are replaced.
MappingGeoObject::SceneObjectCommands MappingGeoObject::sceneObjectCommands()
{
    std::lock_guard<std::mutex> guard(settingsMutex());
    return commandsStore();
}

void MappingGeoObject::setWarpingWaitTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> guard(settingsMutex());
    warpingTimeout() = timeout;
}

MappingGeoObject::MappingGeoObject(MappingID mappingId, GeoObject* geoObject, GeoObjectID geoObjectId,
                                   MappingGeoObjectKind kind)
    : m_mappingId(mappingId)
    , m_geoObject(geoObject)
    , m_geoObjectId(geoObjectId)
    , m_kind(kind)
{
    m_qmlBackend = std::make_unique<MappingGeoObjectQMLBackend>(this);
    if (!m_geoObject)
        return;
    ThreadAwareLocker guard = m_geoObject->lock();
    if (auto* curve = qobject_cast<Curve*>(m_geoObject)) {
        // The curve changes on the "Graphics Thread"; both reach us here.
        connect(curve, &Curve::isPolygonChanged, this, &MappingGeoObject::isPolygonChanged);
        // accurateRendering() depends on isPolygon(): a curve that is no polygon reports true, a
        // polygon reports its own setting. A change of the one can therefore change the other.
        connect(curve, &Curve::isPolygonChanged, this, [this](bool) { emit accurateRenderingChanged(accurateRendering()); });
    }
}

MappingGeoObject::~MappingGeoObject()
{
    // Views left attached would keep a dangling shape: detach them now.
    if (!ov_verify(m_soonDeletedCalled,
                   OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                QStringLiteral("Must call onSoonDeleted before actual deletion !"))))
        onSoonDeleted();
    m_points.clear();
    m_views.clear();
    m_warpHandles.clear();
    m_warpRecords.clear();
    m_qmlBackend.reset();
}

// Returns the object and hands its lock to guard, which has to outlive every use of the pointer:
// callers declare guard first and finish reading before it leaves scope. Without an object the
// result is null and guard stays as it was.
GeoObject* MappingGeoObject::lockedGeoObject(ThreadAwareLocker& guard) const
{
    if (m_geoObject)
        guard = m_geoObject->lock();
    return m_geoObject;
}

BoundingBox MappingGeoObject::handleBox() const
{
    ThreadAwareLocker guard;
    GeoObject* object = lockedGeoObject(guard);
    if (!object || !object->handleBox())
        return BoundingBox();
    return *object->handleBox();
}

Coordinates MappingGeoObject::centroid() const
{
    ThreadAwareLocker guard;
    GeoObject* object = lockedGeoObject(guard);
    return object ? object->centroid() : Coordinates();
}

bool MappingGeoObject::isPolygon() const
{
    if (m_kind != MappingGeoObjectKind::Curve)
        return false;
    ThreadAwareLocker guard;
    auto* curve = qobject_cast<Curve*>(lockedGeoObject(guard));
    return curve && curve->isPolygon();
}

bool MappingGeoObject::accurateRendering() const
{
    if (m_kind != MappingGeoObjectKind::Curve)
        return true;
    ThreadAwareLocker guard;
    auto* curve = qobject_cast<Curve*>(lockedGeoObject(guard));
    if (!curve)
        return true;
    // False only for a polygon whose own setting is off; a missing curve counts as accurate too.
    // createBlueprint stores the opposite as usesFastRendering.
    return !curve->isPolygon() || curve->accurateRendering();
}

// ---- Flags

void MappingGeoObject::setName(const QString& name)
{
    if (name == m_name)
        return;
    // Stored before anyone is told, so a view that reads the name back gets the new one. The loop
    // runs over a copy because a view may register or unregister from its callback, which would
    // invalidate iterators of m_views. setLocked and setSelected work the same way.
    m_name = name;
    for (MappingGeoObjectView* view : std::vector<MappingGeoObjectView*>(m_views))
        view->onNameChanged();
    emit nameChanged(m_name);
}

void MappingGeoObject::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    for (MappingGeoObjectView* view : std::vector<MappingGeoObjectView*>(m_views))
        view->onLockedChanged();
    emit lockedChanged(m_locked);
}

void MappingGeoObject::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    for (MappingGeoObjectView* view : std::vector<MappingGeoObjectView*>(m_views))
        view->onSelectedChanged();
    emit selectedChanged(m_selected);
}

AbstractGroupObject* MappingGeoObject::groupObjectOf(MappingGeoObjectView* view, const char* function) const
{
    auto* groupObject = dynamic_cast<AbstractGroupObject*>(view);
    ov_verify(groupObject != nullptr, QStringLiteral("%1 MappingGeoObject::%2: Not an AbstractGroupObject, change design ?")
                                          .arg(QLatin1String(unit), QLatin1String(function)));
    return groupObject;
}

void MappingGeoObject::setClipped(bool clipped)
{
    if (clipped == m_clipped)
        return;
    m_clipped = clipped;
    // After onSoonDeleted the flag is still stored, but no scene object is touched and no view is
    // told.
    if (m_soonDeletedCalled)
        return;
    const SceneObjectCommands commands = sceneObjectCommands();
    for (MappingGeoObjectView* view : std::vector<MappingGeoObjectView*>(m_views)) {
        if (AbstractGroupObject* groupObject = groupObjectOf(view, "setClipped")) {
            if (m_clipped)
                commands.setSceneObjectClipped(groupObject->sceneID, groupObject->renderGroupID,
                                               groupObject->sceneObjectID, true, [] {});
            else
                commands.resetSceneObjectClipping(groupObject->sceneID, groupObject->renderGroupID,
                                                  groupObject->sceneObjectID, [] {});
        }
        view->onClippedChanged();
        emit clippedChanged(m_clipped);
    }
}

void MappingGeoObject::setMask(bool mask, std::function<void()> completion)
{
    // The early exits run the completion, so a caller can chain on it without knowing whether
    // anything changed. A player takes no mask and keeps its old flag.
    if (mask == m_mask || m_kind == MappingGeoObjectKind::Player) {
        complete(completion);
        return;
    }
    m_mask = mask;
    if (m_views.empty() || m_soonDeletedCalled) {
        complete(completion);
        return;
    }

    // The last view to finish runs the completion, once.
    auto remaining = std::make_shared<std::atomic<int>>(int(m_views.size()));
    auto finish = std::make_shared<std::function<void()>>(std::move(completion));
    // The copies of countdown share one counter and one completion. fetch_sub returns the value
    // before the subtraction: with three views the calls see 3, 2 and 1, and the one that sees 1
    // runs the completion.
    std::function<void()> countdown = [remaining, finish] {
        if (remaining->fetch_sub(1) == 1 && *finish)
            (*finish)();
    };

    const SceneObjectCommands commands = sceneObjectCommands();
    const QPointer<MappingGeoObject> self(this);
    for (MappingGeoObjectView* view : std::vector<MappingGeoObjectView*>(m_views)) {
        // The render thread only hands the change back: the view and the
        // shape are told on the GUI thread, where they live and may be gone.
        std::function<void()> tellView = [self, view, countdown, mask] {
            MappingGeoObject* shape = self.data();
            // The view pointer is merely compared with m_views here, as it may dangle. A view that
            // is gone still has to be counted below, or the completion would never run.
            const bool attached = shape && !shape->m_soonDeletedCalled
                                  && std::find(shape->m_views.begin(), shape->m_views.end(), view)
                                         != shape->m_views.end();
            if (!attached) {
                countdown();
                return;
            }
            view->onMaskChanged(countdown);
            emit shape->maskChanged(mask);
        };
        std::function<void()> continuation = [tellView] { postToGui(tellView); };

        AbstractGroupObject* groupObject = groupObjectOf(view, "setMask");
        if (!groupObject) {
            continuation();
            continue;
        }
        const SceneID s = groupObject->sceneID;
        const RenderGroupID g = groupObject->renderGroupID;
        const SceneObjectID o = groupObject->sceneObjectID;
        if (mask) {
            commands.setSceneObjectMask(s, g, o, true, continuation);
        } else {
            // Taking a mask off needs two changes in order: the mask is cleared first and, from
            // its completion, the clipping is reset. The view is told after the second. reset is
            // copied because commands ends with this function.
            auto reset = commands.resetSceneObjectClipping;
            commands.setSceneObjectMask(s, g, o, false, [reset, s, g, o, continuation] { reset(s, g, o, continuation); });
        }
    }
}

void MappingGeoObject::setAccurateRendering(bool accurate)
{
    // The lock covers just this decision and is released before the GL manager is asked. Nothing
    // is stored in the shape: accurateRendering() reads the curve, and the signal waits until the
    // manager reports back.
    bool post = false;
    {
        ThreadAwareLocker guard;
        auto* curve = qobject_cast<Curve*>(lockedGeoObject(guard));
        post = m_kind == MappingGeoObjectKind::Curve && curve && curve->isPolygon()
               && accurate != curve->accurateRendering();
    }
    GLManager* manager = mappingGLManager();
    if (!post || !manager)
        return;
    const QPointer<MappingGeoObject> self(this);
    manager->setAccurateRendering(m_geoObjectId, accurate, [self, accurate] {
        postToGui([self, accurate] {
            if (self)
                emit self->accurateRenderingChanged(accurate);
        });
    });
}

void MappingGeoObject::setCropArea(const QRectF& area, std::function<void()> completion)
{
    // Reported, and the caller's chain still goes on.
    if (!ov_verify(m_kind == MappingGeoObjectKind::Player,
                   OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Object should be a player")))) {
        complete(completion);
        return;
    }
    // Stored before the manager is looked up, so that a blueprint carries the area even without
    // one.
    m_cropArea = area;
    GLManager* manager = mappingGLManager();
    if (!manager) {
        complete(completion);
        return;
    }
    manager->setPlayerCropArea(m_geoObjectId, area, [completion = std::move(completion)] {
        if (completion)
            postToGui(completion);
    });
}

void MappingGeoObject::setWarpingResolutionAlongAxis(int axis, int count)
{
    if (m_kind != MappingGeoObjectKind::Player) {
        qWarning() << "Cannot setWarpingResolutionAlongAxis : MappingGeoObject is not a Player";
        return;
    }
    GLManager* manager = mappingGLManager();
    if (!ov_verify(manager != nullptr, OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                                    QStringLiteral("No GL manager to change the warping resolution"))))
        return;

    // The render thread only reads the new grid; the warp points are GUI
    // objects and are brought up to date here, from the copied values.
    auto refresh = std::make_shared<WarpRefresh>();
    const QPointer<MappingGeoObject> self(this);
    const GeoObjectID geoId = m_geoObjectId;
    // The handles are copied here, on the GUI thread, because the render thread must not read the
    // records. refresh is shared, since after a timeout this function returns while the posted one
    // may still have to write to it.
    manager->setWarpingResolution(geoId, axis, count, [manager, geoId, handles = warpHandleIds(), refresh, self] {
        std::vector<WarpPointState> states = readWarpStates(*manager, geoId, handles);
        bool abandoned = false;
        {
            // The states are written before done is set, and abandoned is read under the same
            // lock. If done comes first the waiting thread takes the states; if the timeout came
            // first, abandoned is seen and they are posted instead.
            std::lock_guard<std::mutex> lock(refresh->mutex);
            refresh->states = std::move(states);
            refresh->done = true;
            abandoned = refresh->abandoned;
        }
        refresh->condition.notify_all();
        // The GUI thread stopped waiting: it takes the values when it can.
        if (abandoned)
            postToGui([self, refresh] {
                if (self)
                    self->takeWarpStates(refresh->states);
            });
    });

    std::chrono::milliseconds timeout;
    {
        std::lock_guard<std::mutex> guard(settingsMutex());
        timeout = warpingTimeout();
    }
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(refresh->mutex);
        // The predicate covers spurious wake-ups and a render thread that finished before the wait
        // began. The GUI thread stands still here until then or until the timeout, so the function
        // given to the manager must not wait for the GUI thread.
        done = refresh->condition.wait_for(lock, timeout, [&] { return refresh->done; });
        if (!done)
            refresh->abandoned = true;
    }
    if (!ov_verify(done, OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                      QStringLiteral("Timed out waiting for the warping resolution change"))))
        return;
    // Read without the mutex: done is true, so the render thread has finished writing and will not
    // post the states as well.
    takeWarpStates(refresh->states);
}

std::vector<HandleID> MappingGeoObject::warpHandleIds() const
{
    std::vector<HandleID> handles;
    handles.reserve(m_warpRecords.size());
    for (const WarpRecord& r : m_warpRecords)
        handles.push_back(r.handle);
    return handles;
}

void MappingGeoObject::takeWarpStates(const std::vector<WarpPointState>& states)
{
    // States are paired with records by index. If a record was added while the request was under
    // way, say 16 states for 17 records, the whole set is dropped rather than given to the wrong
    // points.
    if (states.size() != m_warpRecords.size())
        return;
    for (std::size_t i = 0; i < states.size(); ++i) {
        WarpRecord& r = m_warpRecords[i];
        if (r.point) {
            // A point outside the grid is switched off and keeps its coordinates; an active one is
            // given the grid's values. A record without a point keeps the values itself, and
            // createPlayerBlueprint reads them from there.
            r.point->setActive(states[i].active);
            if (states[i].active)
                r.point->pushCoordinatesToParameters(states[i].coordinates);
        } else {
            r.coordinates = states[i].coordinates;
        }
    }
    if (m_warpPointsKeeper)
        m_warpPointsKeeper(*this);
}

// m_warpRecords holds every warp record, m_warpHandles just the points that exist, in the same
// order. Appending to both keeps that order without a rebuild.
void MappingGeoObject::addWarpRecord(const WarpRecord& record)
{
    m_warpRecords.push_back(record);
    if (record.point)
        m_warpHandles.push_back(record.point);
}

void MappingGeoObject::setWarpRecord(std::size_t k, const WarpRecord& record)
{
    if (!ov_verify(k < m_warpRecords.size(), OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                                          QStringLiteral("No such warp record"))))
        return;
    m_warpRecords[k] = record;
    rebuildWarpHandles();
}

void MappingGeoObject::rebuildWarpHandles()
{
    m_warpHandles.clear();
    for (const WarpRecord& r : m_warpRecords)
        if (r.point)
            m_warpHandles.push_back(r.point);
}

void MappingGeoObject::resetWarping(std::function<void()> completion)
{
    GLManager* manager = mappingGLManager();
    if (m_kind != MappingGeoObjectKind::Player || !manager) {
        ov_verify(m_kind == MappingGeoObjectKind::Player,
                  OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Object should be a player")));
        complete(completion);
        return;
    }
    // The flat grid is read on the render thread and given to the warp
    // points here, without holding this thread meanwhile: the completion
    // comes once they stand where the grid put them.
    const QPointer<MappingGeoObject> self(this);
    const GeoObjectID geoId = m_geoObjectId;
    manager->resetWarping(geoId, [manager, geoId, handles = warpHandleIds(), self, completion] {
        auto states = std::make_shared<std::vector<WarpPointState>>(readWarpStates(*manager, geoId, handles));
        postToGui([self, states, completion] {
            // The completion stands outside this test: it runs even if the shape has been deleted
            // in the meantime.
            if (self)
                self->takeWarpStates(*states);
            complete(completion);
        });
    });
}

// ---- Points

MappingPoint* MappingGeoObject::customCenter() const
{
    ov_assert(m_customCenter != nullptr,
              OV_CHECK_MSG("src/geometry/maps/mappinggeoobject.h", QStringLiteral("Does not have a customCenter")));
    return m_customCenter;
}

bool MappingGeoObject::hasSelectedPoint() const
{
    return std::any_of(m_points.begin(), m_points.end(), [](const MappingPoint* p) { return p->selected; });
}

void MappingGeoObject::addPoint(MappingPoint* point, MappingPointKind kind)
{
    switch (kind) {
    case MappingPointKind::Vertex:
    case MappingPointKind::Tangent:
        // The order of calls becomes the order of the points. previousVertexId steps back by
        // three, so a curve's points have to arrive as vertex, tangent, tangent.
        m_points.push_back(point);
        break;
    case MappingPointKind::Center:
        m_customCenter = point;
        break;
    case MappingPointKind::WarpHandle: {
        WarpRecord record;
        record.point = point;
        // Both identifiers are copied into the record, so that it can name its point and its grid
        // handle even when no point is attached.
        record.mpid = point->handleId;
        record.handle = point->handles().empty() ? HandleID() : point->handles().front().geoHandleId;
        addWarpRecord(record);
        ThreadAwareLocker guard;
        if (auto* patch = dynamic_cast<BilinearPatch*>(lockedGeoObject(guard)))
            if (!point->handles().empty())
                point->setActive(patch->isControlPointActive(point->handles().front().geoHandleId));
        break;
    }
    }
}

void MappingGeoObject::insertPoint(MappingPoint* point, int position, MappingPointKind kind)
{
    // A negative position is refused before the conversion to size_t, where -1 would become a huge
    // value and be clamped to the end. Positions past the end do append: 9 in a list of 4 becomes
    // 4.
    if (!ov_verify(kind != MappingPointKind::Center,
                   OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Unsupported point type for this function")))
        || !ov_verify(position >= 0, OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Position should be >= 0"))))
        return;
    if (kind == MappingPointKind::WarpHandle) {
        WarpRecord record;
        record.point = point;
        record.mpid = point->handleId;
        record.handle = point->handles().empty() ? HandleID() : point->handles().front().geoHandleId;
        const std::size_t at = std::min(std::size_t(position), m_warpRecords.size());
        m_warpRecords.insert(m_warpRecords.begin() + std::ptrdiff_t(at), record);
        rebuildWarpHandles();
        return;
    }
    const std::size_t at = std::min(std::size_t(position), m_points.size());
    m_points.insert(m_points.begin() + std::ptrdiff_t(at), point);
}

bool MappingGeoObject::replacePoint(MappingPoint* oldPoint, MappingPoint* newPoint)
{
    if (m_kind == MappingGeoObjectKind::Curve && oldPoint == m_customCenter) {
        m_customCenter = newPoint;
        return true;
    }
    const auto it = std::find(m_points.begin(), m_points.end(), oldPoint);
    if (it == m_points.end())
        return false;
    *it = newPoint;
    return true;
}

// Takes a point and its tangents of this shape out of m_points and returns their handles, the
// point's own in the middle: tangent, vertex, tangent. The points themselves are not deleted here.
// An empty list means that the point was not found or a check failed; the checks come before the
// first erasure, so m_points is then unchanged.
std::list<MappingHandle> MappingGeoObject::removePoint(HandleID pointId, bool tangent,
                                                       std::optional<MappingHandle> reportedHandle)
{
    std::list<MappingHandle> result;
    std::vector<Coordinates> positions;
    bool firstRemoved = false;

    const auto it = std::find_if(m_points.begin(), m_points.end(),
                                 [&](const MappingPoint* p) { return p->handleId == pointId; });
    if (it == m_points.end())
        return result;
    MappingPoint* point = *it;

    if (!point->tangents().empty()) {
        for (MappingPoint* t : point->tangents()) {
            // A tangent whose first handle belongs to another shape is skipped. Coordinates are
            // collected now, before anything is removed, for the side test at the end.
            if (!t->handles().empty() && t->handles().front().mappingGeoObjectId == m_id) {
                result.push_back(t->handles().front());
                positions.push_back(t->coordinates());
            }
        }
        // In A a b B c d, with a and d the tangents of A, removing A leaves b B c. The list is
        // then turned by one to B c b.
        firstRemoved = point == m_points.front();
    }
    positions.insert(positions.begin() + std::ptrdiff_t(positions.size() / 2), point->coordinates());

    if (!tangent && !ov_verify(!point->isKind(MappingPointKind::Tangent),
                               OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Should not be a tangent"))))
        return {};
    if (!reportedHandle) {
        if (!ov_verify(!point->handles().empty(),
                       OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                    QStringLiteral("Mapping handles list should not be empty"))))
            return {};
        reportedHandle = point->handles().front();
    }

    // Erased before the recursion, which changes m_points as well and would leave this iterator
    // invalid.
    m_points.erase(it);

    const std::vector<MappingHandle> tangentHandles(result.begin(), result.end());
    for (const MappingHandle& h : tangentHandles) {
        const std::list<MappingHandle> removed = removePoint(h.pointId, true, std::nullopt);
        ov_verify(!removed.empty(), OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                                 QStringLiteral("Did not find tangent in this object points list")));
    }

    // The erasures left a tangent in front: a vertex leads again.
    if (firstRemoved && !m_points.empty())
        std::rotate(m_points.begin(), m_points.begin() + 1, m_points.end());

    auto middle = result.begin();
    std::advance(middle, std::ptrdiff_t(result.size() / 2));
    result.insert(middle, *reportedHandle);
    ov_verify(reportedHandle->isValid(), OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Invalid handle")));

    if (!tangent && positions.size() >= 3 && result.size() >= 2) {
        const Coordinates& a = positions[0];
        const Coordinates& b = positions[1];
        const Coordinates& c = positions[2];
        // The sign tells on which side of the line through a and b the point c lies. a = (0, 0), b
        // = (1, 1), c = (2, 0) gives 1 * 1 - (-1) * 1 = 2 and the order stays; with a and c
        // exchanged it is -2 and the outer handles are swapped. Zero, three points on one line,
        // swaps too.
        const float d = (b.y - a.y) * (c.x - b.x) - (c.y - b.y) * (b.x - a.x);
        if (!(d > 0.0f))
            std::swap(result.front(), result.back());
    }
    return result;
}

HandleID MappingGeoObject::previousVertexId(HandleID vertexId) const
{
    const auto it = std::find_if(m_points.begin(), m_points.end(),
                                 [&](const MappingPoint* p) { return p->handleId == vertexId; });
    if (!ov_verify(it != m_points.end() && m_points.size() >= 3,
                   OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Did not find mpid"))))
        return HandleID();
    const std::ptrdiff_t i = it - m_points.begin();
    const std::ptrdiff_t size = std::ptrdiff_t(m_points.size());
    // One vertex back is three places back, wrapping at the front: with 9 points, index 0 gives 6
    // and index 3 gives 0. This relies on the vertex, tangent, tangent order; the check below
    // reports a step that lands on a tangent.
    const MappingPoint* previous = m_points[std::size_t(i < 3 ? i - 3 + size : i - 3)];
    if (!ov_verify(!previous->isKind(MappingPointKind::Tangent),
                   OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Should not be a tangent"))))
        return HandleID();
    return previous->handleId;
}

// ---- Views

void MappingGeoObject::registerView(MappingGeoObjectView* view)
{
    m_views.push_back(view);
}

void MappingGeoObject::unregisterView(MappingGeoObjectView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it != m_views.end())
        m_views.erase(it);
}

AbstractGroupObject* MappingGeoObject::groupObjectOfScene(SceneID scene) const
{
    // After onSoonDeleted no view is offered any more. A scene without a view of this shape is
    // reported as an error, so callers should ask for scenes they know to hold one; with several
    // views in a scene the first registered wins.
    if (!m_soonDeletedCalled)
        for (MappingGeoObjectView* view : m_views)
            if (auto* groupObject = dynamic_cast<AbstractGroupObject*>(view))
                if (groupObject->sceneID == scene)
                    return groupObject;
    ov_verify(false, OV_CHECK_MSG("src/geometry/maps/mappinggeoobject", QStringLiteral("Could not find such view")));
    return nullptr;
}

void MappingGeoObject::onSoonDeleted()
{
    emit soonDeleted();
    // Views may go away while they are told (a group object that announces
    // its own end can take others with it): each is told only while it is
    // still registered. Former views are never called again.
    const std::vector<MappingGeoObjectView*> views = m_views;
    // Set after the signal, so that listeners can still reach the views through
    // groupObjectOfScene, and before the detaching, so that functions queued by setMask no longer
    // tell a view.
    m_soonDeletedCalled = true;
    for (MappingGeoObjectView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->detachFromShape();
}

// ---- Records

std::unique_ptr<MappingGeoObjectBlueprint> MappingGeoObject::createBlueprint(bool keepIds,
                                                                             const PointIdTranslator* translator,
                                                                             bool reversed) const
{
    // keepIds stores the shape's own identifiers and takes precedence over translator, which
    // supplies the point identifiers for a copy; with neither, none are requested. reversed writes
    // the points in the opposite direction, and each list that runs parallel to them has to be
    // turned in the same way.
    auto record = std::make_unique<MappingGeoObjectBlueprint>();
    record->type = quint8(m_kind);
    if (m_kind == MappingGeoObjectKind::Player)
        record->clipped = m_clipped;
    else if (m_kind == MappingGeoObjectKind::Curve)
        record->usesFastRendering = !accurateRendering();

    std::vector<MappingPoint*> ordered = m_points;
    if (reversed)
        std::reverse(ordered.begin(), ordered.end());

    std::vector<qint32> symmetries;
    for (const MappingPoint* p : ordered) {
        record->pointsCoordinates.push_back(p->coordinates());
        symmetries.push_back(p->tangentSymmetryMode());
    }
    if (reversed) {
        rotateLeftByTwo(record->pointsCoordinates);
        rotateLeftByTwo(symmetries);
    }
    record->tangentSymmetries = std::move(symmetries);

    record->mask = m_mask;
    record->ellipse = m_ellipse;
    record->locked = m_locked;
    record->selected = m_selected;
    record->name = m_name;

    // A copy without a translator requests no identifiers: the map chooses.
    const bool requestIds = keepIds || translator != nullptr;
    std::vector<HandleID> mpids;
    std::vector<HandleID> handleIds;
    auto recordIds = [&](MappingPoint* p) {
        if (keepIds) {
            mpids.push_back(p->handleId);
            // A point without a handle for this shape gets an empty HandleID instead of being
            // skipped, which keeps both identifier lists aligned by index.
            handleIds.push_back(p->hasHandleForMappingGeoObject(m_id) ? p->handleForMappingGeoObject(m_id).geoHandleId
                                                                      : HandleID());
        } else {
            mpids.push_back(translator->translate(*p));
        }
    };
    if (requestIds) {
        for (MappingPoint* p : ordered)
            recordIds(p);
        if (reversed) {
            rotateLeftByTwo(mpids);
            rotateLeftByTwo(handleIds);
        }
        // Appended after the rotation, so the centre's identifier comes last and is not turned
        // with the others: entry 6 for a curve of six points.
        if (m_kind == MappingGeoObjectKind::Curve && m_customCenter)
            recordIds(m_customCenter);
        record->requestedMpids = std::move(mpids);
    }
    if (keepIds) {
        record->id = m_id;
        record->requestedHandleIds = std::move(handleIds);
    }

    if (m_kind == MappingGeoObjectKind::Player) {
        record->warping = createPlayerBlueprint(reversed);
        // createPlayerBlueprint fills in these identifiers in every case, so they are taken out
        // again when none are requested.
        if (!requestIds)
            record->warping->requestedMpids.reset();
    } else if (m_kind == MappingGeoObjectKind::Curve && m_customCenter) {
        ThreadAwareLocker guard;
        // Called for the lock alone, which is held while the centre and its two parameters are
        // read.
        lockedGeoObject(guard);
        record->customCenter = m_customCenter->coordinates();
        record->customCenterXAnimableParameter = m_customCenter->xParameter()->blueprint();
        record->customCenterYAnimableParameter = m_customCenter->yParameter()->blueprint();
    }

    if (!m_soonDeletedCalled) {
        for (MappingGeoObjectView* view : m_views) {
            auto* groupObject = dynamic_cast<AbstractGroupObject*>(view);
            if (!ov_verify(groupObject != nullptr, OV_CHECK_MSG("src/geometry/maps/mappinggeoobject",
                                                                QStringLiteral("Dynamic cast failed, change design ?"))))
                continue;
            if (std::unique_ptr<GroupObjectBlueprint> own = groupObject->groupObjectBlueprint())
                record->groupObjects.push_back(std::move(own));
        }
    }
    return record;
}

PlayerWarpBlueprint MappingGeoObject::createPlayerBlueprint(bool reversed) const
{
    PlayerWarpBlueprint record;
    std::vector<HandleID> mpids;
    ThreadAwareLocker guard;
    auto* patch = dynamic_cast<BilinearPatch*>(lockedGeoObject(guard));
    record.show = m_isWarpingShown;
    if (patch) {
        record.nbHandlesX = patch->columns();
        record.nbHandlesY = patch->rows();
    }
    record.displayedTextureArea = m_cropArea;
    auto take = [&](const WarpRecord& r) {
        // The values of an existing point win over the copies kept in the record.
        record.coordinates.push_back(r.point ? r.point->coordinates() : r.coordinates);
        mpids.push_back(r.point ? r.point->handleId : r.mpid);
    };
    if (!reversed) {
        for (const WarpRecord& r : m_warpRecords)
            take(r);
    } else {
        const std::size_t columns = record.nbHandlesX;
        const std::size_t rows = record.nbHandlesY;
        // Mirrors each row and leaves the rows in place: with 3 columns and 2 rows the records 0 1
        // 2 3 4 5 are written as 2 1 0 5 4 3. The test c-- > 0 compares before it decrements, so
        // the unsigned counter ends correctly after column 0.
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = columns; c-- > 0;) {
                const std::size_t index = r * columns + c;
                if (index < m_warpRecords.size())
                    take(m_warpRecords[index]);
            }
    }
    record.requestedMpids = std::move(mpids);
    return record;
}

void translateMappingGeoObjectBlueprints(const std::vector<MappingGeoObjectBlueprint*>& blueprints, Coordinates delta)
{
    for (MappingGeoObjectBlueprint* record : blueprints) {
        if (!record)
            continue;
        // Points, warp grid and custom centre are stored as separate absolute positions; all three
        // are moved by delta, or they would drift apart.
        for (Coordinates& c : record->pointsCoordinates)
            c += delta;
        if (record->warping)
            for (Coordinates& c : record->warping->coordinates)
                c += delta;
        if (record->customCenter)
            *record->customCenter += delta;
    }
}

void translateMappingGeoObjectBlueprints(const std::vector<std::unique_ptr<MappingGeoObjectBlueprint>>& blueprints,
                                         Coordinates delta)
{
    // The pointers are borrowed for the call and the caller's vector keeps owning the records.
    // Null entries are passed on and skipped by the other overload.
    std::vector<MappingGeoObjectBlueprint*> raw;
    raw.reserve(blueprints.size());
    for (const auto& b : blueprints)
        raw.push_back(b.get());
    translateMappingGeoObjectBlueprints(raw, delta);
}

} // namespace OV2
