#include "app/Actions/addmapaction.h"

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/pointidtranslator.h"

#include <unordered_map>

namespace OV2 {

AddMapAction::AddMapAction() = default;

AddMapAction::AddMapAction(const MappingBlueprint& blueprint)
    : m_blueprint(blueprint)
{
    if (m_blueprint->id.isNull())
        m_blueprint->id = MappingManager::instance()->generateMappingID();
    m_id = m_blueprint->id;
}

AddMapAction::AddMapAction(MappingID source)
{
    MappingManager* manager = MappingManager::instance();
    Mapping* map = manager->mapping(source);
    MappingBlueprint copy;
    if (map) {
        copy.name = map->name();
        // The copy's points get identifiers of their own, shared points
        // staying shared.
        std::unordered_map<HandleID, HandleID> idMap;
        for (const MappingGeoObject* shape : map->mappingGeoObjects()) {
            PointIdTranslator translator(shape, &idMap);
            copy.mappingGeoObjects.push_back(shape->createBlueprint(false, &translator, false));
        }
    }
    copy.id = manager->generateMappingID();
    m_id = copy.id;
    m_blueprint = std::move(copy);
}

void AddMapAction::redo(const Completion& done)
{
    MappingManager* manager = MappingManager::instance();
    if (!m_blueprint) {
        m_id = manager->addNewMapping();
        done();
        return;
    }
    restoreMapAndSequences(*m_blueprint, m_sequencesBackup, done);
}

void AddMapAction::undo(const Completion& done)
{
    MappingManager* manager = MappingManager::instance();
    Mapping* map = manager->mapping(m_id);
    if (map) {
        // The next redo rebuilds the map as it is now, under the same identifiers.
        m_blueprint = map->createBlueprint(true);
        // A sequence drawing the map then is left without one until redo.
        removeMapMovingSequences(m_id, MappingID(), m_sequencesBackup, done);
        return;
    }
    done();
}

} // namespace OV2
