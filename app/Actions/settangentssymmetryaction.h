#pragma once

// Undoable change of a vertex's tangent symmetry (the properties panel's
// mirrored, colinear and decorrelated modes). Folded tangents are brought
// out at their default places; undo puts every tangent back where it was,
// with its former mode and active state.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mapping.h"

#include <vector>

namespace OV2 {

class SetTangentsSymmetryAction : public UndoRedoAction
{
public:
    // point: a vertex (all its tangents) or a tangent (its vertex's tangents
    // in that tangent's curve).
    SetTangentsSymmetryAction(MappingID map, HandleID point, int mode);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    MappingID m_map;
    HandleID m_point;
    int m_mode = 0;
    std::vector<RemovedTangentRecord> m_before;
};

// Undoable reset of a vertex's tangents to their default places.
class MakeDefaultTangentsAction : public UndoRedoAction
{
public:
    MakeDefaultTangentsAction(MappingID map, HandleID point);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    MappingID m_map;
    HandleID m_point;
    std::vector<RemovedTangentRecord> m_before;
};

// The tangents an edit named by point reaches, as they are now.
std::vector<RemovedTangentRecord> recordTangents(MappingID map, HandleID point);

} // namespace OV2
