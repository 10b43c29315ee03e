#pragma once

// The sequences as the groups see them: a group finds itself and the other
// groups again through its sequence (an undo step, a post-shader list, the
// object locator run on the render thread), asks whether it is the edited
// sequence's current group, names itself after its sequence, and makes
// itself current when its Select action fires. The sequence manager
// installs its link when it is made and takes it out when it goes, so the
// groups name no sequence; while none is installed nothing runs, the
// questions answer false and the name is empty. Read from any thread; the
// apply operations run their function under the manager's locks.

#include "app/installedlink.h"
#include "src/core/base/ids.h"

#include <QString>

#include <functional>

class OV_GroupContent;

namespace OV2 {

class SequencesLink : public InstalledLink<SequencesLink>
{
public:
    using GroupFunction = std::function<void(OV_GroupContent&)>;

    virtual ~SequencesLink() = default;

    // Each returns whether the function ran: false without a link, or when
    // the sequence or the group is missing.
    static bool applyOnGroupOfSequence(SceneID scene, quint32 groupId, const GroupFunction& function);
    static bool applyOnGroupOfEditedSequence(quint32 groupId, const GroupFunction& function);
    static bool applyOnCurrentGroupOfEditedSequence(const GroupFunction& function);
    // The name of the scene's sequence; empty without a link or sequence.
    static QString sequenceNameOf(SceneID scene);
    // Makes the group the current one of the edited sequence when it is in
    // that sequence; nothing otherwise.
    static void selectInEditedSequence(OV_GroupContent& group);

protected:
    virtual bool groupOfSequence(SceneID scene, quint32 groupId, const GroupFunction& function) const = 0;
    virtual bool groupOfEditedSequence(quint32 groupId, const GroupFunction& function) const = 0;
    virtual bool currentGroupOfEditedSequence(const GroupFunction& function) const = 0;
    virtual QString sequenceName(SceneID scene) const = 0;
    virtual void select(OV_GroupContent& group) = 0;
};

} // namespace OV2
