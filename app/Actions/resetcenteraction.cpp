/*
 * Replaces a curve's custom centre with the centroid of its geometry, through three actions pushed
 * on the undo stack. resetCustomCenter checks the point, makes it the only selected one, reads its
 * present place and range for undo and works out the new ones for redo.
 * resetCustomCentersOfSelection gathers suitable centres from the selected shapes and calls it for
 * each. Without the map manager or the undo stack nothing is pushed.
 */
#include "app/Actions/resetcenteraction.h"

#include "app/Actions/movepointsaction.h"
#include "app/Actions/setmappingpointanimationmodeaction.h"
#include "app/Actions/undoredostack.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glcoordinates.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QCoreApplication>
#include <QDebug>

#include <memory>

namespace OV2 {

namespace {

// The curve whose custom centre the point is, when the point belongs to
// that curve alone.
MappingGeoObject* soleCurveOfCenter(Mapping& map, const MappingPoint& point)
{
    const std::vector<MappingGeoObjectID> holders = point.mappingGeoObjectIDs();
    if (holders.size() != 1)
        return nullptr;
    MappingGeoObject* shape = map.mappingGeoObject(holders.front());
    // Belonging to one curve is not enough: any other point of that curve is refused too, because
    // only its custom centre matches this pointer.
    if (!shape || shape->kind() != MappingGeoObjectKind::Curve || shape->customCenter() != &point)
        return nullptr;
    return shape;
}

} // namespace

bool resetCustomCenter(MappingID mappingId, HandleID centerPoint, bool standsAlone)
{
    if (!MappingManager::exists() || !UndoRedoStack::exists())
        return false;
    MappingManager* maps = MappingManager::instance();
    Mapping* map = maps->mapping(mappingId);
    // Each lookup falls through to null, so an unknown map, an unknown point and an unsuitable
    // point all end in the one refusal below.
    MappingPoint* point = map ? map->mappingPoint(centerPoint) : nullptr;
    MappingGeoObject* shape = point ? soleCurveOfCenter(*map, *point) : nullptr;
    if (!shape) {
        qInfo() << "Reset of the centre refused: action not allowed for magneted points or points that are not the "
                   "centre of one face";
        return false;
    }

    const std::list<MappingPoint*>& selected = map->selectedMappingPoints();
    if (!(selected.size() == 1 && selected.front() == point)) {
        maps->setAllSelected(mappingId, false, false);
        maps->setMappingPointSelected(mappingId, centerPoint, true, [](MappingPoint*) { return true; }, false);
    }

    MovedPointDesc undo;
    undo.point = centerPoint;
    undo.position = point->coordinates();
    readCenterPointAnimationRange(undo.animationLeft, undo.animationRight, mappingId, centerPoint);

    MovedPointDesc redo;
    redo.point = centerPoint;
    {
        // The guard lives only for this block, while the geometry is read, so it is gone before
        // the actions are made and pushed.
        ThreadAwareLocker guard;
        const GeoObject* geometry = shape->lockedGeoObject(guard);
        if (!dynamic_cast<const Curve*>(geometry)) {
            qWarning() << "Reset of the centre refused: the face has no curve";
            return false;
        }
        redo.position = geometry->centroid();
    }
    // The range reaches d to either side of the centroid on both axes: a centroid of (0.5, 0.5)
    // with d at (0.1, 0.2) gives (0.4, 0.3) to (0.6, 0.7).
    const Coordinates d = pixelToGl(glm::vec2(100.0f, 100.0f));
    redo.animationLeft = redo.position - d;
    redo.animationRight = redo.position + d;

    auto fixX = std::make_unique<SetMappingPointAnimationModeAction>(mappingId, centerPoint, 0, 0);
    auto fixY = std::make_unique<SetMappingPointAnimationModeAction>(mappingId, centerPoint, 1, 0);
    auto move = std::make_unique<MovePointsAction>(mappingId, std::vector<MovedPointDesc>{undo},
                                                   std::vector<MappingGeoObjectID>(),
                                                   std::vector<MovedPointDesc>{redo},
                                                   std::vector<MappingGeoObjectID>());
    // Only the first action pushed carries the caller's flag; the other two never stand alone,
    // which keeps all three in one undo step.
    fixX->setStandsAlone(standsAlone);
    fixY->setStandsAlone(false);
    move->setStandsAlone(false);
    // The point panel refreshes from the manager's selection signal.
    auto refresh = [] {
        if (MappingManager::exists())
            emit MappingManager::instance()->selectionChanged();
    };
    QObject::connect(move.get(), &UndoRedoAction::actionDone, qApp, refresh);
    QObject::connect(move.get(), &UndoRedoAction::actionUndone, qApp, refresh);

    UndoRedoStack* stack = UndoRedoStack::instance();
    stack->pushAction(std::move(fixX));
    stack->pushAction(std::move(fixY));
    stack->pushAction(std::move(move));
    return true;
}

int resetCustomCentersOfSelection(MappingID mappingId)
{
    if (!MappingManager::exists())
        return 0;
    // Identifiers are gathered before any reset, because resetCustomCenter changes the map's
    // selection, which the loop below reads.
    std::vector<HandleID> centres;
    MappingManager::instance()->applyToMapping(mappingId, [&](Mapping& map) {
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects()) {
            if (shape->kind() != MappingGeoObjectKind::Curve || shape->locked() || !shape->hasCustomCenter())
                continue;
            const MappingPoint* centre = shape->customCenter();
            if (centre && centre->mappingGeoObjectIDs().size() == 1)
                centres.push_back(centre->handleId);
        }
    });
    int count = 0;
    // The flag stays true until one reset succeeds: if the first of three centres is refused, the
    // second opens the undo step and the third joins it.
    for (HandleID id : centres)
        if (resetCustomCenter(mappingId, id, count == 0))
            ++count;
    return count;
}

} // namespace OV2
