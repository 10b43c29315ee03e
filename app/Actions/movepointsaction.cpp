#include "app/Actions/movepointsaction.h"

#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <algorithm>

namespace OV2 {

namespace {

void addOnce(std::vector<MappingGeoObjectID>& list, MappingGeoObjectID id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

} // namespace

MovePointsAction::MovePointsAction(MappingID mappingId, std::vector<MovedPointDesc> undoPoints,
                                   std::vector<MappingGeoObjectID> redoShapes, std::vector<MovedPointDesc> redoPoints,
                                   std::vector<MappingGeoObjectID> undoShapes)
    : MappingAction(mappingId)
    , m_undoPoints(std::move(undoPoints))
    , m_redoShapes(std::move(redoShapes))
    , m_redoPoints(std::move(redoPoints))
    , m_undoShapes(std::move(undoShapes))
{
}

std::vector<MappingGeoObjectID> MovePointsAction::shapesOfPoints(const std::vector<MovedPointDesc>& points)
{
    std::vector<MappingGeoObjectID> shapes;
    if (!MappingManager::exists())
        return shapes;
    MappingManager::instance()->applyToCurrentMapping([&](Mapping& map) {
        for (const MovedPointDesc& record : points)
            if (const MappingPoint* p = map.mappingPoint(record.point))
                for (MappingGeoObjectID id : p->mappingGeoObjectIDs())
                    addOnce(shapes, id);
    });
    return shapes;
}

std::vector<MappingGeoObjectID> MovePointsAction::selectedShapes()
{
    std::vector<MappingGeoObjectID> shapes;
    if (!MappingManager::exists())
        return shapes;
    MappingManager::instance()->applyToCurrentMapping([&](Mapping& map) {
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            addOnce(shapes, shape->id());
    });
    return shapes;
}

void MovePointsAction::doRedo(const Completion& done)
{
    place(m_redoPoints, m_redoShapes, done);
}

void MovePointsAction::doUndo(const Completion& done)
{
    place(m_undoPoints, m_undoShapes, done);
}

void MovePointsAction::place(const std::vector<MovedPointDesc>& points, const std::vector<MappingGeoObjectID>& shapes,
                             const Completion& done) const
{
    if (!MappingManager::exists()) {
        done();
        return;
    }
    // The manager reports and skips a point that has gone since the action
    // was built, and calls the completion once every other point is placed
    // on the render side (at once for an empty list or an unknown map).
    MappingManager::instance()->setPositionAndFineMagnetListOfPointsIfNotLocked(m_mappingId, points, shapes, done);
}

} // namespace OV2
