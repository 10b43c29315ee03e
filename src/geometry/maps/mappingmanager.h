#pragma once

// Owns every map of the project and is the one door through which the rest
// of the program reaches a map: callers name a map by its MappingID and the
// manager runs the operation on it, answering a neutral result (nothing,
// false, 0, an empty list, or a completion called with empty arguments) when
// the identifier names no map. It hands out the map identifiers, names the
// maps, lists them for QML, keeps two copy buffers of shapes for copy and
// paste, and imports maps from another project. Exists once; GUI thread only.

#include "Quill/opaquelist.h"
#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/singletoncontroller.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingblueprint.h"

#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(OV2::SharedMGOIDVec)

namespace OV2 {

// One copy buffer: the copied shapes in selection order, where they came from.
struct MappingCopyBuffer
{
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> blueprints;
    MappingID sourceMappingID;
    // The edited sequence's identifier when the shapes were copied; 0 for none.
    quint32 sequenceID = 0;
};

class MappingManager : public SingletonController<MappingManager>
{
    Q_OBJECT
    Q_PROPERTY(QVariantList maps READ maps NOTIFY mapsListChanged)

public:
    // What the manager asks of the application around it. Each may be left
    // empty: map creation, duplication and removal then run directly (not
    // undoable); without a sequence the copy records sequence 0; without a
    // reader or chooser nothing is imported.
    struct Services
    {
        // Undoable forms of the slots; each returns whether it took the request.
        std::function<bool()> pushNewMap;
        std::function<bool(MappingID)> pushDuplicateMap;
        std::function<bool(MappingID)> pushDeleteMap;
        // One undo group for imported maps.
        std::function<bool(const std::vector<MappingBlueprint>&)> pushImportedMaps;
        // The edited sequence: its identifier and map, or false when none.
        std::function<bool(quint32& sequenceId, MappingID& mappingId)> editedSequence;
        // Reads the maps of a project file (identifiers left 0).
        std::function<std::vector<MappingBlueprint>(const QString& path)> readMaps;
        // Lets the operator choose among the names of the maps of the
        // project file at path; returns the indices.
        std::function<std::vector<int>(const QString& path, const QStringList& names)> chooseMaps;
        std::function<void()> openManageMapsDialog;
        std::function<void(bool busy)> showSpinner;
        // Leaves the canvas's warping mode before a player is removed.
        std::function<void()> exitWarpingMode;
    };
    static void setServices(Services services);
    static const Services& services();

    // The one manager (instance and exists come from the singleton base);
    // initialised once constructed.
    MappingManager();
    ~MappingManager() override;

    // ---- maps

    MappingID addNewMapping();
    // A record with an identifier that is 0 gets a new one; a used one is a
    // loading error (reported, completion called with 0).
    void addMappingFromBlueprint(const MappingBlueprint& blueprint, std::function<void(MappingID)> completion);
    // Replaces every map. A malformed set of records (duplicate or zero map
    // identifiers, broken shapes) builds nothing: the error text goes to
    // done, empty on success. done is called once, after every shape exists.
    void loadMappings(const std::vector<MappingBlueprint>& blueprints, std::function<void(const QString& error)> done);
    void removeMapping(MappingID id);
    void removeAllMappings();
    void clear() { removeAllMappings(); }
    MappingID generateMappingID();
    QString makeUniqueMappingName(const QString& name, MappingID excluded) const;
    Mapping* findMappingByName(const QString& name) const;
    Mapping* mapping(MappingID id) const;
    bool applyToMapping(MappingID id, const std::function<void(Mapping&)>& function) const;
    bool applyToCurrentMapping(const std::function<void(Mapping&)>& function) const;
    std::vector<MappingID> mappingIDs() const { return m_mappings.ids(); }
    int mappingCount() const { return int(m_mappings.size()); }
    int maxShapeCountPerMap() const;
    int maxPlayerCountPerMap() const;
    QVariantList maps() const;

    // Imports the chosen maps of a project file; returns how many.
    int importMaps(const QString& path);

    // ---- copy and paste (buffer 0 or 1)

    void copySelectionToBuffer(int buffer, MappingID id, bool includeLocked);
    const MappingCopyBuffer& copyBuffer(int buffer) const;
    Coordinates bufferCentroid(int buffer) const;
    using PasteCompletion = std::function<void(SharedMGOIDVec, std::function<void()>)>;
    // A paste while another waits for its shapes is refused: logged, and the
    // completion gets no identifiers.
    void pasteBuffer(int buffer, PasteCompletion completion, MappingID target);
    void pasteBufferAt(int buffer, PasteCompletion completion, MappingID target, Coordinates position);
    bool isPasteInProgress() const { return m_pasteInProgress; }
    void createSymmetryFromSelection(PasteCompletion completion, MappingID id, int direction);

    // ---- forwarded to the map

    void addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> completion, MappingID id,
                                const MappingGeoObjectBlueprint& blueprint);
    void addObjectsFromBlueprints(PasteCompletion completion, MappingID id,
                                  const std::vector<const MappingGeoObjectBlueprint*>& blueprints);
    void removeMappingGeoObject(MappingID id, MappingGeoObjectID shape);
    void unlockTangentsOfMappingGeoObject(MappingID id, MappingGeoObjectID shape);
    HandleID closestMappingPointID(MappingID id, Coordinates position, float& distance, const MappingPoint* compareWith,
                                   quint8 exclusion) const;
    MappingPoint* closestMappingPoint(MappingID id, Coordinates position, float& distance, quint8 exclusion) const;
    QRectF playerCropArea(MappingID id, MappingGeoObjectID shape) const;
    void setPlayerCropArea(MappingID id, MappingGeoObjectID shape, const QRectF& area, std::function<void()> completion);
    HandleID generateHandleID(MappingID id);
    void selectPointsInRect(MappingID id, const BoundingBox& rectangle, const Mapping::PointFilter& filter,
                            bool warpPoints);
    bool setAllSelected(MappingID id, bool select, bool skipWarpPoints);
    void setMappingGeoObjectClipped(MappingID id, MappingGeoObjectID shape, bool clipped);
    void setMappingGeoObjectLocked(MappingID id, MappingGeoObjectID shape, bool locked, bool skipWarpPoints);
    void setMappingGeoObjectMask(MappingID id, MappingGeoObjectID shape, bool mask, std::function<void()> completion);
    void renameMappingGeoObject(MappingID id, MappingGeoObjectID shape, const QString& name);
    void setMappingGeoObjectSelected(MappingID id, MappingGeoObjectID shape, bool selected);
    // Unknown map or point: the completion is called at once and false returned.
    bool setMappingPointCoordinates(MappingID id, HandleID point, Coordinates position, const Mapping::MoveFilter& filter,
                                    std::function<void()> completion);
    bool setMappingPointSelected(MappingID id, HandleID point, bool selected, const Mapping::PointFilter& filter,
                                 bool propagate);
    void setWarpingResolution(MappingID id, MappingGeoObjectID shape, int axis, int count);
    // The completion runs in every case, on this thread.
    void resetWarping(MappingID id, MappingGeoObjectID shape, std::function<void()> completion);
    void setWarpingShown(MappingID id, MappingGeoObjectID shape, bool shown);
    void setAccurateRendering(MappingID id, MappingGeoObjectID shape, bool accurate);
    // Unknown map: the completion is called at once.
    void setPositionAndFineMagnetListOfPointsIfNotLocked(MappingID id, const std::vector<MovedPointDesc>& moves,
                                                         const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
                                                         std::function<void()> completion);

    // ---- insertion, deletion, transforms of a map (unknown map: nothing
    // done, a failed or empty result, the completion called at once)

    bool insertPoint(MappingID id, Mapping::InsertedPoints& result, MappingGeoObjectID shape, HandleID previousVertex,
                     Coordinates position, const std::optional<Mapping::HandleTriple>& requestedPointIds = std::nullopt,
                     const std::optional<Mapping::HandleTriple>& requestedGeoHandles = std::nullopt);
    void collectPointsToDelete(MappingID id, std::vector<MappingHandle>& handles) const;
    void collectPointsToDelete(MappingID id, std::vector<MappingHandle>& handles,
                               std::vector<RemovedTangentRecord>& tangents) const;
    std::vector<MappingHandle> deletePoints(MappingID id, const SharedDeletedPoints& records,
                                            const std::vector<MappingHandle>& handles,
                                            const std::vector<RemovedTangentRecord>& tangents = {});
    void restoreDeletedPoints(MappingID id, const SharedDeletedPoints& records,
                              std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion);
    void rotateMappingGeoObjects(MappingID id, const std::vector<MappingGeoObjectID>& shapes, Coordinates centre,
                                 float angle, std::function<void()> completion);
    void scaleMappingGeoObjects(MappingID id, const std::vector<MappingGeoObjectID>& shapes, Coordinates centre,
                                float sx, float sy, std::function<void()> completion);
    void scalePlayerToAspectRatio(MappingID id, MappingGeoObjectID shape, float ratio,
                                  std::function<void()> completion);

    // ---- tangents (unknown map: nothing done, records emptied, the
    // completion called at once)

    void makeDefaultTangents(MappingID id, HandleID point);
    void removeTangents(MappingID id, HandleID point, std::vector<RemovedTangentRecord>& records);
    void setTangentPositions(MappingID id, const std::vector<RemovedTangentRecord>& records,
                             std::function<void()> completion);
    bool setTangentsSymmetry(MappingID id, HandleID point, int mode, bool activate, bool makeDefault,
                             std::function<void()> completion);

    // ---- animation of a point (axis 0 X, 1 Y)

    void setMappingPointAnimType(MappingID id, HandleID point, int axis, int type, std::function<void()> completion);
    void setMappingPointLeftAnimValue(MappingID id, HandleID point, int axis, float value);
    void setMappingPointRightAnimValue(MappingID id, HandleID point, int axis, float value);
    void setMappingPointAnimTimeMode(MappingID id, HandleID point, int axis, int mode);
    void setMappingPointAnimTempoMultiplier(MappingID id, HandleID point, int axis, float value);
    void setMappingPointAnimSpeed(MappingID id, HandleID point, int axis, float value);
    void setMappingPointAnimPhase(MappingID id, HandleID point, int axis, float value);
    void toggleMappingPointAnimInvert(MappingID id, HandleID point, int axis, bool invert);

signals:
    void mappingStateChanged();
    void selectionChanged();
    void mapsListChanged();

public slots:
    void removeMap(OV2::MappingID mid);
    void renameMapping(OV2::MappingID mid, QString name);
    void createNewMap();
    void duplicateMap(OV2::MappingID mid);
    void openManageMapsDialog();
    void openImportMapsDialogAndImportSelected(QUrl projectUrl);

private:
    Mapping* insertMapping(MappingID requested);
    void installHooks();

    Quill::OpaqueList<MappingID, Mapping*> m_mappings;
    bool m_pasteInProgress = false;
    std::array<MappingCopyBuffer, 2> m_copyBuffers;
};

} // namespace OV2
