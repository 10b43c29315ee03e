/*
 * Puts a set of map points into one of two stored states and, after an undo or a later redo, has
 * the curves through them sampled again. Redo and undo share one placing routine and differ in the
 * point and shape lists they hand it; the step's completion runs once the map manager has placed
 * the points. The static collectors read the map of the edited sequence, so what they return fits
 * an action only if it is built for that same map.
 */
#include "app/Actions/movepointsaction.h"

#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <algorithm>

namespace OV2 {

namespace {

// The list keeps the order of first appearance, so adding 4, 7, 4 gives 4, 7.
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
    // The list is returned right after this call, so the code relies on the callback having run by
    // then. A record whose point is no longer in the map adds no shapes.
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
    // The completion may outlive the action: it holds copies only.
    const bool refresh = m_undoneOnce;
    place(m_redoPoints, m_redoShapes, [refresh, map = m_mappingId, points = m_redoPoints, done] {
        if (refresh)
            refreshCurvesOfPoints(map, points);
        done();
    });
}

void MovePointsAction::doUndo(const Completion& done)
{
    // Set before the points are placed, so a redo started from the completion already sees it.
    m_undoneOnce = true;
    place(m_undoPoints, m_undoShapes, [map = m_mappingId, points = m_undoPoints, done] {
        refreshCurvesOfPoints(map, points);
        done();
    });
}

void MovePointsAction::refreshCurvesOfPoints(MappingID mappingId, const std::vector<MovedPointDesc>& points)
{
    GLManager* manager = Mapping::glManager();
    if (!manager || !MappingManager::exists())
        return;
    std::vector<GeoObjectID> curves;
    // The curves are gathered first and resampled after the map access has ended. Two moved points
    // on one curve, or two handles of one point on it, still give a single resampling.
    MappingManager::instance()->applyToMapping(mappingId, [&](Mapping& map) {
        for (const MovedPointDesc& record : points)
            if (const MappingPoint* p = map.mappingPoint(record.point))
                for (const MappingHandle& h : p->handles())
                    if (!h.geoObjectId.isNull() && std::find(curves.begin(), curves.end(), h.geoObjectId) == curves.end())
                        curves.push_back(h.geoObjectId);
    });
    for (GeoObjectID id : curves)
        manager->recomputeCurveSegments(id);
}

void MovePointsAction::place(const std::vector<MovedPointDesc>& points, const std::vector<MappingGeoObjectID>& shapes,
                             const Completion& done) const
{
    // The completion runs even though nothing moves, so whoever waits for this step is not left
    // waiting.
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
