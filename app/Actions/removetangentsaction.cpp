/*
 * Redo has the map manager fold the tangents and fill m_records, and undo hands those same records
 * back, so undo relies on an earlier redo.
 */
#include "app/Actions/removetangentsaction.h"

#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

RemoveTangentsAction::RemoveTangentsAction(MappingID map, HandleID point)
    : m_map(map)
    , m_point(point)
{
}

void RemoveTangentsAction::redo(const Completion& done)
{
    MappingManager::instance()->removeTangents(m_map, m_point, m_records);
    done();
}

void RemoveTangentsAction::undo(const Completion& done)
{
    MappingManager::instance()->setTangentPositions(m_map, m_records, {});
    done();
}

} // namespace OV2
