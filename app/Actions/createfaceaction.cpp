/*
 * Creates a face from a blueprint and removes it again by its identifier. The blueprint is the
 * state both directions share: it starts from an existing face or from plain points, and
 * takeRecord replaces it after a creation, so that the next redo rebuilds the same face and undo
 * knows what to remove. Creation goes through the installed SequenceShapes, or straight to the
 * MappingManager when there is none.
 */
#include "app/Actions/createfaceaction.h"

#include "app/Actions/sequenceshapes.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

CreateFaceAction::CreateFaceAction(MappingID mappingId, qint32 kind, std::vector<Coordinates> points,
                                   GroupAssignment groups, MappingGeoObjectID existing,
                                   std::function<void(MappingGeoObjectID)> onCreated, std::function<void()> onRemoved)
    : MappingAction(mappingId)
    , m_groupAssignment(std::move(groups))
    , m_onCreated(std::move(onCreated))
    , m_onRemoved(std::move(onRemoved))
{
    if (!existing.isNull())
        takeRecord(existing);
    // Also reached when existing names a face that could not be read. From here on the blueprint
    // is never null, which doRedo relies on when it dereferences it.
    if (!m_shapeBlueprint) {
        m_shapeBlueprint = std::make_unique<MappingGeoObjectBlueprint>();
        m_shapeBlueprint->type = quint8(kind);
        m_shapeBlueprint->pointsCoordinates = std::move(points);
    }
}

void CreateFaceAction::takeRecord(MappingGeoObjectID id)
{
    if (!MappingManager::exists())
        return;
    MappingManager::instance()->applyToMapping(m_mappingId, [&](Mapping& map) {
        // A face that is not found leaves the former record as it was.
        if (const MappingGeoObject* shape = map.mappingGeoObject(id))
            m_shapeBlueprint = shape->createBlueprint(true);
    });
}

void CreateFaceAction::doRedo(const Completion& done)
{
    if (!MappingManager::exists()) {
        done();
        return;
    }
    // Holds this, so the action has to live until the creation reports back. A null id skips the
    // record and onCreated, but done still runs.
    auto created = [this, done](MappingGeoObjectID id) {
        if (!id.isNull()) {
            // The first creation fixes the face's identifier and group
            // objects for every later redo.
            takeRecord(id);
            if (m_onCreated)
                m_onCreated(id);
        }
        done();
    };
    // Clones, so that the objects handed to the sequences are separate from those the record keeps
    // for the next redo.
    auto objects = std::make_shared<std::vector<std::shared_ptr<GroupObjectBlueprint>>>();
    for (const auto& b : m_shapeBlueprint->groupObjects)
        objects->push_back(std::shared_ptr<GroupObjectBlueprint>(b->clone()));
    if (SequenceShapes* sequences = SequenceShapes::installed()) {
        // The sequences' own creation: the map's selection is cleared, the
        // face gets its group objects and is then the one selected shape (a
        // new player is the one "Attach" and the properties act on).
        sequences->addMappingGeoObjectFromBlueprint(m_mappingId, *m_shapeBlueprint, m_groupAssignment, created,
                                                    objects);
        return;
    }
    // Without sequences nothing else clears the map's selection, so it is done here before the
    // face is added.
    MappingManager* maps = MappingManager::instance();
    maps->setAllSelected(m_mappingId, false, false);
    maps->addObjectFromBlueprint(created, m_mappingId, *m_shapeBlueprint);
}

void CreateFaceAction::doUndo(const Completion& done)
{
    // With a null id there is no face to remove; onRemoved and done run all the same.
    if (MappingManager::exists() && !shapeId().isNull())
        MappingManager::instance()->removeMappingGeoObject(m_mappingId, shapeId());
    if (m_onRemoved)
        m_onRemoved();
    done();
}

} // namespace OV2
