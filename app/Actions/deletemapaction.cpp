#include "app/Actions/deletemapaction.h"

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

DeleteMapAction::DeleteMapAction(MappingID id, bool standsAlone)
    : m_id(id)
{
    setStandsAlone(standsAlone);
}

void DeleteMapAction::redo(const Completion& done)
{
    MappingManager* manager = MappingManager::instance();
    if (Mapping* map = manager->mapping(m_id)) {
        m_blueprint = map->createBlueprint(true);
        manager->removeMapping(m_id);
    }
    done();
}

void DeleteMapAction::undo(const Completion& done)
{
    if (!m_blueprint) {
        done();
        return;
    }
    MappingManager::instance()->addMappingFromBlueprint(*m_blueprint, [done](MappingID) { done(); });
}

} // namespace OV2
