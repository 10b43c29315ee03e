// Hit-testing, hover and selection of the canvas interaction.

#include "app/Canevas/ov_glevent.h"

#include "app/Actions/removetangentsaction.h"
#include "app/Actions/settangentssymmetryaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_gleventmap.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/layerspanellink.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace OV2;

namespace {
// Filters points for selection and hover. Without a sequence manager every point passes.
bool visibleInEdited(MappingPoint* p)
{
    return !SequenceManager::exists() || SequenceManager::instance()->isVisibleInEditedSequence(*p);
}

// Projects p onto the line through a and b and clamps the result to the segment. With a = (0,0), b
// = (10,0) and p = (13,4), the raw t of 1.3 becomes 1, so b is nearest and the distance is 5. When
// a and b coincide, t is set to 0 to avoid dividing by zero.
float distanceToSegment(Coordinates p, Coordinates a, Coordinates b)
{
    const Coordinates ab = b - a;
    const float l2 = ab.x * ab.x + ab.y * ab.y;
    const float t = l2 > 0.0f ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2, 0.0f, 1.0f) : 0.0f;
    const Coordinates q = a + ab * t - p;
    return std::sqrt(q.x * q.x + q.y * q.y);
}

bool boxContains(const BoundingBox& box, Coordinates p)
{
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

// Inactive tangents are left out, as they would stretch the box beyond the points in use.
BoundingBox boxOf(const std::vector<MappingPoint*>& points)
{
    BoundingBox box = BoundingBox::startBox();
    for (const MappingPoint* p : points)
        if (p->kind() != MappingPointKind::Tangent || p->isActive())
            box.extend(p->coordinates());
    box.updateCorners();
    return box;
}
} // namespace

// Maps a one-unit horizontal canvas vector to the widget and inverts its length in pixels.
// Subtracting two mapped points cancels the view offset, and hypot also covers a rotated view. If
// one unit spans 4 pixels, the result is 0.25.
float OV_GLEvent::canvasUnitsPerPixel() const
{
    const Coordinates a = m_widget->canvasToWidget(Coordinates(0.0f, 0.0f));
    const Coordinates b = m_widget->canvasToWidget(Coordinates(1.0f, 0.0f));
    const float pixels = std::hypot(b.x - a.x, b.y - a.y);
    return pixels > 0.0f ? 1.0f / pixels : 1.0f;
}

// Distances are taken in widget pixels, so the pick radius looks the same at every zoom. A
// distance equal to the radius is a miss.
bool OV_GLEvent::isWithinPixels(const Coordinates& a, const Coordinates& b, float radius) const
{
    const Coordinates pa = m_widget->canvasToWidget(a);
    const Coordinates pb = m_widget->canvasToWidget(b);
    return std::hypot(pa.x - pb.x, pa.y - pb.y) < radius;
}

void OV_GLEvent::setShapeSelected(MappingGeoObjectID id, bool selected)
{
    withMap([&](Mapping& map) { MappingManager::instance()->setMappingGeoObjectSelected(map.mappingID(), id, selected); });
}

void OV_GLEvent::setAllSelected(bool select)
{
    // A shape still being dragged in is finished before the check below, which ignores the request
    // during a plain drag.
    if (m_shapeDragIn)
        finishShapeDragIn();
    if (isPlainDragInProgress())
        return;
    const bool excludeGrid = !isWarpingMode();
    withMap([&](Mapping& map) { MappingManager::instance()->setAllSelected(map.mappingID(), select, excludeGrid); });
}

// Picks the closest point if it lies within the pick radius. Additive mode toggles it; otherwise
// everything else is deselected first. The result reports a hit, not a selected point: toggling a
// point off also returns true, which keeps selectAt from going on to the shape beneath.
bool OV_GLEvent::selectPointAt(const Coordinates& position, bool additive)
{
    bool hit = false;
    const quint8 flags = exclusion();
    withMap([&](Mapping& map) {
        float distance = 0.0f;
        MappingPoint* point = map.closestMappingPoint(position, distance, nullptr, flags);
        if (!point || !isWithinPixels(point->coordinates(), position, pointPickPixels))
            return;
        MappingManager* maps = MappingManager::instance();
        const MappingID mid = map.mappingID();
        const HandleID id = point->handleId;
        const auto filter = [](MappingPoint* p) { return visibleInEdited(p); };
        if (additive) {
            maps->setMappingPointSelected(mid, id, !point->selected, filter, true);
        } else {
            maps->setAllSelected(mid, false, false);
            maps->setMappingPointSelected(mid, id, true, filter, true);
        }
        // Looked up again by id, so nothing here relies on the old pointer outliving the selection
        // calls. The first owning shape is remembered as the one selectNextPoint walks along.
        if (MappingPoint* still = map.mappingPoint(id)) {
            const auto shapes = still->mappingGeoObjectIDs();
            m_lastPointShapeId = shapes.empty() ? MappingGeoObjectID() : shapes.front();
        }
        hit = true;
    });
    return hit;
}

bool OV_GLEvent::isOnSelectedPoint(const Coordinates& position, bool gridOnly)
{
    bool on = false;
    withMap([&](Mapping& map) {
        for (const MappingPoint* p : map.selectedMappingPoints())
            if ((!gridOnly || p->kind() == MappingPointKind::WarpHandle)
                && isWithinPixels(p->coordinates(), position, pointPickPixels)) {
                on = true;
                return;
            }
    });
    return on;
}

// Returns the first visible object, in the stored order of the groups, whose unlocked shape
// contains the position, so the earlier one wins where shapes overlap. The pointer is borrowed
// from the edited sequence. Null means no hit, no sequence manager or no map.
const AbstractGroupObject* OV_GLEvent::groupObjectAt(const Coordinates& position, bool playersOnly) const
{
    const AbstractGroupObject* found = nullptr;
    if (!SequenceManager::exists())
        return nullptr;
    SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& sequence) {
        const Mapping* map = MappingManager::exists() ? MappingManager::instance()->mapping(sequence.mappingId()) : nullptr;
        if (!map)
            return;
        for (const OV_GroupContent* group : sequence.groupContents()) {
            const auto objects = group->allGroupObjects();
            for (const AbstractGroupObject* object : objects) {
                const MappingGeoObject* shape = map->mappingGeoObject(object->shapeID());
                if (!object->visible || !shape || shape->locked())
                    continue;
                if (playersOnly && !shape->isPlayer())
                    continue;
                if (map->mappingGeoObjectContains(position, shape->id())) {
                    found = object;
                    return;
                }
            }
        }
    });
    return found;
}

// A null id means a miss, and a miss leaves the selection untouched. An additive click that
// deselects the shape still returns its id.
MappingGeoObjectID OV_GLEvent::selectShapeAt(const Coordinates& position, bool additive, bool playersOnly)
{
    const AbstractGroupObject* object = groupObjectAt(position, playersOnly);
    if (!object)
        return MappingGeoObjectID();
    const MappingGeoObjectID id = object->shapeID();
    bool selectedNow = false;
    withMap([&](Mapping& map) {
        MappingManager* maps = MappingManager::instance();
        const MappingGeoObject* shape = map.mappingGeoObject(id);
        if (!shape)
            return;
        if (additive) {
            selectedNow = !shape->selected();
            maps->setMappingGeoObjectSelected(map.mappingID(), id, selectedNow);
        } else {
            maps->setAllSelected(map.mappingID(), false, false);
            maps->setMappingGeoObjectSelected(map.mappingID(), id, true);
            selectedNow = true;
        }
    });
    if (selectedNow && m_highlightedItem && m_highlightedItem->shape == id)
        clearHighlightedItem();
    return id;
}

// A single shape is tested by its real outline, so an empty corner of its box is outside. Several
// shapes, or points that can be connected, use the box around the selected points, gaps included.
bool OV_GLEvent::insideSelectionFrame(Mapping& map, const Coordinates& position) const
{
    const auto& shapes = map.selectedMappingGeoObjects();
    if (shapes.empty())
        return false;
    if (shapes.size() == 1 && !map.canConnectSelectedPoints())
        return map.mappingGeoObjectContains(position, shapes.front()->id());
    return boxContains(map.selectedPointsBox(), position);
}

// Resolves a press by preference: points of selected shapes, other selected points, the closest
// point, the inside of the selection, a shape, and last a rubber band. The first match ends the
// search. Ctrl toggles a point or, failing that, a shape, except in rotation mode, where the press
// is handled as a plain one.
void OV_GLEvent::selectAt(const Coordinates& position, bool ctrl)
{
    if (ctrl && !m_widget->isRotationMode()) {
        if (!selectPointAt(position, true))
            selectShapeAt(position, true, false);
        return;
    }
    bool hit = false;
    bool inside = false;
    withMap([&](Mapping& map) {
        MappingManager* maps = MappingManager::instance();
        const MappingID mid = map.mappingID();
        const auto filter = [](MappingPoint* p) { return visibleInEdited(p); };
        // Copied because pick deselects everything, which would change the map's own list while
        // the loop runs over it.
        const std::vector<MappingGeoObject*> selected(map.selectedMappingGeoObjects().begin(),
                                                      map.selectedMappingGeoObjects().end());
        // Records the shape being walked, not the point's first shape, so selectNextPoint follows
        // the selected shape when a point is shared.
        auto pick = [&](MappingPoint* p, MappingGeoObjectID shape) {
            if (!p || p->locked || (p->kind() == MappingPointKind::Tangent && !p->isActive()))
                return false;
            if (!isWithinPixels(p->coordinates(), position, pointPickPixels))
                return false;
            const HandleID id = p->handleId;
            maps->setAllSelected(mid, false, false);
            maps->setMappingPointSelected(mid, id, true, filter, true);
            const MappingPoint* still = map.mappingPoint(id);
            if (still && still->selected)
                m_lastPointShapeId = shape;
            return true;
        };
        for (MappingGeoObject* shape : selected) {
            const MappingGeoObjectID sid = shape->id();
            const std::vector<MappingPoint*> points = shape->points();
            for (MappingPoint* p : points)
                if (pick(p, sid)) {
                    hit = true;
                    break;
                }
            // The centre is tried even after an ordinary point was hit. When both are within the
            // radius, the second pick clears the first and the centre stays selected.
            if (MappingGeoObject* again = map.mappingGeoObject(sid); again && again->isCurve()) {
                MappingPoint* centre = again->customCenter();
                ov_verify(centre != nullptr, "Does not have a customCenter");
                if (centre && pick(centre, sid))
                    hit = true;
            }
            if (hit)
                return;
        }
    });
    // A press on a selected point that the loop did not pick leaves the selection as it is.
    if (hit || isOnSelectedPoint(position, false))
        return;
    if (selectPointAt(position, false))
        return;
    withMap([&](Mapping& map) {
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            if (map.mappingGeoObjectContains(position, shape->id())) {
                inside = true;
                return;
            }
        inside = insideSelectionFrame(map, position);
    });
    if (inside)
        return;
    // selectShapeAt clears the selection only when it finds an object, so a press on empty canvas
    // needs this clearing before the rubber band starts.
    withMap([](Mapping& map) { MappingManager::instance()->setAllSelected(map.mappingID(), false, false); });
    if (!selectShapeAt(position, false, false).isNull())
        return;
    m_rubberBandActive = true;
    m_rubberBand.min = position;
    m_rubberBand.max = position;
    m_widget->setSelectionRectangle(selectionRectangle());
    m_widget->update();
}

// Repeating the same item neither announces nor repaints. A different item first switches the old
// one off, so at most one is highlighted. Switching off is ignored unless the object is the
// highlighted one.
void OV_GLEvent::setHighlightedItem(const AbstractGroupObject* object, bool on)
{
    if (!object)
        return;
    HighlightedItem item{object->sceneID, object->groupID, LayersPanelLink::objectTypeName(*object),
                         object->sceneObjectID, object->shapeID()};
    if (on) {
        if (m_highlightedItem && *m_highlightedItem == item)
            return;
        clearHighlightedItem();
        m_highlightedItem = item;
        announceHighlight(item, true);
        m_widget->update();
    } else if (m_highlightedItem && *m_highlightedItem == item) {
        clearHighlightedItem();
    }
}

void OV_GLEvent::clearHighlightedItem()
{
    if (!m_highlightedItem)
        return;
    // Copied because reset destroys the stored value that the announcement needs. The member is
    // already empty when the panel is told, so a call coming back in finds nothing to clear.
    const HighlightedItem item = *m_highlightedItem;
    m_highlightedItem.reset();
    announceHighlight(item, false);
    m_widget->update();
}

void OV_GLEvent::announceHighlight(const HighlightedItem& item, bool on)
{
    // The layers panel marks the object's row.
    if (LayersPanelLink* layers = LayersPanelLink::installed())
        layers->objectHoveredInCanvas(item.sceneId.value(), item.groupId, item.type, item.soid.value(), on);
}

// The hovered point is refreshed first because the object highlight and the rotation and scale
// modes all give way to it. The highlight step reads the mode flags as they stood before the tests
// further down.
void OV_GLEvent::updateHover()
{
    refreshHoveredPoint();

    // Highlight of the group object under the mouse.
    const AbstractGroupObject* object = groupObjectAt(m_currentPos, false);
    bool insideBox = false;
    withMap([&](Mapping& map) {
        insideBox = !map.selectedMappingGeoObjects().empty() && boxContains(map.selectedPointsBox(), m_currentPos);
    });
    if (object && !m_hoveredPoint && !m_widget->isRotationMode() && !m_widget->isScaleMode() && !insideBox)
        setHighlightedItem(object, true);
    else
        clearHighlightedItem();

    // Rotation and scale hover.
    if (m_hoveredPoint || isPlainDragInProgress() || m_dragEntered || m_mediaDragOver
        || m_widget->isPointToPointMode()) {
        m_widget->setModeRotation(false);
        m_widget->setModeScale(false);
        return;
    }
    if (m_widget->isSnakeMode())
        return;
    withMap([&](Mapping& map) {
        // Scaling is tested only when rotation fails, so rotation wins near a corner where both
        // could match. The setters run only on a change, not on each mouse move.
        const bool rotation = rotationTest(map);
        if (rotation != m_widget->isRotationMode())
            m_widget->setModeRotation(rotation);
        if (!rotation) {
            const bool scale = scaleTest(map);
            if (scale != m_widget->isScaleMode())
                m_widget->setModeScale(scale);
        }
    });
}

// In edit mode the segment middles of curves with a selected point come first. Only when none is
// near does the search fall back to the closest mapping point that is neither locked, animated nor
// hidden in the edited sequence.
void OV_GLEvent::refreshHoveredPoint()
{
    std::optional<HoveredPoint> hovered;
    const quint8 flags = exclusion() | Mapping::ExcludeAnimated;
    withMap([&](Mapping& map) {
        if (map.mappingPoints().empty())
            return;
        if (m_editMode) {
            float best = std::numeric_limits<float>::max();
            for (const MappingGeoObject* shape : map.mappingGeoObjects()) {
                if (!shape->isCurve() || !shape->hasSelectedPoint())
                    continue;
                // Holds the geometry lock for one pass of the loop. The middles come as pointers,
                // so the position is copied into hovered before the lock goes.
                ThreadAwareLocker guard;
                GeoObject* geo = shape->lockedGeoObject(guard);
                auto* curve = dynamic_cast<Curve*>(geo);
                if (!curve)
                    continue;
                for (const Coordinates* middle : curve->segmentMiddles()) {
                    const Coordinates d = *middle - m_currentPos;
                    const float sq = d.x * d.x + d.y * d.y;
                    if (sq < best && isWithinPixels(*middle, m_currentPos, pointPickPixels)) {
                        best = sq;
                        hovered = HoveredPoint{*middle, 128, 2};
                    }
                }
            }
            if (hovered)
                return;
        }
        float distance = 0.0f;
        MappingPoint* p = map.closestMappingPoint(m_currentPos, distance, nullptr, flags);
        if (p && !p->locked && !p->isAnimated() && visibleInEdited(p)
            && isWithinPixels(p->coordinates(), m_currentPos, pointPickPixels)) {
            const auto shapes = p->mappingGeoObjectIDs();
            const MappingGeoObject* first = shapes.empty() ? nullptr : map.mappingGeoObject(shapes.front());
            hovered = HoveredPoint{p->coordinates(), quint8(p->kind()), quint8(first ? quint8(first->kind()) : 0)};
        }
    });
    // Skipped when nothing was hovered before or is now, which spares a repaint. When a point has
    // just been left, the widget receives nullopt.
    if (hovered || m_hoveredPoint) {
        m_hoveredPoint = hovered;
        if (hovered)
            m_widget->setHoveredPoint(CanvasHoveredPoint{hovered->position, hovered->pointKind, hovered->shapeKind});
        else
            m_widget->setHoveredPoint(std::nullopt);
        m_widget->update();
    }
}

bool OV_GLEvent::rotationTest(Mapping& map)
{
    const auto& shapes = map.selectedMappingGeoObjects();
    if (shapes.empty())
        return false;
    const float unitsPerPixel = canvasUnitsPerPixel();
    if (shapes.size() > 1 || map.canConnectSelectedPoints()) {
        const BoundingBox& box = map.selectedPointsBox();
        const float longest = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
        // Dividing by units per pixel gives the length on screen: 3 units at 0.25 units per pixel
        // are 12 pixels. A frame shown too small offers no rotation.
        if (longest / unitsPerPixel < minimumFramePixels || boxContains(box, m_currentPos))
            return false;
        const Coordinates corners[4] = {box.min, box.max, {box.min.x, box.max.y}, {box.max.x, box.min.y}};
        for (const Coordinates& c : corners)
            if (isWithinPixels(c, m_currentPos, handlePickPixels))
                return true;
        return false;
    }
    const MappingGeoObject* shape = shapes.front();
    const BoundingBox box = boxOf(shape->points());
    const float longest = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    if (longest / unitsPerPixel < minimumFramePixels || shape->locked()
        || map.mappingGeoObjectContains(m_currentPos, shape->id()))
        return false;
    float distance = 0.0f;
    // Only the nearest point found counts. If it belongs to another shape the test fails, even
    // when a point of this shape is also within reach.
    const MappingPoint* nearest = map.closestMappingPoint(m_currentPos, distance, nullptr, 0xEE);
    return nearest && nearest->hasHandleForMappingGeoObject(shape->id())
        && isWithinPixels(nearest->coordinates(), m_currentPos, handlePickPixels);
}

bool OV_GLEvent::scaleTest(Mapping& map)
{
    const auto& shapes = map.selectedMappingGeoObjects();
    if (shapes.empty())
        return false;
    const float reach = handlePickPixels * canvasUnitsPerPixel();
    auto nearOutline = [&](const std::vector<Coordinates>& outline) {
        // The modulo closes the outline: with four corners, i = 3 joins the last to the first.
        // Corners must therefore be listed in order around the outline, whereas rotationTest can
        // take them in any order.
        for (size_t i = 0; i < outline.size(); ++i)
            if (distanceToSegment(m_currentPos, outline[i], outline[(i + 1) % outline.size()]) < reach)
                return true;
        return false;
    };
    if (shapes.size() > 1 || map.canConnectSelectedPoints()) {
        const BoundingBox& box = map.selectedPointsBox();
        if (boxContains(box, m_currentPos))
            return false;
        return nearOutline({box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}});
    }
    const MappingGeoObject* shape = shapes.front();
    if (shape->locked() || map.mappingGeoObjectContains(m_currentPos, shape->id()))
        return false;
    if (shape->isPlayer()) {
        std::vector<Coordinates> corners;
        for (const MappingPoint* p : shape->points())
            if (p->kind() == MappingPointKind::Vertex)
                corners.push_back(p->coordinates());
        if (!ov_verify(corners.size() == 4, "player must have 4 mapping points"))
            return false;
        return nearOutline(corners);
    }
    if (!shape->isCurve())
        return false;
    // Lives until the function returns, so the curve and its samples stay locked during the loop.
    ThreadAwareLocker guard;
    auto* curve = dynamic_cast<Curve*>(shape->lockedGeoObject(guard));
    if (!curve)
        return false;
    // Squared to match d * d, since 400 is 20 pixels squared. At 0.5 units per pixel the limit is
    // 100, a distance of 10 units. Without samples, best keeps its maximum and the test fails.
    const float curveReach2 = 400.0f * canvasUnitsPerPixel() * canvasUnitsPerPixel();
    const auto& samples = curve->samples();
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < samples.size(); ++i) {
        const float d = distanceToSegment(m_currentPos, samples[i], samples[(i + 1) % samples.size()]);
        best = std::min(best, d * d);
    }
    return best < curveReach2;
}

// The first case that applies uses up the double click: leaving warping, switching a point's
// tangents, leaving edit mode, warping a player, or editing another shape.
void OV_GLEvent::doubleClickAt(const Coordinates& position)
{
    if (isWarpingMode()) {
        m_widget->exitWarpingMode();
        return;
    }
    bool done = false;
    withMap([&](Mapping& map) {
        float distance = 0.0f;
        MappingPoint* p = map.closestMappingPoint(position, distance, nullptr, canvasExclusion);
        if (!p || !isWithinPixels(p->coordinates(), position, pointPickPixels) || p->kind() == MappingPointKind::Tangent
            || !visibleInEdited(p) || p->locked)
            return;
        // Set before the tangents are checked, so a double click on a point without tangents is
        // used up too and does not leave edit mode.
        done = true;
        if (p->tangents().empty())
            return;
        // Tangents are removed only if all are active. A point with one of two active takes the
        // default-tangents branch.
        if (p->areAllTangentsActive())
            pushAction(std::make_unique<RemoveTangentsAction>(map.mappingID(), p->handleId), false);
        else
            pushAction(std::make_unique<MakeDefaultTangentsAction>(map.mappingID(), p->handleId), false);
    });
    if (done)
        return;
    if (m_editMode) {
        m_widget->setModeEdit(false);
        return;
    }
    const AbstractGroupObject* object = groupObjectAt(position, false);
    if (!object)
        return;
    const MappingGeoObjectID id = object->shapeID();
    bool player = false;
    withMap([&](Mapping& map) {
        if (const MappingGeoObject* shape = map.mappingGeoObject(id))
            player = shape->isPlayer();
    });
    if (player) {
        m_widget->setModeWarping(id, true);
        return;
    }
    withMap([&](Mapping& map) {
        MappingManager::instance()->setAllSelected(map.mappingID(), false, false);
        MappingManager::instance()->setMappingGeoObjectSelected(map.mappingID(), id, true);
    });
    m_widget->setModeEdit(true);
}

// Moves a single-point selection along the shape in m_lastPointShapeId, skipping inactive points
// and wrapping at the ends. With no point or several selected it does nothing.
void OV_GLEvent::selectNextPoint(bool backward)
{
    const bool warping = isWarpingMode();
    withMap([&](Mapping& map) {
        if (map.selectedMappingPoints().size() != 1)
            return;
        MappingManager* maps = MappingManager::instance();
        const MappingID mid = map.mappingID();
        const HandleID current = map.selectedMappingPoints().front()->handleId;
        const auto filter = [](MappingPoint* p) { return visibleInEdited(p); };
        maps->setMappingPointSelected(mid, current, false, filter, true);
        const MappingGeoObject* shape = map.mappingGeoObject(m_lastPointShapeId);
        if (!shape)
            return;
        const std::vector<MappingPoint*> list = warping && shape->isPlayer() ? shape->warpHandles() : shape->points();
        const auto it = std::find_if(list.begin(), list.end(), [&](const MappingPoint* p) { return p->handleId == current; });
        if (it == list.end())
            return;
        const int n = int(list.size());
        int i = int(it - list.begin());
        for (int step = 0; step < n; ++step) {
            // Going back adds n - 1 because % on a negative int gives a negative result. With n =
            // 4, forward from 3 gives 0 and back from 0 gives 3. The last step returns to the
            // start, so a lone active point is selected again.
            i = (i + (backward ? n - 1 : 1)) % n;
            if (list[size_t(i)]->isActive()) {
                maps->setMappingPointSelected(mid, list[size_t(i)]->handleId, true, filter, true);
                return;
            }
        }
    });
}
