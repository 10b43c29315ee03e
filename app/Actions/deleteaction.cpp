/*
 * Deletes shapes, points and tangent handles of one map and rebuilds them in stages. Redo removes
 * the shapes first, then calls deletePoints, which shares m_deletedPoints with the undo side. Undo
 * is a chain of completions, shapes, then points, then tangents, in which each stage starts from
 * the callback of the one before and an empty stage is passed over.
 */
#include "app/Actions/deleteaction.h"

#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

DeleteAction::DeleteAction(MappingID mappingId, Records objects)
    : DeleteAction(mappingId, std::move(objects), {}, {})
{
}

DeleteAction::DeleteAction(MappingID mappingId, Records objects, std::vector<MappingHandle> points,
                           std::vector<TangentPosition> tangents)
    : MappingAction(mappingId)
    , m_objectsToDelete(std::move(objects))
    , m_pointsToDelete(std::move(points))
    , m_tangentsToDelete(std::move(tangents))
{
}

DeleteAction::Records DeleteAction::selectedUnlockedShapes(MappingID mappingId)
{
    Records out;
    if (!MappingManager::exists())
        return out;
    // Identifiers are gathered inside the callback and the records are built after it, so no
    // record is constructed while the map is being visited. Of three selected shapes with one
    // locked, two records come out.
    std::vector<MappingGeoObjectID> ids;
    MappingManager::instance()->applyToMapping(mappingId, [&](Mapping& map) {
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            if (!shape->locked())
                ids.push_back(shape->id());
    });
    for (MappingGeoObjectID id : ids)
        out.push_back(std::make_unique<ObjectToDelete>(mappingId, id));
    return out;
}

void DeleteAction::doRedo(const Completion& done)
{
    if (MappingManager::exists()) {
        for (const auto& record : m_objectsToDelete)
            record->removeObject(m_mappingId);
        if (!m_pointsToDelete.empty() || !m_tangentsToDelete.empty())
            MappingManager::instance()->deletePoints(m_mappingId, m_deletedPoints, m_pointsToDelete,
                                                     m_tangentsToDelete);
    }
    done();
}

void DeleteAction::restorePointsAndTangents(const Completion& done)
{
    // The step gets its own copies because it may run after this method has returned.
    MappingID mapping = m_mappingId;
    const std::vector<TangentPosition> tangents = m_tangentsToDelete;
    auto tangentStep = [mapping, tangents, done] {
        if (tangents.empty() || !MappingManager::exists()) {
            done();
            return;
        }
        MappingManager::instance()->setTangentPositions(mapping, tangents, done);
    };
    // With no recorded points, as after deleting just shapes, the tangents still get their turn.
    if (m_deletedPoints->empty() || !MappingManager::exists()) {
        tangentStep();
        return;
    }
    MappingManager::instance()->restoreDeletedPoints(
        m_mappingId, m_deletedPoints, [tangentStep](std::shared_ptr<std::vector<MappingPoint*>>) { tangentStep(); });
}

void DeleteAction::doUndo(const Completion& done)
{
    if (m_objectsToDelete.empty()) {
        restorePointsAndTangents(done);
        return;
    }
    // These pointers are borrowed: m_objectsToDelete keeps the ownership, so the action must live
    // until the rebuild has finished.
    std::vector<ObjectToDelete*> records;
    for (const auto& r : m_objectsToDelete)
        records.push_back(r.get());
    // The map numbers the shapes as their records ask; the records follow
    // whatever they got so that the next redo removes the rebuilt shapes.
    rebuildObjects(
        m_mappingId, records,
        [](MappingGeoObjectID id, ObjectToDelete* record) {
            // A shape that was not rebuilt leaves its record with the identifier it had.
            if (!id.isNull())
                record->setShapeId(id);
        },
        [this, done] { restorePointsAndTangents(done); });
}

} // namespace OV2
