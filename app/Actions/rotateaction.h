#pragma once

// Undoable rotation of shapes of one map about a centre. The points that the
// turned shapes share with other shapes are split off first (the other
// shapes keep a new point at the old place), and joined again on undo, so a
// rotation never drags an unselected neighbour along.

#include "app/Actions/mappingaction.h"
#include "app/Actions/movepointsaction.h"
#include "src/core/base/coordinates.h"

#include <list>
#include <memory>

namespace OV2 {

class RotateAction : public MappingAction
{
public:
    // angle in radians, as the map's rotation takes it.
    RotateAction(MappingID mappingId, std::list<MappingGeoObjectID> shapes, Coordinates center, float angle);

    const MovePointsAction& splitPoints() const { return *m_splitPoints; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    std::unique_ptr<MovePointsAction> m_splitPoints;
    std::list<MappingGeoObjectID> m_shapes;
    Coordinates m_center;
    float m_angle;
};

// Builds the action and pushes it, not yet done.
void pushRotateAction(MappingID mappingId, std::list<MappingGeoObjectID> shapes, Coordinates center, float angle);

} // namespace OV2
