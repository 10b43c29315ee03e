/*
 * Draws the canvas in two layers. The faces are rasterised by QPainter into an image, uploaded to
 * a texture and blended over the target; they are drawn again only when the dirty flag is set or
 * the store's generation differs from the last one drawn. The overlays are painted afresh each
 * time, over the faces. initGL must succeed before paint does anything, and releaseGL, which the
 * destructor also runs, needs the same context and surface to be alive still. A locked list of
 * painters lets markAllAsDirty reach them all.
 */
#include "app/Canevas/canvaspainter.h"

#include "app/Canevas/canvasoverlays.h"
#include "app/Canevas/shapedrawing.h"
#include "app/canvasinvalidation.h"
#include "src/core/base/ovcheck.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/passthroughshader.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QSurface>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace OV2 {

namespace {
// Every painter, guarded: painters are made and deleted on the GUI thread
// and on the output windows' render threads, and marked from any thread.
std::recursive_mutex& painterListMutex()
{
    // Recursive because markAllAsDirty emits with the lock held, and a slot that makes or deletes
    // a painter on the same thread locks it again. As a local static it is built on first use.
    static std::recursive_mutex mutex;
    return mutex;
}
std::vector<CanvasPainter*>& painterList()
{
    static std::vector<CanvasPainter*> list;
    return list;
}

const char* kSource = "app/Canevas/canvaspainter";
} // namespace

// Width and height come in logical pixels and are kept in device pixels, truncated: 1001 at ratio
// 1.25 gives 1251. No GL call is made here, so no context is needed until initGL.
CanvasPainter::CanvasPainter(float devicePixelRatio, int width, int height, std::function<int()> handleSize,
                             Conversion toWidget, Conversion toCanvas, QObject* parent)
    : QObject(parent),
      m_toWidget(std::move(toWidget)),
      m_toCanvas(std::move(toCanvas)),
      m_handleSize(std::move(handleSize)),
      m_ratio(devicePixelRatio),
      m_widthPx(int(float(width) * devicePixelRatio)),
      m_heightPx(int(float(height) * devicePixelRatio)),
      m_store(std::make_shared<CanvasSceneStore>())
{
    // The floors below reach every painter through markCanvasDirty.
    setCanvasDirtyMarker(&CanvasPainter::markAllAsDirty);
    std::lock_guard<std::recursive_mutex> lock(painterListMutex());
    painterList().push_back(this);
}

// Leaves the list before releasing GL, so that markAllAsDirty on another thread no longer finds a
// painter being torn down.
CanvasPainter::~CanvasPainter()
{
    {
        std::lock_guard<std::recursive_mutex> lock(painterListMutex());
        auto& list = painterList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    releaseGL();
}

// A null store is replaced by a new empty one. The mark is needed because the new store's
// generation may happen to equal the number last drawn from the old store, and the change would
// then go unseen.
void CanvasPainter::setSceneStore(std::shared_ptr<CanvasSceneStore> store)
{
    m_store = store ? std::move(store) : std::make_shared<CanvasSceneStore>();
    markFacesTextureAsDirty();
}

void CanvasPainter::markFacesTextureAsDirty()
{
    // Set before the signal, so a slot that paints at once already finds the faces dirty.
    m_facesDirty.exchange(true);
    emit markedAsDirty();
}

void CanvasPainter::onMappingSelectionOrStateChanged() { markFacesTextureAsDirty(); }

void CanvasPainter::onMagnetListChanged() { markFacesTextureAsDirty(); }

void CanvasPainter::markAllAsDirty()
{
    // Marking emits; copy the list so that a slot may make or delete a
    // painter without deadlocking on the list's lock.
    std::vector<CanvasPainter*> painters;
    {
        std::lock_guard<std::recursive_mutex> lock(painterListMutex());
        painters = painterList();
        for (CanvasPainter* painter : painters)
            painter->m_facesDirty.exchange(true);
    }
    for (CanvasPainter* painter : painters) {
        std::lock_guard<std::recursive_mutex> lock(painterListMutex());
        const auto& list = painterList();
        // A slot run for an earlier painter may have deleted this one, so the pointer is only
        // compared until it is found in the list. The lock is held through the emit, which keeps
        // another thread from deleting the painter meanwhile.
        if (std::find(list.begin(), list.end(), painter) != list.end())
            emit painter->markedAsDirty();
    }
}

int CanvasPainter::painterCount()
{
    std::lock_guard<std::recursive_mutex> lock(painterListMutex());
    return int(painterList().size());
}

bool CanvasPainter::isFacesDirty() const
{
    return m_facesDirty.load() || (m_store && m_store->facesGeneration() != m_drawnGeneration);
}

// Hands back the context and surface that were current, for restoreCurrent to put back. If
// m_context is already current it keeps the surface it has. On false the callers give up without
// calling restoreCurrent.
bool CanvasPainter::makeCurrent(QOpenGLContext*& previous, QSurface*& previousSurface)
{
    previous = QOpenGLContext::currentContext();
    previousSurface = previous ? previous->surface() : nullptr;
    if (previous && previous->nativeHandle() == m_context->nativeHandle() && previous == m_context)
        return true;
    return ov_assert(m_context->makeCurrent(m_surface),
                     OV_CHECK_MSG("app/Canevas/canvaspainter", "Could not make OpenGL context current"));
}

void CanvasPainter::restoreCurrent(QOpenGLContext* previous, QSurface* previousSurface)
{
    if (previous == m_context)
        return;
    // A thread that had no current context before is left with none.
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    else
        m_context->doneCurrent();
}

void CanvasPainter::prepareResources()
{
    initCoreResources();
}

// Needs a current context. Attribute locations are bound before link because they take effect only
// when linking. A program that fails to link is logged and still returned; drawTexture checks
// isLinked before using it.
std::unique_ptr<QOpenGLShaderProgram> CanvasPainter::makePassThroughProgram()
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    program->addShaderFromSourceFile(QOpenGLShader::Vertex, QString::fromLatin1(passthroughVertexShaderPath));
    program->addShaderFromSourceFile(QOpenGLShader::Fragment, QString::fromLatin1(passthroughPlainFragmentShaderPath));
    program->bindAttributeLocation("vertexPosition", 0);
    program->bindAttributeLocation("textureCoordinates", 1);
    if (!program->link())
        qWarning() << kSource << "pass-through program:" << program->log();
    return program;
}

void CanvasPainter::initGL(QOpenGLContext* context, QSurface* surface)
{
    initGL(context, surface, nullptr);
}

// Does nothing when already initialised or given a null context or surface. If the context cannot
// be made current or lacks the 3.3 core functions, m_glInitialised stays false, so paint draws
// nothing and a later call can try again. linked is a program built beforehand, in this context or
// one sharing with it.
void CanvasPainter::initGL(QOpenGLContext* context, QSurface* surface, std::unique_ptr<QOpenGLShaderProgram> linked)
{
    if (m_glInitialised || !context || !surface)
        return;
    prepareResources();
    m_context = context;
    m_surface = surface;
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    if (!makeCurrent(previous, previousSurface))
        return;
    auto* f = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!f || !f->initializeOpenGLFunctions()) {
        qWarning() << kSource << "no OpenGL 3.3 core functions: the map is not drawn";
        restoreCurrent(previous, previousSurface);
        return;
    }
    createFullscreenQuad(f, m_quadVao, m_quadVbo, m_quadEbo);
    m_program = linked && linked->isLinked() ? std::move(linked) : makePassThroughProgram();
    m_glInitialised = true;
    restoreCurrent(previous, previousSurface);
    markFacesTextureAsDirty();
}

// m_context must be current. An empty canvas size leaves m_facesTexture at 0, which paintFaces
// takes as having nothing to draw on.
void CanvasPainter::createFacesTexture()
{
    auto* f = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    deleteFacesTexture();
    if (m_widthPx <= 0 || m_heightPx <= 0)
        return;
    f->glGenTextures(1, &m_facesTexture);
    f->glBindTexture(GL_TEXTURE_2D, m_facesTexture);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_widthPx, m_heightPx, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has no mipmaps, so the default minifying filter would leave it incomplete.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    m_textureWidth = m_widthPx;
    m_textureHeight = m_heightPx;
    if (!m_facesAccount)
        m_facesAccount.emplace(QStringLiteral("frame buffer"), QStringLiteral("canvas faces"));
    m_facesAccount->set(m_widthPx, m_heightPx, 2 * imageBytes(m_widthPx, m_heightPx),
                       QStringLiteral("the shapes drawn in an image and its colour texture"));
}

// Works in whatever context is current, so callers make m_context current first. The id goes back
// to 0, which tells paintFaces to make a new texture.
void CanvasPainter::deleteFacesTexture()
{
    if (m_facesTexture == 0)
        return;
    auto* f = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    f->glDeleteTextures(1, &m_facesTexture);
    m_facesTexture = 0;
    m_facesAccount.reset();
}

// An outdated texture has to go here because paintFaces makes one only when the id is 0. Going
// from 800 x 600 at ratio 1 to 400 x 300 at ratio 2 keeps the texture, both being 800 x 600 device
// pixels, but the faces are still marked since handle sizes follow the ratio.
void CanvasPainter::resize(int width, int height, float devicePixelRatio)
{
    m_ratio = devicePixelRatio;
    m_widthPx = int(float(width) * devicePixelRatio);
    m_heightPx = int(float(height) * devicePixelRatio);
    // The faces texture is made again at the new size by the next draw of
    // the faces.
    if (m_glInitialised && m_facesTexture != 0 && (m_widthPx != m_textureWidth || m_heightPx != m_textureHeight)) {
        QOpenGLContext* previous = nullptr;
        QSurface* previousSurface = nullptr;
        if (makeCurrent(previous, previousSurface)) {
            deleteFacesTexture();
            restoreCurrent(previous, previousSurface);
        }
    }
    markFacesTextureAsDirty();
}

// Frees the GL objects with m_context current, the program included, since its destructor deletes
// a GL object too. A second call returns at once, and initGL may be called again afterwards.
void CanvasPainter::releaseGL()
{
    if (!m_glInitialised)
        return;
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    if (!makeCurrent(previous, previousSurface))
        return;
    auto* f = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    deleteFacesTexture();
    if (m_quadEbo)
        f->glDeleteBuffers(1, &m_quadEbo);
    if (m_quadVbo)
        f->glDeleteBuffers(1, &m_quadVbo);
    if (m_quadVao)
        f->glDeleteVertexArrays(1, &m_quadVao);
    m_quadEbo = m_quadVbo = m_quadVao = 0;
    m_program.reset();
    QOpenGLContext* context = m_context;
    m_glInitialised = false;
    restoreCurrent(previous == context ? context : previous, previousSurface);
    // Cleared only now because restoreCurrent still reads m_context.
    m_context = nullptr;
    m_surface = nullptr;
}

// Goes through widget coordinates, then applies the ratio: a widget position of (10.5, 20) at
// ratio 2 becomes (21, 40).
QPointF CanvasPainter::toDevice(const Coordinates& c) const
{
    const Coordinates w = m_toWidget ? m_toWidget(c) : c;
    return QPointF(double(w.x) * m_ratio, double(w.y) * m_ratio);
}

// The result points to vg and, through its lambda, to this painter, so it must not outlive either.
// snakeMode and editMode are left to the callers, which take them from the data they draw. A
// handle size of 10 at ratio 1.5 gives handlePx 15.
ShapeDrawContext CanvasPainter::shapeContext(VgContext& vg) const
{
    ShapeDrawContext c;
    c.vg = &vg;
    c.toDevice = [this](const Coordinates& p) { return toDevice(p); };
    c.handlePx = int(std::lround(float(m_handleSize ? m_handleSize() : 10) * m_ratio));
    c.widthPx = float(m_widthPx);
    c.heightPx = float(m_heightPx);
    c.ratio = m_ratio;
    c.lineWidth = lineWidth;
    c.highlightColour = highlightColour;
    c.highlightSelection = highlightSelection;
    c.fillAlpha = fillAlpha;
    c.fillUnselectedFaces = fillUnselectedFaces;
    c.hideEditingAids = hideEditingAids;
    return c;
}

namespace {

// The smallest rectangle holding every pixel of a premultiplied image that is
// not transparent (all of whose bytes are zero otherwise).
QRect paintedBounds(const QImage& image)
{
    // left starts past the last column and right before the first, so the first painted row sets
    // both. Painted pixels at (3, 2) and (7, 5) give columns 3 to 7 and rows 2 to 5.
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int x0 = 0;
        while (x0 < image.width() && row[x0] == 0)
            ++x0;
        if (x0 == image.width())
            continue;
        int x1 = image.width() - 1;
        // Needs no lower bound: row[x0] is known to be non-zero.
        while (row[x1] == 0)
            --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Painting order is stacking order: groups in turn, and in each the masks before the others.
// facesOpacity multiplies the group's own alpha, so 0.5 and 0.5 give 0.25.
void CanvasPainter::drawFaces(QPainter& painter, const CanvasFacesData& faces)
{
    VgContext vg;
    vg.beginFrame(&painter);
    vg.lineCap(Qt::RoundCap);
    vg.lineJoin(Qt::RoundJoin);
    vg.strokeWidth(float(lineWidth));
    ShapeDrawContext c = shapeContext(vg);
    c.snakeMode = faces.snakeMode;
    c.editMode = faces.editMode;
    for (const CanvasGroupData& group : faces.groups) {
        QColor colour = group.colour;
        colour.setAlphaF(std::clamp(colour.alphaF() * facesOpacity, 0.0, 1.0));
        for (const CanvasShapeData& shape : group.masks)
            drawShape(c, shape, colour);
        for (const CanvasShapeData& shape : group.others)
            drawShape(c, shape, colour);
    }
    vg.endFrame();
}

// area limits the compositing, not the redraw, and an invalid rectangle means the whole canvas.
// With hideGeometry set it returns before looking at the dirty flag, so a pending redraw is still
// due when the shapes are shown again.
void CanvasPainter::paintFaces(QOpenGLFunctions_3_3_Core* f, unsigned target, const QRect& area)
{
    m_facesComposedPixels = 0;
    if (!m_glInitialised || hideGeometry || !f)
        return;
    if (isFacesDirty()) {
        // Cleared before drawing: a mark that comes while the shapes are
        // drawn is kept for the next frame instead of being lost.
        m_facesDirty.exchange(false);
        // Read before the faces. If generation 5 is published between the two reads, its faces are
        // drawn under the number 4 and the next frame merely redraws them; the opposite order
        // could record 5 for the faces of 4 and leave the new ones unseen.
        const std::uint64_t generation = m_store->facesGeneration();
        const std::shared_ptr<const CanvasFacesData> faces = m_store->faces();
        // Shapes in pending do not count, as paintOverlays draws them.
        m_facesEmpty = !faces || std::none_of(faces->groups.begin(), faces->groups.end(),
                                              [](const CanvasGroupData& group) {
                                                  return !group.masks.empty() || !group.others.empty();
                                              });
        m_drawnGeneration = generation;
        ++m_facesRenders;
        if (m_facesEmpty) {
            // No shape to show: neither the image nor the texture of the
            // canvas's size is held for it, and nothing is composed.
            m_facesImage = QImage();
            deleteFacesTexture();
            return;
        }
        if (m_facesTexture == 0)
            createFacesTexture();
        if (!ov_verify(m_facesTexture != 0, OV_CHECK_MSG("app/Canevas/canvaspainter",
                                                         "CanvasPainter::paintFaces: no faces texture allocated")))
            return;
        if (m_facesImage.size() != QSize(m_widthPx, m_heightPx))
            m_facesImage = QImage(m_widthPx, m_heightPx, QImage::Format_RGBA8888_Premultiplied);
        // A new QImage holds uninitialised pixels and a kept one the previous drawing.
        m_facesImage.fill(Qt::transparent);
        {
            QPainter painter(&m_facesImage);
            drawFaces(painter, *faces);
        }
        // One pixel of margin on each side, cut to the image. When nothing was painted the bounds
        // are null and widening them leaves just pixel (0, 0), which is transparent too.
        m_facesBounds = paintedBounds(m_facesImage).adjusted(-1, -1, 1, 1).intersected(m_facesImage.rect());
        f->glBindTexture(GL_TEXTURE_2D, m_facesTexture);
        // Unpack settings belong to the context and may have been changed elsewhere; the upload
        // reads rows that follow each other without gaps.
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_widthPx, m_heightPx, GL_RGBA, GL_UNSIGNED_BYTE,
                           m_facesImage.constBits());
        f->glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (m_facesEmpty || m_facesTexture == 0)
        return;
    // Transparent texels leave the target as it is (the caller blends
    // premultiplied colour): only the rectangle the image drew in is
    // composited, a small part of the canvas for most shows.
    QRect composed = area.isValid() ? area : QRect(0, 0, m_widthPx, m_heightPx);
    if (facesWithinTheirBounds)
        composed = composed.intersected(m_facesBounds);
    if (composed.isEmpty())
        return;
    const bool whole = composed == QRect(0, 0, m_widthPx, m_heightPx);
    // Composite over the target.
    f->glBindFramebuffer(GL_FRAMEBUFFER, target);
    // Covers the whole canvas even for a partial area: the quad keeps its scale and the scissor
    // does the cutting.
    f->glViewport(0, 0, m_widthPx, m_heightPx);
    f->glDisable(GL_DEPTH_TEST);
    if (!whole) {
        // GL's rows count from the bottom.
        f->glEnable(GL_SCISSOR_TEST);
        // At a height of 1080, a rectangle with y = 100 and height 50 starts at row 1080 - 100 -
        // 50 = 930.
        f->glScissor(composed.x(), m_heightPx - composed.y() - composed.height(), composed.width(),
                     composed.height());
    } else {
        f->glDisable(GL_SCISSOR_TEST);
    }
    m_facesComposedPixels = std::uint64_t(composed.width()) * std::uint64_t(composed.height());
    f->glDisable(GL_STENCIL_TEST);
    // Only switches blending on; the factors are the caller's, GL_ONE and GL_ONE_MINUS_SRC_ALPHA
    // being the usual pair for premultiplied colour.
    f->glEnable(GL_BLEND);
    // The image's first row is the top of the frame.
    drawTexture(f, m_facesTexture, true);
    if (!whole)
        f->glDisable(GL_SCISSOR_TEST);
}

// Draws the quad into the bound framebuffer with the viewport, blend and scissor state it finds.
// False means nothing was drawn, for want of a linked program or the quad. On success the program,
// texture and vertex array are unbound again.
bool CanvasPainter::drawTexture(QOpenGLFunctions_3_3_Core* f, unsigned texture, bool topRowFirst)
{
    if (!m_glInitialised || !m_program || !m_program->isLinked() || m_quadVao == 0)
        return false;
    m_program->bind();
    m_program->setUniformValue("processedImage", 0);
    m_program->setUniformValue("hFlip", false);
    m_program->setUniformValue("vFlip", topRowFirst);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glBindVertexArray(m_quadVao);
    f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    f->glBindVertexArray(0);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    m_program->release();
    return true;
}

// Device-pixel rectangle around the mark of a hovered point, with a margin. The handle size is
// worked out as in shapeContext and must stay in step with it. If the large handle is 20 and
// lineWidth 2, half is 20 + 4 + 3 = 27, and a point at (100.7, 50.2) gives columns 73 to 127 and
// rows 23 to 77.
QRect CanvasPainter::hoveredPointBounds(const CanvasHoveredPoint& hovered) const
{
    const QPointF p = toDevice(hovered.position);
    // Converting infinity or NaN to int is undefined, so such a point gets a null rectangle.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return QRect();
    const int handle = int(std::lround(float(m_handleSize ? m_handleSize() : 10) * m_ratio));
    const int half = largeHandleSize(handle) + lineWidth * 2 + 3;
    const QPoint c(int(std::floor(p.x())), int(std::floor(p.y())));
    return QRect(c - QPoint(half, half), c + QPoint(half, half));
}

// Later calls paint over earlier ones. hideGeometry drops the pending shapes, magnet marks,
// hovered point, highlight and transform box, but not the snake path, the point-to-point preview
// or the cursor. hideEditingAids is tested call by call, and drawHighlightedItem applies it
// itself.
void CanvasPainter::paintOverlays(QPainter& painter)
{
    if (!m_store)
        return;
    VgContext vg;
    vg.beginFrame(&painter);
    const CanvasOverlayData overlay = m_store->overlay();
    OverlayDrawContext c;
    c.shapes = shapeContext(vg);
    c.shapes.snakeMode = overlay.snakeMode;
    c.magnetSize = magnetSize;
    c.colour = colour;
    c.highlightFillAlpha = highlightFillAlpha;
    if (!hideGeometry) {
        // Shapes being created, under every other overlay.
        if (const std::shared_ptr<const CanvasFacesData> faces = m_store->faces()) {
            const int s = c.shapes.handlePx;
            for (const CanvasShapeData& shape : faces->pending) {
                vg.save();
                vg.beginPath();
                addShapeOutline(c.shapes, shape);
                QColor fill = canvasAccentColor;
                fill.setAlphaF(std::clamp(fillAlpha, 0.0f, 1.0f));
                vg.fillColor(fill);
                vg.fill();
                vg.strokeColor(canvasAccentColor);
                vg.stroke();
                if (shape.centrePosition) {
                    const QPointF p = toDevice(*shape.centrePosition);
                    const int h = s / 2;
                    const float x = std::round(float(p.x()));
                    const float y = std::round(float(p.y()));
                    vg.strokeWidth(2.0f);
                    vgLine(vg, x - h, y, x + h, y);
                    vgLine(vg, x, y - h, x, y + h);
                }
                vg.restore();
            }
        }
        if (!hideEditingAids && overlay.magnetic && overlay.magnetPending) {
            // In device pixels: magnetSize 2 at ratio 1.5 gives 2 x 20 x 1.5 = 60.
            const float size = float(magnetSize) * 20.0f * m_ratio;
            for (const auto& pair : overlay.magnetPairs)
                drawMagnetMark(vg, toDevice(pair.first), toDevice(pair.second), size);
        }
        if (!hideEditingAids && overlay.initialised && overlay.hoveredPoint)
            drawHoveredPoint(c, *overlay.hoveredPoint);
        if (overlay.highlighted && overlay.initialised)
            drawHighlightedItem(c, *overlay.highlighted);
    }
    if (!hideEditingAids && overlay.snakeMode)
        drawSnakePath(c, overlay.snakePath);
    if (overlay.pointToPoint)
        drawPointToPointPreview(c, *overlay.pointToPoint, overlay.mouseCanvas.value_or(Coordinates(0.0f, 0.0f)));
    if (!hideEditingAids && !hideGeometry && overlay.transformBox)
        drawTransformBox(c, *overlay.transformBox);
    if (drawCursor && overlay.mouseCanvas) {
        const Coordinates w = m_toWidget ? m_toWidget(*overlay.mouseCanvas) : *overlay.mouseCanvas;
        drawCursorCross(c, QPointF(w.x, w.y));
    }
    vg.endFrame();
}

void CanvasPainter::paint(QOpenGLFunctions_3_3_Core* f, unsigned target)
{
    paint(f, target, QRect());
}

void CanvasPainter::paint(QOpenGLFunctions_3_3_Core* f, unsigned target, const QRect& area)
{
    if (!m_glInitialised || !f)
        return;
    const QRect clip = area.isValid() ? area.intersected(QRect(0, 0, m_widthPx, m_heightPx)) : QRect();
    // An area wholly outside the canvas must stop here: its empty intersection is an invalid
    // rectangle, which paintFaces would take as the whole canvas. On an 800 x 600 canvas, 50 x 50
    // at (900, 0) is such an area.
    if (area.isValid() && clip.isEmpty())
        return;
    paintFaces(f, target, clip);
    // paintFaces may return before binding target, and the paint device draws into whichever
    // framebuffer is bound.
    f->glBindFramebuffer(GL_FRAMEBUFFER, target);
    QOpenGLPaintDevice device(QSize(m_widthPx, m_heightPx));
    QPainter painter(&device);
    if (clip.isValid())
        painter.setClipRect(clip);
    paintOverlays(painter);
    painter.end();
}

} // namespace OV2
