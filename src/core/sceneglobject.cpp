/*
 * Passes GL set-up, size, projection and shape changes on to an object's looks, and keeps its mask
 * and clipping flags consistent. The default look comes from an installed factory, asked once in
 * the constructor, so the factory has to be installed before the first object is made. The added
 * looks are owned by the object, stay sorted by type, and get their GL state either on addition or
 * in a later initializeGL. How the flags affect each other depends on whether the geometry is a
 * warp grid.
 */
#include "src/core/sceneglobject.h"

#include "src/core/glrenderer.h"
#include "src/core/scenegeometry.h"
#include "src/core/scenelook.h"

#include <QDebug>

#include <algorithm>
#include <mutex>
#include <vector>

namespace OV2 {

namespace {

// Installed once at start-up, read by every new scene object.
std::mutex g_factoryMutex;
DefaultSceneLookFactory g_defaultLookFactory;

// An empty factory stands for "none installed"; the matching make function then returns null,
// which its callers have to expect.
SceneLookBatchFactory g_batchFactory;
SceneFillBatchFactory g_fillBatchFactory;

// A copy of the factory `slot` holds, so that it is called without the
// lock.
template<class Factory>
Factory installed(const Factory& slot)
{
    // The return value is copied before the guard is destroyed, so a concurrent install cannot
    // change the slot halfway through the copy.
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    return slot;
}

template<class Factory>
void install(Factory& slot, Factory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    slot = std::move(factory);
}

// May return null, so each use of the default look in SceneGLObject tests for it first.
std::unique_ptr<SceneLook> makeDefaultLook()
{
    const DefaultSceneLookFactory factory = installed(g_defaultLookFactory);
    if (factory)
        return factory();
    qWarning() << "SceneGLObject: no default look installed, its masks and clip shapes are not drawn";
    return nullptr;
}

} // namespace

// Reaches only objects constructed from now on; existing ones keep the default look they have, or
// go on without one.
void setDefaultSceneLookFactory(DefaultSceneLookFactory factory)
{
    install(g_defaultLookFactory, std::move(factory));
}

void setSceneLookBatchFactory(SceneLookBatchFactory factory)
{
    install(g_batchFactory, std::move(factory));
}

std::unique_ptr<SceneLookBatch> makeSceneLookBatch()
{
    const SceneLookBatchFactory factory = installed(g_batchFactory);
    return factory ? factory() : nullptr;
}

void setSceneFillBatchFactory(SceneFillBatchFactory factory)
{
    install(g_fillBatchFactory, std::move(factory));
}

std::unique_ptr<SceneFillBatch> makeSceneFillBatch()
{
    const SceneFillBatchFactory factory = installed(g_fillBatchFactory);
    return factory ? factory() : nullptr;
}

SceneGLObject::SceneGLObject(SceneGeometry* geometry)
    : m_geometry(geometry), m_defaultAppearance(makeDefaultLook())
{
    if (m_defaultAppearance)
        m_defaultAppearance->setSceneObject(this);
    // A warp grid starts out as a clip shape, any other geometry does not; resetClipping returns
    // to this same state.
    m_clipShape = isWarpGrid();
    // Registered last, so that a call from the geometry finds the looks and flags already set.
    if (m_geometry)
        m_geometry->attachSceneObject(this);
}

// GL state is freed while the looks still exist, then the looks are deleted. The geometry is not
// owned but is called here, so it has to outlive the object.
SceneGLObject::~SceneGLObject()
{
    freeGL();
    for (SceneLook* appearance : m_appearances)
        delete appearance;
    if (m_geometry)
        m_geometry->detachSceneObject(this);
    m_defaultAppearance.reset();
}

bool SceneGLObject::isWarpGrid() const
{
    return m_geometry && m_geometry->isWarpGrid();
}

void SceneGLObject::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    // Only the first call after construction or freeGL takes over the context and surface. A later
    // call ignores its arguments and builds the outstanding looks with the stored ones.
    if (!m_initialized) {
        m_context = context;
        m_surface = surface;
    }
    // A look built already keeps its state.
    for (SceneLook* appearance : m_appearances)
        if (!appearance->isInitialized())
            appearance->initializeGL(m_context, m_surface);
    if (m_defaultAppearance && !m_defaultAppearance->isInitialized())
        m_defaultAppearance->initializeGL(m_context, m_surface);
    // An object with a look is drawn, and its layer composed: the programs
    // that compose it are built now, not by the frame.
    if (m_appearances.size() > 0)
        GLRenderer::prepareLiveLayerPasses();
    m_initialized = true;
}

void SceneGLObject::freeGL()
{
    if (!m_initialized)
        return;
    for (SceneLook* appearance : m_appearances)
        appearance->freeGL();
    if (m_defaultAppearance)
        m_defaultAppearance->freeGL();
    // Clearing the flag lets the next initializeGL accept a different context.
    m_initialized = false;
}

GLAppearanceID SceneGLObject::addAppearance(SceneLook* appearance, BuildGL build)
{
    // Set before initializeGL, so that the look can already reach its object while it is being
    // built. The object owns the look from here on.
    appearance->setSceneObject(this);
    const GLAppearanceID id = m_appearances.add(appearance);
    // A look skipped here, because the object is not initialised or because of BuildGL::Later, is
    // built by the next initializeGL, which looks for those without GL state.
    if (m_initialized && build == BuildGL::Now) {
        appearance->initializeGL(m_context, m_surface);
        GLRenderer::prepareLiveLayerPasses();
    }
    sortAppearances();
    return id;
}

// The list gives the pointer back and the look is deleted here, so pointers to it held elsewhere
// become invalid. Removal leaves the others in order, so no sort is needed.
void SceneGLObject::removeAppearance(GLAppearanceID id)
{
    delete m_appearances.remove(id);
}

void SceneGLObject::sortAppearances()
{
    // Stable insertion by moves: the list relinks nodes, so element and
    // identifier order stay together and equal types keep insertion order.
    std::vector<int> types;
    types.reserve(m_appearances.size());
    for (SceneLook* appearance : m_appearances)
        types.push_back(appearance->typeId());
    // Types 3, 1, 2 show the steps: 1 stays behind 3; then 2 passes 1 but not 3, so the look at
    // index 2 moves to index 1, giving 3, 2, 1. `types` repeats each move so that its indices keep
    // matching the list. The strict comparison stops at an equal type, which keeps insertion
    // order.
    for (unsigned i = 1; i < types.size(); ++i) {
        unsigned j = i;
        while (j > 0 && types[j - 1] < types[i])
            --j;
        if (j != i) {
            m_appearances.move(i, j);
            // Copied before the erase, which would otherwise destroy the value to be inserted.
            const int t = types[i];
            types.erase(types.begin() + i);
            types.insert(types.begin() + j, t);
        }
    }
}

void SceneGLObject::setCustomCenter(const QVector2D& center)
{
    for (SceneLook* appearance : m_appearances)
        appearance->setCustomCenter(center);
    if (m_defaultAppearance)
        m_defaultAppearance->setCustomCenter(center);
}

void SceneGLObject::setResolution(int width, int height)
{
    for (SceneLook* appearance : m_appearances)
        appearance->setResolution(width, height);
    if (m_defaultAppearance)
        m_defaultAppearance->setResolution(width, height);
}

void SceneGLObject::updateCentroid()
{
    for (SceneLook* appearance : m_appearances)
        appearance->updateCentroid();
    if (m_defaultAppearance)
        m_defaultAppearance->updateCentroid();
}

void SceneGLObject::updateCurveResolution()
{
    for (SceneLook* appearance : m_appearances)
        appearance->updateCurveResolution();
    if (m_defaultAppearance)
        m_defaultAppearance->updateCurveResolution();
}

void SceneGLObject::setProjection(const glm::mat4& projection)
{
    for (SceneLook* appearance : m_appearances)
        appearance->setProjection(projection);
    if (m_defaultAppearance)
        m_defaultAppearance->setProjection(projection);
}

void SceneGLObject::resetTime()
{
    for (SceneLook* appearance : m_appearances)
        appearance->resetContinuityOffsets();
}

SceneGeometry* SceneGLObject::setHidden(bool hidden)
{
    SceneGeometry* grid = isWarpGrid() ? m_geometry : nullptr;
    // A grid that cannot be displayed is not shown: if it was hidden, it stays hidden after
    // setHidden(false). The grid is returned either way, so the outcome has to be read from
    // hidden(). Hiding always works.
    if (!hidden && grid && !grid->isDisplayable())
        return grid;
    m_hidden = hidden;
    return grid;
}

// A clip shape cannot be a mask as well. Turning it off brings no mask back, and m_clipped is left
// alone in both cases.
void SceneGLObject::setClipShape(bool on)
{
    m_clipShape = on;
    if (on)
        m_mask = false;
}

// On a warp grid this also switches the clip shape, to the opposite value: clipped means no clip
// shape, not clipped means it is one again. On other geometry only the mask is cleared, so such an
// object may be clipped and a clip shape at once.
void SceneGLObject::setClipped(bool on)
{
    m_clipped = on;
    if (on) {
        m_mask = false;
        if (isWarpGrid())
            m_clipShape = false;
    } else if (isWarpGrid()) {
        m_clipShape = true;
    }
}

void SceneGLObject::setMask(bool on)
{
    // Turning the mask off does not restore the flags cleared when it was turned on. A warp grid
    // that was masked and unmasked is no clip shape until resetClipping or setClipped(false).
    m_mask = on;
    // A mask is never drawn, so it cannot be clipped either.
    if (on) {
        m_clipShape = false;
        m_clipped = false;
    }
}

void SceneGLObject::resetClipping()
{
    m_clipped = false;
    m_mask = false;
    m_clipShape = isWarpGrid();
}

bool SceneGLObject::hasOnlyUnprocessedTexture() const
{
    // Exactly one look is required, which also makes it valid to dereference begin() below.
    if (m_appearances.size() != 1)
        return false;
    const SceneLook* only = *m_appearances.begin();
    // The type is tested first, so only a texture look is asked for its texture; 0 means that
    // there is no processed image.
    return GLRenderer::isTextureLook(only) && GLRenderer::textureOfLook(only) == 0;
}

} // namespace OV2
