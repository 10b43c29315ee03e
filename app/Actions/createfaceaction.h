#pragma once

// Undoable creation of a face in a map with its group objects in the
// sequences that show the map. Pushed already done for a face that exists
// (built point by point on the canvas), not yet done for one to create (a
// shape dropped on the canvas). The face keeps its identifier from its first
// creation on, so later actions that name it stay valid.

#include "app/Actions/mappingaction.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace OV2 {

class CreateFaceAction : public MappingAction
{
public:
    using GroupAssignment = std::unordered_map<SceneID, quint32>;

    // kind: a blueprint shape type (2, a curve through its points with a
    // centre, for dropped shapes). existing: the face when it exists already,
    // 0 otherwise.
    CreateFaceAction(MappingID mappingId, qint32 kind, std::vector<Coordinates> points, GroupAssignment groups,
                     MappingGeoObjectID existing, std::function<void(MappingGeoObjectID)> onCreated,
                     std::function<void()> onRemoved);

    MappingGeoObjectID shapeId() const { return m_shapeBlueprint ? m_shapeBlueprint->id : MappingGeoObjectID(); }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    void takeRecord(MappingGeoObjectID id);

    std::unique_ptr<MappingGeoObjectBlueprint> m_shapeBlueprint;
    GroupAssignment m_groupAssignment;
    std::function<void(MappingGeoObjectID)> m_onCreated;
    std::function<void()> m_onRemoved;
};

} // namespace OV2
