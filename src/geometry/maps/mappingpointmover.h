#pragma once

// Moves a map's points with every handle that stands for them, joins two
// points into one (magnet) and splits a shared point between the shapes that
// move and those that stay. Owned by its map; GUI thread.

#include "src/geometry/maps/mapping.h"

#include <functional>
#include <optional>
#include <vector>

namespace OV2 {

class MappingPointMover
{
public:
    explicit MappingPointMover(Mapping& map);

    bool moveMappingPoint(MappingPoint* point, Coordinates position, bool force, const Mapping::MoveFilter& filter,
                          std::function<void()> completion);
    void connectMappingPoints(HandleID survivorId, HandleID absorbedId);
    MappingPoint* splitMappingPoint(MappingPoint* point,
                                    const std::optional<std::vector<MappingGeoObjectID>>& movedShapes, HandleID newId);
    void setPositionAndFineMagnetListOfPointsIfNotLocked(
        const std::vector<MovedPointDesc>& moves, const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
        std::function<void()> completion, const Mapping::MoveFilter& filter);

private:
    // A move inside a list of moves leaves the box and the change signal to
    // the list, which refreshes them once for all its points.
    bool movePoint(MappingPoint* point, Coordinates position, bool force, const Mapping::MoveFilter& filter,
                   std::function<void()> completion, bool refreshOnEach);

    Mapping& m_map;
};

} // namespace OV2
