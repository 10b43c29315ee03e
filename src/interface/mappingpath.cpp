/*
 * Records the points of a stroke and looks up the map's shapes beneath each of them. A position
 * takes two steps: shapesAt queries the map with the path's lock free, then record stores the
 * result with the lock held. activate has to come before startPath and endPath, which assert it.
 */
#include "src/interface/mappingpath.h"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobjectview.h"

#include <algorithm>

namespace OV2 {

MappingPath::MappingPath(ShapeFilter shapeFilter) : m_shapeFilter(std::move(shapeFilter)) {}

MappingPath::MappingPath(Mapping* mapping, const std::vector<Coordinates>& positions, ShapeFilter shapeFilter)
    : m_shapeFilter(std::move(shapeFilter))
{
    if (positions.empty())
        return;
    // The base operations: a subclass is not built yet.
    MappingPath::activate(mapping);
    MappingPath::startPath(positions.front());
    // Same two steps as addPosition; the lock is taken anew for each point, so that no map query
    // runs under it.
    for (auto it = positions.begin() + 1; it != positions.end(); ++it) {
        const std::vector<MappingGeoObjectID> shapes = shapesAt(*it);
        ThreadAwareLocker guard(m_mutex);
        record(*it, shapes);
    }
}

MappingPath::~MappingPath() = default;

Mapping* MappingPath::mapping() const
{
    return m_mapping.data();
}

void MappingPath::startPath(Coordinates position)
{
    ov_assert(isActive(), OV_CHECK_MSG("src/interface/mappingpath", "MappingPath is not active, should not call this method"));
    const std::vector<MappingGeoObjectID> shapes = shapesAt(position);
    ThreadAwareLocker guard(m_mutex);
    // Changed together with the lists under the lock, so a reader holding the lock does not see
    // the old stroke with the new state.
    m_isDrawing = true;
    m_positions.clear();
    m_mappingGeoObjectIDs.clear();
    record(position, shapes);
}

void MappingPath::endPath()
{
    ov_assert(isActive(), OV_CHECK_MSG("src/interface/mappingpath", "MappingPath is not active, should not call this method"));
    ThreadAwareLocker guard(m_mutex);
    m_isDrawing = false;
}

void MappingPath::addPosition(Coordinates position)
{
    const std::vector<MappingGeoObjectID> shapes = shapesAt(position);
    ThreadAwareLocker guard(m_mutex);
    record(position, shapes);
}

void MappingPath::activate(Mapping* mapping)
{
    ThreadAwareLocker guard(m_mutex);
    m_positions.clear();
    m_mappingGeoObjectIDs.clear();
    m_mapping = mapping;
    // A null map still activates the path: positions are then recorded, but shapesAt finds no
    // shapes.
    m_mappingId = mapping ? mapping->mappingID() : MappingID();
    m_isActive = true;
}

void MappingPath::deactivate()
{
    ThreadAwareLocker guard(m_mutex);
    m_positions.clear();
    m_mappingGeoObjectIDs.clear();
    m_mapping = nullptr;
    m_mappingId = MappingID();
    m_isActive = false;
}

bool MappingPath::containsMappingGeoObject(const MappingGeoObjectView& view) const
{
    // Tested without the lock. If the path is deactivated right after, the list searched below is
    // empty and the answer is still false.
    if (!isActive())
        return false;
    const MappingGeoObjectID id = view.mappingGeoObjectID();
    if (id.isNull())
        return false;
    ThreadAwareLocker guard(m_mutex);
    // Shape identifiers are per map: a view of another map's shape that
    // happens to carry the same number was not crossed. The map's identifier
    // is the one noted at activation, so the painter never touches the map.
    if (!m_mappingId.isNull() && !view.shapeMappingId().isNull() && view.shapeMappingId() != m_mappingId)
        return false;
    // When either map identifier is null the test above lets the view pass, and the shape
    // identifier decides alone.
    return std::find(m_mappingGeoObjectIDs.begin(), m_mappingGeoObjectIDs.end(), id) != m_mappingGeoObjectIDs.end();
}

std::vector<Coordinates> MappingPath::positionsSnapshot() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_positions;
}

std::vector<MappingGeoObjectID> MappingPath::mappingGeoObjectIDsSnapshot() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_mappingGeoObjectIDs;
}

std::vector<MappingGeoObjectID> MappingPath::shapesAt(Coordinates position) const
{
    const Mapping* map = m_mapping.data();
    // Also the case of a map deleted during the stroke, which then goes on without new shapes.
    if (!map)
        return {};
    return map->mappingGeoObjectsAt(position, m_shapeFilter);
}

void MappingPath::record(Coordinates position, const std::vector<MappingGeoObjectID>& shapes)
{
    m_positions.push_back(position);
    // Shapes 4, 7 at one point and 7, 9 at the next leave 4, 7, 9.
    for (MappingGeoObjectID id : shapes)
        if (!id.isNull() && std::find(m_mappingGeoObjectIDs.begin(), m_mappingGeoObjectIDs.end(), id) == m_mappingGeoObjectIDs.end())
            m_mappingGeoObjectIDs.push_back(id);
}

} // namespace OV2
