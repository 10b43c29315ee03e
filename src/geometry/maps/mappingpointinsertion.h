#pragma once

// Inserts a vertex with its two tangents into a map's curve. The GUI thread
// waits for the render side to number the new handles, within a time-out;
// a late answer takes its handles out of the curve again. Owned by its map.

#include "src/geometry/maps/mapping.h"

#include <chrono>
#include <optional>

namespace OV2 {

class MappingPointInsertion
{
public:
    explicit MappingPointInsertion(Mapping& map);

    bool insertPoint(Mapping::InsertedPoints& result, MappingGeoObjectID shapeId, HandleID previousVertex,
                     Coordinates position, const std::optional<Mapping::HandleTriple>& requestedPointIds,
                     const std::optional<Mapping::HandleTriple>& requestedGeoHandles);
    static void setWaitTimeout(std::chrono::milliseconds timeout);

private:
    Mapping& m_map;
};

} // namespace OV2
