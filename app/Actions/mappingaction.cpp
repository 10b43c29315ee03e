#include "app/Actions/mappingaction.h"

#include "app/sequences/sequencemanager.h"

namespace OV2 {

void MappingAction::switchToTarget()
{
    if (!SequenceManager::exists() || m_mappingId.isNull())
        return;
    SequenceManager* manager = SequenceManager::instance();
    MappingID shown;
    manager->applyOnEditedSequence([&](SequenceBackend& seq) { shown = seq.mappingId(); });
    if (shown == m_mappingId)
        return;
    for (SceneID id : manager->sequenceIds()) {
        const SequenceBackend* seq = manager->sequence(id);
        if (seq && seq->mappingId() == m_mappingId) {
            editSequence(id);
            break;
        }
    }
}

} // namespace OV2
