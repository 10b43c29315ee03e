#pragma once

// Reads the animation range of a shape's centre point (left = minimum,
// right = maximum of its X and Y parameters, in pixels) into a record of an
// action on that centre.

#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"

#include <functional>

namespace OV2 {

class MappingPoint;

// Finds a point of a map; null when the map or the point does not exist.
// The map manager installs it.
using MappingPointLookup = std::function<MappingPoint*(MappingID, HandleID)>;
void setMappingPointLookup(MappingPointLookup lookup);
MappingPoint* findMappingPoint(MappingID mapping, HandleID point);

// Leaves both unchanged and returns false when the map or the point does not
// exist or the point is not a custom centre.
bool readCenterPointAnimationRange(Coordinates& leftRange, Coordinates& rightRange, MappingID mapping,
                                   HandleID point);

// For a record of a moved point, with leftValues and rightValues members.
template<class Target>
bool readCenterPointAnimationRange(Target& target, MappingID mapping, HandleID point)
{
    return readCenterPointAnimationRange(target.leftValues, target.rightValues, mapping, point);
}

} // namespace OV2
