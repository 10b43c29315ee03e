#pragma once

// Draws the edited map over a rendered image: every shape outlined and
// filled in its group's colour with its points, tangents, centre and warp
// grid, then the editing overlays. The shapes are drawn once into the faces
// texture, redrawn only after a change marked it dirty, and every frame
// composites that texture with a pass-through program before drawing the
// cheap overlays. The canvas widget owns one painter (GUI thread); each
// output window may own one, painted on its own render thread. A painter
// reads what it draws from its scene store (copies taken under a lock), never
// from the canvas widget.

#include "app/canvasdrawdata.h"
#include "app/Canevas/canvasscenestore.h"
#include "app/Canevas/shapedrawing.h"
#include "app/Canevas/vgdrawing.h"
#include "src/core/base/memoryaccount.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QPainter;
class QSurface;

namespace OV2 {

class CanvasPainter : public QObject
{
    Q_OBJECT

public:
    using Conversion = std::function<Coordinates(const Coordinates&)>;

    // width and height in logical pixels; toWidget and toCanvas convert
    // between canvas coordinates and the owner's logical pixels.
    CanvasPainter(float devicePixelRatio, int width, int height, std::function<int()> handleSize, Conversion toWidget,
                  Conversion toCanvas, QObject* parent = nullptr);
    ~CanvasPainter() override;

    void setSceneStore(std::shared_ptr<CanvasSceneStore> store);
    const std::shared_ptr<CanvasSceneStore>& sceneStore() const { return m_store; }

    // Options, written by the owner; after changing one it marks the faces
    // texture dirty.
    float facesOpacity = 1.0f;
    QColor colour = Qt::white;
    int lineWidth = 1;
    int magnetSize = 1;
    QColor highlightColour = Qt::white;
    bool highlightSelection = false;
    float fillAlpha = 0.1f;
    float highlightFillAlpha = 0.1f;
    bool fillUnselectedFaces = false;
    bool hideEditingAids = false;
    bool hideGeometry = false;
    bool drawCursor = false;
    // On (the default), the faces are composited only over the rectangle
    // their image drew in; off, over the whole target. Both give the same
    // picture: outside that rectangle the image is transparent.
    bool facesWithinTheirBounds = true;

    // On the thread of the owner's context. A pass-through program linked
    // in that context beforehand (see makePassThroughProgram) is taken as
    // the painter's own; without one the painter links its own.
    void initGL(QOpenGLContext* context, QSurface* surface);
    void initGL(QOpenGLContext* context, QSurface* surface, std::unique_ptr<QOpenGLShaderProgram> linked);
    // The painter's pass-through program, linked in the current context.
    static std::unique_ptr<QOpenGLShaderProgram> makePassThroughProgram();
    // Registers the resources the program's sources are read from; on the
    // GUI thread, before another thread makes the program.
    static void prepareResources();
    void resize(int width, int height, float devicePixelRatio);
    void releaseGL();
    bool isGLInitialised() const { return m_glInitialised; }

    // One frame into the target framebuffer: the faces, then the overlays
    // drawn with a painter of its own on that framebuffer (output windows).
    void paint(QOpenGLFunctions_3_3_Core* f, unsigned target);
    // The same, limited to `area` (device pixels, top left origin) of a
    // target that kept its last frame and whose caller has just redrawn what
    // lies under that area: what a hover change repaints.
    void paint(QOpenGLFunctions_3_3_Core* f, unsigned target, const QRect& area);
    // Device pixels a hovered-point mark can cover, with a margin for its
    // stroke and antialiasing.
    QRect hoveredPointBounds(const CanvasHoveredPoint& hovered) const;
    // The two halves, for an owner that already paints with a QPainter (the
    // canvas widget): the faces composited with GL (blending as the caller
    // set it), then the overlays on the caller's painter, in device pixels.
    void paintFaces(QOpenGLFunctions_3_3_Core* f, unsigned target, const QRect& area = QRect());
    void paintOverlays(QPainter& painter);
    // Draws a 2D texture unchanged over the bound framebuffer's viewport
    // (blending, scissor and viewport as the caller set them) with the
    // painter's pass-through program: the one program of its context that
    // draws a picture as it is, which the owner's other pictures (the
    // canvas's preview, the widgets over it) use too. `topRowFirst` for an
    // image uploaded from a QImage, whose first row is its top. False, with
    // nothing drawn, before initGL or when the program did not link.
    bool drawTexture(QOpenGLFunctions_3_3_Core* f, unsigned texture, bool topRowFirst);

    // Draws the shapes in device pixels on the painter, as the faces pass
    // does into its image.
    void drawFaces(QPainter& painter, const CanvasFacesData& faces);

    bool isFacesDirty() const;
    // How many times the faces were drawn (the faces texture re-rendered).
    std::uint64_t facesRenderCount() const { return m_facesRenders.load(); }
    // The last faces image uploaded to the texture; a null image while no
    // shape is drawn.
    QImage lastFacesImage() const { return m_facesImage; }
    // The texture the faces are composed from; 0 while no shape is drawn.
    unsigned facesTexture() const { return m_facesTexture; }
    // The device pixels the last paintFaces composited.
    std::uint64_t facesComposedPixels() const { return m_facesComposedPixels; }
    int widthPx() const { return m_widthPx; }
    int heightPx() const { return m_heightPx; }
    float devicePixelRatio() const { return m_ratio; }

    // Every existing painter, in creation order.
    static void markAllAsDirty();
    static int painterCount();

public slots:
    void markFacesTextureAsDirty();

signals:
    void markedAsDirty();

private slots:
    // The owner connects the edited maps' selection and state changes and
    // its magnet list's changes here: each changes what the faces show.
    void onMappingSelectionOrStateChanged();
    void onMagnetListChanged();

private:
    ShapeDrawContext shapeContext(VgContext& vg) const;
    QPointF toDevice(const Coordinates& c) const;
    void createFacesTexture();
    void deleteFacesTexture();
    bool makeCurrent(QOpenGLContext*& previous, QSurface*& previousSurface);
    void restoreCurrent(QOpenGLContext* previous, QSurface* previousSurface);

    bool m_glInitialised = false;
    Conversion m_toWidget;
    Conversion m_toCanvas;
    std::function<int()> m_handleSize;
    float m_ratio = 1.0f;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    unsigned m_facesTexture = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_widthPx = 0;
    int m_heightPx = 0;
    std::atomic<bool> m_facesDirty {true};
    // The last drawn faces had no shape.
    bool m_facesEmpty = true;
    std::uint64_t m_drawnGeneration = ~std::uint64_t(0);
    std::atomic<std::uint64_t> m_facesRenders {0};
    unsigned m_quadVao = 0;
    unsigned m_quadVbo = 0;
    unsigned m_quadEbo = 0;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    std::shared_ptr<CanvasSceneStore> m_store;
    QImage m_facesImage;
    // Where the faces image is not transparent, grown by a pixel (device
    // pixels, top left origin).
    QRect m_facesBounds;
    std::uint64_t m_facesComposedPixels = 0;
    // Made with the first faces texture: an empty canvas is not in the
    // memory report.
    std::optional<MemoryAccount> m_facesAccount;
};

} // namespace OV2
