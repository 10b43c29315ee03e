/*
 * Reaches map points through one process-wide lookup function installed from outside, and copies a
 * centre's left and right animation values out of its two parameters.
 */
#include "src/geometry/maps/centerpointanimationrange.h"

#include "src/geometry/maps/mappingpoint.h"
#include "src/ressource/animableparameterclientwrapper.h"

namespace OV2 {

namespace {

MappingPointLookup& lookup()
{
    static MappingPointLookup l;
    return l;
}

} // namespace

void setMappingPointLookup(MappingPointLookup l)
{
    lookup() = std::move(l);
}

MappingPoint* findMappingPoint(MappingID mapping, HandleID point)
{
    // Until a lookup is installed, every search answers null, which readCenterPointAnimationRange
    // treats like a missing point.
    return lookup() ? lookup()(mapping, point) : nullptr;
}

bool readCenterPointAnimationRange(Coordinates& leftRange, Coordinates& rightRange, MappingID mapping, HandleID point)
{
    const MappingPoint* p = findMappingPoint(mapping, point);
    if (!p || p->kind() != MappingPointKind::Center)
        return false;
    leftRange = Coordinates(p->xParameter()->leftValue<float>(), p->yParameter()->leftValue<float>());
    rightRange = Coordinates(p->xParameter()->rightValue<float>(), p->yParameter()->rightValue<float>());
    return true;
}

} // namespace OV2
