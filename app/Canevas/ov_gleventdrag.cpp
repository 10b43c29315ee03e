// Drags, magnets, transforms, point insertion and warping mode of the canvas
// interaction. Points move during the gesture through the map (which forwards
// the geometry to the render thread); the undo record is written once, when
// the gesture ends.

#include "app/Canevas/ov_glevent.h"

#include "app/Actions/movepointsaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_gleventmap.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unordered_set>

using namespace OV2;

namespace {
// Without a sequence manager nothing can be hidden, so the test short-circuits to visible and the
// instance is not touched.
bool pointVisible(MappingPoint* p)
{
    return !SequenceManager::exists() || SequenceManager::instance()->isVisibleInEditedSequence(*p);
}

bool shapeVisible(const MappingGeoObject& s)
{
    return !SequenceManager::exists() || SequenceManager::instance()->isObjectVisibleInEditedSequence(s);
}

// Takes the point's place at the moment of the call, so it has to run before a move to give an
// undo record. splitID and magnetTarget are left at their defaults for the caller to fill.
MovedPointDesc recordOf(MappingID mid, const MappingPoint& p)
{
    MovedPointDesc d;
    d.point = p.handleId;
    d.position = p.coordinates();
    readCenterPointAnimationRange(d.animationLeft, d.animationRight, mid, p.handleId);
    return d;
}

// The same records at the points' present places, split points named, the
// animation ranges moved by the offset each point made.
std::vector<MovedPointDesc> presentRecords(Mapping& map, const std::vector<MovedPointDesc>& from)
{
    // Example: a point recorded at x 0.2 and now at 0.5 made an offset of 0.3, so a range end
    // recorded at 0.1 becomes 0.4. Records whose point is no longer in the map are dropped, so the
    // result can be shorter than the input.
    std::vector<MovedPointDesc> out;
    for (const MovedPointDesc& d : from) {
        const MappingPoint* p = map.mappingPoint(d.point);
        if (!p)
            continue;
        MovedPointDesc r = d;
        const Coordinates offset = p->coordinates() - d.position;
        r.position = p->coordinates();
        // During a drag, moveSelectionBy keeps the handle split off a point in magnetTarget. Here
        // it moves to splitID and magnetTarget is cleared, so that the record does not read as a
        // magnet.
        r.splitID = d.magnetTarget;
        r.magnetTarget = HandleID();
        r.animationLeft += offset;
        r.animationRight += offset;
        out.push_back(r);
    }
    return out;
}
} // namespace

// Records the places the selection had before the gesture moved it. A list that is already filled
// is kept, so later steps of the same gesture can call this freely; clear the list first to start
// from new places.
void OV_GLEvent::fillMovingPoints()
{
    if (!m_movingPoints.empty())
        return;
    withMap([&](Mapping& map) {
        const MappingID mid = map.mappingID();
        // A set of the points taken: a selection of thousands of points.
        std::unordered_set<quint32> taken;
        // Room for a vertex with two tangents per selected point, which avoids rehashing while the
        // set grows.
        taken.reserve(map.selectedMappingPoints().size() * 3);
        auto add = [&](const MappingPoint* p) {
            // A tangent can be selected itself and also be reached through its vertex. The failed
            // insert keeps it from being recorded twice.
            if (taken.insert(p->handleId.value()).second)
                m_movingPoints.push_back(recordOf(mid, *p));
        };
        for (const MappingPoint* p : map.selectedMappingPoints()) {
            add(p);
            if (p->tangents().empty())
                continue;
            // A vertex can be shared by several shapes. If one of them is selected, just the
            // tangents that belong to a selected shape go along; with shape A selected and B not,
            // B's tangents at the shared vertex are left out. If none is selected, the vertex
            // takes its tangents with it.
            const bool inSelectedShape = map.isMappingPointInSelectedShape(p->handleId);
            for (const MappingPoint* t : p->tangents()) {
                if (!inSelectedShape) {
                    add(t);
                    continue;
                }
                for (const MappingGeoObjectID s : t->mappingGeoObjectIDs())
                    if (const MappingGeoObject* shape = map.mappingGeoObject(s); shape && shape->selected()) {
                        add(t);
                        break;
                    }
            }
        }
    });
}

// Common step of the drag, rotation and scale gestures. It records the start places, translates
// the selection, then looks for points that the selection could snap to. The snap found here is
// just a proposal, held in m_magnetOffset and m_magnetPairs until applyMagnets carries it out.
void OV_GLEvent::moveSelectionBy(Coordinates delta, bool withMagnets)
{
    // Pairs from the previous step were measured at places the points are about to leave, so they
    // are dropped before the move.
    m_magnetPending = false;
    m_magnetPairs.clear();
    // Must come before translateSelection, otherwise the records would hold moved positions and
    // undo could not return to the start.
    fillMovingPoints();
    const bool magnetic = withMagnets && m_widget->isMagnetic();
    withMap([&](Mapping& map) {
        const auto splits = map.translateSelection(
            delta, true, shapeVisible, [](MappingPoint* p, Coordinates, bool) { return pointVisible(p); });
        // A translation can split a moved point from one left behind. The handle left behind is
        // noted in the moved point's record, where presentRecords picks it up.
        for (const auto& [moved, left] : splits)
            for (MovedPointDesc& d : m_movingPoints)
                if (d.point == moved)
                    d.magnetTarget = left;
        if (!magnetic)
            return;
        // First pass: find the single closest pair, which sets one offset for the whole selection.
        // A candidate must be nearer than the best so far and also within handlePickPixels on
        // screen.
        float best = 1.0f;
        bool found = false;
        const quint8 flags = Mapping::ExcludeSelected | Mapping::ExcludeAnimated | Mapping::ExcludeWarpHandles;
        for (const MappingPoint* p : map.selectedMappingPoints()) {
            if (p->locked || !pointVisible(const_cast<MappingPoint*>(p)))
                continue;
            float distance = 0.0f;
            const MappingPoint* other = map.closestMappingPoint(p->coordinates(), distance, p, flags);
            if (other && distance < best && isWithinPixels(other->coordinates(), p->coordinates(), handlePickPixels)) {
                m_magnetOffset = other->coordinates() - p->coordinates();
                best = distance;
                found = true;
            }
        }
        if (!found)
            return;
        // Second pass: with the offset fixed, pair up the points that it would bring onto another
        // point. With an offset of 0.02 in x, a point at 0.50 is paired if a point lies within
        // 0.001 of 0.52. One drop can so join several points at once.
        for (const MappingPoint* p : map.selectedMappingPoints()) {
            if (p->locked || !pointVisible(const_cast<MappingPoint*>(p)))
                continue;
            float distance = 0.0f;
            const MappingPoint* other = map.closestMappingPoint(p->coordinates() + m_magnetOffset, distance, p, flags);
            if (other && distance < 0.001f) {
                m_magnetPairs.emplace_back(p->handleId, other->handleId);
                m_magnetPending = true;
            }
        }
    });
    if (!withMagnets)
        refreshHoveredPoint();
    // The pairs are kept as handles and turned into coordinates here, after the move, so the
    // widget gets present places. An empty list is passed on too, which removes the marks of the
    // previous step.
    std::vector<std::pair<Coordinates, Coordinates>> shown;
    withMap([&](Mapping& map) {
        for (const auto& [from, to] : m_magnetPairs) {
            const MappingPoint* a = map.mappingPoint(from);
            const MappingPoint* b = map.mappingPoint(to);
            if (a && b)
                shown.emplace_back(a->coordinates(), b->coordinates());
        }
    });
    m_widget->setMagnetPairs(std::move(shown), m_magnetPending);
    emit magnetListChanged();
}

// One mouse step of a drag, from last to current. Edge magnets may alter the step before it is
// added to m_dragTotal and given to moveSelectionBy.
void OV_GLEvent::dragSelection(Coordinates current, Coordinates last)
{
    withMap([&](Mapping& map) {
        // Just for the first step of a drag with a single, unlocked point: the point may have been
        // grabbed off its centre and is brought to the cursor. The returns leave this lambda, not
        // the method, so the normal step below still runs.
        if (m_selectionDragged || map.selectedMappingPoints().size() != 1)
            return;
        const MappingPoint* p = map.selectedMappingPoints().front();
        if (p->locked)
            return;
        const MovedPointDesc before = recordOf(map.mappingID(), *p);
        // Under the cursor once this step's offset is added below.
        MovedPointDesc after = before;
        // Example in x: point at 0.48, last 0.50, current 0.53. The action puts the point at 0.50,
        // and the step of 0.03 below brings it to 0.53 if no edge snaps.
        const Coordinates offset = last - before.position;
        after.position = last;
        after.animationLeft += offset;
        after.animationRight += offset;
        m_singlePointOffset = before.position - current;
        pushAction(std::make_unique<MovePointsAction>(map.mappingID(), std::vector<MovedPointDesc>{before},
                                                      std::vector<MappingGeoObjectID>{},
                                                      std::vector<MovedPointDesc>{after},
                                                      std::vector<MappingGeoObjectID>{}),
                   false);
    });
    Coordinates delta = current - last;
    if (m_widget->isMagnetic())
        withMap([&](Mapping& map) { edgeMagnets(map, delta, last); });
    // Counts the step as altered by the magnets, and after edgeMagnets has used the old total. The
    // difference between this total and the mouse path is how edgeMagnets knows the snap in force.
    m_dragTotal += delta;
    moveSelectionBy(delta, true);
}

// Changes delta so that the selection sticks to the edges of the rendering area and the shown
// outputs. Snapping is worked out from the free position, where the points would be without
// magnets, so a held edge is let go once the mouse has moved far enough.
void OV_GLEvent::edgeMagnets(Mapping& map, Coordinates& delta, Coordinates last)
{
    // Pixels turned into canvas units, so the pull of an edge feels the same on screen at any
    // zoom.
    const float threshold = handlePickPixels * canvasUnitsPerPixel();
    const Coordinates moved = last - m_pressPos;
    // The snap already built into the drag: what the selection has moved minus what the mouse has
    // moved. With 0.52 and 0.50 it is 0.02.
    const Coordinates correction = m_dragTotal - moved;
    const float w = float(m_widget->renderingWidth());
    const float h = float(m_widget->renderingHeight());
    // The rendering area, then each output region shown on the canvas, in
    // canvas coordinates (y up: top above bottom).
    std::vector<std::pair<std::string, QRectF>> rectangles;
    // The shorter side spans -1 to 1 and the longer one follows the aspect ratio: 1920 by 1080
    // gives about 1.78 to each side in x and 1 in y.
    rectangles.emplace_back("canvas", w >= h ? QRectF(QPointF(-w / h, 1.0), QPointF(w / h, -1.0))
                                             : QRectF(QPointF(-1.0, h / w), QPointF(1.0, -h / w)));
    if (m_widget->isShowOutputs())
        for (const auto& [name, region] : m_widget->outputRegions()) {
            if (name == "canvas")
                continue;
            auto toCanvas = [this](const QPointF& pixel) { return m_widget->widgetToCanvas(m_widget->pixelToWidget(pixel)); };
            rectangles.emplace_back(name, QRectF(toCanvas(region.topLeft()), toCanvas(region.bottomRight())));
        }
    const auto& edges = m_widget->magnetEdges();
    // Read before the new flags are written at the end, since edges refers to the widget's own
    // table.
    const bool hadFlags = std::any_of(edges.begin(), edges.end(), [](const auto& e) { return e.second != 0; });
    QVector2D snap(0.0f, 0.0f);
    std::vector<quint16> flags(rectangles.size(), 0);
    bool anyFlags = false;
    for (std::size_t r = 0; r < rectangles.size(); ++r) {
        const auto found = edges.find(rectangles[r].first);
        const quint16 previous = found != edges.end() ? found->second : 0;
        for (const MovedPointDesc& d : m_movingPoints) {
            const MappingPoint* p = map.mappingPoint(d.point);
            // Tangents and locked points do not pull the selection to an edge, nor does the centre
            // of a selected shape.
            if (!p || p->kind() == MappingPointKind::Tangent || p->locked)
                continue;
            if (p->kind() == MappingPointKind::Center && map.isMappingPointInSelectedShape(p->handleId))
                continue;
            // Start place plus the whole mouse path including this step, without the snap in
            // force. This relies on d.position and m_pressPos belonging to the same moment.
            const Coordinates candidate = d.position + moved + delta;
            flags[r] |= snapToRectangle(candidate, rectangles[r].second, snap, threshold, 158, previous | flags[r]);
        }
        anyFlags = anyFlags || flags[r] != 0;
    }
    // Swaps the old snap for the new one. With a mouse step of 0.01, a new snap of 0.01 and a
    // correction of 0.02, delta becomes 0, so the selection rests on the edge while the mouse
    // moves.
    if (anyFlags)
        delta = delta + Coordinates(snap.x(), snap.y()) - correction;
    else if (hadFlags)
        delta = delta - correction;
    // Zero flags are written as well, so that an edge left in this step is no longer marked.
    for (std::size_t r = 0; r < rectangles.size(); ++r)
        m_widget->setMagnetEdges(rectangles[r].first, flags[r]);
}

// Carries out the snap that the last moveSelectionBy proposed, as a move action with undo and redo
// records. It needs m_magnetPending, and clears it so that one proposal is applied once.
void OV_GLEvent::applyMagnets()
{
    if (!ov_verify(m_magnetPending, QStringLiteral("Magnet incoherency")))
        return;
    m_magnetPending = false;
    MappingID mid;
    std::vector<MovedPointDesc> undo, redo;
    withMap([&](Mapping& map) {
        mid = map.mappingID();
        // The offset goes to the whole selection, paired or not, so that it keeps its form. A
        // point without a pair has a null target and just moves.
        for (const MappingPoint* p : map.selectedMappingPoints()) {
            HandleID target;
            for (const auto& [from, to] : m_magnetPairs)
                if (from == p->handleId)
                    target = to;
            // The undo record holds the place before the snap and names the target as the point to
            // split from; the redo record holds the snapped place and names it as the point to
            // join.
            MovedPointDesc u = recordOf(mid, *p);
            u.splitID = target;
            MovedPointDesc r = recordOf(mid, *p);
            r.position += m_magnetOffset;
            r.magnetTarget = target;
            r.animationLeft += m_magnetOffset;
            r.animationRight += m_magnetOffset;
            undo.push_back(u);
            redo.push_back(r);
        }
    });
    clearMovingPoints();
    // Cleared after the loop above, which still looks up its targets in the pairs.
    m_magnetPairs.clear();
    m_widget->setMagnetPairs({}, false);
    if (redo.empty())
        return;
    auto action = std::make_unique<MovePointsAction>(mid, undo, MovePointsAction::selectedShapes(), redo,
                                                     MovePointsAction::shapesOfPoints(redo));
    action->setStandsAlone(false);
    pushAction(std::move(action), false);
}

// Turns a drag into a drag of a copy: the dragged shapes go back to where they started and a copy
// is pasted at the mouse. The steps are asynchronous, because the paste has to wait for the undo
// to complete.
void OV_GLEvent::duplicateSelectionByDrag()
{
    m_duplicatedDuringDrag = true;
    if (!isPlainDragInProgress()) {
        // The drag may not have begun yet, so this tries again every 100 ms while the left button
        // is down. Ten retries are set up, about one second, and the eleventh call gives up.
        if (++m_duplicateTries > 10) {
            m_duplicateTries = 0;
            return;
        }
        QTimer::singleShot(100, this, [this] {
            if (m_leftDown)
                duplicateSelectionByDrag();
            else
                m_duplicateTries = 0;
        });
        return;
    }
    m_duplicateTries = 0;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    if (missingAction("paste", bool(actions.paste)))
        return;
    MappingID mid;
    std::unique_ptr<MovePointsAction> back;
    withMap([&](Mapping& map) {
        mid = map.mappingID();
        // Built from the start places as undo and the present places as redo, so undoing it takes
        // the shapes back. It has to be built before clearMovingPoints empties the start places.
        back = std::make_unique<MovePointsAction>(mid, m_movingPoints, MovePointsAction::shapesOfPoints(m_movingPoints),
                                                  presentRecords(map, m_movingPoints),
                                                  MovePointsAction::selectedShapes());
        MappingManager* maps = MappingManager::instance();
        // Copies the selection while it is still selected; setAllSelected below empties it.
        maps->copySelectionToBuffer(1, mid, false);
        Coordinates sum(0.0f, 0.0f);
        int n = 0;
        for (const auto& blueprint : maps->copyBuffer(1).blueprints)
            for (const Coordinates& c : blueprint->pointsCoordinates) {
                sum += c;
                ++n;
            }
        // The mean of the copied points less the way dragged, which is their mean at the start:
        // 0.6 after a drag of 0.2 gives 0.4. With no points the mouse position stands in for the
        // mean and avoids a division by zero.
        m_duplicateOrigin = (n ? sum / float(n) : m_currentPos) - m_dragTotal;
        clearMovingPoints();
        maps->setAllSelected(mid, false, false);
    });
    if (!back)
        return;
    // The record that takes the dragged shapes back lives until its undo has
    // completed, and no longer.
    MovePointsAction* record = back.release();
    // Counts records whose undo is still under way. The count falls on destruction, which
    // deleteLater puts off until control is back in the event loop.
    ++m_liveDuplicationRecords;
    connect(record, &QObject::destroyed, this, [this] { --m_liveDuplicationRecords; });
    // Fixed now, because the mouse can move on before the paste runs. catchUpToMouse later gets
    // the same position and makes up for the difference.
    const Coordinates pastePosition = m_currentPos;
    record->undo([this, record, mid, pastePosition] {
        record->deleteLater();
        // Queued, so the paste runs in this object's thread after the undo's completion has
        // returned, not from inside it.
        QMetaObject::invokeMethod(
            this,
            [this, mid, pastePosition] {
                if (!isPlainDragInProgress())
                    pushAction(CanvasEditActions::installed().paste(1, mid, pastePosition), false);
                m_pendingCalls.push_back([this, pastePosition] { catchUpToMouse(pastePosition); });
            },
            Qt::QueuedConnection);
    });
}

// Moves the pasted shapes from the paste position to where the mouse is now, and restarts the drag
// from there.
void OV_GLEvent::catchUpToMouse(Coordinates origin)
{
    // The press position and the start places are renewed together, since edgeMagnets adds the
    // path from the one to the other.
    m_pressPos = m_lastPos;
    m_movingPoints.clear();
    fillMovingPoints();
    const Coordinates offset = m_lastPos - origin;
    // The records were taken before the translation below, so the same offset is added to them.
    // With origin 0.30 and the mouse at 0.35, a point recorded at 0.30 is set to 0.35.
    for (MovedPointDesc& d : m_movingPoints)
        d.position += offset;
    withMap([&](Mapping& map) {
        map.translateSelection(offset, false, shapeVisible,
                               [](MappingPoint* p, Coordinates, bool) { return pointVisible(p); });
    });
}

// Turns the selected shapes by the angle between press and mouse as seen from the selection's
// centre. The angle is computed afresh from the press, and just the part not yet applied goes to
// the map.
void OV_GLEvent::rotateStep(bool shift)
{
    withMap([&](Mapping& map) {
        const Coordinates centre = map.selectionCentre();
        Coordinates u = m_pressPos - centre, v = m_currentPos - centre;
        const float lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
        // A press or mouse position exactly on the centre has no direction, and normalizing it
        // would divide by zero.
        if (lu <= 0.0f || lv <= 0.0f)
            return;
        u /= lu;
        v /= lv;
        // acos gives 0 to pi without a sign, which the test below supplies. The clamp matters
        // because rounding can push the product just past 1, where acos gives NaN. Example: u (1,
        // 0) and v (0, 1) give pi/2; v turned back is (1, 0), equal to u, so the angle becomes
        // -pi/2.
        float angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0f, 1.0f));
        // v turned back by the angle lands on u when the turn is positive.
        const Coordinates back(v.x * std::cos(-angle) - v.y * std::sin(-angle),
                               v.x * std::sin(-angle) + v.y * std::cos(-angle));
        // The map turns clockwise for a positive angle.
        if (std::fabs(back.x - u.x) < 0.0001f && std::fabs(back.y - u.y) < 0.0001f)
            angle = -angle;
        // A move by zero, made for its side effect: it records the points' places before the first
        // turn changes them.
        if (m_appliedRotation == 0.0f)
            moveSelectionBy(Coordinates(0.0f, 0.0f), false);
        const std::vector<MappingGeoObjectID> shapes = map.selectedMappingGeoObjectIDs();
        float target = angle;
        if (shift) {
            // Shift snaps to multiples of 15 degrees, with a tolerance of 0.1 step or 1.5 degrees.
            // 31 degrees is 2.07 steps and gives 30; 37 degrees is 2.47 steps, so the method
            // returns and the shapes stay at the last angle applied.
            const float a = angle * 12.0f / float(M_PI);
            const float k = std::round(a);
            if (std::fabs(a - k) > 0.1f)
                return;
            target = k * float(M_PI) / 12.0f;
        }
        // With 30 degrees applied and a target of 45, the map is turned by 15 more.
        if (target != m_appliedRotation)
            MappingManager::instance()->rotateMappingGeoObjects(map.mappingID(), shapes, centre,
                                                                target - m_appliedRotation, {});
        m_appliedRotation = target;
    });
}

// Scales the selected shapes by how far the mouse is from the centre compared with the press. As
// in rotateStep, the map gets the change since the last step.
void OV_GLEvent::scaleStep(bool shift, bool vertical, bool horizontal)
{
    // Shift asks for a single axis; until one is known, nothing is scaled.
    if (shift && !vertical && !horizontal)
        return;
    fillMovingPoints();
    withMap([&](Mapping& map) {
        const Coordinates centre = map.selectionCentre();
        auto squared = [&](Coordinates p) {
            const Coordinates d = p - centre;
            return double(d.x) * d.x + double(d.y) * d.y;
        };
        // First step of the gesture: fixes the reference distance that later steps are measured
        // against. It is kept squared, and the root is taken once in the ratio.
        if (m_scaleDragStart) {
            m_appliedScale = 1.0;
            m_scaleReferenceDistance2 = squared(m_pressPos);
            m_scaleDragStart = false;
            moveSelectionBy(Coordinates(0.0f, 0.0f), false);
        }
        if (m_scaleReferenceDistance2 <= 0.0)
            return;
        // The floor keeps the ratio above zero. A zero scale would flatten the shapes for good and
        // make the next step divide by zero.
        const double ratio = std::max(std::sqrt(squared(m_currentPos) / m_scaleReferenceDistance2), 0.00001);
        // Example: reference 0.5 and mouse at 0.75 give a ratio of 1.5; with 1.2 already applied,
        // the factor is 1.25.
        const double factor = ratio / m_appliedScale;
        // The ratio comes from the full distance even when one axis is held. With both flags set,
        // both axes scale, as with none.
        const bool constrained = vertical || horizontal;
        const float sx = float(!constrained || horizontal ? factor : 1.0);
        const float sy = float(!constrained || vertical ? factor : 1.0);
        MappingManager::instance()->scaleMappingGeoObjects(map.mappingID(), map.selectedMappingGeoObjectIDs(), centre,
                                                           sx, sy, {});
        m_appliedScale = ratio;
    });
}

// Adds a point to unlocked curves that have a selected point, where the position is close to the
// middle of a segment. It first collects the hits, then pushes the actions, so the shapes are not
// changed while they are being walked through.
bool OV_GLEvent::insertPointAt(const Coordinates& position)
{
    bool inserted = false;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    struct Found
    {
        MappingGeoObjectID shape;
        HandleID previous;
        Coordinates middle;
    };
    std::vector<Found> found;
    withMap([&](Mapping& map) {
        for (const MappingGeoObject* shape : map.mappingGeoObjects()) {
            if (!shape->isCurve() || !shape->hasSelectedPoint() || shape->locked())
                continue;
            std::vector<HandleID> vertices;
            for (const MappingPoint* p : shape->points())
                if (p->kind() == MappingPointKind::Vertex)
                    vertices.push_back(p->handleId);
            // The curve may be used just while this guard lives, which is one pass of the loop.
            // The hits therefore copy the id, handle and coordinates and keep no pointer into the
            // curve.
            ThreadAwareLocker guard;
            auto* curve = dynamic_cast<Curve*>(shape->lockedGeoObject(guard));
            if (!curve)
                continue;
            const auto& middles = curve->segmentMiddles();
            // Middle k is paired with vertex k, the one the new point follows. Both lengths are
            // checked because the two lists need not be equally long. The break limits a shape to
            // one new point.
            for (size_t k = 0; k < middles.size() && k < vertices.size(); ++k)
                if (isWithinPixels(*middles[k], position, pointPickPixels)) {
                    found.push_back({shape->id(), vertices[k], *middles[k]});
                    break;
                }
        }
    });
    for (const Found& f : found) {
        // A drag under way is committed first, so that its moves are recorded ahead of the
        // insertion.
        if (isPlainDragInProgress())
            commitMovedPoints();
        MappingID mid;
        withMap([&](Mapping& map) {
            mid = map.mappingID();
            MappingManager::instance()->setAllSelected(mid, false, false);
        });
        if (missingAction("point insertion", bool(actions.addPoint)))
            return false;
        pushAction(actions.addPoint(mid, f.shape, f.previous, f.middle), false);
        inserted = true;
    }
    return inserted;
}

// Locks the other shapes and leaves the target as the one to work on. The earlier locks are
// remembered, so that exitWarpingMode can put them back.
void OV_GLEvent::enterWarpingMode(MappingGeoObjectID target)
{
    // Leaving the former mode first restores its locks. Otherwise the list below would take shapes
    // locked by that mode for shapes the user had locked.
    if (isWarpingMode())
        exitWarpingMode();
    withMap([&](Mapping& map) {
        MappingManager* maps = MappingManager::instance();
        const MappingID mid = map.mappingID();
        m_lockedBeforeWarping.clear();
        for (const MappingGeoObject* shape : map.mappingGeoObjects()) {
            if (shape->id() == target)
                continue;
            if (shape->locked())
                m_lockedBeforeWarping.push_back(shape->id());
        }
        for (const MappingGeoObjectID id : map.mappingGeoObjects().ids())
            if (id != target)
                maps->setMappingGeoObjectLocked(mid, id, true, false);
        maps->setAllSelected(mid, false, false);
        maps->setMappingGeoObjectLocked(mid, target, false, false);
        maps->setMappingGeoObjectLocked(mid, target, true, true);
        m_warpedShapeId = target;
    });
    // Without a current map the lambda does not run and no mode is entered, so no signal is sent.
    if (isWarpingMode())
        emit warpingModeChanged();
}

void OV_GLEvent::exitWarpingMode()
{
    if (!isWarpingMode())
        return;
    withMap([&](Mapping& map) {
        MappingManager* maps = MappingManager::instance();
        const MappingID mid = map.mappingID();
        // The warped shape may have been deleted in the meantime; the rest of the clean-up still
        // has to run.
        if (map.mappingGeoObject(m_warpedShapeId))
            maps->setMappingGeoObjectLocked(mid, m_warpedShapeId, true, false);
        // Unlocks the shapes that are not in the list made on entry, including ones added since
        // then.
        for (const MappingGeoObjectID id : map.mappingGeoObjects().ids())
            if (std::find(m_lockedBeforeWarping.begin(), m_lockedBeforeWarping.end(), id) == m_lockedBeforeWarping.end())
                maps->setMappingGeoObjectLocked(mid, id, false, true);
        maps->setAllSelected(mid, false, false);
    });
    // Reset before the signal, so that listeners already see the mode as left.
    m_warpedShapeId = MappingGeoObjectID();
    emit warpingModeChanged();
}

void OV_GLEvent::warpingPress(bool ctrl)
{
    if (!ctrl || m_widget->isRotationMode()) {
        // A press on a selected point keeps the selection for the drag that may follow. Failing
        // that, it tries to select the point under the mouse, and on empty canvas it clears the
        // selection and starts a rubber band of zero size.
        if (isOnSelectedPoint(m_pressPos, true) || selectPointAt(m_pressPos, false))
            return;
        withMap([](Mapping& map) { MappingManager::instance()->setAllSelected(map.mappingID(), false, false); });
        m_rubberBandActive = true;
        m_rubberBand.min = m_pressPos;
        m_rubberBand.max = m_pressPos;
        m_widget->setSelectionRectangle(selectionRectangle());
        return;
    }
    // With Ctrl the selection is not cleared here: a point is tried first, then a shape.
    if (!selectPointAt(m_pressPos, true))
        selectShapeAt(m_pressPos, true, false);
}
