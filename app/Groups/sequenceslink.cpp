/*
 * Forwards each static question or request to the installed link's virtual method, and gives a
 * neutral answer when no link is installed.
 */
#include "app/Groups/sequenceslink.h"


namespace OV2 {

bool SequencesLink::applyOnGroupOfSequence(SceneID scene, quint32 groupId, const GroupFunction& function)
{
    // The pointer is fetched once, so that the null test and the call use the same link; without
    // one, the function is never run.
    const SequencesLink* link = installed();
    return link && link->groupOfSequence(scene, groupId, function);
}

bool SequencesLink::applyOnGroupOfEditedSequence(quint32 groupId, const GroupFunction& function)
{
    const SequencesLink* link = installed();
    return link && link->groupOfEditedSequence(groupId, function);
}

bool SequencesLink::applyOnCurrentGroupOfEditedSequence(const GroupFunction& function)
{
    const SequencesLink* link = installed();
    return link && link->currentGroupOfEditedSequence(function);
}

QString SequencesLink::sequenceNameOf(SceneID scene)
{
    const SequencesLink* link = installed();
    return link ? link->sequenceName(scene) : QString();
}

void SequencesLink::selectInEditedSequence(OV_GroupContent& group)
{
    if (SequencesLink* link = installed())
        link->select(group);
}

} // namespace OV2
