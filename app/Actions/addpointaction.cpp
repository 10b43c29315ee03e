#include "app/Actions/addpointaction.h"

#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

namespace OV2 {

AddPointAction::AddPointAction(MappingID mappingId, MappingGeoObjectID shape, HandleID previousPoint,
                               Coordinates position)
    : MappingAction(mappingId)
    , m_shapeId(shape)
    , m_previousPointId(previousPoint)
    , m_position(position)
{
}

void AddPointAction::doRedo(const Completion& done)
{
    if (!MappingManager::exists()) {
        done();
        return;
    }
    MappingManager* maps = MappingManager::instance();
    Mapping::InsertedPoints made;
    // Later redos insert again under the identifiers of the first one, so
    // that the curve (and its centre) come out as the first time.
    const bool first = m_createdPoints.empty();
    const bool inserted = first ? maps->insertPoint(m_mappingId, made, m_shapeId, m_previousPointId, m_position)
                                : maps->insertPoint(m_mappingId, made, m_shapeId, m_previousPointId, m_position,
                                                    m_pointIds, m_geoHandles);
    m_createdPoints.clear();
    if (inserted && made.vertex && made.incomingTangent && made.outgoingTangent && !made.vertex->handles().empty()) {
        // The vertex's handle stands for its tangents too: removing it
        // takes the three points away.
        m_createdPoints.push_back(made.vertex->handles().front());
        m_createdVertex = made.vertex->handleId;
        if (first) {
            m_pointIds = Mapping::HandleTriple {made.incomingTangent->handleId, made.vertex->handleId,
                                                made.outgoingTangent->handleId};
            m_geoHandles = Mapping::HandleTriple {
                made.incomingTangent->handleForMappingGeoObject(m_shapeId).geoHandleId,
                made.vertex->handleForMappingGeoObject(m_shapeId).geoHandleId,
                made.outgoingTangent->handleForMappingGeoObject(m_shapeId).geoHandleId};
        }
    }
    done();
}

void AddPointAction::doUndo(const Completion& done)
{
    if (MappingManager::exists() && !m_createdPoints.empty())
        MappingManager::instance()->deletePoints(m_mappingId, m_deletedPoints, m_createdPoints);
    done();
}

} // namespace OV2
