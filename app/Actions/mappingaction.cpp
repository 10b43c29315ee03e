/*
 * Switches the edited sequence to one that shows the action's map, and leaves it alone when it
 * already does or when no sequence shows the map.
 */
#include "app/Actions/mappingaction.h"

#include "app/Actions/sequencetargets.h"

namespace OV2 {

void MappingAction::switchToTarget()
{
    const SequenceTargets* targets = SequenceTargets::installed();
    if (!targets || m_mappingId.isNull())
        return;
    const std::optional<SequenceTargets::Edited> edited = targets->edited();
    if (edited && edited->mapping == m_mappingId)
        return;
    const std::vector<SceneID> showing = targets->sequencesShowing(m_mappingId);
    if (!showing.empty())
        editSequence(showing.front());
}

} // namespace OV2
