#pragma once

// Undoable locking or unlocking of shapes of one map (a locked shape and its
// points cannot be selected or moved on the canvas). Every redo records each
// shape's former flag, so that undo gives each one back its own state.

#include "app/Actions/mappingaction.h"
#include "src/core/base/ids.h"

#include <list>
#include <vector>

namespace OV2 {

class LockUnlockAction : public MappingAction
{
public:
    LockUnlockAction(MappingID mappingId, bool locked, std::list<MappingGeoObjectID> shapes);

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    bool m_locked;
    std::list<MappingGeoObjectID> m_shapeIds;
    // Former flags of the shapes that existed at the last redo.
    std::vector<std::pair<MappingGeoObjectID, bool>> m_former;
};

} // namespace OV2
