/*
 * Turns the canvas's mouse and keyboard events into edits of the current map: selecting, dragging,
 * scaling, rotating, drawing points and recording snake paths. Press, move, release and key
 * handlers run through withSequence, so they act only while a sequence is being edited. A press
 * stores the starting position and button, moves apply steps from the last position, and the
 * release turns the accumulated points into one undo action through commitMovedPoints. Arrow keys
 * use the same moving points, and m_keyboardNudging keeps the mouse from starting or ending a
 * gesture meanwhile.
 */
#include "app/Canevas/ov_glevent.h"

#include "app/Actions/movepointsaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_gleventmap.h"
#include "app/Canevas/ov_gleventpointtopoint.h"
#include "app/Canevas/snakepath.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

using namespace OV2;

namespace {
// The result matters to mouseReleaseEvent, which takes false as a sign that its handler did not
// run and then resets the gesture itself.
bool withSequence(const std::function<void(SequenceBackend&)>& f)
{
    return SequenceManager::exists() && SequenceManager::instance()->applyOnEditedSequence(f);
}

Coordinates pixelOf(const QMouseEvent* event)
{
    return Coordinates(float(event->localPos().x()), float(event->localPos().y()));
}
} // namespace

OV_GLEvent::OV_GLEvent(OV_CanvasDrawWidget* widget)
    : m_widget(widget)
    , m_pointToPoint(std::make_unique<PointToPoint>(this))
    , m_snakePath(std::make_unique<SnakePath>())
{
    // A key or button let go while another application is active may never be reported here, so
    // the state change has to end a running drag.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &OV_GLEvent::onApplicationStateChanged);
    // The tool follows the widget's mode, whoever switches it.
    connect(widget, &OV_CanvasDrawWidget::pointToPointStateChanged, this, &OV_GLEvent::setPointToPointActive);
}

OV_GLEvent::~OV_GLEvent() = default;

void OV_GLEvent::pushAction(std::unique_ptr<UndoRedoAction> action, bool alreadyDone)
{
    // Null actions are dropped, which lets the point-to-point tool's result be passed straight in
    // even when a click produced nothing.
    if (!action || !UndoRedoStack::exists())
        return;
    UndoRedoStack::instance()->pushAction(std::move(action), alreadyDone);
}

// The result is inverted, true meaning that the edit is missing, so a caller can log and leave in
// one condition.
bool OV_GLEvent::missingAction(const char* which, bool available) const
{
    if (!available)
        qWarning().noquote() << QStringLiteral("OV_GLEvent: the %1 edit is not available").arg(QLatin1String(which));
    return !available;
}

quint8 OV_GLEvent::exclusion() const { return isWarpingMode() ? warpingExclusion : canvasExclusion; }

bool OV_GLEvent::isPlainDragInProgress() const
{
    // Rotation and scaling also fill m_movingPoints, but they count as transforms only while the
    // left button is held. Points moved by arrow keys with the button up therefore count as a
    // plain drag even in those modes.
    const bool transform = m_leftDown && (m_widget->isRotationMode() || m_widget->isScaleMode());
    return !m_movingPoints.empty() && !transform;
}

bool OV_GLEvent::isRotating() const
{
    return m_widget->isRotationMode() && m_leftDown;
}

bool OV_GLEvent::isScaling() const
{
    return m_widget->isScaleMode() && m_leftDown;
}

QRectF OV_GLEvent::selectionRectangle() const
{
    return QRectF(QPointF(m_rubberBand.min.x, m_rubberBand.min.y), QPointF(m_rubberBand.max.x, m_rubberBand.max.y));
}

unsigned OV_GLEvent::shapesCount() const
{
    // The count stays 0 when withMap has no map to run on.
    unsigned n = 0;
    withMap([&](Mapping& map) { n = unsigned(map.mappingGeoObjects().size()); });
    return n;
}

unsigned OV_GLEvent::selectedShapesCount() const
{
    unsigned n = 0;
    withMap([&](Mapping& map) { n = unsigned(map.selectedMappingGeoObjects().size()); });
    return n;
}

void OV_GLEvent::reset()
{
    if (isWarpingMode())
        m_widget->exitWarpingMode();
    m_dragEntered = false;
}

void OV_GLEvent::setEditMode(bool on, bool direct)
{
    // The direct form stores the flag alone. The other form asks the widget to switch its mode and
    // leaves m_editMode untouched here.
    if (direct)
        m_editMode = on;
    else
        m_widget->setModeEdit(on);
}

// ---- snake path -------------------------------------------------------------

void OV_GLEvent::startSnakePath()
{
    withMap([&](Mapping& map) { m_snakePath->activate(&map); });
    publishSnakePath();
}

void OV_GLEvent::validateSnakePath()
{
    m_snakePath->deactivate();
    publishSnakePath();
}

bool OV_GLEvent::isSnakePathActive() const { return m_snakePath->isActive(); }

// Hands the active path's shapes to the effects of the edited sequence's current group. Without an
// active path the group keeps what it had.
void OV_GLEvent::onSnakeModeChanged()
{
    if (!m_snakePath->isActive() || !SequenceManager::exists())
        return;
    const std::vector<MappingGeoObjectID> shapes = m_snakePath->mappingGeoObjectIDsSnapshot();
    const bool ran = SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = group.groupEffectsBackend())
            effects->setSnakePath(shapes);
    });
    if (!ran)
        qWarning().noquote() << QStringLiteral("OV_GLEvent: no current group takes the snake path");
}

// The widget receives a snapshot and not the live path, so each change to the path has to be
// followed by this call to become visible.
void OV_GLEvent::publishSnakePath() { m_widget->setSnakePathPositions(m_snakePath->positionsSnapshot()); }

// ---- mouse ------------------------------------------------------------------

void OV_GLEvent::mousePressEvent(QMouseEvent* event)
{
    withSequence([&](SequenceBackend&) { handlePress(event); });
}

void OV_GLEvent::handlePress(QMouseEvent* event)
{
    // Another button pressed during a left drag is ignored, since taking it would overwrite the
    // drag's starting point.
    if (m_leftDown)
        return;
    // Start, current and last positions all begin equal, so the first move measures its step from
    // the press and not from the previous gesture.
    m_pressPixel = pixelOf(event);
    m_pressPos = m_widget->widgetToCanvas(m_pressPixel);
    m_currentPos = m_pressPos;
    m_currentPixel = m_pressPixel;
    m_lastPos = m_pressPos;
    m_lastPixel = m_pressPixel;
    m_selectionDragged = false;
    if (m_hoveredPoint) {
        m_hoveredPoint.reset();
        m_widget->setHoveredPoint(std::nullopt);
    }
    switch (event->button()) {
    case Qt::RightButton: m_rightDown = true; break;
    case Qt::LeftButton: m_leftDown = true; break;
    case Qt::MiddleButton: m_middleDown = true; break;
    default: break;
    }
    // The button is recorded so that its release matches, but no tool starts: the arrow keys still
    // own the moving points until they are released.
    if (m_keyboardNudging)
        return;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The order of these tests sets which tool wins when several are on: the snake path first,
    // then point-to-point, warping, scaling, rotation or move mode, edit mode, and plain selection
    // last.
    if (m_snakePath->isActive()) {
        m_snakePath->startPath(m_pressPos);
        publishSnakePath();
    } else if (m_pointToPoint->isActive() && !m_widget->isMoveMode()) {
        // A right click leaves the mode on its release.
        if (event->button() == Qt::LeftButton)
            pushAction(m_pointToPoint->mousePressedAt(m_pressPos), false);
    } else if (isWarpingMode()) {
        warpingPress(ctrl);
    } else if (m_widget->isScaleMode()) {
        m_scaleDragStart = true;
    } else if (m_widget->isRotationMode() || m_widget->isMoveMode()) {
        // The gesture is the move's business.
    } else if (m_editMode && insertPointAt(m_pressPos)) {
        // A point was inserted.
    } else {
        // Also reached in edit mode when insertPointAt returns false, so a press that inserts
        // nothing still selects.
        selectAt(m_pressPos, ctrl);
    }
}

void OV_GLEvent::mouseMoveEvent(QMouseEvent* event)
{
    const Coordinates pixel = pixelOf(event);
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    withSequence([&](SequenceBackend&) { handleMove(pixel, buttons, modifiers); });
}

void OV_GLEvent::handleMove(const Coordinates& pixel, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    m_currentPixel = pixel;
    m_currentPos = m_widget->widgetToCanvas(pixel);
    // Deferred calls run on the first move after they were queued, once the current position is up
    // to date. The list is moved out first, so a call that queues another one cannot disturb the
    // loop; the new one waits for the next move.
    if (!m_pendingCalls.empty()) {
        auto calls = std::move(m_pendingCalls);
        m_pendingCalls.clear();
        for (auto& call : calls)
            call();
    }
    // The event's own button state is also accepted, which covers a drag whose press was not
    // recorded here.
    const bool left = m_leftDown || (buttons & Qt::LeftButton);
    const bool pointToPoint = m_pointToPoint->isActive();
    if (pointToPoint)
        m_pointToPoint->mouseMovedTo(m_currentPos);
    if (!m_widget->isMoveMode() && !m_rightDown && !m_middleDown) {
        if (left) {
            if (m_keyboardNudging)
                return;
            const bool snake = m_snakePath->isActive();
            // Point-to-point has already been given the position above. The last position is
            // stored before returning because the common ending of this method is skipped.
            if (pointToPoint && !snake) {
                m_lastPos = m_currentPos;
                m_lastPixel = m_currentPixel;
                return;
            }
            // Shift aligns the pointer with the gesture's origin. Rotation is left out because
            // rotateStep receives Shift itself.
            if ((modifiers & Qt::ShiftModifier) && !m_widget->isRotationMode()) {
                // After a duplication by drag, the alignment is measured from the duplicate's own
                // origin and no longer from the press.
                const Coordinates origin = m_duplicatedDuringDrag ? m_duplicateOrigin : m_pressPos + m_singlePointOffset;
                // The constrained position replaces the real one and is also stored as the last
                // position below, so the next step starts from where the points really are.
                m_currentPos = m_widget->constrainPosition(m_currentPos, origin);
            }
            const bool plainDrag = isPlainDragInProgress();
            if (snake) {
                m_snakePath->addPosition(m_currentPos);
                publishSnakePath();
            } else if (m_rubberBandActive) {
                // Only this corner follows the pointer, so max can be smaller than min when the
                // drag goes left or down.
                m_rubberBand.max = m_currentPos;
                m_widget->setSelectionRectangle(selectionRectangle());
                m_widget->update();
            } else if (m_widget->isScaleMode() && !plainDrag) {
                const bool constrained = m_widget->isConstraintActive();
                // Angles half a turn apart describe the same line, so the angle is folded to one
                // half turn: 3π/2 becomes π/2, which is vertical. Rounding can leave a horizontal
                // line just above 0 or just below π, so both ends are tested.
                const float a = std::fmod(std::fabs(m_widget->constraintAngle()), float(M_PI));
                const bool vertical = constrained && std::fabs(a - float(M_PI / 2)) < 0.00001f;
                const bool horizontal = constrained && (a < 0.00001f || std::fabs(a - float(M_PI)) < 0.00001f);
                scaleStep(modifiers & Qt::ShiftModifier, vertical, horizontal);
            } else if (m_widget->isRotationMode() && !plainDrag) {
                rotateStep(modifiers & Qt::ShiftModifier);
            } else if ((modifiers & Qt::AltModifier) && !m_duplicatedDuringDrag) {
                // Once m_duplicatedDuringDrag is set, later moves with Alt still held skip this
                // branch and drag the selection.
                duplicateSelectionByDrag();
            } else if (!(modifiers & Qt::ControlModifier) || plainDrag) {
                // Ctrl keeps a new drag from starting, yet pressing it during a drag already under
                // way does not stop that drag.
                dragSelection(m_currentPos, m_lastPos);
                m_selectionDragged = true;
            }
        } else if (m_shapeDragIn) {
            // A shape being dragged in follows the pointer with no button held, so it is moved
            // here without marking the selection as dragged.
            dragSelection(m_currentPos, m_lastPos);
        } else {
            updateHover();
        }
    }
    // Stored last because the steps above measure their movement from the previous position.
    m_lastPos = m_currentPos;
    m_lastPixel = m_currentPixel;
}

void OV_GLEvent::mouseReleaseEvent(QMouseEvent* event)
{
    const Coordinates pixel = pixelOf(event);
    const Qt::MouseButton button = event->button();
    const QPoint global = event->globalPos();
    if (withSequence([&](SequenceBackend&) { handleRelease(button, pixel, global); }))
        return;
    // The edited sequence went away during the gesture: the buttons are
    // still released, so that the next press is taken, and nothing is
    // recorded.
    if (button == Qt::LeftButton)
        m_leftDown = false;
    else if (button == Qt::RightButton)
        m_rightDown = false;
    else if (button == Qt::MiddleButton)
        m_middleDown = false;
    m_rubberBandActive = false;
    m_widget->setSelectionRectangle(std::nullopt);
    m_movingPoints.clear();
    m_selectionDragged = false;
    m_duplicatedDuringDrag = false;
    m_magnetPending = false;
    m_magnetPairs.clear();
}

void OV_GLEvent::handleRelease(Qt::MouseButton button, const Coordinates& pixel, const QPoint& globalPos)
{
    if (button == Qt::MiddleButton)
        m_middleDown = false;
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    if (button == Qt::LeftButton)
        m_leftDown = false;
    // Letting go of a button does not end an arrow key gesture; handleKeyRelease commits it when
    // the last arrow comes up.
    if (m_keyboardNudging) {
        if (button == Qt::RightButton)
            m_rightDown = false;
        return;
    }
    const bool snake = m_snakePath->isActive();
    if (snake) {
        m_snakePath->endPath();
        publishSnakePath();
    } else if (m_pointToPoint->isActive() && !m_widget->isMoveMode()) {
        if (button == Qt::LeftButton)
            pushAction(m_pointToPoint->mouseReleasedAt(m_widget->widgetToCanvas(pixel)), false);
    } else if (m_rubberBandActive) {
        m_rubberBandActive = false;
        m_widget->setSelectionRectangle(std::nullopt);
        const bool warping = isWarpingMode();
        // The callback keeps points that are not visible in the edited sequence out of the
        // selection.
        withMap([&](Mapping& map) {
            MappingManager::instance()->selectPointsInRect(
                map.mappingID(), m_rubberBand,
                [](MappingPoint* p) { return SequenceManager::instance()->isVisibleInEditedSequence(*p); }, warping);
        });
        m_widget->update();
    } else if (m_widget->isRotationMode()) {
        // No moving points means a click without a drag, so nothing is recorded and no end of
        // transform is announced.
        if (!m_movingPoints.empty()) {
            commitMovedPoints();
            // The commit has made the rotation part of the points' positions, so the next drag
            // must count its angle from zero.
            m_appliedRotation = 0.0f;
            emit finishedTransformActionFromMouse();
        }
    } else if (m_widget->isScaleMode() && !m_movingPoints.empty()) {
        commitMovedPoints();
        m_scaleDragStart = true;
        emit finishedTransformActionFromMouse();
    }
    // The rotation and scale branches cannot cause a second commit here, because commitMovedPoints
    // ends by clearing this flag.
    if (m_selectionDragged && !m_shapeDragIn)
        commitMovedPoints();
    // Magnets come after the commit, so the drag itself is already on the undo stack when they are
    // applied.
    if (m_magnetPending && !m_shapeDragIn)
        applyMagnets();
    if (button == Qt::RightButton) {
        m_rightDown = false;
        // The snake state was read before endPath, so a right click that ended a stroke does not
        // also open the menu.
        if (!isWarpingMode() && !snake) {
            if (m_widget->isPointToPointMode())
                m_widget->setModePointToPoint(false);
            else
                m_widget->openContextMenu(QPoint(int(pixel.x), int(pixel.y)), globalPos);
        }
    }
}

void OV_GLEvent::mouseDoubleClickEvent(QMouseEvent* event)
{
    withSequence([&](SequenceBackend&) {
        m_pressPos = m_widget->widgetToCanvas(pixelOf(event));
        if (m_keyboardNudging)
            return;
        doubleClickAt(m_pressPos);
        // Qt sends the double click in place of the second press, so the press handling has to run
        // here for the button flags to match the release that follows.
        handlePress(event);
    });
}

// Returns the drag state to idle after a commit, including the arrow key flag and the magnet edges
// shown on the widget. m_duplicatedDuringDrag is not covered and is reset by the caller.
void OV_GLEvent::clearMovingPoints()
{
    m_movingPoints.clear();
    m_dragTotal = Coordinates(0.0f, 0.0f);
    m_singlePointOffset = Coordinates(0.0f, 0.0f);
    m_selectionDragged = false;
    m_keyboardNudging = false;
    m_widget->clearMagnetEdges();
}

// Records a finished move for undo. m_movingPoints supplies the state to go back to, and the redo
// list is read from the map, where the points already stand at their final positions.
void OV_GLEvent::commitMovedPoints()
{
    fillMovingPoints();
    bool nested = m_duplicatedDuringDrag;
    MappingID mid;
    std::vector<MovedPointDesc> redo;
    withMap([&](Mapping& map) {
        mid = map.mappingID();
        // Points deleted during the gesture have to go first: the loop below dereferences each
        // lookup. It also keeps both lists the same length and in the same order.
        m_movingPoints.erase(std::remove_if(m_movingPoints.begin(), m_movingPoints.end(),
                                            [&](const MovedPointDesc& d) { return !map.mappingPoint(d.point); }),
                             m_movingPoints.end());
        for (const MovedPointDesc& d : m_movingPoints) {
            MovedPointDesc r;
            r.point = d.point;
            r.position = map.mappingPoint(d.point)->coordinates();
            r.splitID = d.magnetTarget;
            readCenterPointAnimationRange(r.animationLeft, r.animationRight, mid, d.point);
            redo.push_back(r);
        }
        // A move with a single selected point is marked nested, as is one that follows a
        // duplication by drag.
        if (map.selectedMappingPoints().size() == 1)
            nested = true;
    });
    // If no moved point is left, no action is pushed, but the drag state below is still cleared.
    if (!redo.empty()) {
        auto action = std::make_unique<MovePointsAction>(mid, m_movingPoints,
                                                         MovePointsAction::shapesOfPoints(m_movingPoints), redo,
                                                         MovePointsAction::selectedShapes());
        // Nested moves do not stand alone: dragging one selected point passes false, dragging
        // several without a duplication passes true.
        action->setStandsAlone(!nested);
        // Passed as already done because the map shows the new positions; running the action again
        // would be redundant.
        pushAction(std::move(action), true);
    }
    m_duplicatedDuringDrag = false;
    clearMovingPoints();
}

// ---- keyboard ---------------------------------------------------------------

void OV_GLEvent::keyPressEvent(QKeyEvent* event)
{
    withSequence([&](SequenceBackend& sequence) {
        const int key = event->key();
        const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        // During a mouse drag only the arrow keys get through, so a mode switch or a new selection
        // cannot change what is being dragged.
        if (isPlainDragInProgress() && !m_keyboardNudging && !arrow)
            return;
        // Warping handles its own few keys and returns, so the Ctrl shortcuts below have no effect
        // until it is left.
        if (isWarpingMode()) {
            if (key == Qt::Key_Escape)
                m_widget->exitWarpingMode();
            else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                selectNextPoint(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
            else if (arrow)
                nudge(event);
            return;
        }
        if (ctrl && key == Qt::Key_E) {
            m_widget->setModeEdit(!m_widget->isEditMode());
        } else if (ctrl && key == Qt::Key_F) {
            m_widget->setModePointToPoint(!m_widget->isPointToPointMode());
        } else if (ctrl && key == Qt::Key_M) {
            emit m_widget->magneticStateChanged(!m_widget->isMagnetic());
        } else if (key == Qt::Key_Escape) {
            // Holding Escape acts once, on the first press.
            if (event->isAutoRepeat())
                return;
            if (m_widget->isPointToPointMode())
                m_widget->setModePointToPoint(false);
            if (m_widget->isEditMode())
                m_widget->setModeEdit(false);
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            selectNextPoint(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        } else if (arrow) {
            // With Ctrl, up and down change the selected face's order and return before nudge, so
            // no arrow flag is set.
            if (ctrl && key == Qt::Key_Up) {
                sequence.moveSelectedFaceForward();
                return;
            }
            if (ctrl && key == Qt::Key_Down) {
                sequence.moveSelectedFaceBackward();
                return;
            }
            nudge(event);
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter closes the path only when it has more than 6 Bezier points; with 6 or fewer it
            // is left open.
            if (m_pointToPoint->isActive() && m_pointToPoint->bezierPoints().size() > 6)
                closePointToPointPath();
        } else if (key == Qt::Key_Shift) {
            m_widget->releaseConstraint();
        }
    });
}

// Moves the selection one step per key event. Held arrows are remembered as flags, so two of them
// together give a diagonal step, and the steps add up to a single gesture until the keys are
// released.
void OV_GLEvent::nudge(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: m_leftKey = true; break;
    case Qt::Key_Right: m_rightKey = true; break;
    case Qt::Key_Up: m_upKey = true; break;
    case Qt::Key_Down: m_downKey = true; break;
    default: return;
    }
    m_keyboardNudging = true;
    if (event->modifiers() & Qt::ShiftModifier) {
        m_nudgeStep = 10.0f;
    } else if (event->isAutoRepeat()) {
        m_repeatCount += 1.0f;
        // The first 10 repeats move 1 pixel each, then the step grows with the count: 1.1 at
        // repeat 11, 5 at repeat 50, and 10 from repeat 100 on.
        m_nudgeStep = m_repeatCount <= 10.0f ? 1.0f : std::min(m_repeatCount * 0.1f, 10.0f);
    } else {
        // A fresh press starts slowly again, whatever speed the previous hold had reached.
        m_repeatCount = 0.0f;
        m_nudgeStep = 1.0f;
    }
    // The shorter rendering side spans 2 canvas units, so at 1920 by 1080 one pixel is 2 / 1080,
    // about 0.00185, and a Shift step of 10 pixels is about 0.0185.
    const float pixel = 2.0f / float(std::min(m_widget->renderingWidth(), m_widget->renderingHeight()));
    // When opposite arrows are held, right wins over left and up over down. Up is positive because
    // canvas y grows upwards here.
    const float dx = m_rightKey ? 1.0f : (m_leftKey ? -1.0f : 0.0f);
    const float dy = m_upKey ? 1.0f : (m_downKey ? -1.0f : 0.0f);
    moveSelectionBy(Coordinates(dx, dy) * (m_nudgeStep * pixel), false);
}

void OV_GLEvent::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool repeat = event->isAutoRepeat();
    withSequence([&](SequenceBackend&) { handleKeyRelease(key, repeat); });
}

void OV_GLEvent::handleKeyRelease(int key, bool autoRepeat)
{
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Auto-repeat can report releases for a key that is still held; counting them would end the
    // gesture after every repeat.
    if (arrow && !autoRepeat) {
        switch (key) {
        case Qt::Key_Left: m_leftKey = false; break;
        case Qt::Key_Right: m_rightKey = false; break;
        case Qt::Key_Up: m_upKey = false; break;
        default: m_downKey = false; break;
        }
    }
    if (key == Qt::Key_Shift)
        m_widget->releaseConstraint();
    // The commit waits for the last arrow, so holding left, adding up and then releasing both
    // gives one undo step.
    if (arrow && !autoRepeat && !m_leftKey && !m_rightKey && !m_upKey && !m_downKey) {
        if (isPlainDragInProgress())
            commitMovedPoints();
        // Also cleared when nothing moved, for example with an empty selection; otherwise mouse
        // presses would stay ignored.
        m_keyboardNudging = false;
    }
}

void OV_GLEvent::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive || !isPlainDragInProgress())
        return;
    // Replays the missing releases through the normal handlers, so an interrupted drag is
    // committed just like a finished one.
    withSequence([&](SequenceBackend&) {
        for (auto [held, key] : {std::pair{m_leftKey, Qt::Key_Left}, std::pair{m_rightKey, Qt::Key_Right},
                                 std::pair{m_upKey, Qt::Key_Up}, std::pair{m_downKey, Qt::Key_Down}})
            if (held)
                handleKeyRelease(key, false);
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        if (modifiers & Qt::ShiftModifier)
            handleKeyRelease(Qt::Key_Shift, false);
        if (modifiers & Qt::ControlModifier)
            handleKeyRelease(Qt::Key_Control, false);
        const Coordinates at(float(m_widget->mapFromGlobal(QCursor::pos()).x()),
                             float(m_widget->mapFromGlobal(QCursor::pos()).y()));
        for (auto [held, button] : {std::pair{m_rightDown, Qt::RightButton}, std::pair{m_leftDown, Qt::LeftButton},
                                    std::pair{m_middleDown, Qt::MiddleButton}})
            if (held)
                handleRelease(button, at, QCursor::pos());
    });
    // The selection is cleared last because commitMovedPoints counts the selected points and
    // records the selected shapes.
    withMap([](Mapping& map) { MappingManager::instance()->setAllSelected(map.mappingID(), false, false); });
}

void OV_GLEvent::enterEvent()
{
    // Acts only on the first entry after a drag came in; ordinary entries change nothing. A shape
    // still following the pointer is finished here.
    if (!m_dragEntered)
        return;
    if (m_shapeDragIn)
        finishShapeDragIn();
    m_dragEntered = false;
    m_mediaDragOver = false;
}

void OV_GLEvent::leaveEvent()
{
    // Leaving ends rotation and scale mode only with the left button up, so a drag that strays
    // outside the canvas can go on and be committed on its release.
    const bool left = m_leftDown;
    if (m_widget->isRotationMode() && !left)
        m_widget->setModeRotation(false);
    if (m_widget->isScaleMode() && !left)
        m_widget->setModeScale(false);
}
