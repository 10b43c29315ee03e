/*
 * Changes tangents on two sides: the map's points at once, and the curve geometries through
 * commands to the GL manager. Each operation named by an id first resolves it with tangentScope,
 * and a null vertex there ends the work. removeTangents writes the records that
 * setTangentPositions later plays back, which it does by running setTangentsSymmetry before and
 * after each move. Reports from the render side may come late, so the callbacks carry identifiers
 * and the map's alive flag, and look points up again instead of keeping pointers.
 */
#include "src/geometry/maps/mappingtangenteditor.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmeasures.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/piececountdown.h"

#include <QDebug>

#include <algorithm>
#include <memory>
#include <vector>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mappingtangenteditor"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "MappingTangentEditor", text)
// Takes a string literal only, since QStringLiteral needs one; text put together at run time goes
// through MAPPING_CHECK.
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

} // namespace

MappingTangentEditor::MappingTangentEditor(Mapping& map)
    : m_map(map)
{
}

// Callers test vertex alone: once it is set, named is set too. The reverse does not hold, as a
// tangent without an anchor or handles leaves named filled and vertex null.
MappingTangentEditor::TangentScope MappingTangentEditor::tangentScope(HandleID id) const
{
    TangentScope scope;
    MappingPoint* named = m_map.mappingPoint(id);
    if (!ov_verify(named != nullptr, MAPPING_CHECK(QStringLiteral("No such mapping point (id:")
                                                                    + QString::number(id.value()) + QLatin1Char(')'))))
        return scope;
    scope.named = named;
    if (named->kind() != MappingPointKind::Tangent) {
        scope.vertex = named;
        return scope;
    }
    if (!ov_verify(named->anchor() != nullptr && !named->handles().empty(),
                   MAPPING_MSG("Should not be nullptr")))
        return scope;
    scope.vertex = named->anchor();
    // The first handle decides which curve a tangent stands for, which is why an empty handle list
    // is refused above.
    scope.shape = named->handles().front().mappingGeoObjectId;
    return scope;
}

bool MappingTangentEditor::inScope(const TangentScope& scope, const MappingPoint& tangent)
{
    return !scope.shape || tangent.hasHandleForMappingGeoObject(*scope.shape);
}

// Writes no coordinates itself: the geometry is told to reset the tangents, and here they are only
// marked active. Without a GL manager just the flags and the selection signal remain.
void MappingTangentEditor::makeDefaultTangents(HandleID id)
{
    const TangentScope scope = tangentScope(id);
    if (!scope.vertex)
        return;
    if (GLManager* manager = Mapping::glManager())
        for (const MappingHandle& h : scope.vertex->handles()) {
            const MappingGeoObject* shape = m_map.mappingGeoObject(h.mappingGeoObjectId);
            if (!shape || !shape->isCurve() || (scope.shape && *scope.shape != h.mappingGeoObjectId))
                continue;
            manager->resetCurveTangents(shape->geoObjectId(), h.geoHandleId);
        }
    for (MappingPoint* t : scope.vertex->tangents())
        if (inScope(scope, *t))
            t->setActive(true);
    if (scope.vertex->selected || scope.named->selected) {
        m_map.updateSelectedPointsBox();
        emit m_map.selectionChanged();
    }
}

// The records are emptied even when id names nothing usable, so a caller never replays those of an
// earlier call.
void MappingTangentEditor::removeTangents(HandleID id, std::vector<RemovedTangentRecord>& records)
{
    records.clear();
    const TangentScope scope = tangentScope(id);
    if (!scope.vertex)
        return;
    MappingPoint* vertex = scope.vertex;
    // A separate list, because the same tangents are gone through twice and the moves should not
    // depend on the vertex's own list.
    std::vector<MappingPoint*> tangents;
    for (MappingPoint* t : vertex->tangents())
        if (inScope(scope, *t))
            tangents.push_back(t);
    // Every record is written first: folding one tangent may drag its
    // sibling along (mirrored tangents), which would spoil the sibling's.
    for (MappingPoint* t : tangents)
        records.push_back({t->handleId, t->tangentSymmetryMode(), t->coordinates()});
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    const auto all = [](MappingPoint*) { return true; };
    for (MappingPoint* t : tangents) {
        m_map.moveMappingPoint(t, vertex->coordinates(), true, accept, [] {});
        m_map.setMappingPointSelected(t, false, false, all);
        t->setActive(false);
    }
    // The folded tangents have just been deselected; selecting the vertex leaves the user with the
    // point they belonged to.
    if (!vertex->selected)
        m_map.setMappingPointSelected(vertex, true, false, all);
    m_map.updateSelectedPointsBox();
    emit m_map.selectionChanged();
}

// Each record runs as a chain: free the tangents, move this one, set the recorded mode, each step
// started by the completion of the one before. The records' chains may overlap, and completion
// runs after the last has ended.
void MappingTangentEditor::setTangentPositions(const std::vector<RemovedTangentRecord>& records,
                                               std::function<void()> completion)
{
    if (records.empty()) {
        if (completion)
            completion();
        return;
    }
    // One piece per record, so each path through the loop and its callbacks must end in exactly
    // one recordDone. A missed call would hold completion back for good.
    const auto recordDone = PieceCountdown::piece(PieceCountdown::create(completion, int(records.size())));
    const std::weak_ptr<bool> alive = m_map.m_alive;
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    for (const RemovedTangentRecord& r : records) {
        MappingPoint* tangent = m_map.mappingPoint(r.tangent);
        if (!ov_verify(tangent != nullptr && tangent->kind() == MappingPointKind::Tangent,
                       MAPPING_CHECK(QStringLiteral("No such tangent to put back (id:")
                                                      + QString::number(r.tangent.value()) + QLatin1Char(')')))
            || !ov_verify(tangent->anchor() != nullptr,
                          MAPPING_MSG("Should not be nullptr"))) {
            recordDone();
            continue;
        }
        // A tangent recorded on or very near its vertex comes back inactive. The distance is taken
        // from the recorded place, as the point itself has not moved yet.
        tangent->setActive(mappingmeasures::distance(r.position, tangent->anchor()->coordinates())
                           > mappingmeasures::activeTangentDistance);
        // Free tangents first, so that placing one does not drag its sibling;
        // then the recorded symmetry.
        const HandleID id = r.tangent;
        const Coordinates position = r.position;
        const int mode = r.tangentSymmetryMode;
        auto restoreMode = [this, alive, id, mode, recordDone] {
            // The order of the tests matters: the map may be touched only after the alive flag has
            // been read. A vanished point counts as done here, since there is no mode left to set.
            if (auto a = alive.lock(); !a || !*a || !m_map.mappingPoint(id)) {
                recordDone();
                return;
            }
            setTangentsSymmetry(id, mode, false, false, recordDone);
        };
        auto place = [this, alive, id, position, accept, restoreMode] {
            MappingPoint* t = nullptr;
            if (auto a = alive.lock(); a && *a)
                t = m_map.mappingPoint(id);
            // With the point or the map gone, restoreMode finds the same and counts the record, so
            // the chain still ends in one place.
            if (!t) {
                restoreMode();
                return;
            }
            m_map.moveMappingPoint(t, position, true, accept, restoreMode);
        };
        // The returned bool can be ignored, because setTangentsSymmetry runs its completion on the
        // failing paths too. Naming the tangent limits the change to its own curve.
        setTangentsSymmetry(id, NO_TANGENT, false, false, place);
    }
}

// Returns true only when at least one curve was sent a command. False does not mean nothing
// changed: with no curve or no GL manager the points already carry the new mode. completion runs
// either way, at once on failure and otherwise after the last report.
bool MappingTangentEditor::setTangentsSymmetry(HandleID id, int mode, bool activate, bool makeDefault,
                                               std::function<void()> completion)
{
    const auto complete = [&completion] {
        if (completion)
            completion();
    };
    // The stored value is later cast to TangentSymmetryMode, so anything outside the range must
    // stop here.
    if (!ov_verify(mode >= NO_TANGENT && mode <= DECORRELATED,
                   MAPPING_CHECK(QStringLiteral("Invalid tangent symmetry mode %1").arg(mode)))) {
        complete();
        return false;
    }
    const TangentScope scope = tangentScope(id);
    if (!scope.vertex) {
        complete();
        return false;
    }
    // Free tangents are stored as 0 whatever the panel calls them.
    const int stored = mode == DECORRELATED ? NO_TANGENT : mode;
    MappingPoint* vertex = scope.vertex;
    // The vertex takes the mode even when a tangent named the operation; tangents of its other
    // curves keep theirs.
    vertex->setTangentSymmetryMode(stored);
    bool activated = false;
    for (MappingPoint* t : vertex->tangents()) {
        if (!inScope(scope, *t))
            continue;
        if (activate && !t->isActive()) {
            t->setActive(true);
            activated = true;
        }
        t->setTangentSymmetryMode(stored);
    }
    // Default places are laid only if this call switched a tangent on, so changing the mode of
    // active tangents leaves them where they are. Once it happens, it covers the whole scope,
    // including tangents that were active before.
    if (activated && makeDefault)
        makeDefaultTangents(id);

    struct Target
    {
        GeoObjectID geo;
        HandleID handle;
    };
    std::vector<Target> targets;
    for (const MappingHandle& h : vertex->handles()) {
        const MappingGeoObject* shape = m_map.mappingGeoObject(h.mappingGeoObjectId);
        if (!ov_verify(shape != nullptr,
                       MAPPING_CHECK(QStringLiteral("No such mapping geo object (id:")
                                                      + QString::number(h.mappingGeoObjectId.value()))))
            continue;
        // For a vertex shared by two curves, naming the vertex gives two targets, and naming one
        // of its tangents gives one.
        if (shape->isCurve() && (!scope.shape || *scope.shape == h.mappingGeoObjectId))
            targets.push_back({shape->geoObjectId(), h.geoHandleId});
    }
    const HandleID vertexId = vertex->handleId;
    const HandleID namedId = scope.named->handleId;
    const std::weak_ptr<bool> alive = m_map.m_alive;
    // Runs once all targets have reported, perhaps long after this method returned. The signals
    // need a living map, but the caller's completion is run regardless, so a chain waiting on it
    // is not left hanging.
    auto finish = [this, alive, vertexId, namedId, completion] {
        if (auto a = alive.lock(); a && *a) {
            const MappingPoint* v = m_map.mappingPoint(vertexId);
            const MappingPoint* n = m_map.mappingPoint(namedId);
            if ((v && v->selected) || (n && n->selected))
                emit m_map.selectionChanged();
            m_map.updateSelectedPointsBox();
            emit m_map.mappingStateChanged();
        }
        if (completion)
            completion();
    };
    GLManager* manager = Mapping::glManager();
    if (targets.empty() || !manager) {
        qWarning() << "Tangent symmetry: no curve holds point" << id.value() << "- nothing to change";
        finish();
        return false;
    }
    // The count is complete before the first command is posted: a report
    // may come back inside the post (no render thread) on this very thread.
    const auto report = PieceCountdown::piece(PieceCountdown::create(finish, int(targets.size())));
    for (const Target& t : targets)
        manager->setTangentMode(t.geo, t.handle, TangentSymmetryMode(stored), [report] { GuiThreadPoster::deliver(report); });
    return true;
}

} // namespace OV2
