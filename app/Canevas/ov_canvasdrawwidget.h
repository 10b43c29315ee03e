#pragma once

// The editing canvas of the main window: a widget that shows the
// rendering area (the output image of the edited sequence) fitted into the
// widget, lets the operator zoom and pan it, and draws the edited map over it
// with its canvas painter. It owns every conversion between its three
// spaces: widget pixels (top left, y down), rendering pixels (the W x H
// output image, top left, y down) and canvas coordinates (the system's
// normalised space: centre of the rendering area, y up, one unit = half the
// smaller rendering dimension). It also holds the tool modes with their
// cursors and help texts, the guides (magnet edges, the Shift constraint),
// the background picture and the output preview. GUI thread.
//
// The mouse, key and drop handlers do the view's own part (wheel zoom, pan)
// and then hand the event to the interaction hooks, where the editing
// gestures plug in.

#include "app/Canevas/backgroundcontroller.h"
#include "app/canvasdrawdata.h"
#include "app/windowservices.h"
#include "app/Canevas/canvasscenestore.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/ids.h"
#include "src/core/base/memoryaccount.h"
#include "src/core/base/picturedecodetask.h"

#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>
#include <qopengl.h>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QVector2D>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class OV_CanvasSizeWidget;
class OV_GLEvent;
class OV_DisplayInfoMode;
class OV_ShapesZoomWidget;
class QMenu;
class QPainter;
class QOpenGLFunctions_3_3_Core;
class QTimer;
class QOpenGLShaderProgram;
class CanvasSurfaceWindow;

namespace OV2 {
class SceneTextureRead;
class CanvasPainter;
class EditedSequenceSticker;
class SelectionMenu;
class SnakePath;
class CanvasProjectionOverlay;
class RessourceClient;
class Mapping;

// Edge flags of the rectangle snapping (also what the magnet edges store).
enum MagnetEdge : quint16 {
    EdgeTop = 0x02,
    EdgeRight = 0x04,
    EdgeBottom = 0x08,
    EdgeLeft = 0x10,
    EdgeHorizontalCentre = 0x20,
    EdgeVerticalCentre = 0x40,
    EdgeCorner = 0x80,
    EdgeCentrePoint = 0x100,
    EdgeMidpoint = 0x200,
};

// Moves the snap vector s so that p + s lands on the farthest feature of the
// rectangle within reach (corners, centre, edge midpoints within 1.5 t^2,
// edges and centre lines within t^2, each kind only when the mask holds its
// flags); returns the flags of the feature. With previous flags f0 that
// still hold and a snap vector already pointing the same way, f0 is kept and
// s unchanged.
quint16 snapToRectangle(const Coordinates& p, const QRectF& r, QVector2D& s, float threshold, quint16 mask,
                        quint16 previousFlags);
// The integer variant used by the output set-up (QRect edges as Qt defines
// them; no previous flags).
quint16 snapToRectangle(const QPoint& p, const QRect& r, QVector2D& s, int threshold, quint16 mask);

// Where the canvas's shapes come from: the groups of the edited sequence
// (colour, masks, others). The groups code installs its own; without one, the
// edited sequence's map is drawn as one white group.
using CanvasFacesProvider = std::function<CanvasFacesData(bool snakeMode, bool editMode)>;
} // namespace OV2

class OV_CanvasDrawWidget : public QWidget, public OV2::BackgroundCanvas, public OV2::SnakeDrawing
{
    Q_OBJECT

public:
    static const QString pointToPointHelpText;
    static const QString editHelpText;
    static const QString warpingHelpText;
    static const QString snakeHelpText;
    static const QString constraintHelpText;

    explicit OV_CanvasDrawWidget(QWidget* parent = nullptr);
    ~OV_CanvasDrawWidget() override;

    // Every repaint the canvas asks for itself is a full one; a hover change
    // repaints only around the old and the new mark.
    using QWidget::update;
    void update();

    static void setFacesProvider(OV2::CanvasFacesProvider provider);
    // Where the canvas learns whether the edited sequence is the displayed
    // one; without a check it asks the main window's playback engine.
    static void setEditedSequenceShownCheck(std::function<bool()> check);
    bool isEditedSequenceDisplayed() const;

    // ---- geometry
    OV2::Coordinates canvasToWidget(const OV2::Coordinates& canvas) const;
    QPointF canvasToWidget(const QPointF& canvas) const;
    OV2::Coordinates widgetToCanvas(const OV2::Coordinates& widget) const;
    QPointF widgetToCanvas(const QPointF& widget) const;
    QPointF pixelToWidget(const QPointF& pixel) const;
    float pixelLengthToWidget(float length) const;
    QRectF pixelRectToWidget(const QRectF& rect) const;
    static float transformedLength(const std::function<OV2::Coordinates(const OV2::Coordinates&)>& conversion,
                                   float length);
    QRectF canvasRect() const;
    QList<QRect> canvasRects() const { return m_canvasRects; }
    int renderingWidth() const override { return m_renderingWidth; }
    int renderingHeight() const override { return m_renderingHeight; }
    void setRenderingResolution(int width, int height);
    OV2::Coordinates mousePosition() const { return m_mousePosition; }
    // The pointer's last position over the canvas (widget pixels), taken at
    // every press and move: while the context menu is open, where the right
    // click was.
    const OV2::Coordinates& contextMenuPosition() const { return m_mousePosition; }
    // Width to height of the players the canvas makes (context menu, drops);
    // 16/9 at first.
    void setPlayerAspectRatio(float ratio) { m_playerAspectRatio = ratio; }
    float playerAspectRatio() const { return m_playerAspectRatio; }
    bool isNearCursor(const OV2::Coordinates& canvas) const;

    double zoom() const { return m_zoom; }
    double panX() const { return m_panX; }
    double panY() const { return m_panY; }
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double offset) { m_offsetX = offset; updateViewport(); }
    int logicalWidth() const { return m_logicalWidth; }
    int logicalHeight() const { return m_logicalHeight; }
    int canvasWidth() const { return m_canvasWidth; }
    int canvasHeight() const { return m_canvasHeight; }
    double topMargin() const { return m_topMargin; }
    int handleSize() const { return m_handleSize; }
    bool isMoveMode() const { return m_moveMode; }

    // ---- modes
    bool isMagnetic() const { return m_magnetic; }
    bool isRotationMode() const { return m_rotationMode; }
    bool isScaleMode() const { return m_scaleMode; }
    // The rotation (scale) hover is on and the left button holds a gesture.
    bool isRotationDragActive() const;
    bool isScaleDragActive() const;
    bool isAimMode() const { return m_aimMode; }
    bool isBackgroundDisplayed() const { return m_backgroundDisplayed; }
    bool isSnakeMode() const override { return m_snakeMode; }
    bool isEditMode() const { return m_editMode; }
    bool isPointToPointMode() const { return m_pointToPoint; }
    bool isWarpingMode() const { return m_warpedShapeId != OV2::MappingGeoObjectID(); }
    OV2::MappingGeoObjectID warpedShapeId() const { return m_warpedShapeId; }
    bool isWarpedShape(OV2::MappingGeoObjectID id) const { return isWarpingMode() && id == m_warpedShapeId; }
    bool isDisplayAllCenters() const { return m_displayAllCenters; }
    bool isShowOutputs() const { return m_showOutputs; }
    bool isShowGeometry() const { return m_showGeometry; }
    bool isPreview() const { return m_preview; }
    bool isConstraintActive() const { return m_constraintActive; }
    float constraintAngle() const { return m_constraintAngle; }

    void setModePointToPoint(bool on);
    void setModeEdit(bool on);
    void setModeWarping(OV2::MappingGeoObjectID shapeId, bool on);
    void exitWarpingMode();
    void setModeRotation(bool on);
    void setModeScale(bool on);
    void setModeSnake(bool on) override;
    void finishSnakeMode();
    void setModeAim(bool state);
    // Mirrors the selected shapes: 0 up, 1 right, 2 down, 3 left.
    void createSymmetry(int direction);
    void setDisplayAllCenters(bool on);
    void setShowOutputs(bool on);
    void setShowGeometry(bool on);
    void setMoveMode(bool on, bool emitSignal);
    void setPreview(bool on) override;

    OV2::Coordinates constrainPosition(const OV2::Coordinates& position, const OV2::Coordinates& origin);
    void releaseConstraint();
    void setMagnetEdges(const std::string& name, quint16 flags);
    void clearMagnetEdges();
    const std::unordered_map<std::string, quint16>& magnetEdges() const { return m_magnetEdges; }
    // The output regions (name, rectangle in rendering pixels) outlined when
    // outputs are shown; the projection side fills it.
    void setOutputRegions(std::vector<std::pair<std::string, QRectF>> regions);
    const std::vector<std::pair<std::string, QRectF>>& outputRegions() const { return m_outputRegions; }

    void addHelpText(const QString& text);
    void removeHelpText(const QString& text);
    const QStringList& helpTexts() const { return m_helpTexts; }
    OV_DisplayInfoMode* infoBanner() const { return m_infoBanner; }
    OV_ShapesZoomWidget* shapesZoomBar() const { return m_shapesZoomBar; }
    OV_CanvasSizeWidget* canvasSizeLabel() const { return m_canvasSizeLabel; }

    // ---- interaction hooks: what the editing gestures publish for the
    // painters.
    void setHoveredPoint(std::optional<OV2::CanvasHoveredPoint> hovered);
    bool hasHoveredPoint() const { return m_overlay.hoveredPoint.has_value(); }
    void setHighlightedShape(std::optional<OV2::CanvasShapeData> shape);
    bool hasHighlightedItem() const { return m_overlay.highlighted.has_value(); }
    void setMagnetPairs(std::vector<std::pair<OV2::Coordinates, OV2::Coordinates>> pairs, bool pending);
    bool isMagnetPending() const { return m_overlay.magnetPending; }
    void setSnakePathPositions(std::vector<OV2::Coordinates> positions);
    // The point-to-point tool's path and state while its mode is on (kept
    // only then; leaving the mode clears it).
    void setPointToPointPath(OV2::CanvasPointToPointData tool);
    const std::optional<OV2::CanvasPointToPointData>& pointToPointPath() const { return m_overlay.pointToPoint; }
    // Selection rectangle in canvas coordinates, or none.
    void setSelectionRectangle(std::optional<QRectF> rectangle);

    // ---- painting
    OV2::CanvasPainter* canvasPainter() const { return m_painter.get(); }
    // Shared with the output windows' painters.
    std::shared_ptr<OV2::CanvasSceneStore> sceneStore() const { return m_store; }
    // What the output windows draw over the show (the main window installs
    // it); it reads the same store.
    std::shared_ptr<OV2::CanvasProjectionOverlay> projectionOverlay() const { return m_projectionOverlay; }
    // Takes the shapes and overlay copies again (GUI thread).
    void refreshFaces();
    void publishOverlay();
    // The outputs draw the canvas's overlay from the store, at their frames:
    // a published change asks for one.
    void askOutputsToRedraw();
    bool isContentShown() const { return m_contentShown; }
    void setContentShown(bool shown);

    // ---- background
    void loadBackgroundImage(const QString& path);
    // The same, the picture decoded on a worker thread (a large file takes
    // seconds to read, and the canvas paints on) and shown once it comes;
    // a decode of that path under way is not started again, and one whose
    // path is no longer the background's is dropped.
    void loadBackgroundImageInBackground(const QString& path);
    bool isBackgroundDecoding() const { return m_backgroundDecode != nullptr; }
    void drawBackgroundImage(QPainter& painter);
    bool isBackgroundLoaded() const { return m_backgroundLoaded; }
    bool hasBackgroundLoadFailed() const { return m_backgroundLoadFailed; }
    QSize backgroundImageSize() const { return m_backgroundImage.size(); }
    // The image rectangle in widget pixels for the current fit.
    QRect backgroundTargetRect() const;
    QString backgroundPath() const { return m_backgroundPath; }

    // ---- preview
    unsigned outputTextureId() const { return m_outputTextureId; }
    OV2::RessourceClient* outputClient() const { return m_outputClient.get(); }
    // Scene reads of the last frames: begin/end pairs, for the preview's
    // fence discipline.
    int sceneReadsBegun() const { return m_sceneReadsBegun; }
    int sceneReadsEnded() const { return m_sceneReadsEnded; }
    int busyPaintsSkipped() const { return m_busyPaintsSkipped; }
    // Paints that found the kept frame already showing what they would draw.
    int unaskedPaintsSkipped() const { return m_unaskedPaintsSkipped; }
    // Calls of paintGL: the canvas's paints into its window's kept frame.
    int paints() const { return m_paints; }
    // The canvas's window's own paints: a frame buffer bound, the overlay
    // drawn, the whole picture presented.
    int windowPaints() const { return m_windowPaints; }
    // Reads of the surface's frame, which only a grab makes (the widget
    // holds no picture of its own: its window shows the frame).
    int surfaceFramesCopied() const { return m_surfaceFramesCopied; }
    // The kept frame, brought up to date, as the window shows it under the
    // widgets drawn over the canvas; null before the window can draw.
    QImage grabFramebuffer();
    // The format the canvas's window and its context are made with.
    QSurfaceFormat format() const { return m_format; }
    // Renders of the widgets drawn over the canvas into the picture the
    // canvas lays over its frame.
    int overlayRenders() const { return m_overlayRenders; }
    // The picture laid over the frame, at the canvas's size (null when no
    // widget is drawn over it), put together from its pieces.
    QImage overlayPicture() const;
    // The parts of the canvas the pieces of that picture cover, in the
    // canvas's coordinates: only they are held.
    std::vector<QRect> overlayAreas() const;
    // The canvas draws into its own window: its context and its kept frame
    // (a frame buffer that lasts between paints) are that window's.
    QOpenGLContext* context() const;
    // Whether the window's context was made, and the first frames' drawing
    // compiled in it, on the warm-up's thread rather than at the first paint.
    bool isContextWarmedUp() const;
    GLuint defaultFramebufferObject() const;
    void makeCurrent();
    void doneCurrent();
    // The device pixels (rows from the top) the last paint that drew redrew:
    // the whole widget, or the area of a partial repaint.
    QRect lastPaintArea() const { return m_lastPaintArea; }
    // Paints that drew the whole widget.
    int wholeRepaints() const { return m_wholeRepaints; }
    // The device pixels (rows from the top) the canvas's last present of its
    // own put on the window: the area its paint drew, when the window still
    // showed the rest, else the whole widget.
    QRect lastPresentArea() const { return m_lastPresentArea; }

    // The counters of the zoom bar, from the current map.
    void refreshCounters();

    // The "Select" menu of the objects under the cursor (Ctrl + right click).
    OV2::SelectionMenu* selectionMenu() const { return m_selectionMenu; }

    // ---- interaction: every mouse, key and drop event goes on to it.
    OV_GLEvent* glEvent() const { return m_glEvent.get(); }
    // The path drawn in snake mode (the interaction owns it).
    OV2::SnakePath* snakePath() const;
    std::vector<quint32> snakePathShapeIds() const override;
    // The right-click menu, which whoever builds the window installs: it
    // names the model the canvas shows. Null until then, and a right click
    // then opens nothing.
    QMenu* contextMenu() const { return m_contextMenu; }
    // The canvas takes the menu as a child; fillEntries fills the menu's
    // entries for the selection, before the canvas measures the menu and
    // places it at the cursor.
    void setContextMenu(QMenu* menu, std::function<void()> fillEntries);
    // Opens the right-click menu for a release at the widget position, moved
    // left so that it fits inside the canvas.
    void openContextMenu(const QPoint& position, const QPoint& globalPosition);

    // ---- edited-sequence sticker
    OV2::EditedSequenceSticker* sticker() const { return m_sticker; }
    QWidget* stickerBar() const { return m_stickerBar; }
    QTimer* stickerTimer() const { return m_stickerTimer; }

    // The canvas's own answers to the mapping manager's selection and
    // state changes: the faces and the overlay again.
    void onMappingSelectionOrStateChanged();
    // follow runs each time snake mode starts or ends (by the caller or
    // because another mode started), until context is destroyed.
    void followSnakeMode(QObject* context, std::function<void(bool)> follow) override;

signals:
    void finishedTransformActionFromMouse();
    void magnetListChanged();
    void displayAllCentersChanged(bool);
    void moveModeToggled(bool toggled);
    // The background picture's file and whether it shows, once applied.
    void backgroundParameters(QString, bool);
    void updateMenuBackground(bool shouldDisplay);
    void magneticStateChanged(bool state);
    void pointToPointStateChanged(bool state);
    void editModeStateChanged(bool state);
    void aimStateChanged(bool state);
    void rotationStateChanged(bool state);
    void hideButtonTop(bool state);
    void openFileRequest(QString file);
    void emitKeyEvent(QKeyEvent* event);
    void updateRequested();
    void warpingModeChanged();
    void projectionSizeChanged(OV2::Coordinates windowDimensions);

private slots:
    void updateCanvasPainterOptions();
    void onDisplayedSequenceChanged();
    void updateEditedSequencesStickerVisibility();
    void showEditedSequenceStickerWidget();
    void hideEditedSequenceStickerWidget();
    void onResizedImpl(int width, int height);

public slots:
    void setBackgroundParameters(OV2::BackgroundSettings settings);
    void setModeMagnetic(bool state);
    void desactivateModePtoP();
    void resetView();
    void increaseZoom();
    void decreaseZoom();
    void stepZoom(double delta);
    void setZoom(double zoom);
    void catchKeyEvent(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The canvas's answer to a new size, and its paint into the kept frame
    // of its window, which calls it with its context current.
    void resizeGL(int w, int h);
    void paintGL();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class CanvasSurfaceWindow;
    friend class CanvasSurfaceDragFilter;
    void createSurface(const QSurfaceFormat& format);
    // The canvas's part of a new context of its window, current: the
    // painter's objects, with the pass-through program the warm-up linked
    // in it if it did.
    void initializeSurfaceGL(std::unique_ptr<QOpenGLShaderProgram> program);
    // Frees what the canvas made in its window's context, current; nothing
    // is kept drawn after it.
    void releaseSurfaceGL();
    // The window's context freed, on the window's surface; the window no
    // longer calls the canvas.
    void releaseSurface();
    // What paintGL draws on in the window: its kept frame.
    QPaintDevice* surfacePaintDevice() const;
    void requestPaint();
    // The asked paint, into the kept frame, and the present of what it drew;
    // false when the window's own paint is to draw instead.
    bool paintAndPresent();
    // Shows the drawn area (device pixels, rows from the top) of the kept
    // frame with the overlay over it: copied to the window's back buffer
    // and shown, that area alone where the back buffer holds the rest.
    void presentArea(QOpenGLFunctions_3_3_Core* f, const QRect& drawn);
    // The kept frame read back, resolved, at the window's size in device
    // pixels.
    QImage surfaceFrame();
    void refreshSurface();
    void updateViewAccount();
    QSurfaceFormat m_format;
    CanvasSurfaceWindow* m_surface = nullptr;
    QWidget* m_surfaceContainer = nullptr;
    bool m_surfacePaint = false;
    bool m_paintPosted = false;
    // A paint was asked and none has run since.
    bool m_paintWanted = false;
    // The last paint drew (it was not skipped).
    bool m_paintDrew = false;
    QRect m_lastPresentArea;
    // The window's back buffer holds the picture on screen, whole.
    bool m_backBufferKept = false;
    // The widgets over the canvas (its children, and the window's widgets
    // laid over it) do not show through its window: the canvas draws their
    // picture over its frame, rendered again only when one of them changes,
    // and passes them the pointer's events over them.
    QVector<QWidget*> overlayWidgets() const;
    QWidget* overlayAt(const QPoint& pos) const;
    void routePointerEvent(QEvent* e);
    void setPointerOver(QWidget* target, const QPoint& global);
    void noteOverlayEvent(QObject* watched, QEvent* event);
    void scheduleOverlayCheck();
    void refreshOverlay();
    // Draws the overlay's picture over the area (device pixels, rows from
    // the top; a null one: the whole window) of the bound frame buffer.
    void paintOverlay(const QRect& area);
    // Shows the kept frame again with the overlay over it, without painting.
    void presentKeptFrame();
    struct OverlayPiece
    {
        QRect area;
        QImage image;
        bool uploaded = false;
    };
    std::vector<OverlayPiece> m_overlayPieces;
    // One a piece, made and freed with the canvas's context current.
    std::vector<GLuint> m_overlayTextures;
    bool m_overlayRendering = false;
    bool m_overlayCheckPosted = false;
    bool m_overlayWhole = false;
    QRect m_overlayDirty;
    bool m_windowComposing = false;
    int m_overlayRenders = 0;
    QPointer<QWidget> m_pointerGrab;
    QPointer<QWidget> m_pointerOver;
    // The picture of path (null: it could not be read) becomes the
    // background, or the load fails with a message naming the file.
    void applyBackgroundImage(const QString& path, QImage image);
    // The background decode under way, if any, is no longer wanted.
    void dropBackgroundDecode();
    void buildSticker();
    // The edited map's shapes whose group objects are still being made.
    std::vector<OV2::CanvasShapeData> takePendingShapes() const;
    void showStickerBar();
    void refreshStickerMask();
    enum class TransformMode { Rotation, Scale };
    // Leaves every mode that entering the transform mode ends (warping,
    // snake, point-to-point and the other transform mode).
    void leaveModesForTransform(TransformMode entering);
    void updateCanvasRect();
    void updateViewport();
    void updateHandleSize();
    bool mainWindowInitialised() const;
    void pushCursor(const QCursor& cursor);
    void popCursor();
    void drawConstraintLine(QPainter& painter);
    void drawMagnetEdges(QPainter& painter);
    void drawOutputRegions(QPainter& painter);
    void drawEdgeShadows(QPainter& painter);
    // Over the area (device pixels, rows from the top) of a partial paint;
    // a null one: the whole preview.
    void drawPreview(QOpenGLFunctions_3_3_Core* f, const QRect& area);
    // The device pixels, rows from the top, the preview is drawn over.
    QRect previewDeviceRect() const;
    // Where the image the read holds can hold colour, in device pixels of
    // the preview's rectangle; none when not known.
    std::optional<QRect> previewContent(const OV2::SceneTextureRead& read, const QRect& previewPx) const;
    void endSceneRead(OV2::SceneTextureRead& read);
    void markPaintersDirty();
    void tellSnakeModeFollowers(bool on);
    std::optional<std::array<OV2::Coordinates, 4>> computeTransformBox() const;

    // Painting: a full frame unless only the hover or the preview's image
    // changed since the last one (then the device-pixel area around both
    // marks, and the preview's rectangle).
    bool m_fullRepaint = true;
    bool m_previewDamage = false;
    // Something the paint draws changed with no repaint asked for (the
    // overlay, the constraint line, the magnet edges): the next image's
    // paint redraws the whole frame, as it shows those changes too.
    bool m_drawnStateChanged = false;
    QRect m_keptPreviewRect;
    // Where the image the kept frame's preview shows can hold colour, in
    // device pixels (empty: nowhere); none when not known.
    std::optional<QRect> m_keptPreviewContent;
    QRect m_lastPaintArea;
    int m_wholeRepaints = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_snakeModeFollowers;
    QRect m_hoverDamage;
    // The framebuffer holds a finished frame (none after a resize): a paint
    // whose scene read is busy leaves it shown until the next publication.
    bool m_frameKept = false;
    // A published image's repaint is on its way to the GUI thread.
    std::atomic<bool> m_publicationPending {false};

    // View.
    bool m_contentShown = true;
    int m_logicalWidth = 1;
    int m_logicalHeight = 1;
    int m_lastAncestorX = 0;
    int m_renderingWidth = 1920;
    int m_renderingHeight = 1080;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    double m_topMargin = 0.0;
    double m_zoom = 0.6;
    double m_panX = 0.0;
    double m_panY = 0.0;
    double m_offsetX = 0.0;
    bool m_moveMode = false;
    OV2::Coordinates m_mousePosition {0.0f, 0.0f};
    float m_playerAspectRatio = 16.0f / 9.0f;
    OV2::Coordinates m_previousMousePosition {0.0f, 0.0f};
    OV2::Coordinates m_constrainedPosition {0.0f, 0.0f};
    QList<QRect> m_canvasRects;
    float m_handleSizeBase = 10.0f;
    int m_handleSize = 10;
    int m_cursorDepth = 0;

    // Modes.
    bool m_magnetic = false;
    bool m_rotationMode = false;
    bool m_scaleMode = false;
    bool m_aimMode = false;
    bool m_pointToPoint = false;
    bool m_editMode = false;
    bool m_snakeMode = false;
    OV2::MappingGeoObjectID m_warpedShapeId;
    bool m_displayAllCenters = false;
    bool m_showOutputs = false;
    bool m_showGeometry = true;
    // Read by the render thread's publication callback as well.
    std::atomic<bool> m_preview {false};
    float m_constraintAngle = 0.0f;
    bool m_constraintActive = false;
    std::unordered_map<std::string, quint16> m_magnetEdges;
    std::vector<std::pair<std::string, QRectF>> m_outputRegions;
    QStringList m_helpTexts;
    std::optional<QRectF> m_selectionRectangle;

    // Background.
    bool m_backgroundDisplayed = false;
    QString m_backgroundPath;
    bool m_backgroundPathSet = false;
    QImage m_backgroundImage;
    bool m_backgroundLoaded = false;
    bool m_backgroundLoadFailed = false;
    std::unique_ptr<OV2::PictureDecodeTask> m_backgroundDecode;
    QString m_backgroundDecodePath;
    QPoint m_backgroundPosition {0, 0};
    QSize m_backgroundDimensions {1920, 1080};
    int m_backgroundFitMode = 0;

    // Children.
    OV_ShapesZoomWidget* m_shapesZoomBar = nullptr;
    OV_CanvasSizeWidget* m_canvasSizeLabel = nullptr;
    OV_DisplayInfoMode* m_infoBanner = nullptr;
    QWidget* m_stickerBar = nullptr;
    OV2::EditedSequenceSticker* m_sticker = nullptr;
    QTimer* m_stickerTimer = nullptr;
    OV2::SelectionMenu* m_selectionMenu = nullptr;
    std::unique_ptr<OV_GLEvent> m_glEvent;
    QMenu* m_contextMenu = nullptr;
    std::function<void()> m_fillContextMenu;

    // Painting.
    std::shared_ptr<OV2::CanvasSceneStore> m_store;
    std::shared_ptr<OV2::CanvasProjectionOverlay> m_projectionOverlay;
    std::unique_ptr<OV2::CanvasPainter> m_painter;
    // Made at the first resize, when the widget's frame buffer is.
    std::optional<OV2::MemoryAccount> m_viewAccount;
    OV2::CanvasOverlayData m_overlay;
    std::unique_ptr<OV2::RessourceClient> m_outputClient;
    std::atomic<unsigned> m_outputTextureId {0};
    OV2::SceneID m_previewScene;
    int m_sceneReadsBegun = 0;
    int m_sceneReadsEnded = 0;
    int m_busyPaintsSkipped = 0;
    int m_unaskedPaintsSkipped = 0;
    bool m_keptFrameShowsPreview = false;
    int m_paints = 0;
    int m_windowPaints = 0;
    int m_surfaceFramesCopied = 0;
};
