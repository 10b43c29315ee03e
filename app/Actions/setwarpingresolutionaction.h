#pragma once

// The undoable change of the column or row count of a player's warp grid.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"

namespace OV2 {

class SetWarpingResolutionAction : public UndoRedoAction
{
public:
    // axis 0: columns, 1: rows. The count it replaces is read when it is made.
    SetWarpingResolutionAction(MappingID mapping, MappingGeoObjectID shape, int count, int axis);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

    int previousCount() const { return m_previous; }
    bool isValid() const { return m_valid; }

    // The grid's count along the axis; 0 when the identifiers name no player.
    static int currentCount(MappingID mapping, MappingGeoObjectID shape, int axis);

private:
    void apply(int count);

    MappingID m_mapping;
    MappingGeoObjectID m_shape;
    int m_count = 0;
    int m_axis = 0;
    int m_previous = 0;
    bool m_valid = false;
};

} // namespace OV2
