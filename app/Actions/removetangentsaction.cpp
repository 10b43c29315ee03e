#include "app/Actions/removetangentsaction.h"

#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

RemoveTangentsAction::RemoveTangentsAction(MappingID map, HandleID point)
    : m_map(map)
    , m_point(point)
{
}

void RemoveTangentsAction::redo()
{
    MappingManager::instance()->removeTangents(m_map, m_point, m_records);
}

void RemoveTangentsAction::undo()
{
    MappingManager::instance()->setTangentPositions(m_map, m_records, {});
}

} // namespace OV2
