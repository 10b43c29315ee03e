#pragma once

// Base of the drawable geometries (curves and warp grids). It owns the mesh
// the appearances draw, the centroid, the two bounding boxes and the shape's
// handles: identifiers bound to accessors that return a reference into the
// subclass's own data, so moving a handle writes straight into it. The base
// moves handles, transforms the whole shape, keeps boxes and centroid up to
// date and tells the scene objects, the handle views and the appearance
// backends; the subclass reacts through the hooks below and rebuilds its
// mesh.
//
// Lives on the "Graphics Thread". Every edit takes the geometry lock; an
// outside reader takes it too (lock()). The handle lock guards the handle
// tables while handles or views are added, removed or shown. Lock order:
// geometry lock before handle lock, never the reverse.

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/core/base/coordinates.h"
#include "src/core/scenegeometry.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OV2 {

class HandleView;
class SceneGLObject;
struct BoundingBox;

// Returns a reference to the position of one handle, stored by the subclass.
using HandleAccessor = std::function<Coordinates&()>;
using HandleCoordsMap = std::unordered_map<HandleID, HandleAccessor>;
using HandleViewsMap = std::unordered_map<HandleID, std::vector<HandleView*>>;

// What the geometry code walked, by kind, so that a test can check how the
// cost of an edit grows with the size of the shape. Counting is cheap enough
// to stay on in every build.
struct GeometryWork
{
    std::uint64_t handlesVisited = 0;       // handle positions read to rebuild a box
    std::uint64_t outlinePointsVisited = 0; // outline points summed for a centroid
    std::uint64_t edgesTested = 0;          // outline edges tested by point-in-outline probes
    std::uint64_t samplesWritten = 0;       // outline samples recomputed
    std::uint64_t outlinesIndexed = 0;      // outline indexes made (a copy of the outline and its bands)
};

class GeoObject : public QObject, public SceneGeometry
{
    Q_OBJECT

public:
    // Three indices into vertices() per triangle, packed one after the other.
    using Triangles = std::vector<std::uint32_t>;

    explicit GeoObject(QObject* parent = nullptr);
    ~GeoObject() override;

    GeoObjectID id() const { return m_id; }
    // Written by the GL manager when it takes the object in.
    void setId(GeoObjectID id) { m_id = id; }

    // The geometry lock, the one every outside reader takes (re-entrant on
    // the holding thread). lockHandles() is the handle lock.
    ThreadAwareLocker lock() { return ThreadAwareLocker(m_geometryMutex); }
    ThreadAwareLocker lockHandles() { return ThreadAwareLocker(m_handleMutex); }
    ThreadAwareMutex& geometryMutex() { return m_geometryMutex; }
    ThreadAwareMutex& handleMutex() { return m_handleMutex; }

    // --- mesh -------------------------------------------------------------
    const std::vector<Coordinates>& vertices() const override { return m_vertices; }
    const Triangles& triangles() const { return m_sharedTriangles ? *m_sharedTriangles : m_triangles; }
    // The list triangles() reads when many objects share it, else null.
    const std::shared_ptr<const Triangles>& sharedTriangles() const { return m_sharedTriangles; }
    Coordinates centroid() const { return m_centroid; }
    // Replaces the mesh of a plain object (no handles) and sets the centroid
    // to the mean of the vertices; attached scene objects re-send it.
    void setTessellation(std::vector<Coordinates> vertices, Triangles triangles);

    // --- virtual interface ------------------------------------------------
    // The closed outline (hit tests, centroid, fold test); every mesh has one.
    virtual const std::vector<Coordinates>& outline() const = 0;
    virtual const std::vector<Coordinates>& outlineNormals() const = 0;
    // Even-odd test against outline().
    virtual bool contains(const Coordinates& point) const;
    // One texture coordinate per vertex.
    const std::vector<Coordinates>& textureCoordinates() const override = 0;
    // The vertices {first, end} a move of that handle changes.
    virtual std::pair<std::int32_t, std::int32_t> vertexRange(HandleID handle) const;
    // Schedules the deletion on the object's own thread.
    virtual void destroy();
    // Pushes changed vertices to the appearance backends (whole array here).
    virtual void updateBackends(const HandleID& handle);


    // --- handles ----------------------------------------------------------
    // Registers a handle (or replaces the accessor of a registered one; its
    // place and views stay). index < 0 appends, else inserts before index.
    void addHandle(HandleID handle, HandleAccessor accessor, int index = -1);
    void removeHandle(HandleID handle);
    bool hasHandle(HandleID handle) const { return m_coordsMap.count(handle) != 0; }
    // Checked access: a handle the object lacks is a broken invariant.
    Coordinates& handleCoordinates(HandleID handle);
    // Unchecked access, for handles known to exist.
    Coordinates& handleCoordinatesRef(HandleID handle) { return m_coordsMap.find(handle)->second(); }
    // Stores a position; nothing else is brought up to date now (the boxes
    // are rebuilt at their next refresh).
    void writeHandleCoordinates(HandleID handle, const Coordinates& position);
    // Addresses of every handle's position, in handle order.
    std::vector<Coordinates*> handleCoordinatesList();
    const std::vector<HandleID>& handleOrder() const { return m_handleOrder; }
    const HandleCoordsMap& coordsMap() const { return m_coordsMap; }
    const HandleViewsMap& viewsMap() const { return m_viewsMap; }

    // Moves one handle and brings boxes, centroid, scene objects, mesh and
    // backends up to date.
    void setHandleCoordinates(HandleID handle, const Coordinates& position);

    // --- whole-shape transforms --------------------------------------------
    // Rotation: a positive angle (radians) turns clockwise on the canvas,
    // whose y axis points up. Scaling applies sx, sy along the axes of the
    // frame turned by angle in the same sense.
    void translate(const Coordinates& delta);
    void rotate(const Coordinates& centre, float angle);
    void scale(const Coordinates& centre, float sx, float sy, float angle);

    // --- boxes ------------------------------------------------------------
    // Box of the handle positions, and of those plus extraBoundingPoints().
    // Null until the first handle is registered. Kept up to date at a cost
    // that does not depend on the number of handles: a moved handle grows
    // the box at once; the box is rebuilt over every handle only when a
    // handle that lay on its edge moved inwards (or left).
    const BoundingBox* handleBox() const { return m_handleBox.get(); }
    const BoundingBox* boundingBox() const { return m_boundingBox.get(); }

    // Every backend of this geometry rebuilds its GPU buffers.
    void reinitializeBackends();

    // --- views ------------------------------------------------------------
    void addHandleView(HandleID handle, HandleView* view);
    void removeHandleView(HandleID handle, HandleView* view);
    void syncHandleViews(HandleID handle);
    void syncAllHandleViews();

    // --- scene objects ----------------------------------------------------
    void attachSceneObject(SceneGLObject* object) override;
    void detachSceneObject(SceneGLObject* object) override;
    std::vector<SceneGLObject*> sceneObjects();
    void notifySceneObjects();

    bool accurateRendering() const { return m_accurateRendering; }
    void setAccurateRendering(bool accurate);

    // Work done since construction or the last reset.
    const GeometryWork& work() const { return m_work; }
    void resetWork() { m_work = GeometryWork(); }

protected slots:
    // Rebuilds both boxes from the handles (and the extra points).
    void recomputeBoundingBox();

protected:
    // Hooks of the subclasses. The base's bodies do nothing, so a plain
    // object can carry a fixed mesh (setTessellation).
    virtual void translateShape(const Coordinates& delta);
    virtual void rotateShape(const Coordinates& centre, float angle);
    virtual void scaleShape(const Coordinates& centre, float sx, float sy, float angle);
    // Runs after the handle's new position was written.
    virtual void onHandleMoved(const HandleID& handle, const Coordinates& delta);
    virtual void onHandleViewAdded(HandleID handle, HandleView* view);
    virtual void retessellateAroundHandle(const HandleID& handle);
    virtual void registerHandles();
    // Whether a ressource (animation, bound control) drives the handle.
    virtual bool isHandleDriven(HandleID handle) const;
    // Runs after a scene object is attached; a warp grid hides it while it
    // is not displayable.
    virtual void onSceneObjectAttached(SceneGLObject* object);
    // Points that boundingBox() must include besides the handles.
    virtual std::vector<Coordinates> extraBoundingPoints() const;
    // The area centroid of outline(): the base sums the whole outline; a
    // subclass that keeps running sums answers at once.
    virtual Coordinates outlineCentroid() const;

    // Box upkeep for handles that move without setHandleCoordinates naming
    // them: a hook that moves other handles (a tangent following its
    // anchor) reports each move; one that moves many at once asks for a
    // rebuild instead. refreshBoxes() publishes the result (setHandleCoordinates
    // calls it after the hook).
    void noteHandleMoved(const Coordinates& from, const Coordinates& to);
    void invalidateHandleBox() { m_handleBoxStale = true; }
    void refreshBoxes();
    // Publishes the handle box only, leaving the box with the extra points
    // (and a rebuild the notes asked for) to the next refreshBoxes(): for
    // moves that happen on every frame, such as an animated centre, whose
    // travel the extra points already cover.
    void refreshHandleBox();

    // Defers the box upkeep of a run of addHandle / removeHandle calls to
    // the end of the run (construction, re-registration of every handle).
    class HandleBatch
    {
    public:
        explicit HandleBatch(GeoObject& object) : m_object(object) { ++m_object.m_handleBatchDepth; }
        ~HandleBatch()
        {
            if (--m_object.m_handleBatchDepth != 0)
                return;
            // Only an empty accessor throws here, and it already threw
            // from addHandle: leave the boxes for the next refresh.
            try {
                m_object.refreshBoxes();
            } catch (...) {
                m_object.m_handleBoxStale = true;
            }
        }
        HandleBatch(const HandleBatch&) = delete;
        HandleBatch& operator=(const HandleBatch&) = delete;

    private:
        GeoObject& m_object;
    };

    GeometryWork& workCounters() { return m_work; }

    // The mesh and centroid, written by the subclasses under the geometry
    // lock.
    std::vector<Coordinates> m_vertices;
    Triangles m_triangles;
    // Read instead of m_triangles when set: a mesh that many objects have
    // alike (the cells of every warp grid of one size) is held once.
    std::shared_ptr<const Triangles> m_sharedTriangles;
    Coordinates m_centroid{0.0f, 0.0f};

private:
    enum class TransformKind { Translate, Rotate, Scale };
    void transformBackends(TransformKind kind, const Coordinates& a, float angle, float sx, float sy);

    std::vector<SceneGLObject*> m_sceneObjects;
    GeoObjectID m_id;
    std::vector<HandleID> m_handleOrder;
    HandleCoordsMap m_coordsMap;
    HandleViewsMap m_viewsMap;
    bool m_accurateRendering = false;
    std::unique_ptr<BoundingBox> m_handleBox;
    std::unique_ptr<BoundingBox> m_boundingBox;
    // The handle box no longer matches the handles: rebuilt at the next
    // refreshBoxes().
    bool m_handleBoxStale = false;
    int m_handleBatchDepth = 0;
    mutable GeometryWork m_work;
    ThreadAwareMutex m_handleMutex{LockRank::GeoObjectHandles};
    ThreadAwareMutex m_geometryMutex{LockRank::GeoObjectGeometry};
};

// Polygon helpers on closed outlines (point n-1 joins point 0), y up.
// Half the sum of the cross products; positive when counter-clockwise.
float polygonSignedArea(const std::vector<Coordinates>& polygon);
// Area centroid; the mean of the points for a zero-area outline; (0, 0)
// for an empty one.
Coordinates polygonCentroid(const std::vector<Coordinates>& polygon);
// Every corner turns clockwise (collinear corners and NaN fail); an empty
// polygon passes.
bool isClockwiseConvexPolygon(const std::vector<Coordinates>& polygon);
// Even-odd point-in-polygon test; horizontal edges never count.
bool polygonContains(const std::vector<Coordinates>& polygon, const Coordinates& point);
// Rotation of a point about a centre: positive angle clockwise (y up).
Coordinates rotatePoint(const Coordinates& point, const Coordinates& centre, float angle);
// Scaling about a centre along the axes of the frame turned by angle.
Coordinates scalePoint(const Coordinates& point, const Coordinates& centre, float sx, float sy, float angle);

} // namespace OV2
