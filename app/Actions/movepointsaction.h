#pragma once

// Undoable move of points of one map. Built with both states known: the
// creator reads the points' current records (position and, for a centre,
// the animation range of its X and Y) into the undo list and describes the
// wanted state in the redo list. Redo places the redo records through the
// map manager, undo the undo records; each list goes with the shapes that
// move with its points (a record that splits a point leaves the others
// behind).

#include "app/Actions/mappingaction.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mapping.h"

#include <vector>

namespace OV2 {

class MovePointsAction : public MappingAction
{
public:
    MovePointsAction(MappingID mappingId, std::vector<MovedPointDesc> undoPoints,
                     std::vector<MappingGeoObjectID> redoShapes, std::vector<MovedPointDesc> redoPoints,
                     std::vector<MappingGeoObjectID> undoShapes);

    const std::vector<MovedPointDesc>& undoPoints() const { return m_undoPoints; }
    const std::vector<MovedPointDesc>& redoPoints() const { return m_redoPoints; }

    // The shapes that share the listed points, each once, in order of first
    // appearance, on the map of the edited sequence; empty without one.
    static std::vector<MappingGeoObjectID> shapesOfPoints(const std::vector<MovedPointDesc>& points);
    // The selected shapes of the map of the edited sequence, in selection
    // order.
    static std::vector<MappingGeoObjectID> selectedShapes();

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    void place(const std::vector<MovedPointDesc>& points, const std::vector<MappingGeoObjectID>& shapes,
               const Completion& done) const;
    // Has the render side sample again every curve that holds one of the
    // points (each once); not waited for.
    static void refreshCurvesOfPoints(MappingID mappingId, const std::vector<MovedPointDesc>& points);

    std::vector<MovedPointDesc> m_undoPoints;
    std::vector<MappingGeoObjectID> m_redoShapes;
    std::vector<MovedPointDesc> m_redoPoints;
    std::vector<MappingGeoObjectID> m_undoShapes;
    // Set by the first undo: from then on a redo refreshes its curves too.
    bool m_undoneOnce = false;
};

} // namespace OV2
