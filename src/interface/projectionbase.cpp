/*
 * Draws a scene's texture into an output backend, with warping, edge blending and an optional
 * overlay. Placement values are stored and flagged dirty for updateGeometry, while blitter
 * settings travel as tasks through postGLTask; render drains the tasks and then applies the
 * placement before it draws. Frames come from the scene texture client, or from the idle timer
 * while there is no scene. destroyProjection has to run before the destructor: it raises a shared
 * flag that render, the timer and the scene registrations test before they touch the projection.
 */
#include "src/interface/projectionbase.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/taskqueue.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/texturecreation.h"
#include "src/geometry/bilinearpatch.h"
#include "src/interface/decklinkprojectionbackend.h"
#include "src/interface/projectionblitter.h"
#include "src/interface/projectionoverlay.h"
#include "src/interface/projectionwindowbackend.h"
#include "src/ressource/ressourceclient.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Makes context current on surface for one scope when another one is, and
// puts the previous one back.
class CurrentContextScope
{
public:
    // When the context is already current nothing is switched, whatever its surface, and the
    // destructor leaves everything as it is.
    CurrentContextScope(QOpenGLContext* context, QSurface* surface)
    {
        QOpenGLContext* current = QOpenGLContext::currentContext();
        if (current == context) {
            m_ok = true;
            return;
        }
        m_previous = current;
        m_previousSurface = current ? current->surface() : nullptr;
        m_ok = context->makeCurrent(surface);
        // Set even if makeCurrent failed, so that the previous context is made current again in
        // that case too.
        m_switched = true;
    }
    ~CurrentContextScope()
    {
        if (!m_switched)
            return;
        // With no previous context the thread is left without one, as it was found.
        if (m_previous && m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
        else if (QOpenGLContext* current = QOpenGLContext::currentContext())
            current->doneCurrent();
    }
    bool ok() const { return m_ok; }

private:
    QOpenGLContext* m_previous = nullptr;
    QSurface* m_previousSurface = nullptr;
    bool m_switched = false;
    bool m_ok = false;
};

} // namespace

// Fits the source into the output at its own aspect ratio, centred, and returns the place as
// fractions of the output. A 1024 by 768 source on a 1920 by 1080 output gets s = min(1.40625,
// 1.875) = 1.40625, hence w = 0.75, h = 1, x = 0.125 and y = 0. When stretching, or when a size is
// not positive, the default placement is returned, which also avoids dividing by zero.
ProjectionPlacement placeSource(int W, int H, int w, int h, bool stretchToFill)
{
    ProjectionPlacement p;
    if (stretchToFill || W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return p;
    const float s = std::min(float(H) / float(h), float(W) / float(w));
    p.w = float(w) * s / float(W);
    p.h = float(h) * s / float(H);
    p.x = (1.0f - p.w) * 0.5f;
    p.y = (1.0f - p.h) * 0.5f;
    return p;
}

template<class Backend>
ProjectionBase<Backend>::ProjectionBase(const ProjectionSetup& setup)
    : m_glManager(setup.glManager),
      m_editedSequenceDisplayed(setup.editedSequenceDisplayed),
      m_destroyed(std::make_shared<std::atomic<bool>>(false))
{
    RessourceClientDescriptor descriptor;
    descriptor.name = "SceneTextureClientWidget";
    descriptor.label = "SceneTextureClientWidget";
    // The first callback stores the texture name, the second draws a frame with it.
    m_sceneTextureClient = std::make_unique<RessourceClient>(
        RessourceClient::Sampler2D, descriptor,
        [this](const AnyValue& value) {
            // any_cast matches exact types only, so each possible type is tried. A negative int
            // becomes 0, and a value of another type leaves the last name in place.
            if (const unsigned* name = std::any_cast<unsigned>(&value))
                m_sceneTexture = *name;
            else if (const GLuint* glName = std::any_cast<GLuint>(&value))
                m_sceneTexture = *glName;
            else if (const int* signedName = std::any_cast<int>(&value))
                m_sceneTexture = GLuint(std::max(*signedName, 0));
        },
        [this] { render(); }, true);
    m_taskQueue = std::make_unique<TaskQueue>(m_glManager ? m_glManager->renderThread() : QThread::currentThread(),
                                              [] {});
    m_blitter = std::make_unique<ProjectionBlitter>(m_glManager);
    m_overlay = ProjectionOverlay::installed();
    // Comes last: setScene returns early without the client, and the callbacks of a registered
    // client use the members built above.
    if (!setup.displayedScene.isNull())
        setScene(setup.displayedScene);
}

// By now destroyProjection has emptied the painter, blitter, backend and client, so the resets
// find nothing left to delete.
template<class Backend>
ProjectionBase<Backend>::~ProjectionBase()
{
    delete m_idleTimer;
    m_idleTimer = nullptr;
    ov_assert(m_destroyed->load(), OV_CHECK_MSG("src/interface/projectionbase", "Should be destroyed in children classes"));
    m_canvasPainter.reset();
    m_blitter.reset();
    m_backend.reset();
    m_sceneTextureClient.reset();
}

template<class Backend>
void ProjectionBase<Backend>::setBackend(std::unique_ptr<Backend> backend)
{
    m_backend = std::move(backend);
    // Called after the backend is stored, because the timer only runs when there is one.
    updateIdleTimer();
}

// The patch belongs to the blitter, so the pointer is valid only until teardown; afterwards this
// returns null.
template<class Backend>
BilinearPatch* ProjectionBase<Backend>::warpGeometry()
{
    return m_blitter ? m_blitter->warpGeometry() : nullptr;
}

template<class Backend>
void ProjectionBase<Backend>::setResolution(int width, int height)
{
    {
        std::lock_guard<std::mutex> guard(m_geometryMutex);
        m_resolution = QSize(width, height);
        // Only an empty source rectangle follows the resolution. After 1920 by 1080 and then 1280
        // by 720, the rectangle is still 1920 by 1080 until setSourceRect changes it.
        if (m_sourceRect.isEmpty())
            m_sourceRect = QRect(0, 0, width, height);
    }
    // Flagged after the values are stored and the mutex is free, so a frame that sees the flag
    // reads the new values.
    markGeometryDirty();
}

template<class Backend>
void ProjectionBase<Backend>::setSourceRect(QRect rect)
{
    {
        std::lock_guard<std::mutex> guard(m_geometryMutex);
        m_sourceRect = rect;
    }
    markGeometryDirty();
}

template<class Backend>
void ProjectionBase<Backend>::setAimEnabled(bool enabled)
{
    m_aimEnabled = enabled;
    // The aim does not change the placement, so a new frame is enough and the geometry is not
    // marked.
    if (m_glManager)
        m_glManager->requestOutputFrame();
}

template<class Backend>
void ProjectionBase<Backend>::markGeometryDirty()
{
    m_geometryDirty = true;
    if (m_glManager)
        m_glManager->requestOutputFrame();
}

template<class Backend>
QSize ProjectionBase<Backend>::resolution() const
{
    std::lock_guard<std::mutex> guard(m_geometryMutex);
    return m_resolution;
}

template<class Backend>
QRect ProjectionBase<Backend>::sourceRect() const
{
    std::lock_guard<std::mutex> guard(m_geometryMutex);
    return m_sourceRect;
}

template<class Backend>
void ProjectionBase<Backend>::setStretchToFill(bool on)
{
    m_stretchToFill = on;
    markGeometryDirty();
}

template<class Backend>
void ProjectionBase<Backend>::setOverlap(EdgeSide side, int pixels)
{
    {
        std::lock_guard<std::mutex> guard(m_geometryMutex);
        m_overlaps.at(side) = pixels;
    }
    markGeometryDirty();
}

// Like the other blitter settings, the value is captured by the task. With a usable context the
// task is queued and render drains the queue before drawing; otherwise it runs at once on the
// calling thread.
template<class Backend>
void ProjectionBase<Backend>::setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled)
{
    m_directions.at(side) = enabled;
    postGLTask([this, side, enabled] { m_blitter->setEdgeBlendingDirectionEnabled(side, enabled); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setEdgeBlendingCurve(EdgeSide side, float curve)
{
    m_curves.at(side) = curve;
    postGLTask([this, side, curve] { m_blitter->setEdgeBlendingCurve(side, curve); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setEdgeBlendingEnabled(bool enabled)
{
    m_edgeBlendingEnabled = enabled;
    postGLTask([this, enabled] { m_blitter->setEdgeBlendingEnabled(enabled); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setTestCardEnabled(bool enabled)
{
    postGLTask([this, enabled] { m_blitter->setTestCardEnabled(enabled); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setRotation(int degrees)
{
    const float radians = float(degrees) * 0.017453294f;
    m_rotationRad = radians;
    postGLTask([this, radians] { m_blitter->setRotationRad(radians); }, false);
}

template<class Backend>
int ProjectionBase<Backend>::rotation() const
{
    // Rounding absorbs the float error of the two conversions: 90 is stored as about 1.570796 and
    // comes back as 90, where truncation could give 89.
    return int(std::roundf(m_rotationRad * 57.295776f));
}

template<class Backend>
void ProjectionBase<Backend>::setTestGridColor(QColor color)
{
    m_testGridColor = color;
    postGLTask([this, color] { m_blitter->setTestGridColor(color); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setGammaCorrection(float gamma)
{
    m_gamma = gamma;
    postGLTask([this, gamma] { m_blitter->setGammaCorrection(gamma); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setShowGeometry(bool show)
{
    m_showGeometry = show;
    // The task carries no value: applyOverlayMode reads the flags when it runs, so several quick
    // changes settle on the latest state.
    postGLTask([this] { applyOverlayMode(); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setHighlightSelection(bool highlight)
{
    m_highlightSelection = highlight;
    postGLTask([this] { applyOverlayMode(); }, false);
}

template<class Backend>
void ProjectionBase<Backend>::attachWarpHandleView(HandleID handle, QObject* view)
{
    m_blitter->attachWarpHandleView(handle, view);
}

template<class Backend>
bool ProjectionBase<Backend>::isWarpingValid() const
{
    BilinearPatch* patch = m_blitter ? m_blitter->warpGeometry() : nullptr;
    if (!patch)
        return false;
    // Warp edits can run on another thread, so the patch is examined under its own lock.
    ThreadAwareLocker guard = patch->lock();
    return patch->isDisplayable();
}

template<class Backend>
int ProjectionBase<Backend>::outputWidth() const
{
    return m_backend ? m_backend->width() : 0;
}

template<class Backend>
int ProjectionBase<Backend>::outputHeight() const
{
    return m_backend ? m_backend->height() : 0;
}

template<class Backend>
bool ProjectionBase<Backend>::isOutputVisible() const
{
    return m_backend ? m_backend->isVisible() : false;
}

// Switches the projection to another scene, or to none for a null id. The old registration is
// removed before the new one is made, since both use the same client. Setting the scene already
// shown does nothing.
template<class Backend>
void ProjectionBase<Backend>::setScene(SceneID id)
{
    const SceneID previous(m_sceneId.load());
    // The predicate shares ownership of the flag, so it can read it even when the projection is
    // gone. The raw pointer to the life lock is used only after the flag was found clear.
    std::shared_ptr<std::atomic<bool>> destroyed = m_destroyed;
    ThreadAwareMutex* life = &m_lifeMutex;
    // Runs on the "Graphics Thread" before the registration touches the
    // client: a projection being torn down answers false at once; otherwise
    // the life lock is held until the registration ends, so the teardown
    // cannot delete the client meanwhile.
    auto predicate = [destroyed, life](LockPtrWrapper& holder) {
        if (destroyed->load())
            return false;
        holder = ThreadAwareLocker(*life);
        // Tested again under the lock: teardown may have raised the flag and deleted the client
        // while this thread waited.
        return !destroyed->load();
    };
    if (!id.isNull()) {
        if (!m_sceneTextureClient || !m_glManager)
            return;
        if (id == previous)
            return;
        if (!previous.isNull())
            m_glManager->unregisterClientForSceneTextureRessource(previous, m_sceneTextureClient.get(), predicate);
        // Stored before registering, so that a frame triggered by the registration already finds a
        // scene to draw.
        m_sceneId = id.value();
        m_glManager->registerClientForSceneTextureRessource(id, m_sceneTextureClient.get(), predicate);
        // Only going from no scene to a scene affects the timer; between two scenes none is
        // running.
        if (previous.isNull())
            updateIdleTimer();
        return;
    }
    if (!previous.isNull() && m_sceneTextureClient && m_glManager)
        m_glManager->unregisterClientForSceneTextureRessource(previous, m_sceneTextureClient.get(), predicate);
    // Cleared after the client is unregistered, and before updateIdleTimer, which reads the scene
    // id to decide whether to start.
    m_sceneId = 0;
    m_sceneTexture = 0;
    if (!previous.isNull())
        updateIdleTimer();
}

// Runs a timer exactly while there is a backend and no scene, since no scene client asks for
// frames then. At 40 ms it ticks up to 25 times a second, which keeps queued tasks moving and the
// empty output presented. An existing timer is deleted first, so repeated calls do not leave two
// of them.
template<class Backend>
void ProjectionBase<Backend>::updateIdleTimer()
{
    if (!m_backend || m_sceneId.load() != 0) {
        delete m_idleTimer;
        m_idleTimer = nullptr;
        return;
    }
    delete m_idleTimer;
    m_idleTimer = new QTimer();
    m_idleTimer->setInterval(40);
    std::shared_ptr<std::atomic<bool>> destroyed = m_destroyed;
    GLManager* manager = m_glManager;
    // The flag and the manager are captured by value, so both checks work without reading a member
    // of the projection.
    QObject::connect(m_idleTimer, &QTimer::timeout, [this, destroyed, manager] {
        if (!manager || destroyed->load())
            return;
        // Posted without waiting, so the timer's thread is not held up by a frame. The flag is
        // tested again there, because teardown can begin between the tick and the posted call.
        manager->post([this, destroyed] {
            if (!destroyed->load())
                render();
        }, false);
    });
    m_idleTimer->start();
}

// Gets a task to where the blitter may be changed. With a usable context and a manager the task is
// queued for the next frame, and wait blocks until it has run. Otherwise it runs before this
// returns, on the caller's thread and without a context being made current, so a task must not
// rely on GL in that case.
template<class Backend>
void ProjectionBase<Backend>::postGLTask(std::function<void()> task, bool wait)
{
    QOpenGLContext* context = nullptr;
    QSurface* surface = nullptr;
    if (m_backend && m_backend->isInitialized())
        m_backend->contextAndSurface(context, surface);
    // Only an output whose frames run takes tasks for them; any other runs
    // the task now, so that configuring never waits for an output that is
    // not up.
    if (!context || !m_glManager) {
        task();
        return;
    }
    const bool wasRendering = m_glManager->isRenderingEnabled();
    // The queue is drained by render, so with rendering off a task would find no frame to run in.
    m_glManager->setRenderingEnabled(true);
    GLManager* manager = m_glManager;
    auto wrapper = [task = std::move(task), manager, wasRendering] {
        task();
        manager->setRenderingEnabled(wasRendering || manager->isRenderingEnabled());
    };
    if (wait) {
        // Posted without m_taskMutex: render holds that mutex while it drains the queue, so
        // waiting with it held would block both threads for good. For the same reason a waiting
        // caller must not hold the backend's lock, which render takes first.
        m_taskQueue->post(std::move(wrapper), true);
        return;
    }
    std::lock_guard<std::mutex> guard(m_taskMutex);
    m_taskQueue->post(std::move(wrapper), false);
}

// Runs a warp edit as a GL task and then hands the completion to the GUI thread, so the completion
// sees the edit done. This holds too when the task runs at once on the caller's thread. An empty
// completion is skipped.
template<class Backend>
void ProjectionBase<Backend>::postWarpTask(std::function<void()> work, Completion completion)
{
    postGLTask([work = std::move(work), completion = std::move(completion)] {
        work();
        if (completion)
            GLManager::postToGui(completion);
    }, false);
}

template<class Backend>
void ProjectionBase<Backend>::setWarpingResolutionAxis0(int count, Completion completion)
{
    postWarpTask([this, count] { m_blitter->setWarpingResolutionAxis0(count); }, std::move(completion));
}

template<class Backend>
void ProjectionBase<Backend>::setWarpingResolutionAxis1(int count, Completion completion)
{
    postWarpTask([this, count] { m_blitter->setWarpingResolutionAxis1(count); }, std::move(completion));
}

template<class Backend>
void ProjectionBase<Backend>::moveWarpHandle(HandleID handle, glm::vec2 position, Completion completion)
{
    postWarpTask([this, handle, position] { m_blitter->moveHandle(handle, position); }, std::move(completion));
}

template<class Backend>
void ProjectionBase<Backend>::recomputeWarping(Completion completion)
{
    postWarpTask([this] { m_blitter->recomputeWarping(); }, std::move(completion));
}

// Draws one frame: tasks first, then the placement, the scene, the overlay and the presentation.
// It returns early without a usable context, or when the backend refuses the frame.
template<class Backend>
void ProjectionBase<Backend>::render()
{
    // The flag first: a projection being torn down is not touched further.
    if (m_destroyed->load() || !m_backend)
        return;
    // Declared before the context scope, so on every return the previous context is put back
    // before the lock is released.
    ThreadAwareLocker backendLock = m_backend->lock();
    QOpenGLContext* context = nullptr;
    QSurface* surface = nullptr;
    m_backend->contextAndSurface(context, surface);
    if (!context || !surface)
        return;
    CurrentContextScope scope(context, surface);
    if (!scope.ok())
        return;
    {
        std::lock_guard<std::mutex> guard(m_taskMutex);
        // Drained with the context current, since tasks may use GL, and ahead of the checks below,
        // so that settings arrive even when the frame is skipped.
        m_taskQueue->process(true);
    }
    // beginFrame stands last, so it is called only if the other checks pass. No return follows it
    // before endFrame, which keeps the two paired.
    if (m_backend->cannotRender() || !m_backend->isInitialized() || !m_backend->beginFrame())
        return;
    QOpenGLFunctions_3_3_Core* f = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!m_blitter->isGLInitialized()) {
        // The blitter is set up on the first frame that gets this far, because its GL objects need
        // the current context; the flip is set before that.
        m_blitter->setFlipY(needsFlipY());
        m_blitter->initializeGL(context, surface);
    }
    if (m_geometryDirty.load())
        updateGeometry();
    if (f && m_blitter->isGLInitialized() && m_sceneId.load() != 0) {
        // When an overlay is requested, its state stays locked while the overlay is painted, and
        // is released at the end of this block, before endFrame. Otherwise the lock is dropped at
        // once, so that drawing the scene does not hold it.
        std::unique_lock<std::mutex> overlayLock;
        bool overlayRequested = false;
        if (m_overlay) {
            overlayLock = std::unique_lock<std::mutex>(m_overlay->stateMutex());
            overlayRequested = m_overlay->overlayRequested();
            if (!overlayRequested)
                overlayLock.unlock();
        }
        const bool cursorOverlay = m_aimEnabled.load() || overlayRequested;
        // Needs one of the two display modes and a callback confirming that the edited sequence is
        // displayed; without a callback it is false.
        const bool editedOverlay = (m_showGeometry.load() || m_highlightSelection.load()) && m_editedSequenceDisplayed
                                   && m_editedSequenceDisplayed();
        // Suits colours premultiplied by alpha: where blending is on, an overlay pixel of colour
        // 0.5 and alpha 0.5 over a scene value of 0.4 gives 0.5 + 0.4 * 0.5 = 0.7, and a fully
        // transparent one leaves the scene as it was.
        f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m_blitter->draw(m_sceneTexture.load(), true, false);
        if (m_overlay && (cursorOverlay || editedOverlay))
            drawOverlay(f, cursorOverlay, editedOverlay);
    } else if (f) {
        // No scene: a transparent black output.
        f->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
    m_backend->endFrame();
}

// Paints the overlay into a texture of its own, then has the blitter draw that texture over the
// scene in the backend's framebuffer. The caller needs the context current and the scene already
// drawn.
template<class Backend>
void ProjectionBase<Backend>::drawOverlay(QOpenGLFunctions_3_3_Core* f, bool cursorOverlay, bool editedOverlay)
{
    const GLuint target = m_backend->framebufferObject();
    if (m_overlayFramebuffer == 0 || m_overlayTexture == 0 || m_overlayRenderbuffer == 0)
        createOverlayTarget(f);
    // Stays 0 when the resolution is empty or a GL object could not be made. The frame then goes
    // without an overlay, and the next one that needs it tries again.
    if (m_overlayFramebuffer == 0)
        return;
    const QSize size = m_overlaySize;
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_overlayFramebuffer);
    f->glViewport(0, 0, size.width(), size.height());
    f->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    // Created on first use, because its GL setup needs a current context and surface.
    if (!m_canvasPainter)
        createCanvasPainter(QOpenGLContext::currentContext(), QOpenGLContext::currentContext()->surface());
    if (m_canvasPainter) {
        m_canvasPainter->setCursorDrawn(cursorOverlay);
        if (editedOverlay) {
            m_canvasPainter->paint(f, m_overlayFramebuffer);
        } else {
            // Cursor-only mode lasts for this one paint. The faces texture is marked dirty before
            // and after it, so that neither mode reuses what the other one painted.
            m_canvasPainter->setCursorOnly(true);
            m_canvasPainter->markFacesTextureAsDirty();
            m_canvasPainter->paint(f, m_overlayFramebuffer);
            m_canvasPainter->setCursorOnly(false);
            m_canvasPainter->markFacesTextureAsDirty();
        }
    }
    // Painting used the overlay's framebuffer, so the output's is bound again before the blitter
    // draws.
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    m_blitter->draw(m_overlayTexture, false, true);
}

// Turns the stored sizes into what the blitter needs. The values are copied under the mutex and
// used after it is released, so setters do not wait for the GL work, and resolution() can take the
// same non-recursive mutex further down.
template<class Backend>
void ProjectionBase<Backend>::updateGeometry()
{
    const int W = m_backend->width();
    const int H = m_backend->height();
    const float r = m_backend->devicePixelRatio();
    QSize resolution;
    QRect source;
    EdgeSideMap<int> overlaps;
    {
        std::lock_guard<std::mutex> guard(m_geometryMutex);
        resolution = m_resolution;
        source = m_sourceRect;
        overlaps = m_overlaps;
    }
    // Cleared first: a change made while this frame computes is kept for
    // the next one.
    m_geometryDirty = false;
    const ProjectionPlacement p = placeSource(W, H, source.width(), source.height(), m_stretchToFill.load());
    // The placement is in fractions, the output size in device pixels: 1920 by 1080 at a ratio of
    // 2 is passed as 3840 by 2160.
    m_blitter->setGeometry(p.x, p.y, p.w, p.h, int(float(W) * r), int(float(H) * r));
    m_blitter->setTextureSize(resolution.width(), resolution.height());
    if (resolution.width() > 0 && resolution.height() > 0) {
        // The source as fractions of the whole resolution: the right half of 3840 by 1080, at
        // (1920, 0) and 1920 by 1080 large, gives 0.5, 0, 0.5, 1. An empty resolution is left out,
        // as it would divide by zero.
        m_blitter->setDrawnArea(QRectF(double(source.left()) / resolution.width(),
                                       double(source.top()) / resolution.height(),
                                       double(source.width()) / resolution.width(),
                                       double(source.height()) / resolution.height()));
    }
    for (EdgeSide side : allEdgeSides) {
        const bool vertical = side == EdgeSide::Top || side == EdgeSide::Bottom;
        // Top and bottom overlaps are measured against the source's height, left and right ones
        // against its width: 192 pixels on the left of a 1920 wide source give 0.1.
        const int extent = vertical ? source.height() : source.width();
        m_blitter->setOverlappingRatio(side, extent > 0 ? float(overlaps.at(side)) / float(extent) : 0.0f);
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // Only a target that already exists is rebuilt at the new size; the first one is left to
    // drawOverlay.
    if (current && m_overlayFramebuffer != 0)
        createOverlayTarget(current->versionFunctions<QOpenGLFunctions_3_3_Core>());
    if (m_canvasPainter)
        m_canvasPainter->resize(resolution.width(), resolution.height());
}

// Leaves either a complete target or none: the old one goes first, and if a later step fails the
// parts already made are deleted. This is why drawOverlay can rely on the framebuffer name alone
// afterwards.
template<class Backend>
void ProjectionBase<Backend>::createOverlayTarget(QOpenGLFunctions_3_3_Core* f)
{
    if (!f)
        return;
    deleteOverlayTarget(f);
    const QSize size = resolution();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    TextureDescription description;
    description.width = size.width();
    description.height = size.height();
    // The size returned here, not the requested one, also sets the renderbuffer and the viewport
    // in drawOverlay, so the three agree.
    m_overlaySize = createTexture(m_overlayTexture, description, f);
    if (m_overlayTexture == 0)
        return;
    GLRenderFramebuffer::createRenderbuffer(m_overlayRenderbuffer, m_overlaySize.width(), m_overlaySize.height(), f,
                                            false);
    GLRenderFramebuffer::createFramebuffer(f, m_overlayFramebuffer, m_overlayTexture, m_overlayRenderbuffer, false);
    if (m_overlayFramebuffer == 0 || m_overlayRenderbuffer == 0)
        deleteOverlayTarget(f);
}

template<class Backend>
void ProjectionBase<Backend>::deleteOverlayTarget(QOpenGLFunctions_3_3_Core* f)
{
    if (!f)
        return;
    if (m_overlayTexture)
        f->glDeleteTextures(1, &m_overlayTexture);
    if (m_overlayFramebuffer)
        f->glDeleteFramebuffers(1, &m_overlayFramebuffer);
    if (m_overlayRenderbuffer)
        f->glDeleteRenderbuffers(1, &m_overlayRenderbuffer);
    // Names are zeroed so that a second call deletes nothing and drawOverlay knows to create the
    // target again.
    m_overlayTexture = 0;
    m_overlayFramebuffer = 0;
    m_overlayRenderbuffer = 0;
    m_overlaySize = QSize();
}

template<class Backend>
void ProjectionBase<Backend>::createCanvasPainter(QOpenGLContext* context, QSurface* surface)
{
    if (!m_overlay || !context || !surface)
        return;
    const QSize size = resolution();
    ProjectionOverlay::PainterSetup setup;
    setup.resolution = size;
    setup.integerSource = [] { return 15; };
    setup.glToPixel = [size](glm::vec2 p) { return OV2::glToPixel(p, size.width(), size.height()); };
    setup.pixelToGl = [size](glm::vec2 p) { return OV2::pixelToGl(p, size.width(), size.height()); };
    m_canvasPainter = m_overlay->createPainter(setup);
    if (!m_canvasPainter)
        return;
    m_canvasPainter->initializeGL(context, surface);
    // Mode changes made before the painter existed had no effect on it, so the current flags are
    // applied now.
    applyOverlayMode();
    m_canvasPainter->setLineWidths(2, 2);
}

template<class Backend>
void ProjectionBase<Backend>::applyOverlayMode()
{
    if (!m_canvasPainter)
        return;
    const bool highlight = m_highlightSelection.load();
    // Highlighting alone shows only the faces; as soon as the geometry is shown too, the painter
    // draws more than those.
    m_canvasPainter->setFacesOnly(highlight && !m_showGeometry.load());
    m_canvasPainter->markFacesTextureAsDirty();
    m_canvasPainter->setHighlight(highlight);
    if (highlight)
        m_canvasPainter->setOverlayOpacities(1.0f, 0.5f);
    else
        m_canvasPainter->setOverlayOpacities(0.1f, 0.1f);
}

// Frees the GL objects of the overlay, blitter, painter and backend. The context that owns them
// has to be current, and the blitter and backend must still exist, so it runs before
// destroyProjection resets them.
template<class Backend>
void ProjectionBase<Backend>::releaseGL()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions_3_3_Core* f = context ? context->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    deleteOverlayTarget(f);
    m_blitter->freeGL();
    if (m_canvasPainter)
        m_canvasPainter->releaseGL();
    m_backend->freeGL();
}

// Tears down in a fixed order: flag, scene client, timer, GL objects, backend output, and last the
// objects themselves. Each step relies on the one before it, for instance the GL objects need a
// context that the backend still provides. A second call returns at once.
template<class Backend>
void ProjectionBase<Backend>::destroyProjection()
{
    if (m_destroyed->load())
        return;
    // The flag first: a registration that has not started yet gives up
    // without touching the life lock.
    m_destroyed->store(true);
    {
        // Waits for a registration already under way, which holds the lock
        // until it ends; no wait on the render thread happens under it.
        ThreadAwareLocker life(m_lifeMutex);
        m_sceneTextureClient.reset();
    }
    // Stops new idle frames; one already posted finds the flag set and does not draw.
    delete m_idleTimer;
    m_idleTimer = nullptr;
    if (m_backend) {
        // The GL objects go on the thread of their context, before the
        // backend stops its output (a window hands its context back to this
        // thread then, where the render thread can no longer reach it).
        QOpenGLContext* context = nullptr;
        QSurface* surface = nullptr;
        m_backend->contextAndSurface(context, surface);
        auto release = [this, context, surface] {
            QSurface* target = surface ? surface : context->surface();
            CurrentContextScope scope(context, target);
            ov_assert(scope.ok(), OV_CHECK_MSG("src/interface/projectionbase", "Could not make OpenGL context current"));
            // Warp edits still queued run now, so that their completions
            // come.
            m_taskQueue->process(true);
            releaseGL();
        };
        const bool renderThreadApart = m_glManager && QThread::currentThread() != m_glManager->renderThread();
        if (context && renderThreadApart && context->thread() == m_glManager->renderThread()) {
            // Waits for the release to finish, because it works on members that are reset further
            // down.
            m_glManager->post(release, true);
        } else {
            // Here the context is not on a separate render thread, or there is none. With a
            // context the release runs directly; without one only the queue is drained, so that
            // waiting completions still come.
            if (context && surface)
                release();
            else
                m_taskQueue->process(true);
            // A frame the render thread started before the flag was set
            // (an idle-timer frame) ends before anything goes; later ones
            // see the flag.
            if (renderThreadApart)
                m_glManager->post([] {}, true);
        }
        // The GL objects are gone and no frame is running by now, so the output can stop and the
        // window or device can close.
        m_backend->prepareDestruction();
        m_backend->destroyWindow();
    }
    m_canvasPainter.reset();
    m_blitter.reset();
    m_backend.reset();
}

// The member definitions are in a source file, so each backend type needs its instantiation here;
// using another one would fail at link time.
template class ProjectionBase<ProjectionWindowBackend>;
template class ProjectionBase<DeckLinkProjectionBackend>;

} // namespace OV2
