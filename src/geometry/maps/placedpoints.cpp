/*
 * Stamps points with one operation's generation and remembers their targets, so that a later pass
 * can restore the points still carrying the stamp.
 */
#include "src/geometry/maps/placedpoints.h"

#include "src/geometry/maps/mappingpoint.h"

namespace OV2 {

void PlacedPoints::note(MappingPoint* point, Coordinates to)
{
    point->moveGeneration = m_generation;
    // The identifier is kept instead of the pointer, because putBack accepts that the point may be
    // gone by then.
    m_points.push_back({point->handleId, to});
}

bool PlacedPoints::putBack(const std::function<MappingPoint*(HandleID)>& lookup) const
{
    bool moved = false;
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    for (const Placed& p : m_points) {
        MappingPoint* point = lookup(p.id);
        // A later move of the point decides where it ends.
        if (!point || point->moveGeneration != m_generation)
            continue;
        // Clearing the stamp ends this operation's claim on the point.
        point->moveGeneration = 0;
        if (point->coordinates() != p.to) {
            point->pushCoordinatesToParameters(p.to, frame);
            moved = true;
        }
    }
    return moved;
}

} // namespace OV2
