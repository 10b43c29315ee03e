#pragma once

// Builds a map's shapes from records: registers each geometry with the GL
// manager, makes the shape and its points once the render side has numbered
// it, then applies the record's settings. Also joins the coincident points a
// load leaves. Owned by its map; GUI thread.

#include "src/core/base/ids.h"
#include "src/geometry/maps/mapping.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace OV2 {

class GeoObject;

class MappingShapeLoader
{
public:
    explicit MappingShapeLoader(Mapping& map);

    void addObjectsFromBlueprints(Mapping::BatchCallback callback,
                                  const std::vector<const MappingGeoObjectBlueprint*>& blueprints);
    void addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> onCreated,
                                const MappingGeoObjectBlueprint& blueprint);
    MappingPoint* createMappingPoint(MappingGeoObject* shape, HandleID geoHandle, int position, MappingPointKind kind,
                                     HandleID requested);
    void createCurvePoints(MappingGeoObjectID shapeId, const std::optional<std::vector<HandleID>>& requestedMpids);
    void createPlayerPoints(MappingGeoObjectID shapeId, const std::optional<PlayerWarpBlueprint>& warping,
                            const std::optional<std::vector<HandleID>>& requestedMpids);
    void weldCoincidentPoints();
    // The player's grid shown changed: records now shown get their map
    // points, points that left the grid holding only their place go back
    // to plain records, their identifiers held back.
    void keepWarpPoints(MappingGeoObject& shape);

private:
    struct BlueprintSettings;
    using Continuation = std::function<void(GeoObjectID)>;

    // abandoned runs instead of the continuation when the map is gone by the
    // time the render side answers (the geometry is then removed again).
    void registerGeoObject(GeoObject* geometry, Continuation continuation, GeoObjectID requested,
                           std::function<void()> abandoned);
    void addCurveGeoObject(std::function<void(MappingGeoObjectID)> onCreated, GeoObject* curve,
                           std::optional<MappingGeoObjectID> requested,
                           std::optional<std::vector<HandleID>> requestedMpids);
    void addPlayer(std::function<void(MappingGeoObjectID)> onCreated, const std::vector<Coordinates>& corners,
                   std::optional<PlayerWarpBlueprint> warping, std::optional<MappingGeoObjectID> requested,
                   std::optional<std::vector<HandleID>> requestedMpids);
    MappingGeoObject* insertShape(GeoObjectID geo, MappingGeoObjectKind kind,
                                  std::optional<MappingGeoObjectID> requested);
    void applyBlueprintProperties(MappingGeoObjectID id, const std::shared_ptr<BlueprintSettings>& settings);
    void selectNewShapes(const std::vector<MappingGeoObjectID>& ids);

    Mapping& m_map;
};

} // namespace OV2
