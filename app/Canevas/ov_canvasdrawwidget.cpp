/*
 * Draws the canvas and turns input into view changes, modes and shape edits. Logical size, zoom
 * and pan define one mapping between canvas coordinates and widget pixels, shared by drawing and
 * input. Mouse and key events are noted here, then handed to m_glEvent. The mode setters keep
 * cursor, help text and signals in step and publish the overlay into m_store, where refreshFaces
 * also puts copies of the shapes for the painter. update asks for a whole repaint, while hover
 * changes and new images mark damage; paintGL weighs these marks and skips, redraws an area or
 * redraws everything.
 */
#include "app/Canevas/ov_canvasdrawwidget.h"

#include "app/graphicscheck.h"

#include "app/Canevas/canvasicons.h"
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/canvasprojectionoverlay.h"
#include "app/canvassnapshot.h"
#include "app/Canevas/ov_canvassizewidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Canevas/ov_displayinfomode.h"
#include "app/Canevas/ov_shapeszoomwidget.h"
#include "app/Canevas/scenetextureread.h"
#include "app/Canevas/selectionmenu.h"
#include "app/Canevas/shapedrawing.h"
#include "app/Canevas/snakepath.h"
#include "app/layers/editedsequencesticker.h"
#include "app/windowservices.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencemanager.h"
#include "app/settings.h"
#include "app/textinputwitness.h"
#include "src/core/base/picturedecoding.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/glrenderer.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientdescriptor.h"

#include <QApplication>
#include <QDebug>
#include <QBoxLayout>
#include <QRegion>
#include <QSpacerItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWindow>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The help texts also serve as keys: removeHelpText finds an entry by comparing the whole string,
// so a mode has to add and remove the same constant.
const QString OV_CanvasDrawWidget::pointToPointHelpText =
    QStringLiteral("Click for simple point, click & drag for curve, press Enter to close face.");
const QString OV_CanvasDrawWidget::editHelpText =
    QStringLiteral("Select a face and click on the middle of a path to insert a new point.");
const QString OV_CanvasDrawWidget::warpingHelpText =
    QStringLiteral("Click on \"Exit mode\" or press Esc to exit warping mode.");
const QString OV_CanvasDrawWidget::snakeHelpText =
    QStringLiteral("Click on \"Validate path\" to apply and exit snake mode.");
const QString OV_CanvasDrawWidget::constraintHelpText = QStringLiteral("Constraint is ON. Release shift to exit.");

namespace {

// One provider serves all canvases. It is empty until setFacesProvider is called, and while it is
// empty refreshFaces copies the shapes of the current mapping itself.
OV2::CanvasFacesProvider& facesProvider()
{
    static OV2::CanvasFacesProvider provider;
    return provider;
}

// A picture that cannot be loaded gives the fallback shape, so a mode still changes the cursor. A
// negative hot spot means the centre of the picture to QCursor, which the rotation and scale modes
// use.
QCursor modeCursor(const QString& path, int hotX, int hotY, Qt::CursorShape fallback)
{
    QPixmap pixmap(path);
    if (pixmap.isNull())
        return QCursor(fallback);
    return QCursor(pixmap, hotX, hotY);
}

bool headless()
{
    return OV2::currentSettings().headless();
}

// Stands for an empty background path. decodeCanvasBackground compares with this very string to
// take the ready default image instead of decoding a file.
const char* kDefaultBackground = ":/icones/misc/texture3_Orvane_1920x1080.jpg";

// Shared by all canvases; while it is empty, isEditedSequenceDisplayed compares the two sequences
// itself.
std::function<bool()>& editedShownCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

void OV_CanvasDrawWidget::setEditedSequenceShownCheck(std::function<bool()> check)
{
    editedShownCheck() = std::move(check);
}

// Decides whether the sticker is needed: it shows when the sequence being edited is not the one
// being played. The sequences are compared by address, so two with equal content still differ.
bool OV_CanvasDrawWidget::isEditedSequenceDisplayed() const
{
    if (editedShownCheck())
        return editedShownCheck()();
    OV2::SequenceBackend* edited = OV2::SequenceManager::exists() ? OV2::SequenceManager::instance()->editedSequence() : nullptr;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    OV2::SequenceBackend* displayed =
        window && window->playbackEngine() ? window->playbackEngine()->displayedSequence() : nullptr;
    // No sequence on either side counts as the same.
    return edited == displayed;
}

// Needs m_infoBanner made before it, for the size, and must run before m_stickerTimer is connected
// to the sequence signals. The spacers put the bar 30 pixels above the bottom edge and the sticker
// in the middle of the bar.
void OV_CanvasDrawWidget::buildSticker()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addItem(new QSpacerItem(500, 500, QSizePolicy::Expanding, QSizePolicy::Expanding));
    m_stickerBar = new QWidget(this);
    m_stickerBar->setObjectName(QStringLiteral("stickerBar"));
    m_stickerBar->setStyleSheet(QStringLiteral("QWidget{ color:transparent; }"));
    m_stickerBar->setAttribute(Qt::WA_TranslucentBackground);
    m_stickerBar->setFixedHeight(28);
    m_stickerBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(m_stickerBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addItem(new QSpacerItem(500, 500, QSizePolicy::Expanding, QSizePolicy::Expanding));
    m_sticker = new OV2::EditedSequenceSticker(m_stickerBar);
    row->addWidget(m_sticker);
    row->addItem(new QSpacerItem(500, 500, QSizePolicy::Expanding, QSizePolicy::Expanding));
    column->addWidget(m_stickerBar);
    column->addItem(new QSpacerItem(500, 30, QSizePolicy::Expanding, QSizePolicy::Fixed));
    m_stickerBar->hide();
    if (m_infoBanner)
        m_sticker->resize(m_infoBanner->size());
    // Each change of the edited or the displayed sequence starts the timer again. When both change
    // within 200 ms, the comparison runs once, after the second change, and the sticker does not
    // flash up in between.
    m_stickerTimer = new QTimer(this);
    m_stickerTimer->setSingleShot(true);
    m_stickerTimer->setInterval(200);
    connect(m_stickerTimer, &QTimer::timeout, this, &OV_CanvasDrawWidget::updateEditedSequencesStickerVisibility);
    connect(m_sticker, &OV2::EditedSequenceSticker::closeRequested, this,
            &OV_CanvasDrawWidget::hideEditedSequenceStickerWidget);
}

// Without a mask the bar, which spans the whole width, would take the clicks meant for the canvas
// on both sides of the sticker.
void OV_CanvasDrawWidget::refreshStickerMask()
{
    if (!m_stickerBar)
        return;
    // Only the sticker itself shows and takes clicks.
    QRegion mask = QRegion(m_stickerBar->frameGeometry()).subtracted(QRegion(m_stickerBar->geometry()));
    // The mask is counted in the bar's own coordinates, hence the shift by its position. A child
    // widget has no window frame, so the first part is empty and what remains is the region of the
    // visible children.
    mask = mask.translated(-m_stickerBar->pos()) + m_stickerBar->childrenRegion();
    m_stickerBar->setMask(mask);
}

// Puts the current name in before the bar appears. Without an edited sequence the name set earlier
// stays.
void OV_CanvasDrawWidget::showStickerBar()
{
    if (OV2::SequenceManager::exists())
        if (OV2::SequenceBackend* edited = OV2::SequenceManager::instance()->editedSequence())
            m_sticker->setSequenceName(edited->name());
    m_stickerBar->show();
    // The mask is taken from the places of the children, which the layout sets only once the bar
    // is shown, so it is computed a little later. The bar is the timer's context: if it is
    // destroyed first, the call is dropped.
    QTimer::singleShot(300, m_stickerBar, [this] { refreshStickerMask(); });
}

// A hidden canvas counts as not needing the sticker. showEvent runs the same check again when the
// canvas comes back, so nothing is lost by hiding it here.
void OV_CanvasDrawWidget::updateEditedSequencesStickerVisibility()
{
    if (!isVisible() || isEditedSequenceDisplayed())
        m_stickerBar->hide();
    else
        showStickerBar();
}

// Shows the sticker without comparing the sequences; the next timer or show event may hide it
// again.
void OV_CanvasDrawWidget::showEditedSequenceStickerWidget() { showStickerBar(); }

void OV_CanvasDrawWidget::hideEditedSequenceStickerWidget() { m_stickerBar->hide(); }

// Qt has already marked the widget visible when the show event arrives, so the visibility test in
// the check passes.
void OV_CanvasDrawWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateEditedSequencesStickerVisibility();
}

void OV_CanvasDrawWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_stickerBar)
        m_stickerBar->hide();
}

// Takes effect with the next refreshFaces, nothing is redrawn here. An empty provider brings back
// the copy from the mapping manager.
void OV_CanvasDrawWidget::setFacesProvider(OV2::CanvasFacesProvider provider)
{
    facesProvider() = std::move(provider);
}

// The order matters. The size label and the painter exist before the first resolution is set, the
// banner before the sticker, and m_glEvent before a mode can change, since most mode setters use
// it without a test. The shapes and the overlay are published last, so that the store has content
// before the first paint.
OV_CanvasDrawWidget::OV_CanvasDrawWidget(QWidget* parent)
    : QWidget(parent),
      m_store(std::make_shared<OV2::CanvasSceneStore>()),
      m_projectionOverlay(std::make_shared<OV2::CanvasProjectionOverlay>(m_store))
{
    setObjectName(QStringLiteral("OV_CanvasDrawWidget"));
    OV2::initCanvasIcons();
    // The output texture arrives from the render thread: only the name is
    // stored there, the repaint is queued to this thread.
    OV2::RessourceClientDescriptor descriptor;
    descriptor.name = "OV_CanvasDrawWidget";
    descriptor.label = "OV_CanvasDrawWidget";
    // The first callback stores the texture's name, which is read through an atomic load by the
    // GUI thread. The second reports that an image is ready. Neither may touch widgets, since they
    // run on the render thread.
    m_outputClient = std::make_unique<OV2::RessourceClient>(
        int(OV2::RessourceClient::Sampler2D), descriptor,
        [this](const OV2::AnyValue& value) { m_outputTextureId = OV2::anyCast<std::uint32_t>(value); },
        [this] {
            // Run on the render thread once a new image is published: one
            // repaint waits at most, however many images come before it.
            if (m_preview && !m_publicationPending.exchange(true)) {
                // Announced before the signal is queued, so that the worker knows of the coming
                // paint before the GUI thread can start it.
                OV2::GLWorker::expectGuiDrawing();
                emit updateRequested();
            }
        },
        true);

    m_logicalWidth = std::max(1, width());
    m_logicalHeight = std::max(1, height());
    // The name canvas is special in drawMagnetEdges: it stands for the canvas rectangle itself and
    // is never looked up among the output regions.
    m_magnetEdges.emplace("canvas", 0);
    m_canvasSizeLabel = new OV_CanvasSizeWidget(this);

    // The filter sits on the application, so it sees events of other widgets too. eventFilter
    // sorts them, and the destructor has to take the filter off again.
    qApp->installEventFilter(this);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    const QString renderer = OV2::probedRenderer();
    format.setSamples(OV2::canvasSamplesFor(renderer));
    if (OV2::isSoftwareRenderer(renderer))
        qInfo().noquote() << "Software renderer" << renderer << ": the canvas draws without multisampling";
    m_format = format;
    // The canvas draws into a window of its own: its frames are shown
    // without composing the whole main window again, and the main window,
    // holding no OpenGL widget, flushes its own picture without OpenGL.
    createSurface(format);
    // The window covers the widget, which draws nothing of its own on the
    // main window's picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // The callbacks read the handle size, zoom and pan when they are called, so the painter
    // follows the view without being told. They hold a plain pointer to this canvas, so the
    // painter must not outlive it.
    m_painter = std::make_unique<OV2::CanvasPainter>(
        float(devicePixelRatioF()), m_logicalWidth, m_logicalHeight, [this] { return m_handleSize; },
        [this](const OV2::Coordinates& c) { return canvasToWidget(c); },
        [this](const OV2::Coordinates& c) { return widgetToCanvas(c); });
    // Painter, projection overlay and canvas share one store: what publishOverlay and refreshFaces
    // put there is what the others read.
    m_painter->setSceneStore(m_store);
    connect(m_painter.get(), &OV2::CanvasPainter::markedAsDirty, this, [this] {
        if (m_contentShown)
            update();
    });
    // Runs through updateCanvasRect, so the view has valid sizes from here on, before the first
    // resize event.
    setRenderingResolution(1920, 1080);
    m_backgroundDimensions = QSize(1920, 1080);

    m_shapesZoomBar = new OV_ShapesZoomWidget(this);
    // The button switches the move mode without the canvas's signal, which
    // would set the button back.
    connect(m_shapesZoomBar, &OV_ShapesZoomWidget::modeMoveCanvasChanged, this, [this](bool on) { setMoveMode(on, false); });
    // The bar's slot is private: the connection goes by signature.
    connect(this, SIGNAL(moveModeToggled(bool)), m_shapesZoomBar, SLOT(onMoveModeToggledOutside(bool)));
    // The steps are factors, not a fixed amount: from 100 % one step in gives 110 %, and one step
    // out from there gives 99 %, not 100 %.
    connect(m_shapesZoomBar, &OV_ShapesZoomWidget::requestIncreaseZoom, this, [this] { setZoom(m_zoom * 1.1); });
    connect(m_shapesZoomBar, &OV_ShapesZoomWidget::requestDecreaseZoom, this, [this] { setZoom(m_zoom * 0.9); });
    connect(m_shapesZoomBar, &OV_ShapesZoomWidget::requestSetZoom, this, [this](float z) { setZoom(double(z)); });
    connect(m_shapesZoomBar, &OV_ShapesZoomWidget::resetView, this, &OV_CanvasDrawWidget::resetView);
    m_shapesZoomBar->setZoomPercent(int(std::lround(m_zoom * 100.0)));

    m_infoBanner = new OV_DisplayInfoMode(this);
    m_infoBanner->hide();
    buildSticker();
    m_selectionMenu = new OV2::SelectionMenu(this, this);
    m_glEvent = std::make_unique<OV_GLEvent>(this);
    connect(m_glEvent.get(), &OV_GLEvent::finishedTransformActionFromMouse, this,
            &OV_CanvasDrawWidget::finishedTransformActionFromMouse);
    // The box drawn around the selection goes back from the turned frame to
    // the box of the points once the gesture ends.
    connect(m_glEvent.get(), &OV_GLEvent::finishedTransformActionFromMouse, this,
            &OV_CanvasDrawWidget::onMappingSelectionOrStateChanged);
    connect(m_glEvent.get(), &OV_GLEvent::magnetListChanged, this, &OV_CanvasDrawWidget::magnetListChanged);
    // The painter's slots are its own (private): connected by signature.
    connect(this, SIGNAL(magnetListChanged()), m_painter.get(), SLOT(onMagnetListChanged()));
    connect(m_glEvent.get(), &OV_GLEvent::warpingModeChanged, this, &OV_CanvasDrawWidget::warpingModeChanged);
    // The background picture is decoded, off the GUI thread, by the first
    // paint that shows it: a canvas without a background shown holds none.
    updateCanvasPainterOptions();

    setStyleSheet(QStringLiteral("background-color : #282828;"));
    // A new image changes the preview's rectangle only: the next paint
    // redraws that rectangle unless something else asks for the whole frame.
    connect(this, &OV_CanvasDrawWidget::updateRequested, this, [this] {
        // Cleared before the paint is asked for: an image published from here on queues a repaint
        // of its own. Cleared after the paint, an image arriving during it would be taken as
        // already announced and would not be shown.
        m_publicationPending = false;
        m_previewDamage = true;
        requestPaint();
    });

    // The managers are looked up once. One created after this canvas is not connected here.
    if (OV2::SequenceManager::exists()) {
        OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
        // Ends the modes tied to the shapes of the old sequence while it is still the edited one.
        // A warped id left behind would be handed by refreshFaces to a mapping it does not belong
        // to.
        connect(sequences, &OV2::SequenceManager::editedSequenceAboutToChange, this, [this] {
            removeHelpText(warpingHelpText);
            m_warpedShapeId = OV2::MappingGeoObjectID();
            emit hideButtonTop(false);
            if (m_editMode) {
                m_editMode = false;
                removeHelpText(editHelpText);
                emit editModeStateChanged(false);
            }
            setModePointToPoint(false);
            markPaintersDirty();
        });
        // The transform box and the counters come from the current mapping, so they are taken anew
        // once the change is complete.
        connect(sequences, &OV2::SequenceManager::editedSequenceChanged, this, [this] {
            onMappingSelectionOrStateChanged();
            refreshCounters();
        });
        connect(sequences, &OV2::SequenceManager::editedSequenceChanged, m_stickerTimer, QOverload<>::of(&QTimer::start));
    }
    if (OV2::MappingManager::exists()) {
        OV2::MappingManager* maps = OV2::MappingManager::instance();
        connect(maps, &OV2::MappingManager::selectionChanged, this, &OV_CanvasDrawWidget::onMappingSelectionOrStateChanged);
        // The menu is refreshed only while open; popup is what starts it in the closed case.
        connect(maps, &OV2::MappingManager::selectionChanged, m_selectionMenu, [this] {
            if (m_selectionMenu->isVisible())
                m_selectionMenu->refresh();
        });
        connect(maps, &OV2::MappingManager::mappingStateChanged, this,
                &OV_CanvasDrawWidget::onMappingSelectionOrStateChanged);
        connect(maps, SIGNAL(selectionChanged()), m_painter.get(), SLOT(onMappingSelectionOrStateChanged()));
        connect(maps, SIGNAL(mappingStateChanged()), m_painter.get(), SLOT(onMappingSelectionOrStateChanged()));
    }
    updateHandleSize();

    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        // The playback engine and its first sequence may not exist yet while the window is being
        // built, so these connections wait until the window reports itself ready.
        window->runWhenInitialized([this] {
            // Fetched again, as the callback can run much later than the test around it.
            OV2::WindowServices* w = OV2::WindowServices::existing();
            if (!w)
                return;
            if (OV2::SequenceDisplayerPrivate* engine = w->playbackEngine()) {
                connect(engine, &OV2::SequenceDisplayerPrivate::displayedSequenceChanged, this,
                        &OV_CanvasDrawWidget::onDisplayedSequenceChanged);
                connect(engine, &OV2::SequenceDisplayerPrivate::displayedSequenceChanged, m_stickerTimer,
                        QOverload<>::of(&QTimer::start));
                // A sequence that is displayed already will not announce itself again, so the slot
                // is called once by hand.
                if (engine->displayedSequence())
                    onDisplayedSequenceChanged();
            }
            // The preview comes on by itself once the window is ready, except in a headless run,
            // where no image is drawn. The painter options depend on it and follow at once.
            if (!m_preview) {
                m_preview = !headless();
                updateCanvasPainterOptions();
            }
            onMappingSelectionOrStateChanged();
            refreshCounters();
        });
    }
    refreshFaces();
    publishOverlay();
}

// Takes things down against the direction of use. The decode task goes first because its result is
// delivered to this object, then the event filter, then the interaction, then the cursors.
OV_CanvasDrawWidget::~OV_CanvasDrawWidget()
{
    dropBackgroundDecode();
    qApp->removeEventFilter(this);
    // The zoom bar's field, losing the keyboard as the canvas goes, confirms
    // what it holds: the zoom is no longer the canvas's to set.
    disconnect(m_shapesZoomBar, nullptr, this, nullptr);
    m_glEvent.reset();
    // Override cursors form one stack for the whole application. Leaving entries behind would keep
    // a canvas cursor over the rest of the program.
    while (m_cursorDepth > 0)
        popCursor();
    // The window's context goes with what the canvas made in it, current
    // on the window's own surface.
    releaseSurface();
    // The client leaves its ressources itself, under their locks, as it is
    // destroyed; a posted detach would reach it after it is freed.
    m_outputClient.reset();
    // The painter stays until after the surface, because releaseSurfaceGL still calls it to free
    // what it made in the context.
    m_painter.reset();
}

// False also when no window services exist, as for a canvas that runs alone.
bool OV_CanvasDrawWidget::mainWindowInitialised() const
{
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    return window && window->isInitialized();
}

// ---- geometry -------------------------------------------------------------

OV2::Coordinates OV_CanvasDrawWidget::canvasToWidget(const OV2::Coordinates& p) const
{
    // Canvas coordinates have their origin in the middle and y upwards, and 1 is half the shorter
    // side. For a canvas of 960 by 540 pixels m is 540: the point (1, 1) lands at x (540 + 960) /
    // 2 = 750 and y 270 - 270 = 0, on the top edge.
    const float m = float(std::min(m_canvasWidth, m_canvasHeight));
    const double w = m_logicalWidth;
    const double h = m_logicalHeight;
    const float innerX = (p.x * m + float(m_canvasWidth)) * 0.5f;
    const float innerY = float(m_canvasHeight) * 0.5f - p.y * m * 0.5f;
    // Pan is added before the zoom and so counts in unzoomed pixels, while m_offsetX is added
    // after it and does not scale. The zoom is taken around the middle of the logical area, so
    // with no pan the middle of the canvas stays where it is.
    const double x = (double(innerX) + m_panX - w / 2.0) * m_zoom + w / 2.0 + m_offsetX;
    const double y = (double(innerY) + m_topMargin + m_panY - h / 2.0) * m_zoom + h / 2.0;
    return OV2::Coordinates(float(x), float(y));
}

QPointF OV_CanvasDrawWidget::canvasToWidget(const QPointF& p) const
{
    const OV2::Coordinates c = canvasToWidget(OV2::Coordinates(float(p.x()), float(p.y())));
    return QPointF(c.x, c.y);
}

// The exact inverse of canvasToWidget, its steps undone in reverse order. A change to one of the
// two needs the same change in the other, or clicks no longer hit what is drawn. Halves of a pixel
// lost to float rounding aside, a point sent through both comes back.
OV2::Coordinates OV_CanvasDrawWidget::widgetToCanvas(const OV2::Coordinates& p) const
{
    // The lower limit of 1 keeps the division valid while the canvas has no size yet.
    const double m = std::max(1, std::min(m_canvasWidth, m_canvasHeight));
    const double w = m_logicalWidth;
    const double h = m_logicalHeight;
    const double x = (((double(p.x) - m_offsetX - w / 2.0) / m_zoom + w / 2.0 - m_panX) * 2.0 - m_canvasWidth) / m;
    const double y = -((((double(p.y) - h / 2.0) / m_zoom + h / 2.0 - m_panY - m_topMargin) * 2.0 - m_canvasHeight) / m);
    return OV2::Coordinates(float(x), float(y));
}

QPointF OV_CanvasDrawWidget::widgetToCanvas(const QPointF& p) const
{
    const OV2::Coordinates c = widgetToCanvas(OV2::Coordinates(float(p.x()), float(p.y())));
    return QPointF(c.x, c.y);
}

// Pixels here are those of the rendering resolution. They go through canvas coordinates, so zoom,
// pan and margins are applied in canvasToWidget alone.
QPointF OV_CanvasDrawWidget::pixelToWidget(const QPointF& pixel) const
{
    const glm::vec2 canvas =
        OV2::pixelToGl(glm::vec2(float(pixel.x()), float(pixel.y())), m_renderingWidth, m_renderingHeight);
    const OV2::Coordinates w = canvasToWidget(OV2::Coordinates(canvas.x, canvas.y));
    return QPointF(w.x, w.y);
}

// Measures how long one pixel is on screen and multiplies. The difference of two points drops pan
// and offset, and one horizontal step is enough because canvasToWidget scales both axes by the
// same factor. The sign of the length is lost.
float OV_CanvasDrawWidget::pixelLengthToWidget(float length) const
{
    const QPointF a = pixelToWidget(QPointF(0, 0));
    const QPointF b = pixelToWidget(QPointF(1, 0));
    return std::fabs(length) * float(std::hypot(b.x() - a.x(), b.y() - a.y()));
}

// Width and height go through pixelLengthToWidget and come out positive, so the result extends
// right and down from the converted corner even for a rectangle given with negative sizes.
QRectF OV_CanvasDrawWidget::pixelRectToWidget(const QRectF& rect) const
{
    const QPointF topLeft = pixelToWidget(rect.topLeft());
    return QRectF(topLeft.x(), topLeft.y(), pixelLengthToWidget(float(rect.width())),
                  pixelLengthToWidget(float(rect.height())));
}

// The same measure for a conversion handed in by the caller. It holds for conversions that move,
// turn or scale evenly; one that stretches the axes differently would give the length along x
// only.
float OV_CanvasDrawWidget::transformedLength(const std::function<OV2::Coordinates(const OV2::Coordinates&)>& conversion,
                                             float length)
{
    const OV2::Coordinates a = conversion(OV2::Coordinates(0.0f, 0.0f));
    const OV2::Coordinates b = conversion(OV2::Coordinates(1.0f, 0.0f));
    return std::fabs(length) * std::hypot(b.x - a.x, b.y - a.y);
}

// The canvas in its own coordinates, with the top left corner first and a negative height because
// y grows upwards. At 1920 by 1080 it is left -1.78, top 1, width 3.56, height -2; at 1080 by 1920
// it is left -1, top 1.78, width 2, height -3.56.
QRectF OV_CanvasDrawWidget::canvasRect() const
{
    const double W = m_renderingWidth;
    const double H = m_renderingHeight;
    if (W > H)
        return QRectF(-W / H, 1.0, 2.0 * W / H, -2.0);
    return QRectF(-1.0, H / W, 2.0, -2.0 * H / W);
}

// The distance is taken in widget pixels, so the reach of 10 pixels feels the same at every zoom.
bool OV_CanvasDrawWidget::isNearCursor(const OV2::Coordinates& canvas) const
{
    const OV2::Coordinates p = canvasToWidget(canvas);
    return std::hypot(p.x - m_mousePosition.x, p.y - m_mousePosition.y) < 10.0f;
}

void OV_CanvasDrawWidget::setRenderingResolution(int width, int height)
{
    // updateCanvasRect divides by both values, so zero must never be stored. The old resolution
    // stays in force and no signal goes out.
    if (width <= 0 || height <= 0) {
        qWarning() << "OV_CanvasDrawWidget: a rendering resolution of" << width << "x" << height << "is refused";
        return;
    }
    m_renderingWidth = width;
    m_renderingHeight = height;
    if (m_canvasSizeLabel)
        m_canvasSizeLabel->setResolution(width, height);
    updateCanvasRect();
    emit projectionSizeChanged(OV2::Coordinates(float(width), float(height)));
}

// The canvas always takes the full logical width, and the height follows from the aspect ratio. A
// logical area of 960 by 600 at 1920 by 1080 gives a canvas of 960 by 540 and a margin of 30. If
// the area is only 400 high, the margin becomes -70 and the canvas runs over at top and bottom.
void OV_CanvasDrawWidget::updateCanvasRect()
{
    const double W = m_renderingWidth;
    const double H = m_renderingHeight;
    const double x = double(m_logicalWidth) * H / W;
    m_topMargin = std::round((double(m_logicalHeight) - x) * 0.5);
    m_canvasHeight = int(std::lround(x));
    m_canvasWidth = int(std::lround(double(m_canvasHeight) * W / H));
    // Both calls read the sizes set above, so they come last.
    updateViewport();
    updateHandleSize();
}

// Must follow a change of zoom, pan, margin or size: paintGL, the preview and the magnet edges
// take the canvas rectangle from this list and do not compute it again.
void OV_CanvasDrawWidget::updateViewport()
{
    m_canvasRects.clear();
    m_canvasRects.append(pixelRectToWidget(QRectF(0, 0, m_renderingWidth, m_renderingHeight)).toRect());
    if (m_painter)
        m_painter->markFacesTextureAsDirty();
}

void OV_CanvasDrawWidget::updateHandleSize()
{
    const float s = float(m_logicalWidth) / 1125.0f;
    const float f = s > 1.0f ? 1.0f : s / 0.7f;
    const float size = m_handleSizeBase * float(m_zoom) * f;
    // Limited to 10 and rounded to an even number, so that half a handle is a whole number of
    // pixels on each side of its point. A size of 7.3 gives 2 * round(3.65) = 8.
    m_handleSize = int(2.0f * std::round(std::min(size, 10.0f) * 0.5f));
    if (m_painter)
        m_painter->markFacesTextureAsDirty();
}

// Scales around the middle of the logical area, since the pan is left alone. wheelEvent adds the
// pan that keeps the point under the cursor in place.
void OV_CanvasDrawWidget::setZoom(double zoom)
{
    double z = zoom;
    if (z > 10.0)
        z = 10.0;
    // Written as a negation so that a value that is not a number ends here too: it fails both
    // comparisons and becomes 0.2. The zoom is therefore never zero, which the divisions in
    // widgetToCanvas and mouseMoveEvent rely on.
    if (!(z >= 0.2))
        z = 0.2;
    m_zoom = z;
    if (m_shapesZoomBar)
        m_shapesZoomBar->setZoomPercent(int(std::lround(m_zoom * 100.0)));
    updateViewport();
    updateHandleSize();
}

// The step is a share of the current zoom: 0.1 at zoom 2 gives 2.2.
void OV_CanvasDrawWidget::stepZoom(double delta) { setZoom((delta + 1.0) * m_zoom); }
void OV_CanvasDrawWidget::increaseZoom() { stepZoom(0.1); }
void OV_CanvasDrawWidget::decreaseZoom() { stepZoom(-0.1); }

// The pan is cleared before setZoom, which rebuilds the canvas rectangle from it. m_offsetX stays,
// as it comes from the place of the panels and not from the user.
void OV_CanvasDrawWidget::resetView()
{
    m_previousMousePosition = OV2::Coordinates(0.0f, 0.0f);
    m_panX = 0.0;
    m_panY = 0.0;
    setZoom(0.6);
}

// The logical area reaches beyond the widget, over the panel beside it. With the ancestor at x 0,
// a panel of 300 and a widget of 900 pixels, the canvas is laid out for a width of 1200.
void OV_CanvasDrawWidget::onResizedImpl(int width, int height)
{
    int ancestorX = 0;
    int panelWidth = 0;
    // Depends on how deep the canvas is nested: three levels up has to be the widget that holds
    // widget_effectsPanel. With fewer parents, both extra widths are 0 and the logical width is
    // that of the canvas.
    QWidget* ancestor = parentWidget() && parentWidget()->parentWidget()
        ? parentWidget()->parentWidget()->parentWidget()
        : nullptr;
    if (ancestor) {
        ancestorX = ancestor->x();
        if (auto* panel = ancestor->findChild<QWidget*>(QStringLiteral("widget_effectsPanel")))
            panelWidth = panel->width();
    }
    // Moves the picture against the ancestor: when that goes from x 0 to 200, the offset falls by
    // 200. The difference to the last position is added, so m_lastAncestorX has to be updated
    // together with it.
    m_offsetX += double(m_lastAncestorX - ancestorX);
    m_lastAncestorX = ancestorX;
    m_logicalWidth = std::max(1, ancestorX + panelWidth + width);
    m_logicalHeight = height == 0 ? 1 : height;
    updateCanvasRect();
    // The middle of the logical area as seen in this widget, around which the bar, banner and size
    // label are lined up.
    const double centre = m_logicalWidth * 0.5 + m_offsetX;
    if (m_shapesZoomBar) {
        m_shapesZoomBar->move(int(std::lround(centre - 100.0)), 0);
        m_shapesZoomBar->resize(250, 25);
    }
    if (m_infoBanner)
        m_infoBanner->move(int(std::lround(centre - m_infoBanner->width() * 0.5)), 40);
    if (m_canvasSizeLabel) {
        m_canvasSizeLabel->move(int(std::lround(centre - 250.0)), 0);
        m_canvasSizeLabel->resize(250, 25);
    }
    if (m_painter)
        m_painter->resize(m_logicalWidth, m_logicalHeight, float(devicePixelRatioF()));
}

// ---- modes ----------------------------------------------------------------

void OV_CanvasDrawWidget::pushCursor(const QCursor& cursor)
{
    // The count has to rise with each override, since popCursor takes back no more than it says.
    QGuiApplication::setOverrideCursor(cursor);
    ++m_cursorDepth;
}

void OV_CanvasDrawWidget::popCursor()
{
    // Only the overrides this canvas pushed are taken back.
    if (m_cursorDepth <= 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    --m_cursorDepth;
}

// Reaches the painters of other canvases as well, not just the one here.
void OV_CanvasDrawWidget::markPaintersDirty() { OV2::CanvasPainter::markAllAsDirty(); }

// The list works like a stack without duplicates: a text added again moves to the end. The banner
// shows the newest text.
void OV_CanvasDrawWidget::addHelpText(const QString& text)
{
    m_infoBanner->setText(text);
    m_helpTexts.removeAll(text);
    m_helpTexts.append(text);
    m_infoBanner->show();
}

// Brings back the newest of the remaining texts. When shift is released in edit mode, the
// constraint text goes and the edit text shows again.
void OV_CanvasDrawWidget::removeHelpText(const QString& text)
{
    m_helpTexts.removeAll(text);
    if (!m_helpTexts.isEmpty()) {
        m_infoBanner->setText(m_helpTexts.last());
        m_infoBanner->show();
    } else {
        m_infoBanner->hide();
    }
}

// Edit and rotation modes are closed before the new cursor is pushed, so that the pop takes back
// the rotation cursor and not the drawing one. Calling it with the state already reached sends no
// signal.
void OV_CanvasDrawWidget::setModePointToPoint(bool on)
{
    if (on && !m_pointToPoint) {
        m_pointToPoint = true;
        if (m_editMode) {
            m_editMode = false;
            removeHelpText(editHelpText);
            emit editModeStateChanged(false);
            markPaintersDirty();
        }
        if (m_rotationMode) {
            m_rotationMode = false;
            popCursor();
            emit rotationStateChanged(false);
        }
        pushCursor(modeCursor(QStringLiteral(":/icones/cursors/draw_cursor_32x32_v3.png"), 0, 0, Qt::CrossCursor));
        addHelpText(pointToPointHelpText);
        // An empty tool already tells the readers of the overlay that the mode is on. Leaving the
        // mode resets the optional, which removes the path being drawn.
        m_overlay.pointToPoint = OV2::CanvasPointToPointData();
        emit pointToPointStateChanged(true);
    } else if (!on && m_pointToPoint) {
        m_pointToPoint = false;
        m_overlay.pointToPoint.reset();
        popCursor();
        removeHelpText(pointToPointHelpText);
        emit pointToPointStateChanged(false);
    }
    // Runs in all cases, so that the overlay carries the changed tool even though the branches
    // above do not publish it.
    publishOverlay();
}

// Calls outside the mode are dropped. A late one would otherwise fill the optional again and show
// a path for a mode that has ended.
void OV_CanvasDrawWidget::setPointToPointPath(OV2::CanvasPointToPointData tool)
{
    if (!m_pointToPoint)
        return;
    m_overlay.pointToPoint = std::move(tool);
    publishOverlay();
    update();
}

void OV_CanvasDrawWidget::desactivateModePtoP() { setModePointToPoint(false); }

// Turning on leaves point-to-point and rotation modes. The inner call only runs the off branch of
// setModePointToPoint, which does not touch edit mode, so the flag set just before it stays.
void OV_CanvasDrawWidget::setModeEdit(bool on)
{
    if (on && !m_editMode) {
        m_editMode = true;
        setModePointToPoint(false);
        if (m_rotationMode) {
            m_rotationMode = false;
            popCursor();
            emit rotationStateChanged(false);
        }
        addHelpText(editHelpText);
        emit editModeStateChanged(true);
    } else if (!on && m_editMode) {
        m_editMode = false;
        removeHelpText(editHelpText);
        emit editModeStateChanged(false);
    }
    // Told on each call, even without a change, so the interaction cannot drift apart from the
    // flag kept here.
    m_glEvent->setEditMode(m_editMode, true);
    markPaintersDirty();
}

// The competing modes are left through their own setters, so that each takes back the cursor and
// text it added. They go before the warping text, which is then the newest in the banner.
void OV_CanvasDrawWidget::setModeWarping(OV2::MappingGeoObjectID shapeId, bool on)
{
    if (on) {
        if (m_snakeMode)
            setModeSnake(false);
        if (m_pointToPoint)
            setModePointToPoint(false);
        if (m_rotationMode)
            setModeRotation(false);
        addHelpText(warpingHelpText);
        m_warpedShapeId = shapeId;
        // The interaction locks the other shapes and announces the change.
        m_glEvent->enterWarpingMode(shapeId);
    } else {
        removeHelpText(warpingHelpText);
        // The empty id is what refreshFaces hands on when no shape is being warped.
        m_warpedShapeId = OV2::MappingGeoObjectID();
        m_glEvent->exitWarpingMode();
    }
    markPaintersDirty();
    emit hideButtonTop(on);
}

// For callers that have no shape id at hand. It does the same as turning warping off through
// setModeWarping.
void OV_CanvasDrawWidget::exitWarpingMode()
{
    removeHelpText(warpingHelpText);
    m_warpedShapeId = OV2::MappingGeoObjectID();
    m_glEvent->exitWarpingMode();
    markPaintersDirty();
    emit hideButtonTop(false);
}

// Clears the way for rotation or scale. The mode being entered is named, so that its own flag and
// cursor are not undone. All pops happen before the caller pushes its cursor, which keeps the
// stack in order.
void OV_CanvasDrawWidget::leaveModesForTransform(TransformMode entering)
{
    if (isWarpingMode())
        exitWarpingMode();
    if (m_snakeMode) {
        removeHelpText(snakeHelpText);
        m_snakeMode = false;
        // The path drawn so far is kept and validated, not thrown away, just as when the user ends
        // snake mode by hand.
        m_glEvent->validateSnakePath();
        popCursor();
        publishOverlay();
        markPaintersDirty();
        tellSnakeModeFollowers(false);
    }
    if (m_pointToPoint)
        setModePointToPoint(false);
    if (entering != TransformMode::Scale && m_scaleMode) {
        m_scaleMode = false;
        popCursor();
    }
    // When scale is entered, this takes back the rotation cursor. When rotation is entered, its
    // flag is still off at this point, so there is nothing to undo.
    if (entering != TransformMode::Rotation)
        setModeRotation(false);
}

void OV_CanvasDrawWidget::setModeRotation(bool on)
{
    // A repeated call ends here. Without the test a second call would push or pop a cursor too
    // many.
    if (on == m_rotationMode)
        return;
    if (on) {
        leaveModesForTransform(TransformMode::Rotation);
        pushCursor(modeCursor(QStringLiteral(":/icones/cursors/rotate_cursor_32x32.png"), -1, -1, Qt::SizeAllCursor));
    } else {
        popCursor();
    }
    // Set after leaveModesForTransform, which must still find the mode off, and before the signal,
    // whose receivers may ask for it.
    m_rotationMode = on;
    emit rotationStateChanged(on);
}

// Follows the pattern of setModeRotation, but sends no signal of its own.
void OV_CanvasDrawWidget::setModeScale(bool on)
{
    if (on == m_scaleMode)
        return;
    if (on) {
        leaveModesForTransform(TransformMode::Scale);
        pushCursor(modeCursor(QStringLiteral(":/icones/cursors/scale_cursor_32x32.png"), -1, -1, Qt::SizeFDiagCursor));
    } else {
        popCursor();
    }
    m_scaleMode = on;
}

// Here the flag is set before the path is started and cleared before it is validated, so code
// called from the interaction already sees the new state.
void OV_CanvasDrawWidget::setModeSnake(bool on)
{
    if (on == m_snakeMode)
        return;
    if (on) {
        if (isWarpingMode())
            exitWarpingMode();
        if (m_rotationMode)
            setModeRotation(false);
        m_snakeMode = true;
        m_glEvent->startSnakePath();
        addHelpText(snakeHelpText);
        pushCursor(QCursor(Qt::CrossCursor));
    } else {
        removeHelpText(snakeHelpText);
        m_snakeMode = false;
        m_glEvent->validateSnakePath();
        popCursor();
    }
    // The overlay and the followers come last: publishOverlay copies m_snakeMode, so it has to
    // hold its new value.
    publishOverlay();
    markPaintersDirty();
    tellSnakeModeFollowers(on);
}

void OV_CanvasDrawWidget::finishSnakeMode()
{
    // The drawn path goes to the current group's snake first.
    m_glEvent->onSnakeModeChanged();
    // The call above is made even when snake mode is already off. What follows undoes the mode and
    // so needs it to be on.
    if (!m_snakeMode)
        return;
    removeHelpText(snakeHelpText);
    m_snakeMode = false;
    m_glEvent->validateSnakePath();
    popCursor();
    publishOverlay();
    markPaintersDirty();
    tellSnakeModeFollowers(false);
}

// The callback lives as long as its context object. A missing context or an empty function is
// ignored.
void OV_CanvasDrawWidget::followSnakeMode(QObject* context, std::function<void(bool)> follow)
{
    if (context && follow)
        m_snakeModeFollowers.emplace_back(context, std::move(follow));
}

void OV_CanvasDrawWidget::tellSnakeModeFollowers(bool on)
{
    // Entries whose context has been destroyed are removed here, at the next change of mode, and
    // not at the moment they die.
    m_snakeModeFollowers.erase(std::remove_if(m_snakeModeFollowers.begin(), m_snakeModeFollowers.end(),
                                              [](const auto& follower) { return follower.first.isNull(); }),
                               m_snakeModeFollowers.end());
    // A follower may add another one: each of those present now is told.
    const auto followers = m_snakeModeFollowers;
    // The context is tested once more within the loop, because one follower may destroy the
    // context of a later one.
    for (const auto& [context, follow] : followers)
        if (context)
            follow(on);
}

// The switch is read from m_magnetic while painting and copied into the overlay for its other
// readers, so both a publish and a repaint are needed.
void OV_CanvasDrawWidget::setModeMagnetic(bool state)
{
    m_magnetic = state;
    emit magneticStateChanged(state);
    publishOverlay();
    update();
}

void OV_CanvasDrawWidget::setModeAim(bool state)
{
    m_aimMode = state;
    // The outputs draw the canvas cursor while aiming.
    m_projectionOverlay->setOverlayRequested(state);
    // The cursor is drawn by the outputs, not by this widget, so they are asked for a frame and
    // the canvas is not repainted.
    askOutputsToRedraw();
    emit aimStateChanged(state);
}

void OV_CanvasDrawWidget::createSymmetry(int direction)
{
    if (m_glEvent)
        m_glEvent->applySymmetry(direction);
}

// Receivers are told first, then the painters redraw, since the centres are part of their picture.
void OV_CanvasDrawWidget::setDisplayAllCenters(bool on)
{
    m_displayAllCenters = on;
    emit displayAllCentersChanged(on);
    markPaintersDirty();
}

void OV_CanvasDrawWidget::setShowOutputs(bool on)
{
    m_showOutputs = on;
    update();
}

// Goes through the painter options, where the flag decides whether the geometry is hidden.
void OV_CanvasDrawWidget::setShowGeometry(bool on)
{
    m_showGeometry = on;
    updateCanvasPainterOptions();
}

void OV_CanvasDrawWidget::setMoveMode(bool on, bool emitSignal)
{
    // Space, the middle button and the zoom bar can all ask for the mode. Pressing one while
    // another holds it must not push a second hand cursor.
    if (on == m_moveMode)
        return;
    m_moveMode = on;
    if (on)
        pushCursor(QCursor(Qt::OpenHandCursor));
    else
        popCursor();
    // Callers that already show the new state themselves pass false.
    if (emitSignal)
        emit moveModeToggled(on);
}

// Pulls a dragged position onto a straight line through its origin. The direction is chosen again
// on each call once the drag is longer than 5 widget pixels; closer to the origin the last
// direction holds, so it does not jump about on tiny moves.
OV2::Coordinates OV_CanvasDrawWidget::constrainPosition(const OV2::Coordinates& position, const OV2::Coordinates& origin)
{
    m_drawnStateChanged = true;
    m_constrainedPosition = position;
    auto apply = [&](bool hasSelectedPoint, bool hasSelectedShape) {
        // Needs a selected point or the drawing mode. In other cases the position is returned as
        // it came, even while a constraint is active.
        if (!hasSelectedPoint && !m_pointToPoint)
            return;
        // Pixels per canvas unit, the same factor that canvasToWidget applies, so the threshold
        // does not depend on the zoom.
        const float scale = float(std::min(m_canvasWidth, m_canvasHeight)) * 0.5f * float(m_zoom);
        const float du = std::fabs(position.x - origin.x) * scale;
        const float dv = std::fabs(position.y - origin.y) * scale;
        if (std::max(du, dv) > 5.0f) {
            OV2::Coordinates d = position - origin;
            // Cannot be zero here: one of the two distances was just found to be above 5 pixels.
            const float len = std::hypot(d.x, d.y);
            d /= len;
            // Angles of 0, 45, 90 and 135 degrees in radians. Opposite directions need no entry,
            // because the score takes the absolute value. With a whole shape selected only the
            // horizontal and the vertical remain.
            const std::vector<float> all {0.0f, 0.7853982f, 1.5707964f, 2.3561945f};
            const std::vector<float> straight {0.0f, 1.5707964f};
            const std::vector<float>& angles = hasSelectedShape ? straight : all;
            float best = angles.front();
            float bestScore = -1.0f;
            for (float a : angles) {
                // The cosine of the angle between drag and candidate, so the largest score is the
                // nearest direction. A drag of (3, 1) scores 0.95 for 0 degrees and 0.89 for 45,
                // so it becomes horizontal; (2, 1) scores 0.89 and 0.95, so it becomes diagonal.
                const float score = std::fabs(std::cos(a) * d.x + std::sin(a) * d.y);
                if (score > bestScore) {
                    bestScore = score;
                    best = a;
                }
            }
            // The text is added when the constraint starts, not on each mouse move.
            if (!m_constraintActive)
                addHelpText(constraintHelpText);
            m_constraintAngle = best;
            m_constraintActive = true;
        }
        if (m_constraintActive) {
            const OV2::Coordinates dir(std::cos(m_constraintAngle), std::sin(m_constraintAngle));
            const OV2::Coordinates diff = position - origin;
            // Projects the drag onto the direction, whose length is 1: with the origin at 0 and an
            // angle of 0, (3, 1) becomes (3, 0). The point on the line nearest to the cursor is
            // taken.
            const float t = diff.x * dir.x + diff.y * dir.y;
            m_constrainedPosition = origin + t * dir;
        }
    };
    bool ran = false;
    if (OV2::MappingManager::exists())
        ran = OV2::MappingManager::instance()->applyToCurrentMapping([&](OV2::Mapping& map) {
            apply(!map.selectedMappingPoints().empty(), !map.selectedMappingGeoObjects().empty());
        });
    // Without a current mapping nothing can be selected, but a path being drawn can still be
    // constrained.
    if (!ran)
        apply(false, false);
    return m_constrainedPosition;
}

void OV_CanvasDrawWidget::releaseConstraint()
{
    if (!m_constraintActive)
        return;
    removeHelpText(constraintHelpText);
    m_constraintActive = false;
    // The guide line crosses the whole widget. The mark keeps a new image from repainting just the
    // preview's rectangle, which would leave pieces of the line outside it.
    m_drawnStateChanged = true;
}

// The name is canvas or that of an output region, and the flags are the edges to draw, combined as
// bits. A name that matches no region is dropped at the next drawing.
void OV_CanvasDrawWidget::setMagnetEdges(const std::string& name, quint16 flags)
{
    m_magnetEdges[name] = flags;
    update();
}

// Entries keep their names and lose their edges. No paint is asked for here; the mark makes the
// next one redraw more than the preview.
void OV_CanvasDrawWidget::clearMagnetEdges()
{
    m_drawnStateChanged = true;
    for (auto& entry : m_magnetEdges)
        entry.second = 0;
}

// Rectangles are in rendering pixels and converted while drawing, so they follow zoom and pan
// without being set again.
void OV_CanvasDrawWidget::setOutputRegions(std::vector<std::pair<std::string, QRectF>> regions)
{
    m_outputRegions = std::move(regions);
    update();
}

// ---- interaction hooks ----------------------------------------------------

void OV_CanvasDrawWidget::setHoveredPoint(std::optional<OV2::CanvasHoveredPoint> hovered)
{
    // Only the old and the new mark's places change on screen.
    for (const auto& point : {m_overlay.hoveredPoint, hovered}) {
        // Added to the damage not yet painted: if the cursor passes several points before the next
        // paint, each place it left is still redrawn.
        if (point && m_painter)
            m_hoverDamage |= m_painter->hoveredPointBounds(*point);
    }
    m_overlay.hoveredPoint = hovered;
    publishOverlay();
    // Asks without setting m_fullRepaint, so that paintGL can limit itself to the hover damage.
    // With the preview shown it repaints the whole frame, because publishOverlay has marked the
    // drawn state as changed.
    requestPaint();
}

// Hides QWidget::update, which is not virtual. A call through a QWidget pointer therefore does not
// mark the frame, and paintGL may then find nothing to redraw.
void OV_CanvasDrawWidget::update()
{
    m_fullRepaint = true;
    requestPaint();
}

void OV_CanvasDrawWidget::setHighlightedShape(std::optional<OV2::CanvasShapeData> shape)
{
    m_overlay.highlighted = std::move(shape);
    publishOverlay();
    update();
}

// The pairs go out through the overlay first, so that receivers of magnetListChanged find the new
// ones in the store.
void OV_CanvasDrawWidget::setMagnetPairs(std::vector<std::pair<OV2::Coordinates, OV2::Coordinates>> pairs, bool pending)
{
    m_overlay.magnetPairs = std::move(pairs);
    m_overlay.magnetPending = pending;
    publishOverlay();
    emit magnetListChanged();
    update();
}

OV2::SnakePath* OV_CanvasDrawWidget::snakePath() const { return m_glEvent->snakePath(); }

// Works on a snapshot of the ids, so the path may change afterwards without affecting the result.
// No path gives an empty list.
std::vector<quint32> OV_CanvasDrawWidget::snakePathShapeIds() const
{
    std::vector<quint32> ids;
    if (OV2::SnakePath* path = snakePath())
        for (const OV2::MappingGeoObjectID id : path->mappingGeoObjectIDsSnapshot())
            ids.push_back(quint32(id));
    return ids;
}

void OV_CanvasDrawWidget::setSnakePathPositions(std::vector<OV2::Coordinates> positions)
{
    m_overlay.snakePath = std::move(positions);
    publishOverlay();
    markPaintersDirty();
}

// Kept in canvas coordinates and converted corner by corner while painting. An empty value removes
// it.
void OV_CanvasDrawWidget::setSelectionRectangle(std::optional<QRectF> rectangle)
{
    m_selectionRectangle = rectangle;
    update();
}

// Gives the four corners of the box around the selection, or nothing when no box is to be drawn:
// without a mapping, without selected points or shapes, or when the selection lies within a single
// shape.
std::optional<std::array<OV2::Coordinates, 4>> OV_CanvasDrawWidget::computeTransformBox() const
{
    std::optional<std::array<OV2::Coordinates, 4>> box;
    if (!OV2::MappingManager::exists())
        return box;
    OV2::MappingManager::instance()->applyToCurrentMapping([&](OV2::Mapping& map) {
        const auto& points = map.selectedMappingPoints();
        const auto& shapes = map.selectedMappingGeoObjects();
        if (points.empty() || shapes.empty())
            return;
        // With one shape selected, each point is compared with the shapes of the first point. If
        // all have one in common, there is no box. A selected point that belongs to none of them
        // means the selection reaches beyond the shape, and the box is drawn.
        if (shapes.size() == 1) {
            bool shared = true;
            std::vector<OV2::MappingGeoObjectID> first;
            for (const OV2::MappingPoint* p : points) {
                const auto ids = p->mappingGeoObjectIDs();
                if (first.empty())
                    first = ids;
                else if (std::none_of(ids.begin(), ids.end(), [&](OV2::MappingGeoObjectID id) {
                             return std::find(first.begin(), first.end(), id) != first.end();
                         }))
                    shared = false;
            }
            if (shared)
                return;
        }
        // During a rotation or a scale the frame, which turns and grows with
        // the shapes; otherwise the box of the selected points.
        if (isRotationDragActive() || isScaleDragActive()) {
            box = map.selectionFrame().points;
            return;
        }
        const OV2::BoundingBox& b = map.selectedPointsBox();
        box = std::array<OV2::Coordinates, 4> {b.corners[0], b.corners[1], b.corners[2], b.corners[3]};
    });
    return box;
}

// The test of m_glEvent covers the time in which the interaction is not built yet or already gone.
bool OV_CanvasDrawWidget::isRotationDragActive() const { return m_glEvent && m_glEvent->isRotating(); }

bool OV_CanvasDrawWidget::isScaleDragActive() const { return m_glEvent && m_glEvent->isScaling(); }

// The box is computed before publishOverlay, which sends the overlay as it stands.
void OV_CanvasDrawWidget::onMappingSelectionOrStateChanged()
{
    m_overlay.transformBox = computeTransformBox();
    publishOverlay();
    if (m_painter)
        m_painter->markFacesTextureAsDirty();
    refreshCounters();
}

// Publishes the overlay as a whole, so each change to one of its parts needs this call to become
// visible. The mode flags are copied in here and nowhere else.
void OV_CanvasDrawWidget::publishOverlay()
{
    m_drawnStateChanged = true;
    m_overlay.initialised = true;
    m_overlay.magnetic = m_magnetic;
    m_overlay.snakeMode = m_snakeMode;
    // Converted with the zoom and pan of this moment, so that readers with another view can place
    // the cursor too.
    m_overlay.mouseCanvas = widgetToCanvas(m_mousePosition);
    m_store->publishOverlay(m_overlay);
    askOutputsToRedraw();
}

void OV_CanvasDrawWidget::askOutputsToRedraw()
{
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    if (window && window->glManager())
        window->glManager()->requestOutputFrame();
}

// Returns copies of the shapes still being created in the edited mapping. Entries of other
// mappings are skipped, as are ids for which the mapping holds no shape yet.
std::vector<OV2::CanvasShapeData> OV_CanvasDrawWidget::takePendingShapes() const
{
    std::vector<OV2::CanvasShapeData> shapes;
    if (!OV2::SequenceManager::exists() || !OV2::MappingManager::exists())
        return shapes;
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    // A copy, the pending lock released before any map or sequence is
    // reached: the sequences take their own locks, then the pending one.
    std::vector<OV2::SequenceManager::PendingShapeCreation> pending;
    {
        OV2::ThreadAwareLocker wrapper;
        pending = sequences->lockPendingShapeCreations(wrapper);
    }
    if (pending.empty())
        return shapes;
    OV2::MappingID edited;
    // Only the id is taken while the sequence is held; the mapping is reached after it has been
    // let go.
    sequences->applyOnEditedSequence([&](OV2::SequenceBackend& sequence) { edited = sequence.mappingId(); });
    if (edited == OV2::MappingID())
        return shapes;
    OV2::MappingManager::instance()->applyToMapping(edited, [&](OV2::Mapping& map) {
        for (const auto& [mapId, shapeId] : pending) {
            if (mapId != edited)
                continue;
            if (const OV2::MappingGeoObject* shape = map.mappingGeoObject(shapeId))
                shapes.push_back(OV2::takeShapeData(*shape, map, false));
        }
    });
    return shapes;
}

// Must not run while a scene texture read is open, because it takes the models' locks; paintGL
// calls it before the read begins.
void OV_CanvasDrawWidget::refreshFaces()
{
    // Built as a new object and published when complete, so a reader that still holds the previous
    // one does not see it change.
    auto faces = std::make_shared<OV2::CanvasFacesData>();
    if (facesProvider()) {
        *faces = facesProvider()(m_snakeMode, m_editMode);
    } else if (OV2::MappingManager::exists()) {
        OV2::MappingManager::instance()->applyToCurrentMapping([&](OV2::Mapping& map) {
            faces->groups.push_back(OV2::takeMapAsGroup(map, Qt::white, m_warpedShapeId));
        });
    }
    faces->snakeMode = m_snakeMode;
    // The marks are set after the shapes are gathered, so they apply to those of a provider as
    // well as to those of the mapping.
    if (m_snakeMode && m_glEvent->isSnakePathActive()) {
        const std::vector<OV2::MappingGeoObjectID> crossed = m_glEvent->snakePath()->mappingGeoObjectIDsSnapshot();
        for (OV2::CanvasGroupData& group : faces->groups)
            for (auto* shapes : {&group.masks, &group.others})
                for (OV2::CanvasShapeData& shape : *shapes)
                    shape.inSnake = std::find(crossed.begin(), crossed.end(), shape.id) != crossed.end();
    }
    faces->editMode = m_editMode;
    faces->pending = takePendingShapes();
    m_store->publishFaces(std::move(faces));
    askOutputsToRedraw();
}

// Without a current mapping both counts stay 0, which clears what the bar showed before.
void OV_CanvasDrawWidget::refreshCounters()
{
    if (!m_shapesZoomBar)
        return;
    unsigned shapes = 0;
    unsigned selected = 0;
    if (OV2::MappingManager::exists())
        OV2::MappingManager::instance()->applyToCurrentMapping([&](OV2::Mapping& map) {
            shapes = unsigned(map.mappingGeoObjects().size());
            selected = unsigned(map.selectedMappingGeoObjects().size());
        });
    m_shapesZoomBar->setShapeCount(shapes);
    m_shapesZoomBar->setSelectedCount(selected);
}

// Without content paintGL still draws the ground and the empty canvas rectangle, but no picture,
// preview, faces or guides.
void OV_CanvasDrawWidget::setContentShown(bool shown)
{
    m_contentShown = shown;
    update();
}

void OV_CanvasDrawWidget::updateCanvasPainterOptions()
{
    if (!m_painter)
        return;
    const bool hl = false; // the projection side's highlight flag, once it exists
    // Faces fade only when a picture is really there to be seen through them, not while it is
    // still being decoded.
    const bool faded = m_backgroundDisplayed && m_backgroundLoaded;
    m_painter->facesOpacity = faded ? 0.7f : 1.0f;
    m_painter->hideGeometry = !hl && !m_showGeometry;
    // With the preview on, unselected faces stay unfilled, so that they do not lie over the image.
    m_painter->fillUnselectedFaces = !(m_preview || hl);
    m_painter->hideEditingAids = (m_preview || hl) && hl && !m_showGeometry;
    m_painter->highlightSelection = hl;
    m_painter->fillAlpha = hl ? 1.0f : 0.1f;
    m_painter->highlightFillAlpha = hl ? 0.5f : 0.1f;
    m_painter->markFacesTextureAsDirty();
}

// ---- background -----------------------------------------------------------

void OV_CanvasDrawWidget::setBackgroundParameters(OV2::BackgroundSettings settings)
{
    // Only a new path drops the picture and any decode under way. Moving it or changing its fit
    // keeps the decoded image. The first call counts as new even with an empty path, which stands
    // for the default picture.
    if (settings.backgroundPath != m_backgroundPath || !m_backgroundPathSet) {
        dropBackgroundDecode();
        m_backgroundLoaded = false;
        m_backgroundLoadFailed = false;
    }
    m_backgroundPathSet = true;
    m_backgroundPath = settings.backgroundPath;
    // Set again from the settings even after a failed load. The failure flag, cleared above for a
    // new path alone, is what keeps paintGL from trying the same file at each paint.
    m_backgroundDisplayed = settings.displayBackground;
    m_backgroundPosition = QPoint(int(settings.position.x), int(settings.position.y));
    m_backgroundDimensions = QSize(int(settings.dimensions.x), int(settings.dimensions.y));
    m_backgroundFitMode = settings.backgroundFitMode;
    emit updateMenuBackground(settings.displayBackground);
    updateCanvasPainterOptions();
    update();
    emit backgroundParameters(m_backgroundPath, m_backgroundDisplayed);
}

namespace {

// No picture chosen: the default one.
QString canvasBackgroundFile(const QString& requested)
{
    return requested.isEmpty() ? QString::fromLatin1(kDefaultBackground) : requested;
}

// At most 2000 pixels a side, never decoded whole.
QImage decodeCanvasBackground(const QString& path, const std::atomic<bool>* cancel = nullptr)
{
    // The built-in picture takes no cancel flag. Other files are decoded within the size limit and
    // can be stopped on the way.
    return path == QLatin1String(kDefaultBackground) ? OV2::defaultBackgroundImage()
                                                     : OV2::decodePictureWithin(path, QSize(2000, 2000), cancel).image;
}

// A pool of its own keeps a long decode from holding up tasks in the global one. It is never
// deleted: a pool waits for its tasks when destroyed, and that would delay the end of the program.
QThreadPool& canvasBackgroundDecodePool()
{
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

} // namespace

// Decodes while the caller waits. A task under way is dropped first, so that it cannot put its
// older picture over this one later.
void OV_CanvasDrawWidget::loadBackgroundImage(const QString& requested)
{
    dropBackgroundDecode();
    const QString path = canvasBackgroundFile(requested);
    applyBackgroundImage(path, decodeCanvasBackground(path));
}

void OV_CanvasDrawWidget::loadBackgroundImageInBackground(const QString& requested)
{
    const QString path = canvasBackgroundFile(requested);
    // paintGL asks at each paint until the picture is there, so a request for the path already
    // being decoded has to do nothing.
    if (m_backgroundDecode && m_backgroundDecodePath == path)
        return;
    m_backgroundDecodePath = path;
    m_backgroundDecode = std::make_unique<OV2::PictureDecodeTask>(
        canvasBackgroundDecodePool(), this,
        [path](const std::atomic<bool>* cancel) {
            // Runs on a pool thread and works with its own copy of the path; it does not touch the
            // canvas.
            OV2::DecodedPicture decoded;
            decoded.image = decodeCanvasBackground(path, cancel);
            return decoded;
        },
        [this, path](const OV2::DecodedPicture& decoded) {
            // The task ends; the result stays with the call that delivers it.
            m_backgroundDecode.reset();
            applyBackgroundImage(path, decoded.image);
            update();
        });
}

void OV_CanvasDrawWidget::dropBackgroundDecode()
{
    m_backgroundDecode.reset();
}

// The common end of both ways of loading. It leaves either a usable image with m_backgroundLoaded
// set, or no image with the failure flag set, never a mixture.
void OV_CanvasDrawWidget::applyBackgroundImage(const QString& path, QImage image)
{
    m_backgroundLoadFailed = false;
    // Also turns the display off, so the faces go back to full opacity and no further paint looks
    // for the picture.
    auto fail = [&](const QString& message) {
        qWarning().noquote() << message;
        m_backgroundLoaded = false;
        m_backgroundDisplayed = false;
        m_backgroundLoadFailed = true;
        m_backgroundImage = QImage();
    };
    if (image.isNull()) {
        fail(QStringLiteral("Error loading image ") + path);
    } else {
        // Keeps the shape of the picture: 4000 by 3000 becomes 2000 by 1500.
        if (image.width() > 2000 || image.height() > 2000)
            image = image.scaled(2000, 2000, Qt::KeepAspectRatio, Qt::FastTransformation);
        // Scaling can come back empty, for instance when memory runs out, so the result is tested
        // again.
        if (image.isNull()) {
            fail(QStringLiteral("Image loading error"));
        } else {
            m_backgroundImage = image;
            m_backgroundLoaded = true;
        }
    }
    updateCanvasPainterOptions();
}

// Computes the rectangle in unzoomed canvas pixels, then puts it through the view. Modes 0 and 1
// divide by the picture's size, so drawBackgroundImage rules out an empty picture before it calls
// this.
QRect OV_CanvasDrawWidget::backgroundTargetRect() const
{
    const double c = m_canvasWidth;
    const double b = m_canvasHeight;
    const double iw = m_backgroundImage.width();
    const double ih = m_backgroundImage.height();
    double l = 0, t = 0, r = 0, bo = 0;
    switch (m_backgroundFitMode) {
    case 0: {
        // The height fills the canvas and the width follows. On a canvas of 960 by 540 a picture
        // of 1000 by 500 becomes 1080 wide and runs from -60 to 1020. In mode 1 the same picture
        // becomes 480 high, from 30 to 510.
        const double wp = iw * b / ih;
        l = (c - wp) / 2.0;
        r = (c + wp) / 2.0;
        bo = b;
        break;
    }
    case 1: {
        const double hp = c * ih / iw;
        t = (b - hp) / 2.0;
        r = c;
        bo = (b + hp) / 2.0;
        break;
    }
    case 2:
        r = c;
        bo = b;
        break;
    case 3: {
        // Position and size are given in rendering pixels. With a canvas of 960 for a resolution
        // of 1920 the factor is 0.5, so a position of (100, 50) becomes (50, 25).
        const double s = c / m_renderingWidth;
        l = m_backgroundPosition.x() * s;
        t = m_backgroundPosition.y() * s;
        r = l + m_backgroundDimensions.width() * s;
        bo = t + m_backgroundDimensions.height() * s;
        break;
    }
    default:
        // An unknown mode gives a null rectangle, which the caller takes as nothing to draw.
        return QRect();
    }
    const double w = m_logicalWidth;
    const double h = m_logicalHeight;
    // The same pan, zoom and offset as in canvasToWidget. They must stay alike, or the picture
    // slides against the shapes when the view moves.
    auto X = [&](double x) { return int((x + m_panX - w / 2.0) * m_zoom + w / 2.0 + m_offsetX); };
    auto Y = [&](double y) { return int((y + m_topMargin + m_panY - h / 2.0) * m_zoom + h / 2.0); };
    return QRect(QPoint(X(l), Y(t)), QPoint(X(r), Y(bo)));
}

void OV_CanvasDrawWidget::drawBackgroundImage(QPainter& painter)
{
    if (m_backgroundImage.width() == 0 || m_backgroundImage.height() == 0) {
        qWarning() << "Null texture width";
        return;
    }
    const QRect target = backgroundTargetRect();
    if (target.isNull())
        return;
    // The half opacity is limited to the picture; without the restore the layers drawn after it
    // would be faint too.
    painter.save();
    painter.setOpacity(0.5);
    painter.drawImage(target, m_backgroundImage);
    painter.restore();
}

// ---- preview --------------------------------------------------------------

void OV_CanvasDrawWidget::setPreview(bool on)
{
    if (on == m_preview)
        return;
    // A headless canvas never turns the preview on, whatever is asked.
    m_preview = on && !headless();
    updateCanvasPainterOptions();
    update();
}

void OV_CanvasDrawWidget::onDisplayedSequenceChanged()
{
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if (!window || !window->glManager())
        return;
    OV2::GLManager* gl = window->glManager();
    OV2::SequenceBackend* displayed = window->playbackEngine() ? window->playbackEngine()->displayedSequence() : nullptr;
    // The client follows one scene: it leaves the previous one first.
    gl->unregisterClientFromAllRessources(m_outputClient.get());
    // A zero name keeps paintGL from showing the previous scene's image until the new scene has
    // published one.
    m_outputTextureId = 0;
    m_previewScene = OV2::SceneID();
    if (!displayed) {
        update();
        return;
    }
    const OV2::SceneID scene = displayed->id();
    // Registers on the next turn of the event loop, outside the signal that brought the change.
    // The services are looked up again, since the window may have begun to close by then.
    QTimer::singleShot(0, this, [this, scene] {
        OV2::WindowServices* w = OV2::WindowServices::existing();
        if (!w || !w->glManager())
            return;
        m_previewScene = scene;
        w->glManager()->registerClientForSceneTextureRessource(scene, m_outputClient.get(), [](OV2::LockPtrWrapper&) {
            const OV2::WindowServices* mw = OV2::WindowServices::existing();
            return mw && !mw->isClosing();
        });
        if (m_contentShown)
            update();
    });
}

// Has to cut fractions exactly as drawPreview does, since damage is measured against it. With a
// ratio of 1.5, a height of 600 and a canvas from row 30 to 569, the bottom gap is 45, the height
// 810 and the top 900 - 45 - 810 = 45.
QRect OV_CanvasDrawWidget::previewDeviceRect() const
{
    if (m_canvasRects.isEmpty())
        return QRect();
    // The device pixels drawPreview's viewport covers, rows from the top
    // (the frame buffer is the widget's size times the ratio, rounded).
    const qreal ratio = devicePixelRatioF();
    const QRect r = m_canvasRects.front();
    const int heightPx = int(std::lround(height() * ratio));
    const int x = int(r.left() * ratio);
    const int bottom = int((height() - r.bottom() - 1) * ratio);
    const int w = int(r.width() * ratio);
    const int h = int(r.height() * ratio);
    return QRect(x, heightPx - bottom - h, w, h);
}

// Two kinds of empty answer: no value means the bounds are not known and the whole preview has to
// be redrawn, while an empty rectangle means the image holds no colour at all.
std::optional<QRect> OV_CanvasDrawWidget::previewContent(const OV2::SceneTextureRead& read, const QRect& previewPx) const
{
    unsigned texture = 0;
    int r[4] = {0, 0, 0, 0};
    int w = 0, h = 0;
    // The bounds must belong to the texture about to be drawn. A newer or older one may hold
    // colour elsewhere.
    if (!previewPx.isValid() || !read.contentBounds(texture, r, w, h) || texture != m_outputTextureId.load() || w <= 0 ||
        h <= 0)
        return std::nullopt;
    if (r[2] <= r[0] || r[3] <= r[1])
        return QRect();
    // The image's pixels (rows from the bottom) scaled onto the preview's
    // rectangle (rows from the top), grown by what the filtered sampling
    // and the rounding reach.
    const double sx = previewPx.width() / double(w);
    const double sy = previewPx.height() / double(h);
    constexpr int margin = 2;
    const int left = previewPx.left() + int(std::floor(r[0] * sx)) - margin;
    const int right = previewPx.left() + int(std::ceil(r[2] * sx)) + margin;
    // The image counts rows from the bottom, so its upper bound r[3] gives the top row here. With
    // h 1080 and r[3] 540, that is row 270 of the preview, less the margin.
    const int top = previewPx.top() + int(std::floor((h - r[3]) * sy)) - margin;
    const int bottom = previewPx.top() + int(std::ceil((h - r[1]) * sy)) + margin;
    // r holds ends that lie one past the last pixel, while QRect takes the last pixel itself,
    // hence the minus 1. The cut with the preview removes what the margin added outside.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & previewPx;
}

// Needs the scene texture's read to be open and the painter's native section begun. The area is in
// device pixels counted from the top; an invalid one means the whole preview.
void OV_CanvasDrawWidget::drawPreview(QOpenGLFunctions_3_3_Core* f, const QRect& area)
{
    const unsigned texture = m_outputTextureId.load();
    if (!texture || m_canvasRects.isEmpty() || !m_painter->isGLInitialised())
        return;
    const qreal ratio = devicePixelRatioF();
    const QRect r = m_canvasRects.front();
    const int x = int(r.left() * ratio);
    // OpenGL counts rows from the bottom. QRect::bottom is the last row inside, so one more is
    // taken off to get the gap below the canvas.
    const int y = int((height() - r.bottom() - 1) * ratio);
    f->glViewport(x, y, int(r.width() * ratio), int(r.height() * ratio));
    // The native drawing leaves the painter's clip: a partial paint draws
    // the image over its area alone, as everything else it draws.
    if (area.isValid()) {
        const int heightPx = int(std::lround(height() * ratio));
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(area.left(), heightPx - area.top() - area.height(), area.width(), area.height());
    }
    // Over a background picture the image is blended, with colours taken as already multiplied by
    // their alpha. Otherwise it simply replaces the black canvas below it.
    if (m_backgroundDisplayed && m_backgroundLoaded) {
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        f->glDisable(GL_BLEND);
    }
    // The renderer's picture has GL's rows, bottom first.
    m_painter->drawTexture(f, texture, false);
    // The driver keeps what a context sampled last until one of its draws
    // samples something else. A draw that writes no pixel and samples no
    // image lets the picture go, so that between paints the canvas keeps
    // no storage the renderer gives up (a scene that no longer draws
    // anything shrinks its picture).
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(0, 0, 0, 0);
    m_painter->drawTexture(f, 0, false);
    f->glDisable(GL_SCISSOR_TEST);
}

// ---- GL -------------------------------------------------------------------

void OV_CanvasDrawWidget::initializeSurfaceGL(std::unique_ptr<QOpenGLShaderProgram> program)
{
    // A new context draws into a new frame buffer: nothing is kept yet.
    m_frameKept = false;
    // Both records describe the old buffers; trusting them would leave undrawn areas on screen
    // after a partial paint.
    m_backBufferKept = false;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // The painter's pass-through program draws the preview and the widgets
    // over the canvas too: each program of a context costs its link and the
    // driver's compiled variants, and these draw the same way.
    m_painter->initGL(ctx, ctx->surface(), std::move(program));
}

// Runs with the context still current, as the textures can be deleted in no other. If there is
// none, the names are just forgotten.
void OV_CanvasDrawWidget::releaseSurfaceGL()
{
    m_painter->releaseGL();
    if (!m_overlayTextures.empty()) {
        if (QOpenGLContext* ctx = QOpenGLContext::currentContext())
            if (auto* f = ctx->versionFunctions<QOpenGLFunctions_3_3_Core>(); f && f->initializeOpenGLFunctions())
                f->glDeleteTextures(GLsizei(m_overlayTextures.size()), m_overlayTextures.data());
        m_overlayTextures.clear();
    }
    // The pieces remain, but their pictures are gone with the context and have to be uploaded
    // again before they are next drawn.
    for (OverlayPiece& piece : m_overlayPieces)
        piece.uploaded = false;
    m_frameKept = false;
    m_backBufferKept = false;
}

void OV_CanvasDrawWidget::resizeGL(int w, int h)
{
    m_fullRepaint = true;
    m_frameKept = false;
    // Recomputes the view first; what follows works with the new sizes.
    onResizedImpl(w, h);
    if (m_surfaceContainer)
        m_surfaceContainer->setGeometry(0, 0, w, h);
    updateViewAccount();
}

// Runs in four steps: copy changed shapes, open the scene read, choose between skipping, an area
// and the whole frame, then draw from back to front. What it records about the kept frame at the
// end is what the next paint compares with.
void OV_CanvasDrawWidget::paintGL()
{
    ++m_paints;
    m_paintWanted = false;
    if (headless())
        return;
    auto* f = QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!f)
        return;
    OV2::SequenceBackend* edited = OV2::SequenceManager::exists() ? OV2::SequenceManager::instance()->editedSequence() : nullptr;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    OV2::SequenceBackend* displayed =
        window && window->playbackEngine() ? window->playbackEngine()->displayedSequence() : nullptr;
    // The preview belongs to the sequence being edited. While another one is played its image is
    // not shown, and before the first published image there is no texture to show.
    const bool previewShown = m_preview && edited && displayed == edited && m_outputTextureId.load() != 0;
    // The scene texture is read only between the read's begin and end: the
    // GPU waits for the render thread's fence, and the render thread for
    // ours. The read holds the texture's lock, so nothing in between takes
    // a lock of lower rank.
    const OV2::SceneID readScene = previewShown && window->glManager() ? edited->id() : OV2::SceneID();
    // The shapes are copied before the read begins: their copy takes the
    // models' locks, which rank before the scene texture's that the read holds.
    const bool facesChanged = m_contentShown && m_painter->isFacesDirty();
    if (facesChanged)
        refreshFaces();
    // Without a scene to read it gets no manager and stays inactive, and the tests below then
    // leave the preview out.
    OV2::SceneTextureRead read(readScene.isNull() ? nullptr : window->glManager(), f, readScene);
    if (read.isActive())
        ++m_sceneReadsBegun;
    if (read.isBusy() && m_frameKept) {
        // The render thread is inside its frame. The last frame, preview
        // included, stays on screen and nothing is asked again: the frame
        // ends with a publication, whose repaint draws this paint's damage
        // too. Without a kept frame the rest is drawn now.
        ++m_busyPaintsSkipped;
        return;
    }
    // A paint the canvas did not ask for (its window exposed or shown again,
    // a widget over it repainted) would draw the picture the kept frame
    // holds: nothing changed since, and no preview is in it or to come.
    if (m_frameKept && !m_fullRepaint && !m_hoverDamage.isValid() && !facesChanged && !previewShown &&
        !m_keptFrameShowsPreview) {
        ++m_unaskedPaintsSkipped;
        return;
    }

    // The frame is kept between paints, so a hover change or a new image
    // under a preview already shown in the same place redraws only its area,
    // every layer in it included. Anything else (an overlay, a selection or
    // a view change, the preview shown or hidden, a paint nobody asked for
    // over the preview) or a first frame repaints it all.
    const qreal dpr = devicePixelRatioF();
    // Damage and areas are counted in device pixels, the painter's coordinates in logical ones;
    // dpr leads from one to the other.
    const QRect widgetPx(0, 0, int(width() * dpr), int(height() * dpr));
    const QRect previewPx = previewShown ? previewDeviceRect() : QRect();
    // Where the new image can hold colour, in the preview's device pixels.
    const std::optional<QRect> content =
        previewShown && read.isActive() ? previewContent(read, previewPx) : std::optional<QRect>();
    QRect area;
    // An area left invalid from here on means a whole repaint, so each case not handled below ends
    // in the costly but complete way.
    if (!m_fullRepaint && !m_painter->isFacesDirty()) {
        // A new image can be drawn alone only if nothing else changed and the kept frame already
        // shows a preview in the very same rectangle. After a move of the view the old image would
        // remain beside the new one.
        const bool previewOnly = m_previewDamage && !m_drawnStateChanged && previewPx.isValid() &&
                                 m_keptFrameShowsPreview && previewPx == m_keptPreviewRect;
        if (previewOnly || !previewShown) {
            area = m_hoverDamage;
            // The image changes the preview only where the one shown or the
            // new one can hold colour, when both are known.
            if (previewOnly)
                area |= content && m_keptPreviewContent ? (*content | *m_keptPreviewContent) : previewPx;
            // Cut to the widget, since marks near the edge reach beyond it.
            area = area.intersected(widgetPx);
            if (previewOnly && area.isEmpty()) {
                // Transparent where it was and where it is: nothing changed.
                m_previewDamage = false;
                // The marks are cleared although nothing is drawn, because this image has been
                // dealt with. The read still has to be ended before leaving.
                m_hoverDamage = QRect();
                endSceneRead(read);
                return;
            }
        }
    }
    const bool partial = area.isValid();
    m_paintDrew = true;
    m_lastPaintArea = partial ? area : widgetPx;
    if (!partial)
        ++m_wholeRepaints;
    // Cleared before drawing, so that a change reported while the frame is being drawn counts for
    // the next one.
    m_fullRepaint = false;
    m_previewDamage = false;
    m_drawnStateChanged = false;
    m_hoverDamage = QRect();

    QPaintDevice* device = m_surface ? surfacePaintDevice() : this;
    QPainter painter(device);
    // The clip is set in logical coordinates, hence the division. The layers below are then drawn
    // as usual and only the area changes.
    if (partial)
        painter.setClipRect(QRectF(area.x() / dpr, area.y() / dpr, area.width() / dpr, area.height() / dpr));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), QColor(QStringLiteral("#1e1e1e")));
    for (const QRect& r : m_canvasRects) {
        painter.fillRect(r, Qt::black);
        painter.setPen(QColor(120, 120, 120));
        painter.setBrush(Qt::NoBrush);
        // The frame line lies one pixel outside the canvas and does not cover its edge.
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
    }
    if (m_contentShown) {
        // The first paint that needs the picture starts its decoding, and the frame goes on
        // without it. The finished decode asks for a new paint.
        if (!m_backgroundLoadFailed && m_backgroundDisplayed) {
            if (m_backgroundLoaded)
                drawBackgroundImage(painter);
            else
                loadBackgroundImageInBackground(m_backgroundPath);
        }
        // Sampled only under the read: the render thread may be writing it.
        if (previewShown && read.isActive()) {
            painter.beginNativePainting();
            drawPreview(f, partial ? area : QRect());
            painter.endNativePainting();
        }
        // Ended before the faces: nothing after the preview needs the image.
        endSceneRead(read);
        drawConstraintLine(painter);
        if (m_selectionRectangle) {
            const QRectF& s = *m_selectionRectangle;
            QPainterPath path;
            // Converted corner by corner, because y points the other way on the canvas and a
            // converted rectangle would be upside down.
            path.moveTo(canvasToWidget(s.topLeft()));
            path.lineTo(canvasToWidget(s.topRight()));
            path.lineTo(canvasToWidget(s.bottomRight()));
            path.lineTo(canvasToWidget(s.bottomLeft()));
            path.closeSubpath();
            painter.setPen(QColor(178, 178, 178, 255));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        painter.beginNativePainting();
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Gets the area too, since the painter's clip does not hold for native drawing.
        m_painter->paintFaces(f, defaultFramebufferObject(), area);
        painter.endNativePainting();
        painter.save();
        const qreal ratio = devicePixelRatioF();
        // paintOverlays works in device pixels, so the painter's own scale is taken back for it
        // alone.
        painter.scale(1.0 / ratio, 1.0 / ratio);
        m_painter->paintOverlays(painter);
        painter.restore();
        drawEdgeShadows(painter);
        if (m_showOutputs)
            drawOutputRegions(painter);
        if (m_magnetic)
            drawMagnetEdges(painter);
    }
    painter.end();
    // Recorded after the painter has ended: from here on the buffer holds a complete frame that a
    // later paint may keep and add to.
    m_frameKept = true;
    m_keptFrameShowsPreview = previewShown;
    m_keptPreviewRect = previewPx;
    m_keptPreviewContent = content;
    // Catches the case of a canvas without content, where the read was not ended above. If it was,
    // this call does nothing.
    endSceneRead(read);
}

// May be called more than once for the same read. Only the call that really ends it is counted, so
// begun and ended reads can be compared.
void OV_CanvasDrawWidget::endSceneRead(OV2::SceneTextureRead& read)
{
    if (!read.isActive())
        return;
    read.end();
    ++m_sceneReadsEnded;
}

void OV_CanvasDrawWidget::drawConstraintLine(QPainter& painter)
{
    if (!m_constraintActive)
        return;
    const OV2::Coordinates p = canvasToWidget(m_constrainedPosition);
    const float a = m_constraintAngle;
    painter.save();
    painter.setPen(QPen(QColor(114, 114, 114, 255), 1));
    if (std::fabs(std::cos(a)) > 0.01f) {
        // Widget rows grow downwards, so the slope has the opposite sign of the canvas angle. At
        // 45 degrees through (100, 50) the slope is -1 and the line starts at (0, 150). Near the
        // vertical the cosine is close to zero and the division would fail, hence the other
        // branch.
        const double k = -std::sin(a) / std::cos(a);
        const double y0 = p.y - k * p.x;
        painter.drawLine(QPointF(0, y0), QPointF(width(), width() * k + y0));
    } else {
        painter.drawLine(QPointF(p.x, 0), QPointF(p.x, height()));
    }
    painter.restore();
}

namespace {
// Draws the chosen sides one pixel outside the rectangle, so that they do not hide its own edge.
// Flags of several sides can be combined.
void drawEdgeLines(QPainter& painter, double left, double top, double right, double bottom, quint16 flags)
{
    if (flags & OV2::EdgeTop)
        painter.drawLine(QPointF(left - 1, top - 1), QPointF(right + 1, top - 1));
    if (flags & OV2::EdgeRight)
        painter.drawLine(QPointF(right + 1, top - 1), QPointF(right + 1, bottom + 1));
    if (flags & OV2::EdgeBottom)
        painter.drawLine(QPointF(right + 1, bottom + 1), QPointF(left - 1, bottom + 1));
    if (flags & OV2::EdgeLeft)
        painter.drawLine(QPointF(left - 1, bottom + 1), QPointF(left - 1, top - 1));
}
} // namespace

void OV_CanvasDrawWidget::drawMagnetEdges(QPainter& painter)
{
    painter.save();
    painter.setPen(QPen(OV2::canvasGuideColor, 2));
    // Collected first and erased after the loop, since removing an entry while the loop stands on
    // it would break the iteration.
    std::vector<std::string> unknown;
    for (const auto& entry : m_magnetEdges) {
        if (entry.first == "canvas") {
            if (!m_canvasRects.isEmpty()) {
                const QRect R = m_canvasRects.front();
                drawEdgeLines(painter, R.left(), R.top(), R.right(), R.bottom(), entry.second);
            }
            continue;
        }
        auto found = std::find_if(m_outputRegions.begin(), m_outputRegions.end(),
                                  [&](const auto& region) { return region.first == entry.first; });
        if (found == m_outputRegions.end()) {
            unknown.push_back(entry.first);
            continue;
        }
        const QRectF r = pixelRectToWidget(found->second);
        drawEdgeLines(painter, r.left(), r.top(), r.right(), r.bottom(), entry.second);
    }
    for (const std::string& name : unknown)
        m_magnetEdges.erase(name);
    painter.restore();
}

void OV_CanvasDrawWidget::drawOutputRegions(QPainter& painter)
{
    painter.save();
    for (const auto& region : m_outputRegions) {
        const QRect R = pixelRectToWidget(region.second).toRect();
        painter.setPen(QColor(255, 255, 255, 153));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(R);
        QFont font(QStringLiteral("Roboto"));
        font.setBold(true);
        // The name grows with the zoom, 28.8 points at 0.6, so it keeps its size relative to the
        // region.
        font.setPointSizeF(std::max(1.0, m_zoom * 48.0));
        painter.setFont(font);
        const QString name = QString::fromStdString(region.first);
        const int flags = 0x1084;
        // Measured and drawn with the same flags; with different ones the ground would not fit the
        // text.
        QRect box = painter.boundingRect(R, flags, name);
        box.setWidth(int(std::max(box.width() * 1.05, m_zoom * 50.0)));
        // setWidth moves the right edge alone, so the box is centred again afterwards.
        box.moveCenter(R.center());
        painter.fillRect(box, QColor(63, 63, 63, 153));
        painter.setPen(QColor(255, 255, 255, 206));
        painter.drawText(box, flags, name);
    }
    painter.restore();
}

void OV_CanvasDrawWidget::drawEdgeShadows(QPainter& painter)
{
    QLinearGradient top(0, 0, 0, 12);
    top.setColorAt(0, QColor(0, 0, 0, 76));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, m_logicalWidth, 12), top);
    QLinearGradient right(m_logicalWidth - 5, 0, m_logicalWidth, 0);
    right.setColorAt(0, QColor(0, 0, 0, 0));
    right.setColorAt(1, QColor(0, 0, 0, 76));
    painter.fillRect(QRectF(QPointF(m_logicalWidth - 5, 0), QPointF(m_logicalWidth, m_logicalHeight)), right);
}

// ---- input ----------------------------------------------------------------

bool OV_CanvasDrawWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Comes before the tests below, as it has to see events of other widgets and of kinds that are
    // not keys.
    noteOverlayEvent(watched, event);
    const QEvent::Type type = event->type();
    if (!hasFocus() || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab steps through the points here rather than moving the focus away.
    if (watched == this && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && type != QEvent::ShortcutOverride) {
        // Handled here and consumed, because Qt would otherwise use the key to move the focus
        // before the canvas gets it.
        if (type == QEvent::KeyPress)
            keyPressEvent(key);
        else
            keyReleaseEvent(key);
        return true;
    }
    // The canvas's own keys reach keyPressEvent by the normal way. Passing them on here as well
    // would run each command twice.
    if (watched == this)
        return false;
    // Left to the object it was meant for, without acting on the canvas.
    if (key->key() == Qt::Key_Delete)
        return false;
    if (type == QEvent::KeyPress)
        keyPressEvent(key);
    else if (type == QEvent::KeyRelease)
        keyReleaseEvent(key);
    // Arrows and Tab stop here, so that they do not also scroll or move the focus elsewhere. The
    // other keys continue to the watched object.
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// An event of another type than a release is treated as a press.
void OV_CanvasDrawWidget::catchKeyEvent(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyRelease)
        keyReleaseEvent(event);
    else
        keyPressEvent(event);
}

void OV_CanvasDrawWidget::mousePressEvent(QMouseEvent* event)
{
    // Stored before anything else, because publishOverlay and the interaction both work from this
    // position.
    m_mousePosition = OV2::Coordinates(float(event->localPos().x()), float(event->localPos().y()));
    // Holding the middle button switches the move mode on for as long as it is down;
    // mouseReleaseEvent ends it.
    if (event->button() == Qt::MiddleButton && !m_moveMode)
        setMoveMode(true, true);
    publishOverlay();
    // Ctrl with the right button: the objects under the cursor, to pick one.
    if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ControlModifier)) {
        m_selectionMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    m_glEvent->mousePressEvent(event);
    QWidget::mousePressEvent(event);
}

void OV_CanvasDrawWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && m_moveMode)
        setMoveMode(false, true);
    m_glEvent->mouseReleaseEvent(event);
    QWidget::mouseReleaseEvent(event);
}

void OV_CanvasDrawWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_glEvent->mouseDoubleClickEvent(event);
    QWidget::mouseDoubleClickEvent(event);
}

void OV_CanvasDrawWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_mousePosition = OV2::Coordinates(float(event->localPos().x()), float(event->localPos().y()));
    if (m_moveMode && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
        // Pan is applied before the zoom, so a screen distance is divided by it: 30 pixels at zoom
        // 2 are a pan of 15, and the canvas follows the cursor exactly.
        m_panX += (m_mousePosition.x - m_previousMousePosition.x) / m_zoom;
        m_panY += (m_mousePosition.y - m_previousMousePosition.y) / m_zoom;
        updateViewport();
        update();
    }
    // Updated on each move, also without a drag, so that a drag starts from the last position and
    // the canvas does not jump.
    m_previousMousePosition = m_mousePosition;
    // Comes after the pan, so that the interaction converts the cursor with the view the user will
    // see.
    m_glEvent->mouseMoveEvent(event);
    publishOverlay();
    QWidget::mouseMoveEvent(event);
}

void OV_CanvasDrawWidget::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (dy != 0) {
        const double z0 = m_zoom;
        // One notch of a common wheel is 120, which gives a change of 0.1: from 1.0 up to 1.1 or
        // down to 0.9.
        setZoom(z0 + (std::abs(dy) * 0.0008333334) * (dy > 0 ? z0 : -z0));
        const double z1 = m_zoom;
        // At a limit the zoom does not change, and the pan then has to stay as well.
        if (z1 != z0) {
            const double px = event->position().x();
            const double py = event->position().y();
            const double w = m_logicalWidth;
            const double h = m_logicalHeight;
            // Keeps the canvas point under the cursor in place. With a width of 960, no offset,
            // the cursor at 680 and a zoom from 1 to 2, the pan changes by -200 + 100 = -100, and
            // (680 - 100 - 480) * 2 + 480 is 680 again.
            m_panX += (w / 2.0 + m_offsetX - px) / z0 + (px - w / 2.0 - m_offsetX) / z1;
            m_panY += (h / 2.0 - py) / z0 + (py - h / 2.0) / z1;
            // setZoom has rebuilt the canvas rectangle with the old pan, so it is done again with
            // the new one.
            updateViewport();
        }
        update();
    }
    m_painter->markFacesTextureAsDirty();
    QWidget::wheelEvent(event);
}

void OV_CanvasDrawWidget::keyPressEvent(QKeyEvent* event)
{
    // eventFilter also calls this for events of other objects, so the focus is tested here too.
    if (!hasFocus())
        return;
    // Repeated presses from a held key are left out, so the mode changes once on the press and
    // once on the release.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && mainWindowInitialised())
        setMoveMode(true, true);
    // Combinations with Ctrl are not announced to the receivers of emitKeyEvent, but the
    // interaction still gets them.
    if (!(event->modifiers() & Qt::ControlModifier))
        emit emitKeyEvent(event);
    m_glEvent->keyPressEvent(event);
    QWidget::keyPressEvent(event);
}

void OV_CanvasDrawWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Mirrors the press: the hand goes as soon as Space is let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && mainWindowInitialised())
        setMoveMode(false, true);
    m_glEvent->keyReleaseEvent(event);
    QWidget::keyReleaseEvent(event);
}

void OV_CanvasDrawWidget::enterEvent(QEvent* event)
{
    // The canvas's keys (new shapes, edit mode, nudges) act while it holds
    // the keyboard: the pointer coming over it gives it the keyboard, as a
    // click on a panel or a button beside it took it away; never while
    // something is typed into (a text field), so that typing is not taken
    // for a command.
    if (!hasFocus() && focusPolicy() != Qt::NoFocus
        && !OV2::TextInputWitness::takesTyping(QGuiApplication::focusObject()))
        setFocus(Qt::MouseFocusReason);
    m_glEvent->enterEvent();
    QWidget::enterEvent(event);
}

void OV_CanvasDrawWidget::leaveEvent(QEvent* event)
{
    m_glEvent->leaveEvent();
    QWidget::leaveEvent(event);
}

void OV_CanvasDrawWidget::dragEnterEvent(QDragEnterEvent* event) { m_glEvent->dragEnterEvent(event); }

void OV_CanvasDrawWidget::dragMoveEvent(QDragMoveEvent* event) { m_glEvent->dragMoveEvent(event); }

void OV_CanvasDrawWidget::dragLeaveEvent(QDragLeaveEvent* event) { m_glEvent->dragLeaveEvent(event); }

void OV_CanvasDrawWidget::dropEvent(QDropEvent* event) { m_glEvent->dropEvent(event); }

// The callback fills the menu before each opening, so entries can depend on the current selection.
// Either argument may be empty.
void OV_CanvasDrawWidget::setContextMenu(QMenu* menu, std::function<void()> fillEntries)
{
    m_contextMenu = menu;
    m_fillContextMenu = std::move(fillEntries);
    // The window flags are handed over with the new parent. Without them the menu would lose its
    // popup type and become an ordinary child inside the canvas.
    if (menu && menu->parentWidget() != this)
        menu->setParent(this, menu->windowFlags());
}

void OV_CanvasDrawWidget::openContextMenu(const QPoint& position, const QPoint& globalPosition)
{
    // Entries that act at the cursor then work from the place of the click, even though the mouse
    // moves on to the menu.
    m_mousePosition = OV2::Coordinates(float(position.x()), float(position.y()));
    if (!m_contextMenu)
        return;
    // Filled before the width is asked, since the entries decide it.
    if (m_fillContextMenu)
        m_fillContextMenu();
    const int menuWidth = m_contextMenu->sizeHint().width();
    // Keeps the menu inside the right edge. In a canvas of 800 pixels with a menu of 200, a click
    // at 700 opens it at 600, and the global position moves left by the same 100. A menu wider
    // than the canvas starts to the left of it.
    const int x = std::min(position.x(), width() - menuWidth);
    const QPoint shifted(globalPosition.x() - (position.x() - x), globalPosition.y());
    m_contextMenu->popup(shifted);
}
