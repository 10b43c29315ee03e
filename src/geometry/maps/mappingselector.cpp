/*
 * Keeps the selection of points and shapes, the box and frame computed from it, and the locks of
 * tangents and centres that depend on it. Point and shape selection call each other: a shape whose
 * points are all selected becomes selected, and a shape selected with cascade selects its points.
 * The propagate and cascade arguments are switched off on the way back, which ends the recursion.
 * An object's selected flag is set before the locks are worked out, since the lock passes read it.
 */
#include "src/geometry/maps/mappingselector.h"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpoint.h"

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mappingselector"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "MappingSelector", text)
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

} // namespace

MappingSelector::MappingSelector(Mapping& map)
    : m_map(map)
{
}

// Holds box and frame back until the outermost guard ends; inner ones only count. The guard keeps
// a reference, so the selector must outlive it.
MappingSelector::DeferredRefresh::DeferredRefresh(MappingSelector& selector)
    : m_selector(selector)
{
    ++m_selector.m_deferDepth;
}

MappingSelector::DeferredRefresh::~DeferredRefresh()
{
    if (--m_selector.m_deferDepth > 0)
        return;
    // The order of the immediate calls: the box, then the frame.
    if (m_selector.m_boxDue) {
        m_selector.m_boxDue = false;
        m_selector.computeSelectedPointsBox();
    }
    if (m_selector.m_frameDue) {
        m_selector.m_frameDue = false;
        m_selector.computeSelectionFrame();
    }
}

// Returns true if the point is in the wished state, also when it was there already, in which case
// no signal goes out. The filter is asked only when selecting. A caller that passes propagate as
// false has to refresh the box itself.
bool MappingSelector::setMappingPointSelected(MappingPoint* point, bool select, bool propagate,
                                              const Mapping::PointFilter& filter)
{
    if (point->selected == select)
        return true;
    const MappingPointKind kind = point->kind();
    if ((kind == MappingPointKind::Tangent || kind == MappingPointKind::WarpHandle) && !point->isActive())
        return false;
    if (select) {
        if (filter && !filter(point))
            return false;
        // Set before the shapes are looked at, because the test below must count this point too.
        // In a curve with four vertices, selecting the fourth finds all of them selected and so
        // selects the curve.
        point->selected = true;
        if (propagate) {
            for (const MappingGeoObjectID shapeId : point->mappingGeoObjectIDs()) {
                MappingGeoObject* shape = m_map.mappingGeoObject(shapeId);
                if (!shape)
                    continue;
                const auto& pts = shape->points();
                const bool all = std::all_of(pts.begin(), pts.end(), [](const MappingPoint* p) {
                    return p->selected || p->kind() == MappingPointKind::Tangent;
                });
                if (!all)
                    continue;
                if (shape->isCurve() && shape->hasCustomCenter())
                    setMappingPointSelected(shape->customCenter(), true, false, [](MappingPoint*) { return true; });
                setMappingGeoObjectSelected(shapeId, true, false, true);
            }
        }
    } else {
        point->selected = false;
        // One deselected point takes its shapes out of the selection, without cascade, so their
        // other points stay selected. The list is copied because the nested call erases from the
        // original.
        for (MappingGeoObject* shape : std::list<MappingGeoObject*>(m_map.m_selectedMappingGeoObjects))
            if (point->hasHandleForMappingGeoObject(shape->id()))
                setMappingGeoObjectSelected(shape->id(), false, false, true);
    }
    lockOrUnlockTangentsFromMappingPointSelectedState(point);
    if (kind == MappingPointKind::Center)
        updateCentreLock(point);
    const auto it = std::find(m_map.m_selectedMappingPoints.begin(), m_map.m_selectedMappingPoints.end(), point);
    if (select && it == m_map.m_selectedMappingPoints.end())
        m_map.m_selectedMappingPoints.push_back(point);
    else if (!select && it != m_map.m_selectedMappingPoints.end())
        m_map.m_selectedMappingPoints.erase(it);
    if (propagate)
        updateSelectedPointsBox();
    emit m_map.mappingStateChanged();
    emit m_map.selectionChanged();
    if (!select)
        for (MappingPoint* t : std::list<MappingPoint*>(point->tangents()))
            setMappingPointSelected(t, false, true, [](MappingPoint*) { return true; });
    return true;
}

// Cascade hands the state on to the shape's points, except tangents. Deselecting this way can
// reach further than the one shape: a vertex shared with another selected shape deselects that
// shape as well.
void MappingSelector::setMappingGeoObjectSelected(MappingGeoObjectID id, bool select, bool cascade, bool skipWarpPoints)
{
    MappingGeoObject* shape = m_map.verifiedShape(id, "setMappingGeoObjectSelected");
    if (!shape)
        return;
    // Must precede the cascade, because relockTangents, reached through the changed points, reads
    // the shape's flag to decide whether tangents stay locked.
    shape->setSelected(select);
    if (cascade) {
        const auto all = [](MappingPoint*) { return true; };
        for (MappingPoint* p : std::vector<MappingPoint*>(shape->points()))
            if (p->kind() != MappingPointKind::Tangent)
                setMappingPointSelected(p, select, false, all);
        if (!skipWarpPoints)
            for (MappingPoint* p : std::vector<MappingPoint*>(shape->warpHandles()))
                setMappingPointSelected(p, select, false, all);
        if (shape->isCurve() && shape->hasCustomCenter())
            setMappingPointSelected(shape->customCenter(), select, false, all);
    }
    // Looked up only after the cascade: deselecting a point may already have erased the shape in a
    // nested call, and an iterator found earlier would then be invalid.
    const auto it
        = std::find(m_map.m_selectedMappingGeoObjects.begin(), m_map.m_selectedMappingGeoObjects.end(), shape);
    if (select && it == m_map.m_selectedMappingGeoObjects.end())
        m_map.m_selectedMappingGeoObjects.push_back(shape);
    else if (!select && it != m_map.m_selectedMappingGeoObjects.end())
        m_map.m_selectedMappingGeoObjects.erase(it);
    updateSelectedPointsBox();
    updateSelectionFrame();
    emit m_map.mappingStateChanged();
    emit m_map.selectionChanged();
}

// Writes flags and lists directly instead of going through the single-object setters, so box,
// frame and signals are handled once. Returns false, without a signal, if the sizes of the lists
// already match the request.
bool MappingSelector::setAllSelected(bool select, bool skipWarpPoints)
{
    const bool everything = m_map.m_selectedMappingGeoObjects.size() == m_map.m_mappingGeoObjects.size()
                            && m_map.m_selectedMappingPoints.size() == m_map.m_mappingPoints.size();
    const bool nothing = m_map.m_selectedMappingGeoObjects.empty() && m_map.m_selectedMappingPoints.empty();
    if ((select && everything) || (!select && nothing))
        return false;
    m_map.m_selectedMappingGeoObjects.clear();
    for (MappingGeoObject* shape : m_map.m_mappingGeoObjects) {
        if (select)
            m_map.m_selectedMappingGeoObjects.push_back(shape);
        shape->setSelected(select);
    }
    m_map.m_selectedMappingPoints.clear();
    for (MappingPoint* p : m_map.m_mappingPoints) {
        if (skipWarpPoints && p->kind() == MappingPointKind::WarpHandle)
            continue;
        if (select && p->kind() == MappingPointKind::Tangent)
            continue;
        if (select)
            m_map.m_selectedMappingPoints.push_back(p);
        // Set before updateCentreLock, which reads it.
        p->selected = select;
        if (p->kind() == MappingPointKind::Tangent)
            p->locked = true;
        else if (p->kind() == MappingPointKind::Center)
            updateCentreLock(p);
    }
    updateSelectedPointsBox();
    updateSelectionFrame();
    emit m_map.mappingStateChanged();
    emit m_map.selectionChanged();
    return true;
}

void MappingSelector::selectMappingPointsInRectangle(const BoundingBox& rectangle, const Mapping::PointFilter& filter,
                                                     bool warpPoints)
{
    // The corners may come in any order: a drag from (300, 200) to (100, 50) gives x from 100 to
    // 300 and y from 50 to 200. The test below is strict, so a point on the edge is outside and a
    // rectangle without width holds none.
    const float x0 = std::min(rectangle.min.x, rectangle.max.x), x1 = std::max(rectangle.min.x, rectangle.max.x);
    const float y0 = std::min(rectangle.min.y, rectangle.max.y), y1 = std::max(rectangle.min.y, rectangle.max.y);
    std::vector<MappingPoint*> inside;
    for (MappingPoint* p : m_map.m_mappingPoints) {
        const Coordinates c = p->coordinates();
        if (c.x > x0 && c.x < x1 && c.y > y0 && c.y < y1
            && (p->kind() == MappingPointKind::WarpHandle) == warpPoints)
            inside.push_back(p);
    }
    const auto combined = [filter](MappingPoint* p) {
        const bool accepted = !filter || filter(p);
        return accepted && p->kind() != MappingPointKind::Tangent && !p->locked;
    };
    {
        // With 200 points to select, the box is computed once instead of for each. The block ends
        // before the last signals, so their listeners read the finished box and frame.
        const DeferredRefresh once(*this);
        for (MappingPoint* p : inside)
            setMappingPointSelected(p, true, true, combined);
        if (!inside.empty())
            updateSelectedPointsBox();
    }
    if (!inside.empty()) {
        emit m_map.mappingStateChanged();
        emit m_map.selectionChanged();
    }
}

void MappingSelector::updateSelectedPointsBox()
{
    if (m_deferDepth > 0) {
        m_boxDue = true;
        return;
    }
    computeSelectedPointsBox();
}

void MappingSelector::updateSelectionFrame()
{
    if (m_deferDepth > 0) {
        m_frameDue = true;
        return;
    }
    computeSelectionFrame();
}

void MappingSelector::computeSelectedPointsBox()
{
    std::vector<Coordinates> range;
    // Single points count only if they are unlocked, visible vertices; selected shapes add theirs
    // afterwards. With nothing to enclose, a default box is stored.
    for (const MappingPoint* p : m_map.m_selectedMappingPoints)
        if (p->kind() == MappingPointKind::Vertex && !p->locked && m_map.isVisible(*p))
            range.push_back(p->coordinates());
    m_map.appendSelectedShapesVertices(range);
    m_map.m_selectedPointsBox = range.empty() ? BoundingBox() : BoundingBox::fromCoordinates(range);
    emit m_map.mappingStateChanged();
}

void MappingSelector::computeSelectionFrame()
{
    // Unlike the box, the frame takes in selected shapes only, so single selected points do not
    // widen it. A box from (0, 0) to (200, 100) has its centre at (100, 50).
    std::vector<Coordinates> range;
    m_map.appendSelectedShapesVertices(range);
    const BoundingBox box = range.empty() ? BoundingBox() : BoundingBox::fromCoordinates(range);
    m_map.m_selectionFrame = box.corners;
    m_map.m_selectionCentre = (box.min + box.max) * 0.5f;
    emit m_map.mappingStateChanged();
}

// ---- tangent locks

void MappingSelector::lockOrUnlockTangentsFromMappingPointSelectedState(MappingPoint* point)
{
    // Comes before relockTangents, which lets a selected tangent free its neighbours only if that
    // tangent is itself unlocked.
    if (point->kind() == MappingPointKind::Tangent && point->selected)
        unlockTangentIfShapeFree(point);
    for (const MappingGeoObjectID shapeId : point->mappingGeoObjectIDs()) {
        MappingGeoObject* shape = m_map.mappingGeoObject(shapeId);
        if (!ov_verify(shape != nullptr, MAPPING_CHECK(QStringLiteral("No such mapping geo object (id:")
                                                                + QString::number(shapeId.value()))))
            continue;
        if (shape->isCurve())
            relockTangents(*shape);
    }
}

void MappingSelector::lockOrUnlockTangentsFromSelectedStates(const std::vector<MappingPoint*>& points)
{
    std::vector<MappingGeoObject*> shapes;
    std::unordered_set<quint32> seen;
    for (MappingPoint* p : points)
        for (const MappingGeoObjectID id : p->mappingGeoObjectIDs())
            if (seen.insert(id.value()).second) {
                MappingGeoObject* shape = m_map.mappingGeoObject(id);
                if (ov_verify(shape != nullptr, MAPPING_CHECK(QStringLiteral("No such mapping geo object (id:")
                                                                     + QString::number(id.value()))))
                    shapes.push_back(shape);
            }
    // A curve selected as a whole, or with none of its points selected,
    // has its pass lock every tangent whatever ran before and unlock none,
    // and no selected tangent of it to unlock first: one pass per curve
    // leaves what a pass for each point leaves. Otherwise the passes read
    // each other's locks, and each point has its own.
    const auto settled = [](const MappingGeoObject* shape) {
        return !shape->isCurve() || shape->selected()
               || std::none_of(shape->points().begin(), shape->points().end(),
                               [](const MappingPoint* p) { return p->selected; });
    };
    if (!std::all_of(shapes.begin(), shapes.end(), settled)) {
        for (MappingPoint* p : points)
            lockOrUnlockTangentsFromMappingPointSelectedState(p);
        return;
    }
    for (MappingGeoObject* shape : shapes)
        if (shape->isCurve())
            relockTangents(*shape);
}

// Works on a closed sequence of vertex, outgoing tangent, and incoming tangent of the next vertex.
// It first collects what to unlock from the present locks, then resets the lock of every tangent,
// then unlocks the collected ones. Merging these steps would let a lock just written decide about
// the next tangent.
void MappingSelector::relockTangents(MappingGeoObject& shape)
{
    const std::vector<MappingPoint*>& seq = shape.points();
    const std::size_t n = seq.size();
    // Three vertices with two tangents each make 9 entries. Fewer are reported, but the pass still
    // runs down to 3; below that the unsigned index i + n - 2 could wrap around.
    ov_verify(n > 8, MAPPING_MSG("Object has less than 3 points + tangents"));
    if (n < 3)
        return;
    std::vector<MappingPoint*> unlock;
    const bool shapeSelected = shape.selected();
    auto isTangent = [](const MappingPoint* p) { return p->kind() == MappingPointKind::Tangent; };
    for (std::size_t i = 0; i < n; i += 3) {
        // With n = 9 and i = 0 this gives p2 = 7, p1 = 8, n1 = 1 and n2 = 2. p1 and n1 belong to v
        // itself, p2 and n2 to the vertices at the far ends of its two segments.
        MappingPoint* p2 = seq[(i + n - 2) % n];
        MappingPoint* p1 = seq[(i + n - 1) % n];
        MappingPoint* v = seq[i];
        MappingPoint* n1 = seq[(i + 1) % n];
        MappingPoint* n2 = seq[(i + 2) % n];
        const bool ok = isTangent(p2) && isTangent(p1) && !isTangent(v) && isTangent(n1) && isTangent(n2);
        ov_verify(ok, MAPPING_MSG("Iterators messed up in lockOrUnlockTangentsFromMappingPointSelectedState"));
        if (shapeSelected)
            continue;
        // A selected, unlocked vertex frees all four tangents of its two segments. A selected,
        // unlocked tangent frees its twin across the vertex and the tangent at the other end of
        // its own segment.
        if (v->selected && !v->locked)
            unlock.insert(unlock.end(), {p2, p1, n1, n2});
        if (n1->selected && !n1->locked)
            unlock.insert(unlock.end(), {p1, n2});
        if (p1->selected && !p1->locked)
            unlock.insert(unlock.end(), {n1, p2});
    }
    for (MappingPoint* p : seq) {
        if (!isTangent(p))
            continue;
        if (p->selected) {
            MappingPoint* parent = p->anchor();
            p->locked = (parent && parent->locked) || shapeSelected;
        } else {
            p->locked = true;
        }
    }
    // The kind is tested again because a broken sequence is only reported above, and a vertex
    // collected from one must not lose its lock here.
    for (MappingPoint* p : unlock)
        if (isTangent(p))
            p->locked = false;
}

void MappingSelector::unlockTangentIfShapeFree(MappingPoint* tangent)
{
    if (!ov_verify(tangent->kind() == MappingPointKind::Tangent,
                   MAPPING_MSG("This function is meant to be used with tangents only"))
        || !ov_verify(tangent->handles().size() == 1, MAPPING_MSG("Tangents should be shared by one object and only")))
        return;
    const MappingGeoObject* shape = m_map.mappingGeoObject(tangent->handles().front().mappingGeoObjectId);
    if (shape && !shape->locked() && !shape->selected())
        tangent->locked = false;
}

void MappingSelector::updateCentreLock(MappingPoint* point)
{
    if (point->kind() != MappingPointKind::Center)
        return;
    // One locked shape using the centre is enough to leave its lock as it is. Otherwise the centre
    // is free while it is selected or all centres are displayed, and locked when neither holds.
    for (const MappingGeoObjectID shapeId : point->mappingGeoObjectIDs()) {
        const MappingGeoObject* shape = m_map.mappingGeoObject(shapeId);
        if (shape && shape->locked())
            return;
    }
    point->locked = !m_map.displayAllCenters() && !point->selected;
}

// Frees every tangent of the shape, whatever is selected. This lasts until the next relockTangents
// on the curve, which sets the locks from the selection again.
void MappingSelector::unlockShapeTangents(MappingGeoObjectID id)
{
    const MappingGeoObject* shape = m_map.mappingGeoObject(id);
    if (!ov_verify(shape != nullptr, MAPPING_CHECK(QStringLiteral("No such mapping geo object (id:")
                                                                    + QString::number(id.value()))))
        return;
    for (MappingPoint* p : shape->points())
        if (p->kind() == MappingPointKind::Tangent)
            p->locked = false;
}

} // namespace OV2
