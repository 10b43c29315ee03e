#pragma once

// The undoable change of the column or row count of a player's warp grid.
// A change can reset the warp (a grid below four points along the axis has
// no bends to keep), so the action keeps the warp points' positions from
// before and after the change and puts them back on undo and redo.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"

#include <optional>
#include <utility>
#include <vector>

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

    using WarpPositions = std::vector<std::pair<HandleID, Coordinates>>;
    // The active warp points of the player and where they are.
    static WarpPositions warpPositions(MappingID mapping, MappingGeoObjectID shape);
    // Moves the points back there; done once every move has reached the grid.
    static void restoreWarp(MappingID mapping, MappingGeoObjectID shape, const WarpPositions& positions,
                            const Completion& done);

private:
    void apply(int count);

    MappingID m_mapping;
    MappingGeoObjectID m_shape;
    int m_count = 0;
    int m_axis = 0;
    int m_previous = 0;
    bool m_valid = false;
    WarpPositions m_before;
    std::optional<WarpPositions> m_after;
};

} // namespace OV2
