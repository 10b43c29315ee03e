#pragma once

// Undoable insertion of a point, with its two tangent handles, into a curve
// after a given vertex. Undo removes the three points (recording them) and
// later redos put them back under the same identifiers.

#include "app/Actions/mappingaction.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinghandle.h"

#include <optional>
#include <vector>

namespace OV2 {

class AddPointAction : public MappingAction
{
public:
    AddPointAction(MappingID mappingId, MappingGeoObjectID shape, HandleID previousPoint, Coordinates position);

    // The vertex the first redo made; 0 before it or when the insertion
    // was refused.
    HandleID createdVertex() const { return m_createdVertex; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    MappingGeoObjectID m_shapeId;
    HandleID m_previousPointId;
    Coordinates m_position;
    SharedDeletedPoints m_deletedPoints = std::make_shared<std::vector<DeletedPointDesc>>();
    std::vector<MappingHandle> m_createdPoints;
    HandleID m_createdVertex;
    std::optional<Mapping::HandleTriple> m_pointIds;
    std::optional<Mapping::HandleTriple> m_geoHandles;
};

} // namespace OV2
