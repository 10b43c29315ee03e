#pragma once

// The record of one shape that an action removes from its map and later
// rebuilds: the shape's full state (its identifier, points and group
// objects, each with its sequence and group) and, per sequence, the group
// that held it. removeObject refreshes the record from the shape as it is
// then, so a rebuild always gives back the most recent state.

#include "src/core/base/ids.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include <QtGlobal>

#include <memory>
#include <unordered_map>

namespace OV2 {

class ObjectToDelete
{
public:
    using GroupOfSequence = std::unordered_map<SceneID, quint32>;
    // Per sequence, the shape's place in its group's sublist (0 is the front).
    using IndexOfSequence = std::unordered_map<SceneID, int>;

    // Takes the record of the shape; a map or shape that does not exist is
    // reported and leaves the record empty (isValid false).
    ObjectToDelete(MappingID mappingId, MappingGeoObjectID shape);
    ObjectToDelete(const ObjectToDelete&) = delete;
    ObjectToDelete& operator=(const ObjectToDelete&) = delete;

    // Refreshes the record and removes the shape. A shape that is gone by
    // then is reported and the record is kept as it was; returns whether a
    // shape was removed.
    bool removeObject(MappingID mappingId);

    bool isValid() const { return m_blueprint != nullptr; }
    MappingID mappingId() const { return m_mappingId; }
    MappingGeoObjectID shapeId() const { return m_blueprint ? m_blueprint->id : MappingGeoObjectID(); }
    // The shape was rebuilt under a new identifier: the next removal takes
    // that one.
    void setShapeId(MappingGeoObjectID id);
    const MappingGeoObjectBlueprint* blueprint() const { return m_blueprint.get(); }
    const GroupOfSequence& groupOfSequence() const { return m_groupOfSequence; }
    const IndexOfSequence& indexOfSequence() const { return m_indexOfSequence; }

private:
    // Reads the shape's current state and memberships; false when it is gone.
    bool refresh(MappingID mappingId);

    MappingID m_mappingId;
    std::unique_ptr<MappingGeoObjectBlueprint> m_blueprint;
    GroupOfSequence m_groupOfSequence;
    IndexOfSequence m_indexOfSequence;
};

} // namespace OV2

#include <functional>
#include <vector>

namespace OV2 {

// Rebuilds the recorded shapes in their map, in record order, under their
// recorded identifiers where those are free, then puts each back into the
// groups its record lists, at the place it had in each group's order.
// onRestored runs for each record with the identifier its shape got (0 when
// it could not be rebuilt), once its group objects are back; completion
// runs once, after the last record, with every shape back in its place.
// Records that are empty count as done at once.
void rebuildObjects(MappingID mappingId, const std::vector<ObjectToDelete*>& records,
                    std::function<void(MappingGeoObjectID, ObjectToDelete*)> onRestored,
                    std::function<void()> completion);

// A shape's place in the sublist of one group (0 is the front).
struct GroupPlace
{
    SceneID scene;
    quint32 group = 0;
    MappingGeoObjectID shape;
    int index = 0;
};
// The places the shapes hold now, one per group object, in an order
// restoreGroupPlaces takes: in each group, the back one first.
std::vector<GroupPlace> groupPlacesOf(MappingID mappingId, const std::vector<MappingGeoObjectID>& shapes);
// Moves each named shape back to its place, applied at once and not pushed
// as a step of its own; groups or shapes that are gone are passed over.
// places are in the order they were taken, each one once the shapes before
// it had left their groups (the order in which a deletion records them).
void restoreGroupPlaces(std::vector<GroupPlace> places);

} // namespace OV2

