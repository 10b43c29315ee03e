/*
 * Lets callers on other threads change the geometry that the render thread owns. An edit typically
 * checks its identifiers on the calling thread, then posts a task that takes the manager's lock,
 * looks the object up again and applies the change. The second lookup matters because an earlier
 * task may have removed the object meanwhile. Results come back through callbacks, while plain
 * lookups, handle views and identifier reservation work directly under the lock. Where several
 * locks are needed, they are taken in the order shader effects, manager, scene manager.
 */
#include "src/core/glmanager.h"

#include "src/core/glmanagerarea.h"
#include "src/core/glmanagercommand.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "src/geometry/tangentsymmetrymode.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "Quill/opaquelist.h"

#include <QCoreApplication>
#include <QTimer>

#include <optional>
#include <vector>

// The geometry commands: the render side's meshes, stored by the manager
// under their GeoObjectID and edited on the render thread.

namespace OV2 {

using namespace glcommand;

namespace {

// The geometry objects, under the manager's lock; deleted with the manager
// once its render thread has ended.
struct GeometryArea : GLManagerArea
{
    explicit GeometryArea(GLManager& owner) : manager(owner) {}
    // The manager's lock is gone by then; so is every other user.
    ~GeometryArea() override { deleteAll(); }
    // Here the manager's lock still exists and other threads may still look geometry up, so the
    // deletion is guarded. The destructor's own deleteAll then finds whatever was added since, or
    // an empty list.
    void renderThreadEnded() override
    {
        ThreadAwareLocker guard(manager.mutex());
        deleteAll();
    }

    // Takes no lock itself, because its two callers differ on whether one still exists. Each
    // object leaves the list before it is deleted.
    void deleteAll()
    {
        // The identifiers are copied first, since remove changes the very list that ids()
        // describes and would upset a loop running over it.
        std::vector<GeoObjectID> ids(objects.ids().begin(), objects.ids().end());
        for (GeoObjectID id : ids)
            delete objects.remove(id);
    }

    GLManager& manager;
    // Holds owning raw pointers: remove hands the pointer back without deleting it, so whoever
    // removes an entry has to dispose of the object.
    Quill::OpaqueList<GeoObjectID, GeoObject*> objects;
};

// Returns a reference into the manager's area, not a copy. The caller must hold the manager's lock
// while using it, or be a render thread task that just reads, as in setAccurateRendering.
Quill::OpaqueList<GeoObjectID, GeoObject*>& geometryObjects(GLManager& manager)
{
    return glManagerArea<GeometryArea>(manager).objects;
}

// The curve edits are only sent for curves; anything else is a stale or
// mixed-up identifier, refused here rather than taken for a curve.
Curve* asCurve(GeoObject* object, const char* where)
{
    // Null means that findGeoObject has already reported the missing object, so a second message
    // is avoided.
    if (!object)
        return nullptr;
    // The cast gives null for another kind of geometry, so callers need one null check for both
    // "not found" and "not a curve".
    auto* curve = dynamic_cast<Curve*>(object);
    ov_verify(curve != nullptr, checkMessage(where, QStringLiteral("Not a curve")));
    return curve;
}

} // namespace

// The cast is unchecked at run time: it holds because this class is a base of GLManager, and it
// would be undefined for an object that is not part of one.
GLManager& GLGeometryCommands::self()
{
    return static_cast<GLManager&>(*this);
}

// Reports an unknown identifier under the name given in where and returns null. It takes no lock,
// so the caller must already hold the manager's lock and keep it while using the pointer;
// removeGeoObject needs the same lock to take the object away.
GeoObject* GLGeometryCommands::findGeoObject(GeoObjectID id, const char* where)
{
    Quill::OpaqueList<GeoObjectID, GeoObject*>& objects = geometryObjects(self());
    if (!ov_verify(objects.contains(id),
                   checkMessage(where, QStringLiteral("No geoObject with given id : ") + QString::number(id.value()))))
        return nullptr;
    return objects.at(id);
}

// Takes over the object and answers with the identifier it really got, which may differ from the
// requested one. With 7 requested and free, the object is stored under 7; with 7 in use, this is
// reported and the list picks another. A null request means "pick one" and gives no message.
// Callers should therefore go by the callback's value.
void GLGeometryCommands::addGeoObject(std::function<void(GeoObjectID)> callback, GeoObject* object,
                                      GeoObjectID requested)
{
    if (!ov_verify(object != nullptr, checkMessage("GLManager::addGeoObject", QStringLiteral("Null geoObject")))) {
        callBack(callback, GeoObjectID());
        return;
    }
    self().moveToGraphicsThread(object);
    self().post([this, callback = std::move(callback), object, requested] {
        // Declared outside the inner block so that it outlives the guard: the manager's lock is
        // released before the reply goes out of scope.
        Reply<GeoObjectID> reply(callback);
        {
            GeoObjectID id;
            ThreadAwareLocker guard(self().m_lock);
            // A requested identifier already in use (a stale undo step, a
            // damaged project) must not replace the object stored under it.
            const bool free = !requested.isNull() && !geometryObjects(self()).contains(requested);
            // A null request also leaves free false, hence the first half of the condition, which
            // keeps the ordinary case from being reported.
            ov_verify(requested.isNull() || free,
                      checkMessage("GLManager::addGeoObject", QStringLiteral("Requested geoObject id already in use : ")
                                                             + QString::number(requested.value())));
            if (free) {
                geometryObjects(self()).insert(requested, object);
                id = requested;
            } else {
                id = geometryObjects(self()).add(object);
            }
            // Set under the same lock as the insertion, so another thread that finds the object in
            // the list under that lock also sees its identifier.
            object->setId(id);
            reply.set(id);
        }
    }, false);
}

// Takes the geometry out of every scene that draws it, then out of the list, and disposes of it
// last, so that no scene is left drawing a deleted mesh. The locks must keep this order, shader
// effects before manager before scene manager, as a different order elsewhere could deadlock.
void GLGeometryCommands::removeGeoObject(GeoObjectID id)
{
    if (!idsValid("GLManager::removeGeoObject", {!id.isNull()}))
        return;
    self().post([this, id] {
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        GeoObject* object = findGeoObject(id, "GLManager::removeGeoObject");
        if (!object)
            return;
        // Removing a scene object detaches it from the geometry's own list.
        const std::vector<SceneGLObject*> drawn = object->sceneObjects();
        // May be null. Nothing can be detached then, and each scene object is reported as not
        // found below.
        SceneManager* scenes = self().m_sceneManager.get();
        for (SceneGLObject* sceneObject : drawn) {
            // The three identifiers are read before the removal, because the scene object is not
            // to be touched once the scene has let go of it.
            const SceneID sceneId = sceneObject->sceneID();
            const RenderGroupID groupId = sceneObject->renderGroupID();
            const SceneObjectID objectId = sceneObject->id();
            bool removed = false;
            if (scenes) {
                ThreadAwareLocker sceneGuard = scenes->lock();
                if (scenes->hasScene(sceneId)) {
                    Scene* scene = scenes->scene(sceneId);
                    // Scene, group and object are checked step by step, since each lookup relies
                    // on the one before. The final pointer comparison makes sure that the
                    // identifier still stands for this very scene object, and not for another one
                    // stored under the same number.
                    if (scene->renderGroups().contains(groupId) && scene->renderGroup(groupId)->hasSceneObject(objectId)
                        && scene->renderGroup(groupId)->sceneObject(objectId) == sceneObject) {
                        scene->removeSceneObject(groupId, objectId);
                        removed = true;
                    }
                }
            }
            ov_verify(removed, checkMessage("GLManager::removeGeoObject", QStringLiteral("Scene object of geoObject %1 not found")
                                                                      .arg(id.value())));
        }
        // From here on lookups fail for this identifier, so nobody can obtain the pointer from the
        // list while its deletion is pending.
        geometryObjects(self()).remove(id);
        bool threadEnded = false;
        {
            // The flag has its own mutex, held just long enough to copy it, so the deletion below
            // runs without it.
            std::lock_guard<RankedMutex> state(self().m_stateMutex);
            threadEnded = self().m_threadEnded;
        }
        // After the stop no event loop would run a deferred deletion.
        if (threadEnded)
            delete object;
        else
            object->destroy();
    }, false);
}

// Returns the object with guard holding the geometry's own lock, which the caller keeps while
// using the pointer. On failure the result is null and guard holds nothing, even if it held a lock
// on entry.
GeoObject* GLGeometryCommands::geoObject(GeoObjectID id, ThreadAwareLocker& guard)
{
    // Whatever the caller still holds, perhaps another geometry's lock, is let go first, so that
    // the manager's lock is not requested while holding it.
    guard.release();
    if (!idsValid("GLManager::geoObject", {!id.isNull()}))
        return nullptr;
    ThreadAwareLocker own(self().m_lock);
    GeoObject* object = findGeoObject(id, "GLManager::geoObject");
    // The geometry's lock is taken while the manager's is still held, so no removal can slip in
    // between the lookup and the locking.
    if (object)
        guard = object->lock();
    return object;
}

// Asks quietly, without the message findGeoObject gives. The answer holds for the moment of the
// call: once the lock is released, a waiting task may add or remove the object.
bool GLGeometryCommands::hasGeoObject(GeoObjectID id)
{
    ThreadAwareLocker own(self().m_lock);
    return geometryObjects(self()).contains(id);
}

// Creates a scene object that draws an existing geometry and puts it into a render group. The work
// has two stages: insertion under the manager's and scene manager's locks, then the GL build after
// both are released. The reply keeps its default value if the geometry, scene manager, scene or
// group is missing.
void GLGeometryCommands::addSceneObject(std::function<void(SceneObjectID)> callback, GeoObjectID geometry,
                                        SceneID scene, RenderGroupID group, int index, SceneObjectID requested)
{
    if (!idsValid("GLManager::addSceneObject", {!geometry.isNull(), !scene.isNull(), !group.isNull()})) {
        callBack(callback, SceneObjectID());
        return;
    }
    self().post([this, callback = std::move(callback), geometry, scene, group, index, requested] {
        Reply<SceneObjectID> reply(callback);
        // Stays null unless the insertion took place, and so decides whether there is anything to
        // build after the locks are gone.
        Scene* built = nullptr;
        SceneObjectID added;
        {
            ThreadAwareLocker guard(self().m_lock);
            GeoObject* object = findGeoObject(geometry, "GLManager::addSceneObject");
            SceneManager* scenes = self().m_sceneManager.get();
            if (object && scenes) {
                ThreadAwareLocker sceneGuard = scenes->lock();
                // An unknown scene gives null, which makes groupExists false, so one message
                // covers both a missing scene and a missing group.
                Scene* target = scenes->hasScene(scene) ? scenes->scene(scene) : nullptr;
                const bool groupExists = target && target->renderGroups().contains(group);
                if (ov_verify(groupExists, checkMessage("GLManager::addSceneObject",
                                                        QStringLiteral("No render group %1 in scene %2")
                                                            .arg(group.value())
                                                            .arg(scene.value())))) {
                    // A requested identifier already used in the group is reported and replaced by
                    // a null one, which is the same as having requested none. The scene object is
                    // still added, and the reply carries the identifier it received.
                    SceneObjectID wanted = requested;
                    if (!wanted.isNull()
                        && !ov_verify(!target->renderGroup(group)->hasSceneObject(wanted),
                                      checkMessage("GLManager::addSceneObject",
                                                   QStringLiteral("Requested scene object id already in use : ")
                                                       + QString::number(wanted.value()))))
                        wanted = SceneObjectID();
                    auto* sceneObject = new SceneGLObject(object);
                    // BuildGL::Later postpones the GL work to buildPendingGL below; building here
                    // would compile while both locks are held and block the other threads that
                    // need them.
                    added = target->addSceneObject(group, sceneObject, index, wanted, BuildGL::Later);
                    reply.set(added);
                    built = target;
                }
            } else if (object) {
                // Reached when the geometry exists but the scene manager does not; a missing
                // geometry was already reported by findGeoObject.
                ov_verify(false, checkMessage("GLManager::addSceneObject", QStringLiteral("No scene manager")));
            }
        }
        // Its default look's program is compiled with no lock held, as a
        // new look's is (GLManager::addAppearance).
        if (built)
            built->buildPendingGL(group, added);
    }, false);
    // Runs on the calling thread as soon as the task is queued, without waiting for its outcome.
    GLManager::markModified();
}

// A null identifier is answered at once, so a caller waiting for the callback is not left hanging.
// An unknown one is found out in the task, which then changes nothing but still completes.
void GLGeometryCommands::translateGeoObject(GeoObjectID id, Coordinates delta, std::function<void()> callback)
{
    if (!idsValid("GLManager::translateGeoObject", {!id.isNull()})) {
        callBack(callback);
        return;
    }
    self().post([this, id, delta, callback = std::move(callback)] {
        // Declared before the guard. Locals are destroyed in reverse order, so the manager's lock
        // is released before done goes out of scope.
        Completion done(callback);
        ThreadAwareLocker guard(self().m_lock);
        if (GeoObject* object = findGeoObject(id, "GLManager::translateGeoObject"))
            object->translate(delta);
    }, false);
    GLManager::markModified();
}

// Moves a group in one task under one lock, so other users of the lock see all of it moved or
// none, and the callback comes once. Null identifiers are reported and dropped one by one: {3,
// null, 5} still moves 3 and 5. An identifier listed twice is moved twice. If nothing valid is
// left, the callback is answered at once and nothing is marked modified.
void GLGeometryCommands::translateGeoObjects(std::vector<GeoObjectID> ids, Coordinates delta,
                                             std::function<void()> callback)
{
    std::vector<GeoObjectID> valid;
    valid.reserve(ids.size());
    for (GeoObjectID id : ids)
        if (idsValid("GLManager::translateGeoObjects", {!id.isNull()}))
            valid.push_back(id);
    ids = std::move(valid);
    if (ids.empty()) {
        callBack(callback);
        return;
    }
    self().post([this, ids = std::move(ids), delta, callback = std::move(callback)] {
        Completion done(callback);
        ThreadAwareLocker guard(self().m_lock);
        for (GeoObjectID id : ids)
            if (GeoObject* object = findGeoObject(id, "GLManager::translateGeoObjects"))
                object->translate(delta);
    }, false);
    GLManager::markModified();
}

// Follows the same course as translateGeoObject, including its answers for null and unknown
// identifiers. Centre and angle go to the object unchanged.
void GLGeometryCommands::rotateGeoObject(GeoObjectID id, Coordinates centre, float angle,
                                         std::function<void()> callback)
{
    if (!idsValid("GLManager::rotateGeoObject", {!id.isNull()})) {
        callBack(callback);
        return;
    }
    self().post([this, id, centre, angle, callback = std::move(callback)] {
        Completion done(callback);
        ThreadAwareLocker guard(self().m_lock);
        if (GeoObject* object = findGeoObject(id, "GLManager::rotateGeoObject"))
            object->rotate(centre, angle);
    }, false);
    GLManager::markModified();
}

// Both factors, the origin and the angle are handed on together in one call, so no other user of
// the manager's lock sees a half-scaled shape.
void GLGeometryCommands::scaleGeoObject(GeoObjectID id, Coordinates origin, float xFactor, float yFactor, float angle,
                                        std::function<void()> callback)
{
    if (!idsValid("GLManager::scaleGeoObject", {!id.isNull()})) {
        callBack(callback);
        return;
    }
    self().post([this, id, origin, xFactor, yFactor, angle, callback = std::move(callback)] {
        Completion done(callback);
        ThreadAwareLocker guard(self().m_lock);
        if (GeoObject* object = findGeoObject(id, "GLManager::scaleGeoObject"))
            object->scale(origin, xFactor, yFactor, angle);
    }, false);
    GLManager::markModified();
}

// Unlike its neighbours it uses no Completion, because success and failure answer differently: a
// refused identifier is answered directly, while a move made is answered later on the GUI thread.
void GLGeometryCommands::setHandleCoordinates(GeoObjectID id, HandleID handle, Coordinates position,
                                              std::function<void()> callback)
{
    if (!idsValid("GLManager::setHandleCoordinates", {!id.isNull(), !handle.isNull()})) {
        callBack(callback);
        return;
    }
    self().post([this, id, handle, position, callback = std::move(callback)] {
        // Records that the geometry was found, not that it accepted the handle. It lives outside
        // the block so the answer is given after the lock is released.
        bool moved = false;
        {
            ThreadAwareLocker guard(self().m_lock);
            if (GeoObject* object = findGeoObject(id, "GLManager::setHandleCoordinates")) {
                object->setHandleCoordinates(handle, position);
                moved = true;
            }
        }
        if (!moved) {
            callBack(callback);
            return;
        }
        // An empty callback must stop here, since calling an empty std::function from the timer
        // would throw.
        if (!callback)
            return;
        // The map's drag code goes on from here on the GUI thread, never
        // inside this task, and only after its event loop has turned once.
        GLManager::postToGui([callback] { QTimer::singleShot(0, QCoreApplication::instance(), callback); });
    }, false);
    GLManager::markModified();
}

// The identifier is checked inside the task, so a refusal also goes through Completion. This call
// does not mark anything modified.
void GLGeometryCommands::setAccurateRendering(GeoObjectID id, bool accurate, std::function<void()> callback)
{
    self().post([this, id, accurate, callback = std::move(callback)] {
        Completion done(callback);
        // Only tasks of this thread write the list, so it can be read here
        // without the manager's lock; the flag has the geometry's own lock.
        if (id.isNull() || !geometryObjects(self()).contains(id)) {
            ov_verify(false, checkMessage("GLManager::setAccurateRendering", QStringLiteral("No geoObject with given id : ")
                                                        + QString::number(id.value())));
            return;
        }
        geometryObjects(self()).at(id)->setAccurateRendering(accurate);
    }, false);
}

// The null check is made twice: here it decides whether to mark a modification, and in the task it
// reports the error and lets Completion answer in the one place.
void GLGeometryCommands::resetWarping(GeoObjectID id, std::function<void()> callback)
{
    const bool valid = !id.isNull();
    self().post([this, id, callback = std::move(callback)] {
        Completion done(callback);
        if (!idsValid("GLManager::resetWarping", {!id.isNull()}))
            return;
        ThreadAwareLocker guard(self().m_lock);
        GeoObject* object = findGeoObject(id, "GLManager::resetWarping");
        auto* patch = dynamic_cast<BilinearPatch*>(object);
        // Testing object first avoids a second message when the lookup has already reported a
        // missing geometry; dynamic_cast of a null pointer is null as well.
        if (object && ov_verify(patch != nullptr, checkMessage("GLManager::resetWarping", QStringLiteral("Not a bilinear patch"))))
            patch->resetWarping();
    }, false);
    if (valid)
        GLManager::markModified();
}

// Works like resetWarping, with a check on the count as well. The axis is passed to the patch as
// it came.
void GLGeometryCommands::setWarpingResolution(GeoObjectID id, int axis, int count, std::function<void()> callback)
{
    const bool valid = !id.isNull();
    self().post([this, id, axis, count, callback = std::move(callback)] {
        Completion done(callback);
        if (!idsValid("GLManager::setWarpingResolution", {!id.isNull()}))
            return;
        ThreadAwareLocker guard(self().m_lock);
        GeoObject* object = findGeoObject(id, "GLManager::setWarpingResolution");
        auto* patch = dynamic_cast<BilinearPatch*>(object);
        if (!object || !ov_verify(patch != nullptr, checkMessage("GLManager::setWarpingResolution", QStringLiteral("Not a bilinear patch"))))
            return;
        // Counts outside the grid's range come from files and bindings.
        if (!ov_verify(count >= 0, checkMessage("GLManager::setWarpingResolution", QStringLiteral("Invalid warping resolution"))))
            return;
        // The conversion relies on the check above: a count of -1 would otherwise become
        // 4294967295 with a 32-bit unsigned.
        patch->setWarpingResolutionAlongAxis(axis, unsigned(count));
    }, false);
    if (valid)
        GLManager::markModified();
}

// The crop is stored as the patch's texture rectangle, so it applies to bilinear patches and any
// other geometry is refused with a message.
void GLGeometryCommands::setPlayerCropArea(GeoObjectID id, QRectF area, std::function<void()> callback)
{
    const bool valid = !id.isNull();
    self().post([this, id, area, callback = std::move(callback)] {
        Completion done(callback);
        if (!idsValid("GLManager::setPlayerCropArea", {!id.isNull()}))
            return;
        ThreadAwareLocker guard(self().m_lock);
        GeoObject* object = findGeoObject(id, "GLManager::setPlayerCropArea");
        auto* patch = dynamic_cast<BilinearPatch*>(object);
        if (object && ov_verify(patch != nullptr, checkMessage("GLManager::setPlayerCropArea", QStringLiteral("Not a bilinear patch"))))
            patch->setTextureRect(area);
    }, false);
    if (valid)
        GLManager::markModified();
}

// Inserts a point after previousPoint and answers with three handles in the order incoming
// tangent, point, outgoing tangent. Bad identifiers are answered at once with three null handles.
void GLGeometryCommands::insertCurvePoint(std::function<void(HandleID, HandleID, HandleID)> callback, GeoObjectID id,
                                          HandleID previousPoint, Coordinates position, RequestedPointIds requested)
{
    if (!idsValid("GLManager::insertCurvePoint", {!id.isNull(), !previousPoint.isNull()})) {
        callBack(callback, HandleID(), HandleID(), HandleID());
        return;
    }
    self().post([this, callback = std::move(callback), id, previousPoint, position, requested] {
        Reply<HandleID, HandleID, HandleID> reply(callback);
        {
            ThreadAwareLocker guard(self().m_lock);
            auto* curve = asCurve(findGeoObject(id, "GLManager::insertCurvePoint"), "GLManager::insertCurvePoint");
            if (curve) {
                // Left empty unless the caller supplied identifiers, which tells the curve that
                // none were requested. Note the order: the point sits between its two tangents.
                std::optional<Curve::HandleTriple> given;
                if (requested.given)
                    given = Curve::HandleTriple{requested.firstTangent, requested.point, requested.secondTangent};
                const Curve::HandleTriple used = curve->insertPoint(previousPoint, position, given);
                reply.set(used.tangentIn, used.point, used.tangentOut);
                // A null point is the curve's sign of refusal. The reply has been set by then, so
                // the caller learns of it too.
                ov_verify(!used.point.isNull(),
                          checkMessage("GLManager::insertCurvePoint", QStringLiteral("Curve refused a point after handle %1")
                                                                 .arg(previousPoint.value())));
            }
        }
    }, false);
    GLManager::markModified();
}

// There is no callback: a refusal by the curve is reported just as a message naming the handle.
void GLGeometryCommands::removeCurvePoint(GeoObjectID id, HandleID point)
{
    if (!idsValid("GLManager::removeCurvePoint", {!id.isNull(), !point.isNull()}))
        return;
    self().post([this, id, point] {
        ThreadAwareLocker guard(self().m_lock);
        if (Curve* curve = asCurve(findGeoObject(id, "GLManager::removeCurvePoint"), "GLManager::removeCurvePoint"))
            ov_verify(curve->removePoint(point),
                      checkMessage("GLManager::removeCurvePoint", QStringLiteral("Curve refused to remove handle %1")
                                                             .arg(point.value())));
    }, false);
    GLManager::markModified();
}

void GLGeometryCommands::resetCurveTangents(GeoObjectID id, HandleID point)
{
    if (!idsValid("GLManager::resetCurveTangents", {!id.isNull(), !point.isNull()}))
        return;
    self().post([this, id, point] {
        ThreadAwareLocker guard(self().m_lock);
        // The curve itself refuses a handle that is not one of its points.
        if (Curve* curve = asCurve(findGeoObject(id, "GLManager::resetCurveTangents"), "GLManager::resetCurveTangents"))
            curve->makeDefaultTangents(point);
    }, false);
    GLManager::markModified();
}

// The mode is checked inside the task, after Completion is set up, so an invalid one still gets
// its answer although the curve stays untouched.
void GLGeometryCommands::setTangentMode(GeoObjectID id, HandleID point, TangentSymmetryMode mode,
                                        std::function<void()> callback)
{
    if (!idsValid("GLManager::setTangentMode", {!id.isNull(), !point.isNull()})) {
        callBack(callback);
        return;
    }
    self().post([this, id, point, mode, callback = std::move(callback)] {
        Completion done(callback);
        // The curve stores 0 for tangents that move freely, which is what
        // both "no tangent" and "decorrelated" mean to it. A mode read from
        // a file may be any number.
        if (!ov_verify(mode >= NO_TANGENT && mode <= DECORRELATED,
                       checkMessage("GLManager::setTangentMode", QStringLiteral("Invalid tangent mode %1").arg(int(mode)))))
            return;
        // DECORRELATED is folded into NO_TANGENT, and the other modes in the range keep their own
        // number.
        const int stored = mode == DECORRELATED ? int(NO_TANGENT) : int(mode);
        ThreadAwareLocker guard(self().m_lock);
        Curve* curve = asCurve(findGeoObject(id, "GLManager::setTangentMode"), "GLManager::setTangentMode");
        // Any of the anchor's three handles will do; the curve refuses one it
        // does not know.
        if (curve)
            curve->setTangentsSymmetry(point, stored);
    }, false);
    GLManager::markModified();
}

// The lookup in the task is the one check on the identifier. Other kinds of geometry are passed
// over without a message, unlike with asCurve, and nothing is marked modified.
void GLGeometryCommands::reinitializeCurveBackends(GeoObjectID id)
{
    self().post([this, id] {
        ThreadAwareLocker guard(self().m_lock);
        if (auto* curve = dynamic_cast<Curve*>(findGeoObject(id, "GLManager::reinitializeCurveBackends")))
            curve->refreshSegments(true, false);
    }, false);
}

void GLGeometryCommands::recomputeCurveSegments(GeoObjectID id)
{
    self().post([this, id] {
        ThreadAwareLocker guard(self().m_lock);
        if (auto* curve = dynamic_cast<Curve*>(findGeoObject(id, "GLManager::recomputeCurveSegments")))
            curve->rebuildTessellation();
    }, false);
}

// Lets a ressource drive one coordinate of the curve's centre: axis 0 selects X and any other
// value Y. The ressource is checked here for an early refusal and looked up again in the task.
void GLGeometryCommands::bindCurveCenterToRessource(RessourceID ressource, GeoObjectID id, int axis)
{
    if (!idsValid("GLManager::bindCurveCenterToRessource", {self().findRessource(ressource) != nullptr}))
        return;
    self().post([this, ressource, id, axis] {
        ThreadAwareLocker guard(self().m_lock);
        auto* curve = dynamic_cast<Curve*>(findGeoObject(id, "GLManager::bindCurveCenterToRessource"));
        if (!curve)
            return;
        // Not exclusive, as every client registration; the ressource may have
        // gone while this task waited.
        RessourceClient* client = axis == 0 ? curve->centerXClient() : curve->centerYClient();
        bool connected = false;
        // With a ressource manager the connection goes through it, and a null result means
        // failure. Without one, the client is added to the ressource directly if it can still be
        // found.
        if (RessourceManager* ressources = self().m_ressourceManager.get()) {
            connected = ressources->connect(ressource, client, false) != nullptr;
        } else if (Ressource* source = self().findRessource(ressource)) {
            source->addClient(client);
            connected = true;
        }
        ov_verify(connected, checkMessage("GLManager::bindCurveCenterToRessource", QStringLiteral("Invalid ID")));
    }, false);
}

// Chooses the client by the same axis rule as the binding, then detaches it from all its
// ressources, so the caller need not name one.
void GLGeometryCommands::unbindCurveCenterFromRessource(GeoObjectID id, int axis)
{
    self().post([this, id, axis] {
        ThreadAwareLocker guard(self().m_lock);
        if (auto* curve = dynamic_cast<Curve*>(findGeoObject(id, "GLManager::unbindCurveCenterFromRessource")))
            (axis == 0 ? curve->centerXClient() : curve->centerYClient())->detachFromAll();
    }, false);
}

// Acts directly under the lock instead of posting, so the view is registered by the time the call
// returns. A geometry whose addGeoObject task has not run yet is not found, so wait for that
// callback first.
void GLGeometryCommands::registerHandleView(GeoObjectID id, HandleID handle, HandleView* view)
{
    if (!idsValid("GLManager::registerHandleView", {!id.isNull(), !handle.isNull()}))
        return;
    if (!ov_verify(view != nullptr, checkMessage("GLManager::registerHandleView", QStringLiteral("Null handle view"))))
        return;
    ThreadAwareLocker guard(self().m_lock);
    if (GeoObject* object = findGeoObject(id, "GLManager::registerHandleView"))
        object->addHandleView(handle, view);
}

// Also direct, so no queued task is left holding a pointer to a view that its owner may destroy
// right after this call.
void GLGeometryCommands::unregisterHandleView(GeoObjectID id, HandleID handle, HandleView* view)
{
    if (!idsValid("GLManager::unregisterHandleView", {!id.isNull(), !handle.isNull()}))
        return;
    ThreadAwareLocker guard(self().m_lock);
    // A view outliving its geometry (removed first) is normal: no message.
    if (geometryObjects(self()).contains(id))
        geometryObjects(self()).at(id)->removeHandleView(handle, view);
}

// Gives out an identifier ahead of the object, to be passed to addGeoObject as the requested one.
// The lock keeps two threads from drawing from the list at the same time.
GeoObjectID GLGeometryCommands::nextGeoObjectId()
{
    ThreadAwareLocker guard(self().m_lock);
    return geometryObjects(self()).takeNextId();
}

} // namespace OV2
