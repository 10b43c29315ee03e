#include "app/Actions/mappingaction.h"

#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

void MappingAction::switchToTarget()
{
    if (!MappingManager::exists() || !SequenceManager::exists())
        return;
    MappingID shown;
    if (!MappingManager::instance()->applyToCurrentMapping([&](Mapping& map) { shown = map.mappingID(); }))
        return;
    if (shown.isNull() || shown == m_mappingId)
        return;
    SequenceManager* manager = SequenceManager::instance();
    for (SceneID id : manager->sequenceIds()) {
        const SequenceBackend* seq = manager->sequence(id);
        if (seq && seq->mappingId() == m_mappingId) {
            manager->setEditedSequence(id);
            break;
        }
    }
    settleAfterSwitch();
}

} // namespace OV2
