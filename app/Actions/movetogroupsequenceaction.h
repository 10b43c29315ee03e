#pragma once

// Undoable move of the selected shapes of a sequence into another of its
// groups; undo returns each shape to the group it came from.

#include "app/Actions/objecttodelete.h"
#include "app/Actions/sequenceaction.h"
#include "app/Actions/sequencegroupedits.h"

#include <functional>
#include <vector>

class QMenu;

namespace OV2 {

class MoveToGroupSequenceAction : public SequenceAction
{
public:
    using OnMoved = std::function<void(std::vector<TransferedObject>&)>;

    MoveToGroupSequenceAction(SceneID sceneId, MappingID mappingId, quint32 targetGroup,
                              std::vector<TransferedObject> transfers, OnMoved onMoved);

    // Moves the selection of the edited sequence into target: the shapes go
    // to the front of the current group first (its own undoable reorder),
    // and both are undone as one step. A selection that is all in target
    // already pushes nothing and runs onMoved with it; without an edited
    // sequence nothing happens. Returns whether an action was pushed.
    static bool moveSelectedObjectsToGroup(quint32 target, OnMoved onMoved);

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    void selectMoved() const;

    MappingID m_mappingId;
    quint32 m_targetGroup;
    std::vector<TransferedObject> m_transfers;
    // Where the shapes were in their groups before the last redo.
    std::vector<GroupPlace> m_places;
    OnMoved m_onMoved;
};

// The places the shapes of transfers hold in the groups of one sequence,
// for restoreGroupPlaces once they are back in those groups.
std::vector<GroupPlace> groupPlacesInSequence(MappingID mappingId, SceneID sceneId,
                                              const std::vector<TransferedObject>& transfers);

// A "Move Selection to Group" submenu of parent that lists the edited
// sequence's groups front to back each time it opens; an entry moves the
// selection into its group.
QMenu* addMoveSelectionToGroupMenu(QMenu* parent);

} // namespace OV2
