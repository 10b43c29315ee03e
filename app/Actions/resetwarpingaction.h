#pragma once

// The undoable reset of a player's warp grid to flat. The warp points'
// positions from before are kept when the action is made; undo moves them
// back, redo resets the grid again. The grid's counts stay as they are.

#include "app/Actions/setwarpingresolutionaction.h"
#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"

namespace OV2 {

class ResetWarpingAction : public UndoRedoAction
{
public:
    ResetWarpingAction(MappingID mapping, MappingGeoObjectID shape);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    MappingID m_mapping;
    MappingGeoObjectID m_shape;
    SetWarpingResolutionAction::WarpPositions m_before;
};

} // namespace OV2
