/*
 * Turns shapes in two stages: an inner MovePointsAction separates the points shared with shapes
 * that stay, then the map manager rotates the shapes. The constructor prepares the split records
 * from the map as it stands, so the action has to be made in the state its first redo will run in.
 * Redo splits and then rotates, while undo rotates by the opposite angle and then undoes the
 * split; each stage starts from the completion of the one before.
 */
#include "app/Actions/rotateaction.h"

#include "app/Actions/undoredostack.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <algorithm>

namespace OV2 {

RotateAction::RotateAction(MappingID mappingId, std::list<MappingGeoObjectID> shapes, Coordinates center, float angle)
    : MappingAction(mappingId)
    , m_shapes(std::move(shapes))
    , m_center(center)
    , m_angle(angle)
{
    std::vector<MovedPointDesc> redo;
    const std::vector<MappingGeoObjectID> turned(m_shapes.begin(), m_shapes.end());
    Mapping* map = MappingManager::exists() ? MappingManager::instance()->mapping(mappingId) : nullptr;
    if (map) {
        for (MappingGeoObjectID id : turned) {
            const MappingGeoObject* shape = map->mappingGeoObject(id);
            if (!shape)
                continue;
            for (const MappingPoint* p : shape->points()) {
                // Turned shapes can share a point, and it must be recorded once only. The first
                // shape that lists it supplies the record.
                if (std::any_of(redo.begin(), redo.end(), [p](const MovedPointDesc& d) { return d.point == p->handleId; }))
                    continue;
                const std::vector<MappingGeoObjectID> holders = p->mappingGeoObjectIDs();
                // With shapes A and B turned, a point held by A, B and C counts as shared outside
                // because C stays, and gets a new identifier for the split. A point held by A and
                // B alone keeps an empty one.
                const bool sharedOutside = std::any_of(holders.begin(), holders.end(), [&](MappingGeoObjectID h) {
                    return std::find(turned.begin(), turned.end(), h) == turned.end();
                });
                MovedPointDesc d;
                d.point = p->handleId;
                d.position = p->coordinates();
                d.splitID = sharedOutside ? MappingManager::instance()->generateHandleID(mappingId) : HandleID();
                readCenterPointAnimationRange(d.animationLeft, d.animationRight, mappingId, d.point);
                redo.push_back(d);
            }
        }
    }
    std::vector<MovedPointDesc> undo;
    for (const MovedPointDesc& d : redo) {
        MovedPointDesc u = d;
        // The undo record names the split identifier as its magnet target, so that undo joins the
        // two points again. For a point that was not split this is the empty identifier.
        u.magnetTarget = d.splitID;
        readCenterPointAnimationRange(u.animationLeft, u.animationRight, mappingId, u.point);
        undo.push_back(u);
    }
    m_splitPoints = std::make_unique<MovePointsAction>(mappingId, std::move(undo), turned, std::move(redo),
                                                       std::vector<MappingGeoObjectID>());
    m_splitPoints->setSwitchToTarget(false);
}

void RotateAction::doRedo(const Completion& done)
{
    const MappingID mapping = m_mappingId;
    const std::vector<MappingGeoObjectID> shapes(m_shapes.begin(), m_shapes.end());
    const Coordinates center = m_center;
    const float angle = m_angle;
    // The rotation waits for the split to complete; started earlier, it could still drag points
    // that the other shapes hold.
    m_splitPoints->redo([mapping, shapes, center, angle, done] {
        if (!MappingManager::exists()) {
            done();
            return;
        }
        MappingManager::instance()->rotateMappingGeoObjects(mapping, shapes, center, angle, done);
    });
}

void RotateAction::doUndo(const Completion& done)
{
    if (!MappingManager::exists()) {
        done();
        return;
    }
    const std::vector<MappingGeoObjectID> shapes(m_shapes.begin(), m_shapes.end());
    MovePointsAction* split = m_splitPoints.get();
    // The shapes must be turned back first, so that the split points meet at their old places
    // before they are joined. The action has to outlive the rotation, since the callback uses its
    // inner action.
    MappingManager::instance()->rotateMappingGeoObjects(m_mappingId, shapes, m_center, -m_angle,
                                                        [split, done] { split->undo(done); });
}

void pushRotateAction(MappingID mappingId, std::list<MappingGeoObjectID> shapes, Coordinates center, float angle)
{
    if (!UndoRedoStack::exists() || shapes.empty())
        return;
    UndoRedoStack::instance()->pushAction(
        std::make_unique<RotateAction>(mappingId, std::move(shapes), center, angle));
}

} // namespace OV2
