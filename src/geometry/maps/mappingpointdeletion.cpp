/*
 * Takes vertices and their tangents out of curves and later puts them back from the records
 * written on the way. collectPointsToDelete turns the map's selection into handles to delete and
 * tangents to fold; deletePoints takes both lists, records the vertices, removes them from map and
 * geometry, then folds the tangents. restoreDeletedPoints reads the same shared records and
 * reinserts vertices through the map's insertPoint, finishing in callbacks. The records tie the
 * two halves together: they hold identifiers, positions and the previous vertex as these were
 * before any removal.
 */
#include "src/geometry/maps/mappingpointdeletion.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmeasures.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/piececountdown.h"

#include <QDebug>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mappingpointdeletion"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "MappingPointDeletion", text)
// The text has to be a string literal, because QStringLiteral does not take a runtime string.
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

} // namespace

MappingPointDeletion::MappingPointDeletion(Mapping& map)
    : m_map(map)
{
}

namespace {

// The shape's two tangents of a vertex, incoming first.
std::pair<MappingPoint*, MappingPoint*> tangentsInShape(const MappingPoint& vertex, MappingGeoObjectID shape)
{
    // A tangent counts for the shape when its single handle belongs to that shape. A vertex shared
    // by two curves can carry four tangents, of which two match here. The order comes straight
    // from tangents(), so the incoming tangent must have been added first. A slot stays null when
    // fewer than two match, and callers test for that.
    MappingPoint* found[2] = {nullptr, nullptr};
    int n = 0;
    for (MappingPoint* t : vertex.tangents())
        if (n < 2 && t->handles().size() == 1 && t->handles().front().mappingGeoObjectId == shape)
            found[n++] = t;
    return {found[0], found[1]};
}

// A curve keeps at least three vertices and its centre.
constexpr int minimumCurveHandles = 10;

} // namespace

// Changes nothing in the map. Vertices become handle triples per curve, selected tangents become
// fold records. The vertex pass must run before the fold pass, since it strikes tangents from the
// fold list that leave with their vertex.
void MappingPointDeletion::collectPointsToDelete(std::vector<MappingHandle>& handles,
                                                 std::vector<RemovedTangentRecord>& tangents) const
{
    // Tables keyed by shape, in the order shapes are first met.
    std::vector<std::pair<MappingGeoObjectID, std::vector<MappingHandle>>> candidates;
    std::vector<std::pair<MappingGeoObjectID, std::vector<HandleID>>> tangentCandidates;
    // The returned reference points into the vector's storage and dies with the next emplace_back,
    // so use it before asking for another shape.
    const auto candidatesOf = [&candidates](MappingGeoObjectID id) -> std::vector<MappingHandle>& {
        for (auto& entry : candidates)
            if (entry.first == id)
                return entry.second;
        candidates.emplace_back(id, std::vector<MappingHandle>());
        return candidates.back().second;
    };
    const auto tangentCandidatesOf = [&tangentCandidates](MappingGeoObjectID id) -> std::vector<HandleID>& {
        for (auto& entry : tangentCandidates)
            if (entry.first == id)
                return entry.second;
        tangentCandidates.emplace_back(id, std::vector<HandleID>());
        return tangentCandidates.back().second;
    };
    for (MappingPoint* p : m_map.m_selectedMappingPoints) {
        if (p->kind() == MappingPointKind::Tangent) {
            for (const MappingHandle& h : p->handles()) {
                std::vector<HandleID>& list = tangentCandidatesOf(h.mappingGeoObjectId);
                const MappingGeoObject* s = m_map.mappingGeoObject(h.mappingGeoObjectId);
                if (s && s->isCurve() && !s->locked())
                    list.push_back(p->handleId);
            }
            continue;
        }
        if (p->kind() != MappingPointKind::Vertex)
            continue;
        // A shared vertex that lies in a selected, unlocked shape is offered for its selected
        // shapes alone. As selected shapes are dropped further down, such a vertex also stays in
        // the unselected curves it belongs to.
        bool inSelectedShape = false;
        for (const MappingHandle& h : p->handles())
            if (const MappingGeoObject* s = m_map.mappingGeoObject(h.mappingGeoObjectId);
                s && s->selected() && !s->locked())
                inSelectedShape = true;
        for (const MappingHandle& h : p->handles()) {
            const MappingGeoObject* s = m_map.mappingGeoObject(h.mappingGeoObjectId);
            if (!s || !s->isCurve() || (inSelectedShape && !s->selected()))
                continue;
            const auto [in, out] = tangentsInShape(*p, s->id());
            if (!in || !out)
                continue;
            std::vector<MappingHandle>& list = candidatesOf(s->id());
            // Three entries go in per vertex: incoming tangent, vertex, outgoing tangent. The size
            // check below counts on this, as it compares the list's length with the curve's handle
            // count.
            list.push_back(in->handles().front());
            list.push_back(h);
            list.push_back(out->handles().front());
        }
    }
    for (const auto& [id, list] : candidates) {
        const MappingGeoObject* s = m_map.mappingGeoObject(id);
        if (s->selected())
            continue;
        // Stays 0 when the geometry cannot be had, which makes the difference below negative or
        // zero and so skips the shape.
        int count = 0;
        {
            ThreadAwareLocker guard;
            if (GeoObject* geo = s->lockedGeoObject(guard))
                count = int(geo->handleOrder().size());
        }
        // All or nothing per curve: if too little would remain, none of its vertices are deleted.
        // With 12 handles and one vertex chosen, 12 - 3 = 9 passes; with two chosen, 12 - 6 = 6 is
        // below 9 and the curve is skipped. Its selected tangents remain in the fold list in that
        // case.
        if (count - int(list.size()) < minimumCurveHandles - 1)
            continue;
        // This may append to tangentCandidates, which is fine while the loop walks candidates; the
        // same call inside the next loop would invalidate its iterators.
        std::vector<HandleID>& folded = tangentCandidatesOf(id);
        for (const MappingHandle& h : list) {
            if (!ov_verify(!h.geoHandleId.isNull(), MAPPING_MSG("Null HID")))
                continue;
            handles.push_back(h);
            // A tangent that goes with its vertex is not folded back.
            folded.erase(std::remove(folded.begin(), folded.end(), h.pointId), folded.end());
        }
    }
    for (const auto& [id, list] : tangentCandidates) {
        const MappingGeoObject* s = m_map.mappingGeoObject(id);
        if (!s || s->selected())
            continue;
        // Symmetry and position are read from the curve here, before deletePoints moves the
        // tangent onto its vertex. The guard is taken afresh for each tangent and held until its
        // values are copied.
        for (HandleID tangentId : list) {
            const MappingPoint* t = m_map.mappingPoint(tangentId);
            if (!t || t->handles().empty())
                continue;
            const HandleID handle = t->handles().front().geoHandleId;
            ThreadAwareLocker guard;
            auto* curve = dynamic_cast<Curve*>(s->lockedGeoObject(guard));
            if (!ov_verify(curve != nullptr && curve->hasHandle(handle), MAPPING_MSG("Did not found specified point")))
                continue;
            tangents.push_back({tangentId, curve->tangentsSymmetry(handle), curve->handleCoordinatesRef(handle)});
        }
    }
}

// Runs before the new vertex's own record is appended, so the latest vertex record is the one
// before it. Suppose vertex records sit at 1 and 4, and the one at 1 names the vertex now being
// recorded as its previous vertex: latest is 4, and record 1 gets link 4. The latest record itself
// is left out, so a single vertex record never gets a link. Links are positions in the vector,
// hence records must not be reordered.
void MappingPointDeletion::linkDeletedPointRecords(std::vector<DeletedPointDesc>& records, HandleID vertex) const
{
    int latest = -1;
    for (int i = int(records.size()) - 1; i >= 0; --i)
        if (!records[std::size_t(i)].tangentRecord) {
            latest = i;
            break;
        }
    if (latest < 0)
        return;
    for (int i = 0; i < int(records.size()); ++i)
        if (i != latest && records[std::size_t(i)].previousVertex == vertex)
            records[std::size_t(i)].link = latest;
}

// Works in three passes: write records, remove vertices, fold tangents. Returns the handles that
// removePoint reported as taken. Previous contents of the shared records are lost, even when
// handles is empty.
std::vector<MappingHandle> MappingPointDeletion::deletePoints(const SharedDeletedPoints& records,
                                                              const std::vector<MappingHandle>& handles,
                                                              const std::vector<RemovedTangentRecord>& tangents)
{
    records->clear();
    std::vector<MappingHandle> removed;
    GLManager* manager = Mapping::glManager();
    // Pointers gathered in the first pass for use in the second. A vertex shared by several curves
    // may appear once per curve with the same point, but its tangents differ each time.
    struct VertexRemoval
    {
        MappingHandle handle;
        MappingPoint* point;
        MappingGeoObject* shape;
        MappingPoint* in;
        MappingPoint* out;
    };
    std::vector<VertexRemoval> vertices;
    for (const MappingHandle& h : handles) {
        MappingPoint* point = m_map.mappingPoint(h.pointId);
        MappingGeoObject* shape = m_map.mappingGeoObject(h.mappingGeoObjectId);
        if (!ov_verify(point && shape, MAPPING_MSG("Point or shape to delete not found")))
            continue;
        DeletedPointDesc record;
        record.shape = shape->id();
        record.handle = h.geoHandleId;
        record.position = point->coordinates();
        record.tangentSymmetryMode = point->tangentSymmetryMode();
        // Tangent handles from the triple get a short record without pointIds. Restoring skips
        // these, because the vertex record already carries both tangents' identifiers and
        // positions.
        if (point->kind() == MappingPointKind::Tangent) {
            record.tangentRecord = true;
            records->push_back(record);
            continue;
        }
        const auto [in, out] = tangentsInShape(*point, shape->id());
        if (!ov_verify(in && out, MAPPING_MSG("Could not find tangent")))
            continue;
        record.pointIds = std::array<HandleID, 3>{in->handleId, point->handleId, out->handleId};
        record.geoHandles = std::array<HandleID, 3>{in->handles().front().geoHandleId, h.geoHandleId,
                                                    out->handles().front().geoHandleId};
        record.incomingTangentPosition = in->coordinates();
        record.outgoingTangentPosition = out->coordinates();
        // May name a vertex that is deleted in the same call. restoreDeletedPoints copes by
        // waiting until that vertex is back.
        record.previousVertex = shape->previousVertexId(point->handleId);
        if (!records->empty())
            linkDeletedPointRecords(*records, point->handleId);
        records->push_back(record);
        vertices.push_back({h, point, shape, in, out});
    }
    // Every record is written before anything leaves, so the records see the
    // shapes as they were.
    for (const VertexRemoval& v : vertices) {
        MappingPoint* point = v.point;
        MappingGeoObject* shape = v.shape;
        const std::list<MappingHandle> taken = shape->removePoint(point->handleId, false, v.handle);
        removed.insert(removed.end(), taken.begin(), taken.end());
        // The tangent is unhooked from its vertex, the selection and the point table before it is
        // freed, so none of them keeps a dangling pointer.
        for (MappingPoint* t : {v.in, v.out}) {
            point->removeTangent(t);
            m_map.removeFromSelection(t);
            m_map.m_mappingPoints.remove(t->handleId);
            delete t;
        }
        MappingHandle own = v.handle;
        ov_verify(point->removeHandle(own), MAPPING_MSG("Could not find specified handle for this point"));
        // A point still used by another shape lives on with its remaining handles. That also keeps
        // the pointer valid for a later entry of the same vertex; the point goes with its last
        // handle.
        if (point->handles().empty())
            m_map.deletePoint(point);
        else
            m_map.lockOrUnlockTangentsFromMappingPointSelectedState(point);
        // The views are gone first: the geometry may drop the handles at once.
        if (manager)
            manager->removeCurvePoint(shape->geoObjectId(), v.handle.geoHandleId);
    }
    // Selected tangents of curves that keep their vertex fold back onto it.
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    const auto all = [](MappingPoint*) { return true; };
    for (const RemovedTangentRecord& r : tangents) {
        // Looked up again by identifier rather than kept as a pointer, since the pass above has
        // freed points.
        MappingPoint* tangent = m_map.mappingPoint(r.tangent);
        if (!ov_verify(tangent != nullptr && tangent->kind() == MappingPointKind::Tangent, MAPPING_MSG("Not a tangent"))
            || !ov_verify(tangent->anchor() != nullptr && !tangent->handles().empty(),
                          MAPPING_MSG("Tangent is not linked to its point")))
            continue;
        MappingPoint* vertex = tangent->anchor();
        const GeoObjectID geo = tangent->handles().front().geoObjectId;
        // The vertex is set to free tangents in this curve first, so that pulling one tangent in
        // does not drag the opposite one along. Other curves sharing the vertex are not touched.
        if (manager)
            for (const MappingHandle& h : vertex->handles()) {
                const MappingGeoObject* shape = m_map.mappingGeoObject(h.mappingGeoObjectId);
                if (h.geoObjectId == geo && shape && shape->isCurve())
                    manager->setTangentMode(geo, h.geoHandleId, NO_TANGENT, [] {});
            }
        m_map.moveMappingPoint(tangent, vertex->coordinates(), true, accept, [] {});
        // The selection passes from the folded tangent to its vertex, which stays in the curve.
        m_map.setMappingPointSelected(tangent, false, false, all);
        m_map.setMappingPointSelected(vertex, true, false, all);
        tangent->setActive(false);
        m_map.setTangentsSymmetry(tangent->handleId, NO_TANGENT, false, false, [] {});
    }
    m_map.updateSelectedPointsBox();
    emit m_map.selectionChanged();
    emit m_map.mappingStateChanged();
    return removed;
}

// Reinserts vertices one by one and sets their tangents through chained callbacks. Completion gets
// the points made, in triples of incoming tangent, vertex and outgoing tangent, once every share
// of the countdown is returned. It is also called when nothing could be restored.
void MappingPointDeletion::restoreDeletedPoints(
    const SharedDeletedPoints& records, std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion)
{
    auto made = std::make_shared<std::vector<MappingPoint*>>();
    // Callbacks may run after the map is gone. Each one locks this flag before touching m_map,
    // while the countdown is served either way so that completion still runs.
    const std::weak_ptr<bool> alive = m_map.m_alive;
    // The loop's own share is given back once every record has been tried.
    const auto pending = PieceCountdown::create([this, alive, made, completion] {
        if (auto a = alive.lock(); a && *a) {
            m_map.updateSelectedPointsBox();
            emit m_map.mappingStateChanged();
        }
        if (completion)
            completion(made);
    });
    // Clears the marks of an earlier run, so the same records can be restored repeatedly.
    for (DeletedPointDesc& r : *records)
        r.restored = false;
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    // A vertex can come back once its previous vertex exists in the same shape. If B and C were
    // deleted after A, C names B and B names A: whatever the record order, B qualifies first, and
    // C is found by a later search.
    const auto restorable = [this](const DeletedPointDesc& r) {
        if (r.tangentRecord || r.restored || !r.pointIds)
            return false;
        const MappingPoint* previous = m_map.mappingPoint(r.previousVertex);
        return previous && previous->hasHandleForMappingGeoObject(r.shape);
    };
    for (;;) {
        const auto it = std::find_if(records->begin(), records->end(), restorable);
        if (it == records->end())
            break;
        DeletedPointDesc& r = *it;
        // Marked before the attempt, not after success. Otherwise a refused insertion would be
        // found again at once and the loop would not end.
        r.restored = true;
        Mapping::InsertedPoints points;
        if (!m_map.insertPoint(points, r.shape, r.previousVertex, r.position, *r.pointIds, r.geoHandles))
            continue;
        MappingPoint* tangents[2] = {points.incomingTangent, points.outgoingTangent};
        const Coordinates targets[2] = {r.incomingTangentPosition, r.outgoingTangentPosition};
        // A tangent that was recorded close to its vertex comes back inactive, one further out
        // than the threshold comes back active.
        for (int i = 0; i < 2; ++i)
            tangents[i]->setActive(mappingmeasures::distance(targets[i], r.position)
                                   > mappingmeasures::activeTangentDistance);
        made->insert(made->end(), {points.incomingTangent, points.vertex, points.outgoingTangent});
        // The callbacks keep identifiers and copied values instead of pointers or the record
        // reference, because points can vanish before they run.
        const HandleID tangentIds[2] = {points.incomingTangent->handleId, points.outgoingTangent->handleId};
        const int mode = r.tangentSymmetryMode;
        // One share per restored vertex. restoreMode gives it back on each of its paths, so every
        // branch of the chain below has to end there; a missed call would hold completion back.
        pending->add();
        // Named by its incoming tangent, the symmetry stays within the
        // record's shape even when the vertex came back into a shared point.
        // Free tangents first, so that placing one does not drag the other;
        // then the recorded symmetry.
        auto restoreMode = [this, alive, tangentIds, mode, pending] {
            if (auto a = alive.lock(); !a || !*a || !m_map.mappingPoint(tangentIds[0])) {
                pending->done();
                return;
            }
            m_map.setTangentsSymmetry(tangentIds[0], mode, false, false, [pending] { pending->done(); });
        };
        // The chain runs free mode, first tangent, second tangent, recorded mode. A tangent that
        // has vanished is passed over and the chain goes on with the next step.
        auto moveTangents = [this, alive, tangentIds, targets0 = targets[0], targets1 = targets[1], accept,
                             restoreMode] {
            if (auto a = alive.lock(); !a || !*a) {
                restoreMode();
                return;
            }
            auto second = [this, alive, tangentIds, targets1, accept, restoreMode] {
                MappingPoint* t = nullptr;
                if (auto a = alive.lock(); a && *a)
                    t = m_map.mappingPoint(tangentIds[1]);
                if (t)
                    m_map.moveMappingPoint(t, targets1, true, accept, restoreMode);
                else
                    restoreMode();
            };
            if (MappingPoint* t = m_map.mappingPoint(tangentIds[0]))
                m_map.moveMappingPoint(t, targets0, true, accept, second);
            else
                second();
        };
        m_map.setTangentsSymmetry(tangentIds[0], NO_TANGENT, false, false, moveTangents);
    }
    // Counts vertex records that never qualified, such as those whose previous vertex no longer
    // exists. A record whose insertion was tried and refused is marked restored and is not
    // counted.
    int lost = 0;
    for (const DeletedPointDesc& r : *records)
        if (!r.tangentRecord && !r.restored)
            ++lost;
    if (lost > 0)
        qWarning() << "Could not restore" << lost << "deleted point(s): their previous point is missing";
    pending->done();
}

} // namespace OV2
