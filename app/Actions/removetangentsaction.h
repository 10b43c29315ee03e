#pragma once

// Undoable folding of a vertex's tangents onto it (the properties panel's
// "no tangent"); undo puts every tangent back with its place and mode.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mapping.h"

#include <vector>

namespace OV2 {

class RemoveTangentsAction : public UndoRedoAction
{
public:
    // point: a vertex (all its tangents) or a tangent (its vertex's tangents
    // in that tangent's curve).
    RemoveTangentsAction(MappingID map, HandleID point);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    MappingID m_map;
    HandleID m_point;
    std::vector<RemovedTangentRecord> m_records;
};

} // namespace OV2
