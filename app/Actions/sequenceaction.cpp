#include "app/Actions/sequenceaction.h"

#include "app/sequences/sequencemanager.h"

namespace OV2 {

void SequenceAction::switchToTarget()
{
    if (!SequenceManager::exists())
        return;
    SequenceManager* manager = SequenceManager::instance();
    SceneID edited;
    if (!manager->applyOnEditedSequence([&](SequenceBackend& seq) { edited = seq.id(); }))
        return;
    if (edited == m_sceneId)
        return;
    manager->setEditedSequence(m_sceneId);
    settleAfterSwitch();
}

} // namespace OV2
