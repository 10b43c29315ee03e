#pragma once

// Undoable deletion of geometry from one map: whole shapes (with their group
// objects in every sequence), single points and tangent handles, in any mix.
// Pushed not yet done: the deletion happens at the push. Undo rebuilds the
// shapes under their identifiers, then their group objects, then the
// deleted points, then the tangents.

#include "app/Actions/mappingaction.h"
#include "app/Actions/objecttodelete.h"
#include "app/Actions/tangentposition.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinghandle.h"

#include <list>
#include <memory>
#include <vector>

namespace OV2 {

class DeleteAction : public MappingAction
{
public:
    using Records = std::list<std::unique_ptr<ObjectToDelete>>;

    DeleteAction(MappingID mappingId, Records objects);
    DeleteAction(MappingID mappingId, Records objects, std::vector<MappingHandle> points,
                 std::vector<TangentPosition> tangents);

    // One record for each selected, unlocked shape of the map, in selection
    // order.
    static Records selectedUnlockedShapes(MappingID mappingId);
    bool isEmpty() const { return m_objectsToDelete.empty() && m_pointsToDelete.empty() && m_tangentsToDelete.empty(); }
    const Records& records() const { return m_objectsToDelete; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    void restorePointsAndTangents(const Completion& done);

    Records m_objectsToDelete;
    std::vector<MappingHandle> m_pointsToDelete;
    SharedDeletedPoints m_deletedPoints = std::make_shared<std::vector<DeletedPointDesc>>();
    std::vector<TangentPosition> m_tangentsToDelete;
};

} // namespace OV2
