#pragma once

// The undoable actions that the canvas interaction builds but does not own:
// shape creation, paste, deletion, visibility, locks, symmetry and point
// insertion. The record of their makers sits with the action classes and
// names none of them; the main window installs the makers built on them
// (app/Actions/canvaseditactions). A maker left empty makes the command log
// that the edit is not available and change nothing, so a missing action
// never edits a map without an undo step.

#include "src/core/base/coordinates.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mapping.h"

#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>

namespace OV2 {
class UndoRedoAction;

// For one map: the group identifier of the current group of every sequence
// that shows it (the sequence manager's group choice).
using ShapeGroupMap = std::unordered_map<SceneID, quint32>;

struct CanvasEditActions
{
    using Action = std::unique_ptr<UndoRedoAction>;

    // (map, kind, outline positions, groups, existing shape or 0, onCreated,
    // onRemoved): a new face, or the record of one that exists already.
    std::function<Action(MappingID, quint8, std::vector<Coordinates>, ShapeGroupMap, MappingGeoObjectID,
                         std::function<void(MappingGeoObjectID)>, std::function<void()>)>
        createFace;
    // (buffer, map, position or none for in place).
    std::function<Action(int, MappingID, std::optional<Coordinates>)> paste;
    // (map, shapes, points, tangent handles).
    std::function<Action(MappingID, std::vector<MappingGeoObjectID>, std::vector<MappingHandle>,
                         std::vector<RemovedTangentRecord>)>
        deleteObjects;
    // (map, sequence, visible, shapes).
    std::function<Action(MappingID, SceneID, bool, std::vector<MappingGeoObjectID>)> hideShow;
    // (map, locked, shapes).
    std::function<Action(MappingID, bool, std::vector<MappingGeoObjectID>)> lockUnlock;
    // (map, kind).
    std::function<Action(MappingID, int)> symmetry;
    // (map, shape, vertex before the new point, position).
    std::function<Action(MappingID, MappingGeoObjectID, HandleID, Coordinates)> addPoint;
    // (map): puts the centre of every selected unlocked face back on its
    // centroid as one step, pushed by itself; the number of faces reset.
    std::function<int(MappingID)> resetSelectionCentres;

    static void install(CanvasEditActions actions);
    static const CanvasEditActions& installed();
};

} // namespace OV2
