#pragma once

// The canvas's interaction: turns the mouse, keyboard and drag-and-drop input
// that OV_CanvasDrawWidget receives into edits of the map of the edited
// sequence. It owns the gesture state (buttons held, press and last
// positions, the points being dragged, the rubber band, the hover) and never
// edits a map except through the map manager on the current map; every
// lasting edit is an undoable action on the undo stack. GUI thread.
//
// The work is spread over files by topic: the core and keyboard here
// (ov_glevent.cpp), hit-testing and selection (ov_gleventselection.cpp),
// drags, magnets and transforms (ov_gleventdrag.cpp), drops and shape
// creation (ov_gleventcreate.cpp), the point-to-point tool
// (ov_gleventpointtopoint.cpp), the editing commands
// (ov_gleventcommands.cpp).

#include "app/Actions/canvaseditmakers.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/ids.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/maps/mapping.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class OV_CanvasDrawWidget;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QMimeData;

namespace OV2 {
class AbstractGroupObject;
class MappingGeoObject;
class MappingPoint;
class SnakePath;
class UndoRedoAction;
} // namespace OV2

class OV_GLEvent : public QObject
{
    Q_OBJECT

public:
    // Widget-pixel tolerances.
    static constexpr float pointPickPixels = 10.0f;
    static constexpr float handlePickPixels = 20.0f;
    static constexpr float minimumFramePixels = 40.0f;
    // Point-search exclusions of the canvas: locked and grid points, or
    // locked only in warping mode.
    static constexpr quint8 canvasExclusion = 72;
    static constexpr quint8 warpingExclusion = 64;

    struct HoveredPoint
    {
        OV2::Coordinates position{0.0f, 0.0f};
        quint8 pointKind = 0;
        quint8 shapeKind = 0;
    };
    struct HighlightedItem
    {
        OV2::SceneID sceneId;
        quint32 groupId = 0;
        QString type;
        OV2::SceneObjectID soid;
        OV2::MappingGeoObjectID shape;
        bool operator==(const HighlightedItem& o) const
        {
            return sceneId == o.sceneId && groupId == o.groupId && soid == o.soid && shape == o.shape;
        }
    };

    explicit OV_GLEvent(OV_CanvasDrawWidget* widget);
    ~OV_GLEvent() override;

    // ---- entry points (the widget forwards its Qt events unchanged)
    void mousePressEvent(QMouseEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    void mouseDoubleClickEvent(QMouseEvent* event);
    void keyPressEvent(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event);
    void dragEnterEvent(QDragEnterEvent* event);
    void dragMoveEvent(QDragMoveEvent* event);
    void dragLeaveEvent(QDragLeaveEvent* event);
    void dropEvent(QDropEvent* event);
    void enterEvent();
    void leaveEvent();

    // ---- selection and hit-testing
    bool isWithinPixels(const OV2::Coordinates& a, const OV2::Coordinates& b, float radius) const;
    void selectAt(const OV2::Coordinates& position, bool ctrl);
    bool selectPointAt(const OV2::Coordinates& position, bool additive);
    bool isOnSelectedPoint(const OV2::Coordinates& position, bool gridOnly);
    OV2::MappingGeoObjectID selectShapeAt(const OV2::Coordinates& position, bool additive, bool playersOnly);
    void setShapeSelected(OV2::MappingGeoObjectID id, bool selected);
    void setAllSelected(bool select);
    void setHighlightedItem(const OV2::AbstractGroupObject* object, bool on);
    void clearHighlightedItem();
    void updateHover();
    void selectNextPoint(bool backward);

    // ---- drags and transforms
    void fillMovingPoints();
    void moveSelectionBy(OV2::Coordinates delta, bool withMagnets);
    void dragSelection(OV2::Coordinates current, OV2::Coordinates last);
    void applyMagnets();
    void duplicateSelectionByDrag();
    void rotateStep(bool shift);
    void scaleStep(bool shift, bool vertical, bool horizontal);
    bool insertPointAt(const OV2::Coordinates& position);
    void enterWarpingMode(OV2::MappingGeoObjectID shape);
    void exitWarpingMode();
    void commitMovedPoints();

    // ---- creation and drops
    // The callback gets the new shape's identifier, or 0 when none can be
    // made; it is dropped without a call during a plain drag.
    void createShapeAt(quint8 kind, OV2::Coordinates position, int count,
                       std::function<void(OV2::MappingGeoObjectID)> callback);
    static std::vector<OV2::Coordinates> shapePoints(quint8 kind, OV2::Coordinates position, int count,
                                                     float playerAspectRatio);
    static OV2::ShapeGroupMap groupMapFor(OV2::MappingID mapping);
    void finishShapeDragIn();
    // newPlayer: the drop made the player (its media joins that step).
    void assignDroppedMedia(OV2::MappingGeoObjectID shape, bool newPlayer = false);
    // Where dropped files go: the application installs the media side's
    // call (files, the player's sequence, render group and scene object,
    // and whether the drop made the player); empty: a drop on a player is
    // logged and changes nothing.
    using MediaAssigner = std::function<void(const QStringList&, OV2::SceneID, OV2::RenderGroupID,
                                             OV2::SceneObjectID, bool newPlayer)>;
    static void setMediaAssigner(MediaAssigner assigner);

    // ---- point-to-point faces
    // Follows the widget's point-to-point mode; leaving it finishes the path.
    void setPointToPointActive(bool on);
    bool isPointToPointActive() const;
    std::vector<OV2::Coordinates> pointToPointPath() const;
    // Closes the path into a face (it must hold more than two points).
    void closePointToPointPath();

    // ---- the snake path (the widget's snake mode)
    // Attaches the path to the current map, empty; without a current map it
    // stays inactive.
    void startSnakePath();
    // Detaches the path; what it collected is forgotten.
    void validateSnakePath();
    bool isSnakePathActive() const;
    // Hands the shapes the path collected, in path order, to the snake of
    // the current group of the edited sequence. An inactive path hands
    // nothing, so that a second validation keeps the snake's path.
    void onSnakeModeChanged();
    OV2::SnakePath* snakePath() const { return m_snakePath.get(); }

    // ---- editing commands (the context menu and the shortcuts)
    void copySelection(int buffer);
    void deleteSelection();
    void duplicateSelection(OV2::Coordinates position);
    // The centres of the selected faces back on their centroids, one step.
    void resetSelectionCentres();
    void pasteAt(int buffer, OV2::Coordinates position);
    void pasteInPlace();
    void hideSelection();
    void lockSelection();
    void unlockSelection();
    void setAllLocked(bool locked);
    void applySymmetry(int kind);
    void setEditMode(bool on, bool direct);

    // ---- state for the widget
    QRectF selectionRectangle() const;
    bool isSelectingByRectangle() const { return m_rubberBandActive; }
    bool isRotating() const;
    bool isScaling() const;
    bool isPlainDragInProgress() const;
    bool isKeyboardNudging() const { return m_keyboardNudging; }
    bool isEditMode() const { return m_editMode; }
    bool isWarpingMode() const { return !m_warpedShapeId.isNull(); }
    OV2::MappingGeoObjectID warpedShapeId() const { return m_warpedShapeId; }
    const std::optional<HoveredPoint>& hoveredPoint() const { return m_hoveredPoint; }
    const std::optional<HighlightedItem>& highlightedItem() const { return m_highlightedItem; }
    const std::vector<std::pair<OV2::HandleID, OV2::HandleID>>& magnetPairs() const { return m_magnetPairs; }
    bool isMagnetPending() const { return m_magnetPending; }
    OV2::MappingGeoObjectID lastPointShapeId() const { return m_lastPointShapeId; }
    int pendingCallCount() const { return int(m_pendingCalls.size()); }
    // Alt-duplication's undo of the drag that is still running (0 or 1).
    int liveDuplicationRecords() const { return m_liveDuplicationRecords; }
    unsigned shapesCount() const;
    unsigned selectedShapesCount() const;

public slots:
    void reset();

signals:
    void magnetListChanged();
    void warpingModeChanged();
    void finishedTransformActionFromMouse();

private:
    // Tells the layers panel which object the canvas highlights.
    static void announceHighlight(const HighlightedItem& item, bool on);
    class PointToPoint;

    void onApplicationStateChanged(Qt::ApplicationState state);
    void handlePress(QMouseEvent* event);
    void handleMove(const OV2::Coordinates& pixel, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void handleRelease(Qt::MouseButton button, const OV2::Coordinates& pixel, const QPoint& globalPos);
    void handleKeyRelease(int key, bool autoRepeat);
    void nudge(QKeyEvent* event);
    void warpingPress(bool ctrl);
    void doubleClickAt(const OV2::Coordinates& position);
    void clearMovingPoints();
    void pushAction(std::unique_ptr<OV2::UndoRedoAction> action, bool alreadyDone);
    void edgeMagnets(OV2::Mapping& map, OV2::Coordinates& delta, OV2::Coordinates last);
    bool rotationTest(OV2::Mapping& map);
    bool scaleTest(OV2::Mapping& map);
    // Step 6 of the click selection: the frame that keeps a selection.
    bool insideSelectionFrame(OV2::Mapping& map, const OV2::Coordinates& position) const;
    const OV2::AbstractGroupObject* groupObjectAt(const OV2::Coordinates& position, bool playersOnly) const;
    float canvasUnitsPerPixel() const;
    quint8 exclusion() const;
    void recordDragIn();
    bool missingAction(const char* which, bool available) const;
    void refreshHoveredPoint();
    void catchUpToMouse(OV2::Coordinates origin);
    // The widget's overlay shows the path's positions.
    void publishSnakePath();

    OV_CanvasDrawWidget* m_widget = nullptr;
    bool m_mediaDragOver = false;
    bool m_dragEntered = false;
    bool m_shapeDragIn = false;
    bool m_createFacePending = false;
    OV2::MappingGeoObjectID m_dragInShapeId;
    quint8 m_dragInShapeKind = 0;
    std::vector<std::function<void()>> m_pendingCalls;
    bool m_selectionDragged = false;
    bool m_keyboardNudging = false;
    bool m_scaleDragStart = true;
    double m_appliedScale = 1.0;
    double m_scaleReferenceDistance2 = 0.0;
    float m_appliedRotation = 0.0f;
    OV2::Coordinates m_currentPos{0.0f, 0.0f}, m_currentPixel{0.0f, 0.0f};
    OV2::Coordinates m_pressPos{0.0f, 0.0f}, m_pressPixel{0.0f, 0.0f};
    OV2::Coordinates m_lastPos{0.0f, 0.0f}, m_lastPixel{0.0f, 0.0f};
    OV2::Coordinates m_duplicateOrigin{0.0f, 0.0f};
    bool m_leftDown = false, m_middleDown = false, m_rightDown = false;
    float m_nudgeStep = 1.0f;
    bool m_leftKey = false, m_rightKey = false, m_upKey = false, m_downKey = false;
    float m_repeatCount = 0.0f;
    std::optional<HoveredPoint> m_hoveredPoint;
    std::optional<HighlightedItem> m_highlightedItem;
    bool m_duplicatedDuringDrag = false;
    bool m_magnetPending = false;
    OV2::Coordinates m_magnetOffset{0.0f, 0.0f};
    bool m_rubberBandActive = false;
    OV2::BoundingBox m_rubberBand;
    std::vector<std::pair<OV2::HandleID, OV2::HandleID>> m_magnetPairs;
    std::vector<OV2::MovedPointDesc> m_movingPoints;
    OV2::Coordinates m_dragTotal{0.0f, 0.0f};
    OV2::Coordinates m_singlePointOffset{0.0f, 0.0f};
    OV2::MappingGeoObjectID m_warpedShapeId;
    std::vector<OV2::MappingGeoObjectID> m_lockedBeforeWarping;
    OV2::MappingGeoObjectID m_lastPointShapeId;
    bool m_editMode = false;
    QStringList m_droppedFiles;
    bool m_dropHandled = false;
    int m_duplicateTries = 0;
    int m_liveDuplicationRecords = 0;
    std::unique_ptr<PointToPoint> m_pointToPoint;
    std::unique_ptr<OV2::SnakePath> m_snakePath;
};
