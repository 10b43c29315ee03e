#pragma once

// The GL manager's geometry commands: the meshes, curves and warp grids it
// holds, their moves and handles, and the scene objects that draw them.
// GLManager derives from this family, and callers reach it as the manager's
// own commands; the bodies (src/geometry/geometrycommands.cpp) post through
// the manager.

#include "src/core/base/coordinates.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"

#include <QRectF>

#include <functional>
#include <vector>

namespace OV2 {

class GeoObject;
class GLManager;
class HandleView;

enum TangentSymmetryMode : int;

// The identifiers a curve insertion gives its three new handles, in handle
// order; only used when given is set (an undone deletion, a loaded project).
struct RequestedPointIds
{
    HandleID firstTangent;
    HandleID point;
    HandleID secondTangent;
    bool given = false;
};

class GLGeometryCommands
{
public:
    // Every command checks its identifiers here, then runs on the render
    // thread; callbacks run there too unless said otherwise, and exactly
    // once, also when the command fails.

    // Takes ownership; the object moves to the render thread. Stored under
    // requested when it is given and free, else under a new identifier.
    void addGeoObject(std::function<void(GeoObjectID)> callback, GeoObject* object,
                      GeoObjectID requested = GeoObjectID());
    // Removes the scene objects that draw it, then schedules its deletion.
    void removeGeoObject(GeoObjectID id);
    // The object with its geometry lock moved into guard (read it while the
    // guard lives); null, and guard empty, when there is no such object.
    // While holding it, call none of the commands that run on the calling
    // thread (geoObject, registerHandleView, unregisterHandleView): a render
    // task editing this object holds the manager's lock and waits for the
    // guard.
    GeoObject* geoObject(GeoObjectID id, ThreadAwareLocker& guard);
    bool hasGeoObject(GeoObjectID id);
    // Draws the geometry in a render group; index -1 puts it first.
    void addSceneObject(std::function<void(SceneObjectID)> callback, GeoObjectID geometry, SceneID scene,
                        RenderGroupID group, int index, SceneObjectID requested = SceneObjectID());

    // Curves. The insertion reports (first tangent, point, second tangent),
    // or three zeros when it failed.
    void insertCurvePoint(std::function<void(HandleID, HandleID, HandleID)> callback, GeoObjectID id,
                          HandleID previousPoint, Coordinates position, RequestedPointIds requested = {});
    void removeCurvePoint(GeoObjectID id, HandleID point);
    void resetCurveTangents(GeoObjectID id, HandleID point);
    void setTangentMode(GeoObjectID id, HandleID point, TangentSymmetryMode mode, std::function<void()> callback);
    void reinitializeCurveBackends(GeoObjectID id);
    // Samples every segment of the curve again, with its normals, polygon set
    // and buffers; not waited for. Nothing for another kind of object.
    void recomputeCurveSegments(GeoObjectID id);

    // Any geometry. Angles in radians.
    void translateGeoObject(GeoObjectID id, Coordinates delta, std::function<void()> callback);
    // The same move of several objects in one task (a drag of a selection);
    // the callback runs once, after the last. Unknown identifiers are
    // reported and skipped.
    void translateGeoObjects(std::vector<GeoObjectID> ids, Coordinates delta, std::function<void()> callback);
    void rotateGeoObject(GeoObjectID id, Coordinates centre, float angle, std::function<void()> callback);
    void scaleGeoObject(GeoObjectID id, Coordinates origin, float xFactor, float yFactor, float angle,
                        std::function<void()> callback);
    // The callback runs on the GUI thread, after its event loop has turned.
    void setHandleCoordinates(GeoObjectID id, HandleID handle, Coordinates position, std::function<void()> callback);
    void setAccurateRendering(GeoObjectID id, bool accurate, std::function<void()> callback);

    // Warp grids. Axis 0 is X, 1 is Y. The callbacks run on the render
    // thread once the grid has changed (or the change was refused).
    void resetWarping(GeoObjectID id, std::function<void()> callback = {});
    void setWarpingResolution(GeoObjectID id, int axis, int count, std::function<void()> callback);
    void setPlayerCropArea(GeoObjectID id, QRectF area, std::function<void()> callback);

    // A ressource drives the curve's centre on one axis (0 X, any other Y).
    void bindCurveCenterToRessource(RessourceID ressource, GeoObjectID id, int axis);
    void unbindCurveCenterFromRessource(GeoObjectID id, int axis);

    // Not posted: run on the calling thread under the manager's lock.
    void registerHandleView(GeoObjectID id, HandleID handle, HandleView* view);
    void unregisterHandleView(GeoObjectID id, HandleID handle, HandleView* view);

    // A geometry identifier nothing is stored under, never handed out again.
    GeoObjectID nextGeoObjectId();

protected:
    GLGeometryCommands() = default;
    ~GLGeometryCommands() = default;

private:
    GLManager& self();
    // On the render thread with the manager's lock held: the object, or null
    // after one ov_verify naming the missing identifier and the command.
    GeoObject* findGeoObject(GeoObjectID id, const char* where);
};

} // namespace OV2
