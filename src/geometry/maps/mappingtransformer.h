#pragma once

// Rotates, scales and drags a map's shapes and selected points. Each
// operation posts its geometry commands and point moves, and calls its
// completion once, on the GUI thread, after the last of them is done.
// Owned by its map.

#include "src/geometry/maps/mapping.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace OV2 {

class PieceCountdown;
class PlacedPoints;

class MappingTransformer
{
public:
    explicit MappingTransformer(Mapping& map);

    void transformMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids,
                                    const Mapping::PointTransform& pointTransform,
                                    const Mapping::GeometryTransform& geometryTransform,
                                    std::function<void()> completion);
    void rotateMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float angle,
                                 std::function<void()> completion);
    void scaleMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float sx, float sy,
                                std::function<void()> completion);
    void scalePlayerToAspectRatio(MappingGeoObjectID id, float ratio, std::function<void()> completion);
    std::vector<std::pair<HandleID, HandleID>> translateSelection(Coordinates delta, bool splitShared,
                                                                  const Mapping::ShapeFilter& shapeFilter,
                                                                  const Mapping::MoveFilter& pointValidator,
                                                                  std::function<void()> completion);

private:
    // The countdown of one operation: its completion first puts the placed
    // points back (when the map is still there).
    std::shared_ptr<PieceCountdown> countdownFor(const std::shared_ptr<PlacedPoints>& placed,
                                                 std::function<void()> completion);
    // A geometry command's report: announces the change on the GUI thread,
    // then counts the piece.
    std::function<void()> geometryPiece(const std::shared_ptr<PieceCountdown>& countdown);
    void notePlaced(PlacedPoints& placed, MappingPoint* point, Coordinates to);

    Mapping& m_map;
};

} // namespace OV2
