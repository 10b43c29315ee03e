/*
 * Answers position questions by scanning the map's points or shapes in full on each call, with no
 * index or cache to keep up to date. Distances are compared as squares, and the root is taken once
 * for the value returned. Point searches need only the map's own points, while boxes, outlines and
 * insides are read from the geometry under a ThreadAwareLocker that lasts for one shape at a time.
 * The map is not changed, so the queries can be called in any order.
 */
#include "src/geometry/maps/mappingspatialquery.h"

#include "src/geometry/boundingbox.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace OV2 {

MappingSpatialQuery::MappingSpatialQuery(const Mapping& map)
    : m_map(map)
{
}

// dist is written only when a point is found, so test the returned pointer before reading it. With
// joinableWith set, that point itself is passed over and only points that can merge with it
// compete.
MappingPoint* MappingSpatialQuery::closestMappingPoint(Coordinates position, float& dist,
                                                       const MappingPoint* joinableWith, quint8 exclusion) const
{
    if (m_map.m_mappingPoints.empty())
        return nullptr;
    if ((exclusion & Mapping::ExcludeAnimated) && joinableWith && joinableWith->isAnimated())
        return nullptr;
    MappingPoint* best = nullptr;
    float bestSquared = 0.0f;
    for (MappingPoint* p : m_map.m_mappingPoints) {
        if (p == joinableWith || m_map.isExcluded(*p, exclusion))
            continue;
        if (joinableWith && !p->canMergeWith(*joinableWith))
            continue;
        const Coordinates d = p->coordinates() - position;
        const float sq = d.x * d.x + d.y * d.y;
        // The null test lets the first candidate in whatever its distance. The strict comparison
        // keeps the earlier of two equally near points.
        if (!best || sq < bestSquared) {
            best = p;
            bestSquared = sq;
        }
    }
    if (best)
        dist = std::sqrt(bestSquared);
    return best;
}

// False means either outside or that no shape or geometry exists for the id.
bool MappingSpatialQuery::mappingGeoObjectContains(Coordinates position, MappingGeoObjectID id) const
{
    const MappingGeoObject* shape = m_map.mappingGeoObject(id);
    if (!shape)
        return false;
    ThreadAwareLocker guard;
    GeoObject* object = shape->lockedGeoObject(guard);
    return object && object->contains(position);
}

// Only unlocked curves with at least one selected point take part. When none gives a sample, the
// result is (FLT_MAX, FLT_MAX) and dist is the root of FLT_MAX, about 1.8e19, so callers must
// check the distance.
Coordinates MappingSpatialQuery::closestOutlinePoint(Coordinates position, float& dist,
                                                     const Mapping::ShapeFilter& filter) const
{
    float best = FLT_MAX;
    Coordinates result(FLT_MAX, FLT_MAX);
    for (const MappingGeoObject* shape : m_map.m_mappingGeoObjects) {
        if (!shape->isCurve() || shape->locked())
            continue;
        const auto& pts = shape->points();
        if (std::none_of(pts.begin(), pts.end(), [](const MappingPoint* p) { return p->selected; }))
            continue;
        if (filter && !filter(*shape))
            continue;
        ThreadAwareLocker guard;
        const GeoObject* object = shape->lockedGeoObject(guard);
        if (!object)
            continue;
        // A curve whose box is already farther than the best sample is skipped.
        if (const BoundingBox* box = object->boundingBox()) {
            // Clamping gives the box's nearest point, or the position itself when it lies inside.
            // For a box from (0,0) to (10,10) and position (13,14) that is (10,10), 25 away
            // squared, so the curve is skipped once best is 25 or less.
            const Coordinates nearest(std::clamp(position.x, box->min.x, box->max.x),
                                      std::clamp(position.y, box->min.y, box->max.y));
            const Coordinates d = nearest - position;
            if (d.x * d.x + d.y * d.y >= best)
                continue;
        }
        for (const Coordinates& c : object->outline()) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y))
                continue;
            const Coordinates d = c - position;
            const float sq = d.x * d.x + d.y * d.y;
            if (sq < best) {
                best = sq;
                result = c;
            }
        }
    }
    dist = std::sqrt(best);
    return result;
}

float MappingSpatialQuery::smallestCurveSize() const
{
    // This is a squared length, so the answer is capped at 1000, which is also what a map without
    // a measurable unmasked curve returns.
    float smallest = 1000000.0f;
    for (const MappingGeoObject* shape : m_map.m_mappingGeoObjects) {
        if (!shape->isCurve() || shape->mask())
            continue;
        ThreadAwareLocker guard;
        const GeoObject* object = shape->lockedGeoObject(guard);
        const BoundingBox* box = object ? object->boundingBox() : nullptr;
        if (!box)
            continue;
        const Coordinates a = box->corners[1] - box->corners[0];
        const Coordinates b = box->corners[3] - box->corners[0];
        // Two adjacent edges squared and added give the squared diagonal: a 3 by 4 box counts as
        // 25 and comes out as 5.
        smallest = std::min(smallest, a.x * a.x + a.y * a.y + b.x * b.x + b.y * b.y);
    }
    return std::sqrt(smallest);
}

std::vector<MappingGeoObjectID> MappingSpatialQuery::mappingGeoObjectsAt(Coordinates position,
                                                                         const Mapping::ShapeFilter& filter) const
{
    std::vector<MappingGeoObjectID> ids;
    for (const MappingGeoObject* shape : m_map.m_mappingGeoObjects) {
        // The inner scope ends the guard before the caller's filter runs, so the filter is not
        // called with this geometry's lock held.
        bool inside = false;
        {
            ThreadAwareLocker guard;
            GeoObject* object = shape->lockedGeoObject(guard);
            inside = object && object->contains(position);
        }
        if (inside && (!filter || filter(*shape)))
            ids.push_back(shape->id());
    }
    return ids;
}


} // namespace OV2
