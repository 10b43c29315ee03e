#pragma once

// One shape of a map: a face the operator drew (a curve) or the warp quad of
// a media player (a bilinear patch). The geometry itself lives on the render
// side, owned by the GL manager; the shape is its GUI-side face: identity,
// name and flags, the map points sorted by role, the views that draw it in
// groups, its QML backend and, for a player, the crop area and warp state.
// GUI thread; render-side changes go through the GL manager, and the
// geometry is read under its geometry lock.

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/geometry/boundingbox.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/playerwarpblueprint.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace OV2 {

class AbstractGroupObject;
class GeoObject;
class MappingGeoObjectQMLBackend;
class MappingGeoObjectView;
class PointIdTranslator;

class MappingGeoObject : public QObject
{
    Q_OBJECT

public:
    // The scene-object commands the shape and its views post. Each runs its
    // completion exactly once, on the "Graphics Thread" (at once in
    // single-threaded mode). The defaults post through the installed GL
    // manager to its scene manager; missing scenes or objects only complete.
    struct SceneObjectCommands
    {
        std::function<void(SceneID, RenderGroupID, SceneObjectID, bool, std::function<void()>)> setSceneObjectClipped;
        std::function<void(SceneID, RenderGroupID, SceneObjectID, std::function<void()>)> resetSceneObjectClipping;
        // true: drawn as a mask (face drawing off); false: back to face drawing.
        std::function<void(SceneID, RenderGroupID, SceneObjectID, bool, std::function<void()>)> setSceneObjectMask;
    };
    static void setSceneObjectCommands(SceneObjectCommands commands);
    static SceneObjectCommands sceneObjectCommands();

    // How long a warping-resolution change may block the GUI thread while it
    // waits for the render thread's answer.
    static void setWarpingWaitTimeout(std::chrono::milliseconds timeout);

    MappingGeoObject(MappingID mappingId, GeoObject* geoObject, GeoObjectID geoObjectId, MappingGeoObjectKind kind);
    ~MappingGeoObject() override;

    // Identity.
    MappingID mappingId() const { return m_mappingId; }
    GeoObject* geoObject() const { return m_geoObject; }
    GeoObjectID geoObjectId() const { return m_geoObjectId; }
    MappingGeoObjectKind kind() const { return m_kind; }
    bool isCurve() const { return m_kind == MappingGeoObjectKind::Curve; }
    bool isPlayer() const { return m_kind == MappingGeoObjectKind::Player; }
    MappingGeoObjectID id() const { return m_id; }
    // The map writes it right after inserting the shape into its list.
    void setId(MappingGeoObjectID id) { m_id = id; }
    // The pass of the map's operation that last visited the shape.
    quint64 visitMark = 0;

    // The geometry with its geometry lock moved into guard; read or edit it
    // while the guard lives.
    GeoObject* lockedGeoObject(ThreadAwareLocker& guard) const;
    BoundingBox handleBox() const;
    Coordinates centroid() const;
    // A curve is a polygon when every tangent lies on its vertex.
    bool isPolygon() const;
    // Players and curves that are not polygons are always drawn accurately.
    bool accurateRendering() const;

    // Flags and name.
    const QString& name() const { return m_name; }
    bool locked() const { return m_locked; }
    bool selected() const { return m_selected; }
    bool mask() const { return m_mask; }
    // A curve made as an ellipse: the canvas draws its outline without tangents.
    bool isEllipse() const { return m_ellipse; }
    void setEllipse(bool ellipse) { m_ellipse = ellipse; }
    bool clipped() const { return m_clipped; }
    bool isWarpingShown() const { return m_isWarpingShown; }
    // Written by the map, which then announces the map's state change.
    void setWarpingShown(bool shown) { m_isWarpingShown = shown; }
    const QRectF& cropArea() const { return m_cropArea; }

    void setName(const QString& name);
    void setLocked(bool locked);
    void setSelected(bool selected);
    void setClipped(bool clipped);
    // completion runs once every view has applied the change (on the
    // "Graphics Thread" when views are attached), or at once.
    void setMask(bool mask, std::function<void()> completion);
    void setAccurateRendering(bool accurate);
    // Players only; completion runs on the GUI thread once the render side
    // has the rectangle. On any other shape it is logged and completion
    // still runs, at once.
    void setCropArea(const QRectF& area, std::function<void()> completion);
    // Players only (axis 0 columns, 1 rows). Blocks until the render thread
    // has rebuilt the grid or the wait times out; the warp points are then
    // brought up to date on this thread.
    void setWarpingResolutionAlongAxis(int axis, int count);
    void setWarpingResolution(int axis, int count) { setWarpingResolutionAlongAxis(axis, count); }
    // Players only: the grid goes back to flat; completion runs on the GUI
    // thread once the warp points are where the grid put them. On any other
    // shape it is reported and completion still runs, at once.
    void resetWarping(std::function<void()> completion);

    // Points (owned by the map).
    const std::vector<MappingPoint*>& points() const { return m_points; }
    // The warp points that are map points: every point of the grid shown,
    // and a point left outside it that holds more than its place (a
    // selection, animation parameters, its QML face), in record order.
    const std::vector<MappingPoint*>& warpHandles() const { return m_warpHandles; }

    // One record of the warp grid per control-point record of the patch, in
    // their order. A record outside the grid shown needs no map point: it
    // keeps its point identifier (held back in the map), the patch handle,
    // its position, the ends of its animation range in pixels and its lock,
    // and gets a point again when the grid shows it. A map holds 256 of them
    // per player, most of them never shown.
    struct WarpRecord
    {
        MappingPoint* point = nullptr;
        HandleID mpid;
        HandleID handle;
        Coordinates coordinates{0.0f, 0.0f};
        float rangeLeft[2] = {0.0f, 0.0f};
        float rangeRight[2] = {0.0f, 0.0f};
        bool locked = true;
    };
    const std::vector<WarpRecord>& warpRecords() const { return m_warpRecords; }
    // What the render thread read of one record after the grid changed.
    struct WarpPointState
    {
        bool active = false;
        Coordinates coordinates;
    };
    // A record without a point (point null), or with one (as addPoint).
    void addWarpRecord(const WarpRecord& record);
    // Record k with its point, or back to plain values (point null); the
    // map makes and deletes the points.
    void setWarpRecord(std::size_t k, const WarpRecord& record);
    // The records without a point, for the map's operations on every warp point.
    template<class F>
    void forEachPlainWarpRecord(F&& f)
    {
        for (WarpRecord& r : m_warpRecords)
            if (!r.point)
                f(r);
    }
    // Called once the grid shown changed (a resolution change, a reset):
    // the map makes the points of records now shown and takes back those
    // that left the grid. Without one every record keeps its point.
    void setWarpPointsKeeper(std::function<void(MappingGeoObject&)> keeper) { m_warpPointsKeeper = std::move(keeper); }
    bool hasCustomCenter() const { return m_customCenter != nullptr; }
    // Checked: only for shapes that have a centre.
    MappingPoint* customCenter() const;
    bool hasSelectedPoint() const;

    void addPoint(MappingPoint* point, MappingPointKind kind);
    void insertPoint(MappingPoint* point, int position, MappingPointKind kind);
    bool replacePoint(MappingPoint* oldPoint, MappingPoint* newPoint);
    // Removes a vertex with this shape's tangents of it (tangent false), or
    // a tangent; returns the removed handles, the point's in the middle.
    std::list<MappingHandle> removePoint(HandleID pointId, bool tangent,
                                         std::optional<MappingHandle> reportedHandle = std::nullopt);
    HandleID previousVertexId(HandleID vertexId) const;

    // Views.
    const std::vector<MappingGeoObjectView*>& views() const { return m_views; }
    void registerView(MappingGeoObjectView* view);
    void unregisterView(MappingGeoObjectView* view);
    // The group object drawing the shape in that scene, or null (logged).
    AbstractGroupObject* groupObjectOfScene(SceneID scene) const;
    // Announces the deletion: soonDeleted, then every view is detached.
    void onSoonDeleted();
    bool soonDeletedCalled() const { return m_soonDeletedCalled; }

    MappingGeoObjectQMLBackend* qmlBackend() const { return m_qmlBackend.get(); }

    // Shape records. With keepIds the record rebuilds this very shape (undo);
    // otherwise translator gives the points new identifiers (copies), and
    // without a translator the record requests none (the map chooses).
    std::unique_ptr<MappingGeoObjectBlueprint> createBlueprint(bool keepIds, const PointIdTranslator* translator,
                                                               bool reversed) const;
    std::unique_ptr<MappingGeoObjectBlueprint> createBlueprint(bool withIds) const
    {
        return createBlueprint(withIds, nullptr, false);
    }
    PlayerWarpBlueprint createPlayerBlueprint(bool reversed) const;

signals:
    void nameChanged(QString name);
    void lockedChanged(bool locked);
    void selectedChanged(bool selected);
    void clippedChanged(bool clipped);
    void maskChanged(bool mask);
    void accurateRenderingChanged(bool accurate);
    void isPolygonChanged(bool isPolygon);
    void soonDeleted();

private:
    // The render-side handle of each warp record, in their order.
    std::vector<HandleID> warpHandleIds() const;
    // The render side's answer, one state per record.
    void takeWarpStates(const std::vector<WarpPointState>& states);
    void rebuildWarpHandles();
    // The view as a group object; null (reported under the function's name)
    // for a view that is not one.
    AbstractGroupObject* groupObjectOf(MappingGeoObjectView* view, const char* function) const;

    MappingID m_mappingId;
    GeoObject* m_geoObject = nullptr;
    GeoObjectID m_geoObjectId;
    QString m_name;
    bool m_locked = false;
    bool m_selected = false;
    bool m_mask = false;
    bool m_ellipse = false;
    bool m_clipped = false;
    bool m_soonDeletedCalled = false;
    std::unique_ptr<MappingGeoObjectQMLBackend> m_qmlBackend;
    MappingPoint* m_customCenter = nullptr;
    MappingGeoObjectKind m_kind = MappingGeoObjectKind::Curve;
    MappingGeoObjectID m_id;
    std::vector<MappingPoint*> m_points;
    std::vector<MappingGeoObjectView*> m_views;
    std::vector<MappingPoint*> m_warpHandles;
    std::vector<WarpRecord> m_warpRecords;
    std::function<void(MappingGeoObject&)> m_warpPointsKeeper;
    bool m_isWarpingShown = true;
    QRectF m_cropArea{0.0, 0.0, 1.0, 1.0};
};

// Moves shape records by delta: their points, warp points and centres.
void translateMappingGeoObjectBlueprints(const std::vector<MappingGeoObjectBlueprint*>& blueprints,
                                         Coordinates delta);
void translateMappingGeoObjectBlueprints(const std::vector<std::unique_ptr<MappingGeoObjectBlueprint>>& blueprints,
                                         Coordinates delta);

} // namespace OV2
