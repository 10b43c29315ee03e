#pragma once

// One map: the shapes the operator has drawn (curve faces and warp-grid
// players), the editable points those shapes share, and what is selected
// among them. The map owns its shapes and points; their geometry lives on the
// "Graphics Thread" inside the GL manager and is only changed through its
// commands. Every editing operation that posts work takes a completion and
// calls it exactly once, on the GUI thread, after the last posted piece is
// done. GUI thread only, except where said.

#include "src/geometry/tangentsymmetrymode.h"
#include "Quill/opaquelist.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/geometry/boundingbox.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/quad.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace OV2 {

class GeoObject;
class GLManager;
class MappingBlueprint;
class MappingGeoObject;
class MappingPointDeletion;
class MappingPointInsertion;
class MappingPointMover;
class MappingSelector;
class MappingShapeLoader;
class MappingTangentEditor;
class MappingTransformer;

// The identifiers of shapes a map created, in the order they were asked for.
using SharedMGOIDVec = std::shared_ptr<std::vector<MappingGeoObjectID>>;

// One entry of a list of point moves (the canvas's undoable point move).
struct MovedPointDesc
{
    HandleID point;
    Coordinates position{0.0f, 0.0f};
    // Merged into the moved point after the move; 0 for none.
    HandleID magnetTarget;
    // Identifier of the point that takes over the handles of the shapes that
    // do not move; 0 for no split.
    HandleID splitID;
    // Animation range of the point's X and Y, in pixels.
    Coordinates animationLeft{0.0f, 0.0f};
    Coordinates animationRight{0.0f, 0.0f};
};
using MovePointEntry = MovedPointDesc;

// One removed handle of a point deletion, enough to put the point back under
// the same identifiers.
struct DeletedPointDesc
{
    MappingGeoObjectID shape;
    // The handle's identifier inside the shape's geometry.
    HandleID handle;
    // Incoming tangent, vertex, outgoing tangent; absent in a tangent record.
    std::optional<std::array<HandleID, 3>> pointIds;
    std::optional<std::array<HandleID, 3>> geoHandles;
    bool tangentRecord = false;
    // The vertex before this one in the shape; 0 in a tangent record.
    HandleID previousVertex;
    // Index, in the same list, of the latest vertex record written before
    // the vertex this one follows was itself recorded; -1 for none.
    int link = -1;
    bool restored = false;
    Coordinates position{0.0f, 0.0f};
    int tangentSymmetryMode = 0;
    Coordinates incomingTangentPosition{0.0f, 0.0f};
    Coordinates outgoingTangentPosition{0.0f, 0.0f};
};
using SharedDeletedPoints = std::shared_ptr<std::vector<DeletedPointDesc>>;

// A tangent taken off its curve by a deletion or a tangent removal, enough
// to put it back where it was.
struct RemovedTangentRecord
{
    HandleID tangent;
    int tangentSymmetryMode = 0;
    Coordinates position{0.0f, 0.0f};
};
using TangentPositionDesc = RemovedTangentRecord;


class Mapping : public QObject
{
    Q_OBJECT

public:
    // The most shapes a map holds: a project file with more is refused.
    // Each shape is an object of its own in the editor and on the render
    // side; 10,000 open and edit at an interactive pace on a software
    // renderer, twice that is still workable.
    static constexpr int maxShapes = 20000;

    // What a map asks of the editor around it: whether the edited sequence
    // shows a point or a shape, whether the canvas shows every centre, the
    // GUI-thread poster. The application installs them; without them every
    // point and shape is visible, centres are hidden and a queued call on the
    // application object reaches the GUI thread.
    struct EditorAccess
    {
        std::function<bool(const MappingPoint&)> isPointVisible;
        std::function<bool(const MappingGeoObject&)> isShapeVisible;
        std::function<bool()> displayAllCenters;
        std::function<void(std::function<void()>)> postToGuiThread;
        // Whether the current group of the edited sequence shows the shape
        // (holds the player; has a visible group object of the curve).
        std::function<bool(const MappingGeoObject&)> isInCurrentGroup;
        // Called by each new map at the end of its construction: the editor
        // connects its canvas's display-all-centres switch to the map's
        // onDisplayAllCentersChanged.
        std::function<void(Mapping&)> mapCreated;
    };
    static void setEditorAccess(EditorAccess access);
    static const EditorAccess& editorAccess();

    // The GL manager the maps talk to (the same one the points use).
    static GLManager* glManager();

    using PointFilter = std::function<bool(MappingPoint*)>;
    // Asked with the point and its new position (and force).
    using MoveFilter = std::function<bool(MappingPoint*, Coordinates, bool)>;
    using ShapeFilter = std::function<bool(const MappingGeoObject&)>;

    // Exclusion bits of closestMappingPoint.
    enum Exclusion : quint8 {
        ExcludeVertices = 0x01,
        ExcludeTangents = 0x02,
        ExcludeCenters = 0x04,
        ExcludeWarpHandles = 0x08,
        ExcludeSelected = 0x10,
        ExcludeAnimated = 0x20,
        ExcludeLocked = 0x40,
    };

    Mapping();
    ~Mapping() override;

    // ---- identity

    const QString& name() const { return m_name; }
    // Stores the name and always announces it.
    void setName(const QString& name);
    MappingID mappingID() const { return m_mappingID; }
    // Once only.
    void setMappingID(MappingID id);

    // ---- contents

    const Quill::OpaqueList<MappingGeoObjectID, MappingGeoObject*>& mappingGeoObjects() const
    {
        return m_mappingGeoObjects;
    }
    const Quill::OpaqueList<HandleID, MappingPoint*>& mappingPoints() const { return m_mappingPoints; }
    // Null when absent.
    MappingGeoObject* mappingGeoObject(MappingGeoObjectID id) const;
    MappingPoint* mappingPoint(HandleID id) const;
    int shapeCount(MappingGeoObjectKind kind) const;
    // The point list's next free identifier; the list advances past it.
    HandleID generateHandleID();
    ThreadAwareLocker lock() { return ThreadAwareLocker(m_mutex); }

    // Writes the map into a record; with ids the map's and shapes' own
    // identifiers are kept.
    MappingBlueprint createBlueprint(bool withIds) const;

    // ---- names

    // The candidate, or, when another shape than excluded carries it, the
    // first free of its stem and the stem numbered by pattern (" (%1)").
    QString makeUniqueName(const QString& candidate, MappingGeoObjectID excluded,
                           const QString& pattern = QStringLiteral(" (%1)")) const;
    QString makeUniqueObjectName(const QString& candidate, MappingGeoObjectID excluded,
                                 const QString& pattern = QStringLiteral(" (%1)")) const
    {
        return makeUniqueName(candidate, excluded, pattern);
    }
    // "Player N" or "Face N", N the count of shapes of that kind.
    QString defaultObjectName(MappingGeoObjectKind kind) const;
    void renameMappingGeoObject(MappingGeoObjectID id, const QString& name);
    // Keeps the name counts when a shape's name changes, is stored (from
    // empty) or is removed (to empty).
    void countName(const QString& from, const QString& to);
    void countKind(MappingGeoObjectKind kind, int change);

    // ---- creation from records

    // The callback gets the new identifiers in record order once every shape
    // exists, with a function that selects them. Records are read at once.
    using BatchCallback = std::function<void(SharedMGOIDVec, std::function<void()>)>;
    void addObjectsFromBlueprints(BatchCallback callback, const std::vector<const MappingGeoObjectBlueprint*>& blueprints);
    void addObjectsFromBlueprints(BatchCallback callback,
                                  const std::vector<std::unique_ptr<MappingGeoObjectBlueprint>>& blueprints);
    // One shape; onCreated gets its identifier (0 when the record cannot
    // build a shape: that is reported).
    void addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> onCreated,
                                const MappingGeoObjectBlueprint& blueprint);

    // Points of new shapes (called by the creation steps).
    MappingPoint* createMappingPoint(MappingGeoObject* shape, HandleID geoHandle, int position, MappingPointKind kind,
                                     HandleID requested = HandleID());
    void createCurvePoints(MappingGeoObjectID shape, const std::optional<std::vector<HandleID>>& requestedMpids);
    void createPlayerPoints(MappingGeoObjectID shape, const std::optional<PlayerWarpBlueprint>& warping,
                            const std::optional<std::vector<HandleID>>& requestedMpids);
    // Joins every pair of points closer than 0.001 that may be joined.
    void weldCoincidentPoints();
    void mergeCoincidentPoints() { weldCoincidentPoints(); }

    // ---- queries

    MappingPoint* closestMappingPoint(Coordinates position, float& distance, const MappingPoint* joinableWith,
                                      quint8 exclusion) const;
    bool mappingGeoObjectContains(Coordinates position, MappingGeoObjectID id) const;
    // Nearest outline sample of the unlocked curves that have a selected
    // point and pass the filter; the largest float on both axes (and its
    // root as distance) when none qualifies.
    Coordinates closestOutlinePoint(Coordinates position, float& distance, const ShapeFilter& filter) const;
    // Over the curves that are not masks: the smallest diagonal of their
    // boxes; 1000 without such a curve.
    float smallestCurveSize() const;
    std::vector<MappingGeoObjectID> mappingGeoObjectsAt(Coordinates position, const ShapeFilter& filter) const;
    // Case and blanks ignored.
    MappingGeoObject* findMappingGeoObjectByName(const QString& name) const;
    std::vector<MappingGeoObjectID> selectedMappingGeoObjectIDs() const;
    void appendSelectedShapesVertices(std::vector<Coordinates>& out) const;
    bool canConnectSelectedPoints() const;
    bool hasSelectedPointsOfDifferentObjects() const { return canConnectSelectedPoints(); }
    QRectF playerCropArea(MappingGeoObjectID id) const;
    bool isSingleUnlockedCenterPointSelected() const;
    // Exactly one shape is selected, of that kind, and the current group
    // shows it; false without a current group.
    bool isSingleSelectedShapeInCurrentGroup() const;
    bool isSingleSelectedPlayerInCurrentGroup() const;
    bool isSingleVertexSelected() const;
    bool isMappingPointInSelectedShape(HandleID id) const;

    // ---- selection

    const std::list<MappingPoint*>& selectedMappingPoints() const { return m_selectedMappingPoints; }
    const std::list<MappingGeoObject*>& selectedMappingGeoObjects() const { return m_selectedMappingGeoObjects; }
    const BoundingBox& selectedPointsBox() const { return m_selectedPointsBox; }
    const Quad& selectionFrame() const { return m_selectionFrame; }
    Coordinates selectionCentre() const { return m_selectionCentre; }

    bool setMappingPointSelected(MappingPoint* point, bool select, bool propagate, const PointFilter& filter);
    void setMappingGeoObjectSelected(MappingGeoObjectID id, bool select, bool cascade, bool skipWarpPoints);
    // Whether anything changed.
    bool setAllSelected(bool select, bool skipWarpPoints);
    void selectMappingPointsInRectangle(const BoundingBox& rectangle, const PointFilter& filter, bool warpPoints);
    void updateSelectedPointsBox();
    void updateSelectionFrame();

    // Tangent locks follow the selection of the curves the point is on.
    void lockOrUnlockTangentsFromMappingPointSelectedState(MappingPoint* point);
    // The same for each point in turn, as one pass per curve where that
    // leaves the same locks (a curve of n points took n passes of n).
    void lockOrUnlockTangentsFromSelectedStates(const std::vector<MappingPoint*>& points);
    // A selected tangent is unlocked unless its shape is locked or selected
    // as a whole.
    void unlockTangentIfShapeFree(MappingPoint* tangent);
    void updateCentreLock(MappingPoint* point);
    void unlockShapeTangents(MappingGeoObjectID id);
    void unlockTangentsOfMappingGeoObject(MappingGeoObjectID id) { unlockShapeTangents(id); }

    // ---- shape flags

    void setMappingGeoObjectLocked(MappingGeoObjectID id, bool locked, bool skipWarpPoints);
    void setMappingGeoObjectClipped(MappingGeoObjectID id, bool clipped);
    void setMappingGeoObjectMask(MappingGeoObjectID id, bool mask, std::function<void()> completion);
    void setAccurateRendering(MappingGeoObjectID id, bool accurate);
    void setWarpingResolution(MappingGeoObjectID id, int axis, int count);
    // The player's grid goes flat; the completion runs on this thread once
    // its warp points have followed, also when the shape is missing or not
    // a player (reported).
    void resetWarping(MappingGeoObjectID id, std::function<void()> completion);
    void setWarpingShown(MappingGeoObjectID id, bool shown);
    // The completion is called in every case (with nothing done when the
    // shape is missing or not a player, which is reported).
    void setPlayerCropArea(MappingGeoObjectID id, const QRectF& area, std::function<void()> completion);

    // ---- point animation (axis 0 X, any other Y)

    void setMappingPointAnimType(HandleID point, int axis, int type, std::function<void()> completion);
    void setMappingPointLeftAnimValue(HandleID point, int axis, float value);
    void setMappingPointRightAnimValue(HandleID point, int axis, float value);
    void setMappingPointAnimTimeMode(HandleID point, int axis, int mode);
    void setMappingPointAnimTempoMultiplier(HandleID point, int axis, float value);
    void setMappingPointAnimSpeed(HandleID point, int axis, float value);
    void setMappingPointAnimPhase(HandleID point, int axis, float value);
    void toggleMappingPointAnimInvert(HandleID point, int axis, bool invert);

    // ---- moves, joins, splits

    // Moves the point and every handle that stands for it; false (and the
    // completion called at once) when refused.
    bool moveMappingPoint(MappingPoint* point, Coordinates position, bool force, const MoveFilter& filter,
                          std::function<void()> completion);
    bool setMappingPointCoordinates(MappingPoint* point, Coordinates position, bool force, const MoveFilter& filter,
                                    std::function<void()> completion)
    {
        return moveMappingPoint(point, position, force, filter, std::move(completion));
    }
    // The survivor absorbs the other point; refused (logged) when either is
    // missing or they cannot be joined.
    void connectMappingPoints(HandleID survivor, HandleID absorbed);
    void magnetPoints(HandleID moved, HandleID target) { connectMappingPoints(moved, target); }
    MappingPoint* splitMappingPoint(MappingPoint* point, const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
                                    HandleID newId = HandleID());
    void setPositionAndFineMagnetListOfPointsIfNotLocked(const std::vector<MovedPointDesc>& moves,
                                                         const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
                                                         std::function<void()> completion, const MoveFilter& filter = {});

    // ---- tangents
    //
    // Named by a vertex, an operation covers all its tangents in every curve
    // that holds it; named by a tangent, the tangent's vertex but only in the
    // tangent's own curve.

    // Puts the tangents at the vertex -/+ a quarter of the vector from the
    // previous to the next vertex, and activates them.
    void makeDefaultTangents(HandleID id);
    // Folds the tangents onto their vertex (inactive, unselected), selects
    // the vertex and writes one record per tangent (cleared first).
    void removeTangents(HandleID id, std::vector<RemovedTangentRecord>& records);
    // Puts each recorded tangent back with its symmetry mode; the completion
    // runs once after the last one (at once without records; a record whose
    // tangent is gone is logged and skipped).
    void setTangentPositions(const std::vector<RemovedTangentRecord>& records, std::function<void()> completion);
    // Sets the symmetry mode of the vertex and of its tangents in scope, on
    // both sides. With activate, inactive tangents become active, and with
    // makeDefault as well they get default positions. The completion runs
    // once, on the GUI thread, after the last curve has reported; false (the
    // completion called at once, logged) when no curve holds the point.
    bool setTangentsSymmetry(HandleID id, int mode, bool activate, bool makeDefault, std::function<void()> completion);

    // ---- insertion

    // The three points a curve insertion made; all null when it failed.
    struct InsertedPoints
    {
        MappingPoint* incomingTangent = nullptr;
        MappingPoint* vertex = nullptr;
        MappingPoint* outgoingTangent = nullptr;
    };
    using HandleTriple = std::array<HandleID, 3>; // incoming tangent, vertex, outgoing tangent
    // Inserts a vertex with two inactive tangents after the given vertex of
    // a curve and selects it. Blocks until the render side has numbered the
    // new handles; a refusal or a time-out (logged) gives a failed result
    // and leaves the map as it was. A requested vertex identifier already
    // in use joins the new vertex into that point.
    bool insertPoint(InsertedPoints& result, MappingGeoObjectID shape, HandleID previousVertex, Coordinates position,
                     const std::optional<HandleTriple>& requestedPointIds = std::nullopt,
                     const std::optional<HandleTriple>& requestedGeoHandles = std::nullopt);
    // How long an insertion waits for the render side; for tests.
    static void setInsertionWaitTimeout(std::chrono::milliseconds timeout);

    // ---- deletion and restoration

    // What a deletion of the selection removes: each selected vertex with
    // its two tangents, in curves that are not selected and keep at least
    // three vertices; and, as records to fold back, the selected tangents of
    // unlocked curves that are not selected, unless their vertex goes too.
    void collectPointsToDelete(std::vector<MappingHandle>& handles, std::vector<RemovedTangentRecord>& tangents) const;
    void collectPointsToDelete(std::vector<MappingHandle>& handles) const;
    // Removes the handles (a vertex's with its tangents of that shape) from
    // their shapes and geometries and writes one record per input handle
    // (cleared first); folds the given tangents back onto their vertices;
    // returns the handles taken out of the shapes.
    std::vector<MappingHandle> deletePoints(const SharedDeletedPoints& records, const std::vector<MappingHandle>& handles,
                                            const std::vector<RemovedTangentRecord>& tangents = {});
    // Puts the recorded vertices back, each once its previous vertex exists,
    // with their tangents and symmetry. The completion gets the recreated
    // points once, on the GUI thread; a record whose previous vertex never
    // returns is left out (logged).
    void restoreDeletedPoints(const SharedDeletedPoints& records,
                              std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion);

    // ---- transforms

    // Every transform and drag below calls its completion exactly once, on
    // the GUI thread, after the last geometry command it posted is done.
    using PointTransform = std::function<Coordinates(const Coordinates&)>;
    // Posts the shape's geometry command; pieceDone runs once it is applied.
    using GeometryTransform = std::function<void(MappingGeoObject&, std::function<void()> pieceDone)>;
    // A point held only by transformed shapes takes its new place without a
    // geometry command (its shapes move as a whole); a point also held by
    // another shape is moved so that shape follows. Centres stay.
    void transformMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, const PointTransform& pointTransform,
                                    const GeometryTransform& geometryTransform,
                                    std::function<void()> completion = {});
    // Clockwise for a positive angle (radians) with y upward.
    void rotateMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float angle,
                                 std::function<void()> completion = {});
    void scaleMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float sx, float sy,
                                std::function<void()> completion = {});
    // Keeps the area of the shape's box and makes its width over height the
    // ratio; a flat box or a ratio that is not positive is refused (logged).
    void scalePlayerToAspectRatio(MappingGeoObjectID id, float ratio, std::function<void()> completion = {});
    // Drags the selected shapes (unlocked, accepted by the filter) as a
    // whole and the other selected points one by one. With splitShared a
    // selected point shared with an unselected shape leaves a new point
    // behind for it; the pairs (dragged point, point left behind) are
    // returned in selection order.
    std::vector<std::pair<HandleID, HandleID>> translateSelection(Coordinates delta, bool splitShared,
                                                                  const ShapeFilter& shapeFilter,
                                                                  const MoveFilter& pointValidator,
                                                                  std::function<void()> completion = {});

    // ---- removal

    // Removes the shape, its points that no other shape holds and its
    // geometry; the geometry's identifier is kept for a re-creation under
    // the same shape identifier. When the shape or any of the removed
    // points was selected, the selection's frame follows and
    // selectionChanged is emitted.
    void removeMappingGeoObject(MappingGeoObjectID id);
    const std::unordered_map<MappingGeoObjectID, GeoObjectID>& removedGeoObjectIDs() const
    {
        return m_removedGeoObjectIDs;
    }

signals:
    void mappingStateChanged();
    void selectionChanged();
    void mappingNameChanged();

private slots:
    // Unlocks the centres of the unlocked curves while the canvas shows
    // every centre; otherwise locks those not selected.
    void onDisplayAllCentersChanged(bool display);

private:
    // Each family of operations lives in its own helper, which works on the
    // map's state; the helpers live as long as the map.
    friend class MappingShapeLoader;
    friend class MappingSelector;
    friend class MappingPointMover;
    friend class MappingTangentEditor;
    friend class MappingPointInsertion;
    friend class MappingPointDeletion;
    friend class MappingTransformer;
    friend class MappingSpatialQuery;

    void emitStateChangedFromPoint();
    bool isVisible(const MappingPoint& point) const;
    bool isVisible(const MappingGeoObject& shape) const;
    bool displayAllCenters() const;
    bool isExcluded(const MappingPoint& point, quint8 exclusion) const;
    void removeFromSelection(MappingPoint* point);
    void deletePoint(MappingPoint* point);
    // The shape or point under a caller's identifier; null, and reported
    // under the function's name, when it names nothing.
    MappingGeoObject* verifiedShape(MappingGeoObjectID id, const char* function) const;
    MappingPoint* verifiedPoint(HandleID id, const char* function) const;

    QString m_name;
    MappingID m_mappingID;
    Quill::OpaqueList<MappingGeoObjectID, MappingGeoObject*> m_mappingGeoObjects;
    // How many stored shapes carry each name: a new shape's unique name is
    // found without comparing it with every other shape's.
    QHash<QString, int> m_nameUse;
    // How many stored shapes are of each kind (a shape keeps its kind).
    std::array<int, 4> m_kindCount{};
    Quill::OpaqueList<HandleID, MappingPoint*> m_mappingPoints;
    std::list<MappingPoint*> m_selectedMappingPoints;
    std::list<MappingGeoObject*> m_selectedMappingGeoObjects;
    Quad m_selectionFrame{};
    BoundingBox m_selectedPointsBox;
    Coordinates m_selectionCentre{0.0f, 0.0f};
    std::unordered_map<MappingGeoObjectID, GeoObjectID> m_removedGeoObjectIDs;
    ThreadAwareMutex m_mutex{LockRank::Mapping};
    // Shared with pending render-side callbacks: they skip their work once
    // the map is gone.
    std::shared_ptr<bool> m_alive;
    // The latest move of each point (kept on the point): a finished move
    // puts its point back on its target when a report of an earlier
    // geometry change (a vertex dragging its tangents along) arrived after
    // the point had moved on.
    quint64 m_nextMoveGeneration = 0;
    // Stamp of the latest pass over points and shapes (see their marks).
    quint64 m_visitPass = 0;

    std::unique_ptr<MappingShapeLoader> m_loader;
    std::unique_ptr<MappingSelector> m_selector;
    std::unique_ptr<MappingPointMover> m_mover;
    std::unique_ptr<MappingTangentEditor> m_tangents;
    std::unique_ptr<MappingPointInsertion> m_insertion;
    std::unique_ptr<MappingPointDeletion> m_deletion;
    std::unique_ptr<MappingTransformer> m_transformer;
};

} // namespace OV2
