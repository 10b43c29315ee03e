/*
 * Writes a lock flag to shapes through the map manager; redo stores each shape's flag as it was,
 * and undo writes the stored flags back.
 */
#include "app/Actions/lockunlockaction.h"

#include "app/canvasinvalidation.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

LockUnlockAction::LockUnlockAction(MappingID mappingId, bool locked, std::list<MappingGeoObjectID> shapes)
    : MappingAction(mappingId)
    , m_locked(locked)
    , m_shapeIds(std::move(shapes))
{
}

void LockUnlockAction::doRedo(const Completion& done)
{
    // Emptied even without a map manager, so that undo never applies flags left from an earlier
    // redo.
    m_former.clear();
    if (MappingManager::exists()) {
        MappingManager* maps = MappingManager::instance();
        if (const Mapping* map = maps->mapping(m_mappingId))
            for (MappingGeoObjectID id : m_shapeIds)
                if (const MappingGeoObject* shape = map->mappingGeoObject(id))
                    m_former.emplace_back(id, shape->locked());
        // Starts only once all flags have been read, so an identifier listed twice is recorded
        // with its original flag both times.
        for (MappingGeoObjectID id : m_shapeIds)
            maps->setMappingGeoObjectLocked(m_mappingId, id, m_locked, true);
    }
    markCanvasDirty();
    done();
}

void LockUnlockAction::doUndo(const Completion& done)
{
    if (MappingManager::exists())
        for (const auto& [id, locked] : m_former)
            MappingManager::instance()->setMappingGeoObjectLocked(m_mappingId, id, locked, true);
    markCanvasDirty();
    done();
}

} // namespace OV2
