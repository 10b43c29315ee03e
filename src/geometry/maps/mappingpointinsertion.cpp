/*
 * Inserts one vertex with its two tangents into an existing curve, first in the geometry and then
 * in the map. insertPoint asks the GL manager for the new handles and blocks until the answer
 * arrives or the timeout passes. A shared wait record carries the answer across threads and
 * settles whether the caller or the late answer deals with the handles. After a good answer the
 * mapping points are created under requested identifiers where given, merged into an existing
 * point if the vertex identifier is taken, and selected.
 */
#include "src/geometry/maps/mappingpointinsertion.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mappingpointinsertion"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "MappingPointInsertion", text)
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

} // namespace

MappingPointInsertion::MappingPointInsertion(Mapping& map)
    : m_map(map)
{
}

namespace {

// One timeout for all insertions, 5000 ms until setWaitTimeout changes it. It is atomic, and
// insertPoint reads it when its wait begins.
std::atomic<long long>& insertionTimeoutMs()
{
    static std::atomic<long long> ms{5000};
    return ms;
}

// Shared between the waiting GUI thread and the render-side answer.
struct InsertionWait
{
    // Guards the fields below while both sides are active. The record is held by shared_ptr, since
    // a late answer can outlive the call that asked for it.
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool abandoned = false;
    HandleID in, vertex, out;
};

} // namespace

void MappingPointInsertion::setWaitTimeout(std::chrono::milliseconds timeout)
{
    insertionTimeoutMs() = timeout.count();
}

// Both optional triples are ordered incoming tangent, vertex, outgoing tangent. Every false return
// lies before the first createMappingPoint, so a failed call leaves result reset and adds no
// mapping points.
bool MappingPointInsertion::insertPoint(Mapping::InsertedPoints& result, MappingGeoObjectID shapeId,
                                        HandleID previousVertex, Coordinates position,
                                        const std::optional<Mapping::HandleTriple>& requestedPointIds,
                                        const std::optional<Mapping::HandleTriple>& requestedGeoHandles)
{
    result = Mapping::InsertedPoints();
    MappingGeoObject* shape = m_map.mappingGeoObject(shapeId);
    MappingPoint* previous = m_map.mappingPoint(previousVertex);
    if (!ov_verify(shape && shape->isCurve(), MAPPING_MSG("Can only insert a point into an existing curve"))
        || !ov_verify(previous != nullptr, MAPPING_MSG("Previous point not found"))
        || !ov_verify(previous->kind() != MappingPointKind::Tangent, MAPPING_MSG("Should not be a tangent")))
        return false;
    const std::vector<MappingPoint*>& sequence = shape->points();
    const auto at = std::find(sequence.begin(), sequence.end(), previous);
    if (!ov_verify(at != sequence.end(), MAPPING_MSG("Previous point not found"))
        || !ov_verify(previous->hasHandleForMappingGeoObject(shapeId), MAPPING_MSG("Previous HandleID not found")))
        return false;
    const HandleID previousGeoHandle = previous->handleForMappingGeoObject(shapeId).geoHandleId;
    GLManager* manager = Mapping::glManager();
    if (!ov_verify(manager != nullptr, MAPPING_MSG("No GL manager to insert a point")))
        return false;

    RequestedPointIds requested;
    if (requestedGeoHandles) {
        requested.firstTangent = (*requestedGeoHandles)[0];
        requested.point = (*requestedGeoHandles)[1];
        requested.secondTangent = (*requestedGeoHandles)[2];
        requested.given = true;
    }
    // The answer touches only the wait record; a late answer (the GUI gave
    // up) takes its handles out of the curve again without waiting on anyone.
    auto wait = std::make_shared<InsertionWait>();
    const GeoObjectID geo = shape->geoObjectId();
    manager->insertCurvePoint(
        [wait, manager, geo](HandleID in, HandleID vertex, HandleID out) {
            bool abandoned = false;
            {
                // Setting done and reading abandoned under one lock makes the outcome clear-cut:
                // either the waiter sees done, or this answer sees abandoned. With a 5000 ms
                // limit, an answer after 5200 ms finds abandoned set and removes its vertex again.
                std::lock_guard<std::mutex> lock(wait->mutex);
                wait->in = in;
                wait->vertex = vertex;
                wait->out = out;
                wait->done = true;
                abandoned = wait->abandoned;
            }
            wait->condition.notify_all();
            if (abandoned && !vertex.isNull())
                GuiThreadPoster::post([manager, geo, vertex] {
                    // The posted call may run after the manager was replaced, so the captured
                    // pointer is compared before it is used.
                    if (Mapping::glManager() == manager)
                        manager->removeCurvePoint(geo, vertex);
                });
        },
        geo, previousGeoHandle, position, requested);
    bool answered = false;
    {
        // The mutex is first taken here, after the request was sent, so an answer given during
        // insertCurvePoint itself cannot deadlock; the predicate then holds at once.
        std::unique_lock<std::mutex> lock(wait->mutex);
        answered = wait->condition.wait_for(lock, std::chrono::milliseconds(insertionTimeoutMs().load()),
                                            [&] { return wait->done; });
        if (!answered)
            wait->abandoned = true;
    }
    if (!ov_verify(answered, MAPPING_MSG("Timed out waiting for the curve to insert a point")))
        return false;
    // Read without the lock: the handles were written before done was seen under the mutex, and
    // the answer does not write them again.
    if (wait->vertex.isNull() || wait->in.isNull() || wait->out.isNull()) {
        qWarning() << "The curve refused a point after vertex" << previousVertex.value();
        return false;
    }

    // Skips the previous vertex and its outgoing tangent. With the previous vertex at position 4,
    // the new points go to 6, 7 and 8. Computed before the points are created, as their insertion
    // may invalidate the iterator.
    const int index = int(at - sequence.begin()) + 2;
    HandleID wantedIn, wantedVertex, wantedOut;
    if (requestedPointIds) {
        wantedIn = (*requestedPointIds)[0];
        wantedVertex = (*requestedPointIds)[1];
        wantedOut = (*requestedPointIds)[2];
    }
    // The identifier is taken when the vertex survived in another shape. The new vertex is then
    // created without a requested identifier and merged into the existing point below.
    const bool vertexIdInUse = !wantedVertex.isNull() && m_map.m_mappingPoints.contains(wantedVertex);
    MappingPoint* in = m_map.createMappingPoint(shape, wait->in, index, MappingPointKind::Tangent, wantedIn);
    MappingPoint* vertex = m_map.createMappingPoint(shape, wait->vertex, index + 1, MappingPointKind::Vertex,
                                              vertexIdInUse ? HandleID() : wantedVertex);
    MappingPoint* out = m_map.createMappingPoint(shape, wait->out, index + 2, MappingPointKind::Tangent, wantedOut);
    in->setActive(false);
    out->setActive(false);
    // Incoming first: code that picks a vertex's tangents for a shape relies on this order.
    vertex->addTangent(in);
    vertex->addTangent(out);
    if (vertexIdInUse) {
        const HandleID absorbed = vertex->handleId;
        m_map.connectMappingPoints(wantedVertex, absorbed);
        // Once the merge has absorbed the new point, the old pointer must not be used any more, so
        // the surviving point takes its place for selection and result.
        if (!m_map.m_mappingPoints.contains(absorbed))
            vertex = m_map.m_mappingPoints.at(wantedVertex);
    }
    m_map.setMappingGeoObjectSelected(shapeId, false, true, true);
    if (!vertex->selected)
        m_map.setMappingPointSelected(vertex, true, false, [](MappingPoint*) { return true; });
    m_map.updateSelectedPointsBox();
    emit m_map.mappingStateChanged();
    result.incomingTangent = in;
    result.vertex = vertex;
    result.outgoingTangent = out;
    return true;
}

} // namespace OV2
