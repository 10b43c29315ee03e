#include "app/Actions/deletemapaction.h"

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

DeleteMapAction::DeleteMapAction(MappingID id, bool standsAlone)
    : m_id(id)
{
    setStandsAlone(standsAlone);
}

void DeleteMapAction::redo()
{
    MappingManager* manager = MappingManager::instance();
    Mapping* map = manager->mapping(m_id);
    if (!map)
        return;
    m_blueprint = map->createBlueprint(true);
    manager->removeMapping(m_id);
}

void DeleteMapAction::undo()
{
    if (!m_blueprint)
        return;
    MappingManager::instance()->addMappingFromBlueprint(*m_blueprint, [](MappingID) {});
}

} // namespace OV2
