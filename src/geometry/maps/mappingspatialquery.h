#pragma once

// Where things are in a map: the nearest point or outline sample to a
// position, the shapes under it, the size of the smallest curve. Reads the
// map on the GUI thread and each geometry under its lock.

#include "src/geometry/maps/mapping.h"

#include <vector>

namespace OV2 {

class MappingSpatialQuery
{
public:
    explicit MappingSpatialQuery(const Mapping& map);

    MappingPoint* closestMappingPoint(Coordinates position, float& dist, const MappingPoint* joinableWith,
                                      quint8 exclusion) const;
    bool mappingGeoObjectContains(Coordinates position, MappingGeoObjectID id) const;
    Coordinates closestOutlinePoint(Coordinates position, float& dist, const Mapping::ShapeFilter& filter) const;
    float smallestCurveSize() const;
    std::vector<MappingGeoObjectID> mappingGeoObjectsAt(Coordinates position,
                                                        const Mapping::ShapeFilter& filter) const;

private:
    const Mapping& m_map;
};

} // namespace OV2
