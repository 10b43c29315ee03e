/*
 * Moves points, joins two into one and splits a shared one, keeping the point's parameters, its
 * render-side handles and the shapes' references to it in step. A move pushes the position to the
 * parameters at once, posts it to the render side handle by handle, and ends through a countdown
 * whose last piece runs the caller's completion. Each move stamps its point with a new generation
 * and a join clears the stamp, so a late answer cannot override newer work. A list of moves is
 * split first, then moved with tangents last, each join following its point's move.
 */
#include "src/geometry/maps/mappingpointmover.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/piececountdown.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <QDebug>

#include <algorithm>
#include <memory>
#include <vector>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mappingpointmover"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "MappingPointMover", text)
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

} // namespace

MappingPointMover::MappingPointMover(Mapping& map)
    : m_map(map)
{
}

bool MappingPointMover::moveMappingPoint(MappingPoint* point, Coordinates position, bool force,
                                         const Mapping::MoveFilter& filter, std::function<void()> completion)
{
    return movePoint(point, position, force, filter, std::move(completion), true);
}

// Returns false only when the lock or the filter refuses the move; the completion runs then too.
// With force neither is consulted, and an empty filter accepts the point.
bool MappingPointMover::movePoint(MappingPoint* point, Coordinates position, bool force,
                                  const Mapping::MoveFilter& filter, std::function<void()> completion,
                                  bool refreshOnEach)
{
    if (!force && (point->locked || (filter && !filter(point, position, force)))) {
        completion();
        return false;
    }
    point->pushCoordinatesToParameters(position);

    // The answers arrive later, when the map or the point may be gone. The closure therefore holds
    // the map's liveness flag weakly and the point by id, and looks both up again.
    const std::weak_ptr<bool> alive = m_map.m_alive;
    const HandleID pointId = point->handleId;
    const quint64 generation = ++m_map.m_nextMoveGeneration;
    point->moveGeneration = generation;
    // Once the map is gone the caller's chain still ends, once.
    auto finish = [this, alive, pointId, generation, position, refreshOnEach, completion = std::move(completion)] {
        if (auto a = alive.lock(); a && *a) {
            MappingPoint* p = m_map.mappingPoint(pointId);
            // Only the newest move may settle the position. If moves 7 and 8 overlap, the end of 7
            // finds 8 stamped on the point and leaves it alone; the end of 8 clears the stamp and
            // pushes its position again if the coordinates have changed meanwhile.
            if (p && p->moveGeneration == generation) {
                p->moveGeneration = 0;
                if (p->coordinates() != position)
                    p->pushCoordinatesToParameters(position);
            }
            if (refreshOnEach)
                m_map.updateSelectedPointsBox();
        }
        completion();
    };
    GLManager* manager = Mapping::glManager();
    std::vector<MappingHandle> targets;
    if (manager && m_map.m_mappingPoints.contains(point->handleId))
        for (const MappingHandle& h : point->handles())
            if (m_map.m_mappingGeoObjects.contains(h.mappingGeoObjectId))
                targets.push_back(h);
    // Counts only what is posted, so the completion always runs.
    const auto countdown = PieceCountdown::create(std::move(finish), int(targets.size()) + 1);
    const auto pieceDone = PieceCountdown::piece(countdown);
    for (const MappingHandle& h : targets)
        manager->setHandleCoordinates(h.geoObjectId, h.geoHandleId, position,
                                      [pieceDone] { GuiThreadPoster::deliver(pieceDone); });
    if (refreshOnEach)
        emit m_map.mappingStateChanged();
    // Gives back the one extra piece, which keeps the countdown from reaching zero while handles
    // are still being posted. With 3 targets it starts at 4; with none it starts at 1 and this
    // call ends the move.
    countdown->done();
    return true;
}

// The survivor keeps its id but takes over the absorbed point's place, lock state, handles and
// tangents. A refused pair is left as it was.
void MappingPointMover::connectMappingPoints(HandleID survivorId, HandleID absorbedId)
{
    MappingPoint* survivor = m_map.mappingPoint(survivorId);
    MappingPoint* absorbed = m_map.mappingPoint(absorbedId);
    if (!survivor || !absorbed) {
        qWarning() << "Point to magnet does not exist";
        return;
    }
    if (survivor == absorbed || !absorbed->canMergeWith(*survivor)) {
        qWarning() << "Points are not connectibles !";
        return;
    }
    const std::vector<MappingHandle> survivorOwn(survivor->handles().begin(), survivor->handles().end());
    // A centre's shapes are found through the absorbed point's handles, so this must run before
    // the loop below takes those away. For the other kinds every shape is asked, after handles and
    // tangents have moved.
    if (absorbed->kind() == MappingPointKind::Center)
        for (MappingGeoObject* shape : m_map.m_mappingGeoObjects)
            if (absorbed->hasHandleForMappingGeoObject(shape->id()))
                shape->replacePoint(absorbed, survivor);
    // Iterates over a copy because removeHandle changes the list. Each handle is addressed to the
    // survivor and marked unregistered before addHandle gets it.
    for (const MappingHandle& h : std::vector<MappingHandle>(absorbed->handles().begin(), absorbed->handles().end())) {
        absorbed->removeHandle(h);
        MappingHandle moved = h;
        moved.registered = false;
        moved.pointId = survivor->handleId;
        survivor->addHandle(moved);
    }
    for (MappingPoint* t : std::vector<MappingPoint*>(absorbed->tangents().begin(), absorbed->tangents().end())) {
        absorbed->removeTangent(t);
        survivor->addTangent(t);
    }
    const Coordinates where = absorbed->coordinates();
    // A move of either point still under way no longer decides where the
    // survivor ends.
    survivor->moveGeneration = 0;
    absorbed->moveGeneration = 0;
    survivor->pushCoordinatesToParameters(where);
    survivor->locked = absorbed->locked;
    // The survivor's own handles must follow it to the absorbed place.
    if (GLManager* manager = Mapping::glManager())
        for (const MappingHandle& h : survivorOwn)
            if (m_map.m_mappingGeoObjects.contains(h.mappingGeoObjectId))
                manager->setHandleCoordinates(h.geoObjectId, h.geoHandleId, where, [] {});
    if (absorbed->kind() != MappingPointKind::Center)
        for (MappingGeoObject* shape : m_map.m_mappingGeoObjects)
            shape->replacePoint(absorbed, survivor);
    m_map.deletePoint(absorbed);
    m_map.lockOrUnlockTangentsFromMappingPointSelectedState(survivor);
}

// The original point keeps its id and the shapes that move; the new point takes those that stay.
// Null means no split: a tangent, fewer than two handles, an unknown shape, or all handles on one
// side. This is settled before the map is changed.
MappingPoint* MappingPointMover::splitMappingPoint(MappingPoint* point,
                                                   const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
                                                   HandleID newId)
{
    if (point->handles().size() < 2 || point->kind() == MappingPointKind::Tangent)
        return nullptr;
    std::vector<MappingHandle> stay;
    std::vector<MappingHandle> move;
    for (const MappingHandle& h : point->handles()) {
        const MappingGeoObject* shape = m_map.verifiedShape(h.mappingGeoObjectId, "splitMappingPoint");
        if (!shape)
            return nullptr;
        // A locked shape stays in either case. With a list, shapes outside it stay too, so an
        // empty list prevents the split; without one the selection decides. For unlocked shapes 4
        // and 9 and the list {4}, the handle of 9 goes to the new point and that of 4 remains.
        bool staysBehind = shape->locked();
        if (movedShapes)
            staysBehind = staysBehind || movedShapes->empty()
                          || std::find(movedShapes->begin(), movedShapes->end(), h.mappingGeoObjectId)
                                 == movedShapes->end();
        else
            staysBehind = staysBehind || !shape->selected();
        (staysBehind ? stay : move).push_back(h);
    }
    if (stay.empty() || move.empty())
        return nullptr;
    auto* fresh = new MappingPoint(&m_map, point->coordinates(), point->kind());
    HandleID id;
    // The wished id is used only if it is free; otherwise the map hands out another, so read the
    // id from the returned point.
    if (!newId.isNull() && !m_map.m_mappingPoints.contains(newId)) {
        m_map.m_mappingPoints.insert(newId, fresh);
        id = newId;
    } else {
        id = m_map.m_mappingPoints.add(fresh);
    }
    ov_assert(!id.isNull(), MAPPING_MSG("Null id"));
    fresh->handleId = id;
    for (const MappingHandle& h : stay) {
        point->removeHandle(h);
        MappingHandle moved = h;
        moved.registered = false;
        moved.pointId = id;
        fresh->addHandle(moved);
        m_map.mappingGeoObject(h.mappingGeoObjectId)->replacePoint(point, fresh);
    }
    const auto all = [](MappingPoint*) { return true; };
    m_map.setMappingPointSelected(point, true, false, all);
    m_map.setMappingPointSelected(fresh, false, false, all);
    for (MappingPoint* t : std::vector<MappingPoint*>(point->tangents().begin(), point->tangents().end())) {
        // The tangent's single handle names its curve, and the tangent follows that curve's vertex
        // handle. A vertex shared by two curves with two tangents each becomes two points with two
        // tangents each.
        ov_assert(t->handles().size() == 1, MAPPING_MSG("Tangents should have one handle only"));
        const GeoObjectID geo = t->handles().front().geoObjectId;
        for (const MappingHandle& h : fresh->handles())
            if (h.geoObjectId == geo) {
                point->removeTangent(t);
                fresh->addTangent(t);
                break;
            }
    }
    for (MappingPoint* p : {fresh, point})
        if (p->tangents().size() == 2)
            p->setTangentSymmetryMode(p->tangents().front()->tangentSymmetryMode());
    fresh->locked = point->locked;
    point->locked = false;
    if (point->kind() == MappingPointKind::Center)
        for (int axis = 0; axis < 2; ++axis)
            fresh->copyAnimationFrom(*point->parameter(axis), axis, [] {});
    m_map.updateSelectedPointsBox();
    emit m_map.mappingStateChanged();
    emit m_map.selectionChanged();
    return fresh;
}

void MappingPointMover::setPositionAndFineMagnetListOfPointsIfNotLocked(
    const std::vector<MovedPointDesc>& moves, const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
    std::function<void()> completion, const Mapping::MoveFilter& filter)
{
    for (const MovedPointDesc& m : moves)
        if (!m.splitID.isNull())
            if (MappingPoint* point = m_map.verifiedPoint(m.point, "setPositionAndFineMagnetListOfPointsIfNotLocked"))
                splitMappingPoint(point, movedShapes, m.splitID);
    if (moves.empty()) {
        completion();
        return;
    }
    const std::weak_ptr<bool> alive = m_map.m_alive;
    const auto countdown = PieceCountdown::create(
        [this, completion, alive] {
            if (auto a = alive.lock(); a && *a) {
                m_map.updateSelectedPointsBox();
                m_map.updateSelectionFrame();
            }
            completion();
        },
        int(moves.size()));
    const auto done = PieceCountdown::piece(countdown);
    bool anyMagnet = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const MovedPointDesc& m : moves) {
            MappingPoint* p = m_map.mappingPoint(m.point);
            const bool tangent = p && p->kind() == MappingPointKind::Tangent;
            // The first pass skips tangents and the second takes only them, so joins of vertices
            // have handed their tangents over before these are placed.
            if (p && (pass == 0) == tangent)
                continue;
            if (!p) {
                // A missing point gives its piece back in the first pass only; counting it down in
                // both would end the list too early.
                if (pass == 0) {
                    ov_verify(false, MAPPING_MSG("Mapping point does not exist !"));
                    done();
                }
                continue;
            }
            p->setAnimationRange(m.animationLeft, m.animationRight);
            movePoint(p, m.position, true, filter, done, false);
            // The move just started is still under way, yet an accepted join decides the place.
            // For a move to (100, 100) and a target at (104, 98), the join clears the stamp and
            // pushes (104, 98); the move's late end finds another stamp and leaves that position
            // alone.
            if (!m.magnetTarget.isNull()) {
                anyMagnet = true;
                connectMappingPoints(m.point, m.magnetTarget);
            }
        }
    }
    emit m_map.mappingStateChanged();
    if (anyMagnet)
        emit m_map.selectionChanged();
}

} // namespace OV2
