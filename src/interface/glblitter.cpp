/*
 * Draws a texture through a warp patch that exists from construction, while the GL side comes and
 * goes with a context. initializeGL builds the scene object and its looks around the patch, draw
 * renders one look, and freeGL drops the GL objects but keeps patch, looks and sizes, so a later
 * initializeGL can start again. Sizes set before initialisation are stored and pushed to the looks
 * once it succeeds. Handle positions are stored in device coordinates and converted from local
 * ones through the destination rectangle, and edits to the patch hold its lock.
 */
#include "src/interface/glblitter.h"

#include "src/appearance/textureappearance.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/handleview.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <glm/mat4x4.hpp>

#include <atomic>

namespace OV2 {

namespace {

constexpr const char* unit = "src/interface/glblitter";

// Identifiers for patches made without a GL manager: far above what the
// manager hands out, so their backends never meet a shape's.
GeoObjectID standaloneGeoObjectId()
{
    // The atomic counter gives concurrent callers distinct values: 0xF0000000 first, then
    // 0xF0000001.
    static std::atomic<quint32> next{0xF0000000u};
    return GeoObjectID(next.fetch_add(1));
}

} // namespace

GLBlitter::GLBlitter(GLManager* manager) : QObject(nullptr), m_manager(manager)
{
    // A virtual call made here reaches this class's version even when a derived form overrides it;
    // such a form calls replaceWarpPatch from its own constructor.
    m_warpPatch = createWarpPatch();
    m_warpPatch->setId(m_manager ? m_manager->nextGeoObjectId() : standaloneGeoObjectId());
}

GLBlitter::~GLBlitter()
{
    // The derived part is already gone here, so releaseOwnGL runs this class's empty version. A
    // form with GL objects of its own has to call freeGL in its own destructor.
    freeGL();
    // The look belongs to the scene object.
    m_sceneObject.reset();
    m_appearance = nullptr;
    m_looks.clear();
    // The patch goes last because the scene object was built on a raw pointer to it.
    m_warpPatch.reset();
}

void GLBlitter::replaceWarpPatch()
{
    // Belongs before the first initializeGL, which hands the raw patch pointer to the scene
    // object; the new patch also takes a new identifier.
    m_warpPatch = createWarpPatch();
    m_warpPatch->setId(m_manager ? m_manager->nextGeoObjectId() : standaloneGeoObjectId());
}

std::unique_ptr<BilinearPatch> GLBlitter::createWarpPatch()
{
    // The corners span the whole -1..1 space, which matches the default destination rectangle {0,
    // 0, 1, 1}, where local and device coordinates are equal.
    return std::make_unique<BilinearPatch>(Coordinates(-1.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(-1.0f, -1.0f),
                                           Coordinates(1.0f, -1.0f), 2, 2, 1);
}

TextureAppearance* GLBlitter::createAppearance()
{
    return new TextureAppearance(false);
}

void GLBlitter::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_glInitialized || !context || !surface)
        return;
    GLContextGuard guard(context, surface, GLContextGuard::OnFailure::Report, unit, __LINE__);
    if (!guard.ok()) {
        // Nothing was built: stay uninitialised so that the next frame tries
        // again rather than drawing with objects that do not exist.
        qWarning().noquote() << "GLBlitter::initializeGL : Could not make OpenGL context current";
        return;
    }
    m_context = context;
    m_surface = surface;
    // The direct connection runs freeGL inside the signal's emission, while the context still
    // exists; a queued call would come too late.
    m_contextConnection = connect(context, &QOpenGLContext::aboutToBeDestroyed, this, &GLBlitter::freeGL,
                                  Qt::DirectConnection);
    // Made only once: after a freeGL, the same scene object and looks are initialised again on the
    // new context.
    if (!m_sceneObject) {
        m_sceneObject = std::make_unique<SceneGLObject>(m_warpPatch.get());
        m_appearance = createAppearance();
        m_appearanceId = m_sceneObject->addAppearance(m_appearance);
        m_looks = {m_appearance};
        for (TextureAppearance* look : createAlternativeAppearances()) {
            m_sceneObject->addAppearance(look);
            m_looks.push_back(look);
        }
    }
    m_sceneObject->initializeGL(context, surface);
    m_sceneObject->setProjection(glm::mat4(1.0f));
    onGLInitialized();
    // Has to be set before the calls below, since setUniform and applyUniforms do nothing while it
    // is false.
    m_glInitialized = true;
    setUniform("allowedToDiscardIfTransparent", AnyValue(false));
    applyUniforms();
    setUniform("viewportResolution", AnyValue(glm::vec2(float(m_viewportSize.x), float(m_viewportSize.y))));
}

void GLBlitter::setUniform(const char* name, const AnyValue& value)
{
    if (!m_glInitialized)
        return;
    // Looks may have different programs, so one that lacks this uniform is skipped.
    for (TextureAppearance* look : m_looks)
        if (look->clients().hasClient(name))
            look->clients().setValue(name, value);
}

void GLBlitter::applyUniforms()
{
    if (m_glInitialized)
        for (TextureAppearance* look : m_looks)
            look->setResolution(m_textureSize.x, m_textureSize.y);
}

void GLBlitter::draw(GLuint texture, bool clear, bool blend)
{
    if (!m_glInitialized)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Report, unit, __LINE__);
    if (!guard.ok())
        return;
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    f->glViewport(0, 0, m_viewportSize.x, m_viewportSize.y);
    if (clear) {
        f->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
    if (blend) {
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f->glEnable(GL_BLEND);
    }
    bool valid = false;
    {
        ThreadAwareLocker patchGuard = m_warpPatch->lock();
        valid = m_warpPatch->isDisplayable();
    }
    // A folded grid shows only the cleared colour.
    TextureAppearance* look = drawnAppearance();
    if (m_sceneObject && look && valid) {
        prepareDraw(f);
        look->setTexture(texture);
        drawLook(f, look);
    }
    f->glUseProgram(0);
    f->glFlush();
}

void GLBlitter::drawLook(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look)
{
    look->draw(f);
}

void GLBlitter::freeGL()
{
    if (!m_glInitialized)
        return;
    // Cleared first, so a nested or second call returns at once and no uniform is pushed during
    // the release. It stays cleared even if the context cannot be made current.
    m_glInitialized = false;
    disconnect(m_contextConnection);
    {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Report, unit, __LINE__);
        if (!guard.ok())
            qWarning().noquote() << "GLBlitter::freeGL : Could not make OpenGL context current, its objects are left";
        else {
            releaseOwnGL(guard.functions());
            if (m_sceneObject)
                m_sceneObject->freeGL();
        }
    }
    m_context = nullptr;
    m_surface = nullptr;
}

void GLBlitter::setGeometry(float x, float y, float w, float h, int viewportWidth, int viewportHeight)
{
    // The rectangle is in fractions of the viewport, so a new viewport size alone changes the
    // uniform and leaves the handles where they are.
    if (m_viewportSize != glm::ivec2(viewportWidth, viewportHeight)) {
        m_viewportSize = glm::ivec2(viewportWidth, viewportHeight);
        setUniform("viewportResolution", AnyValue(glm::vec2(float(viewportWidth), float(viewportHeight))));
    }
    const Rect next{x, y, w, h};
    if (next == m_destinationRect)
        return;
    ThreadAwareLocker patchGuard = m_warpPatch->lock();
    // A copy is needed because the loop overwrites m_destinationRect, which toDeviceCoordinates
    // reads, while each corner must still be measured against the old rectangle.
    const Rect old = m_destinationRect;
    // The corners keep their place relative to the rectangle; the grid
    // follows its corners.
    for (const HandleID& corner : m_warpPatch->cornerHandles()) {
        const glm::vec2 p = m_warpPatch->handleCoordinates(corner);
        // Moving from {0, 0, 1, 1} to {0.5, 0, 0.5, 1}, a corner at x = -1 has local x = -1 and
        // lands at 0, while one at x = 1 stays at 1: the patch fills the right half.
        const glm::vec2 local((p.x + 1.0f - 2.0f * old.x - old.w) / old.w, (p.y + 1.0f - 2.0f * old.y - old.h) / old.h);
        m_destinationRect = next;
        m_warpPatch->setHandleCoordinates(corner, toDeviceCoordinates(local));
    }
    // Stores the rectangle even if the patch lists no corners and the loop never ran.
    m_destinationRect = next;
}

void GLBlitter::setTextureSize(int width, int height)
{
    m_textureSize = glm::ivec2(width, height);
    if (m_glInitialized)
        for (TextureAppearance* look : m_looks)
            look->setResolution(width, height);
}

glm::vec2 GLBlitter::toLocalCoordinates(glm::vec2 ndc) const
{
    const Rect& r = m_destinationRect;
    // Inverse of toDeviceCoordinates: with x = 0.25 and w = 0.5, local x = 1 becomes 0.5 in device
    // space, and 0.5 gives 1 again here.
    return glm::vec2((ndc.x + 1.0f - 2.0f * r.x - r.w) / r.w, (ndc.y + 1.0f - 2.0f * r.y - r.h) / r.h);
}

glm::vec2 GLBlitter::toDeviceCoordinates(glm::vec2 local) const
{
    const Rect& r = m_destinationRect;
    return glm::vec2(r.w * local.x + r.w - 1.0f + 2.0f * r.x, r.h * local.y + r.h - 1.0f + 2.0f * r.y);
}

void GLBlitter::moveHandle(HandleID handle, glm::vec2 local)
{
    // One lock covers both the lookup and the write, so the handle that was checked is the one
    // moved.
    ThreadAwareLocker patchGuard = m_warpPatch->lock();
    if (!m_warpPatch->hasHandle(handle)) {
        qWarning().noquote() << "GLBlitter::moveHandle : no handle" << handle.value();
        return;
    }
    m_warpPatch->setHandleCoordinates(handle, toDeviceCoordinates(local));
}

void GLBlitter::attachWarpHandleView(HandleID handle, QObject* view)
{
    // The cast gives null for a null view or another type of object, and both end in the warning
    // below.
    auto* handleView = qobject_cast<HandleView*>(view);
    ThreadAwareLocker patchGuard = m_warpPatch->lock();
    if (!handleView || !m_warpPatch->hasHandle(handle)) {
        qWarning().noquote() << "GLBlitter::attachWarpHandleView : HandleID" << handle.value()
                             << "does not exist in geoObject viewsMap";
        return;
    }
    m_warpPatch->addHandleView(handle, handleView);
    m_warpPatch->syncHandleViews(handle);
}

void GLBlitter::recomputeWarping()
{
    ThreadAwareLocker patchGuard = m_warpPatch->lock();
    m_warpPatch->reinitializeBackends();
}

void GLBlitter::setWarpingResolutionAxis0(int count)
{
    ThreadAwareLocker patchGuard = m_warpPatch->lock();
    // Negative counts become 0 before the conversion, as -1 would otherwise wrap to a huge
    // unsigned value.
    m_warpPatch->setWarpingResolutionAlongAxis(0, unsigned(std::max(count, 0)));
}

void GLBlitter::setWarpingResolutionAxis1(int count)
{
    ThreadAwareLocker patchGuard = m_warpPatch->lock();
    m_warpPatch->setWarpingResolutionAlongAxis(1, unsigned(std::max(count, 0)));
}

} // namespace OV2
