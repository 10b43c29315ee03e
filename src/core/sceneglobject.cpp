#include "src/core/sceneglobject.h"

#include "src/core/glrenderer.h"

#include "src/appearance/blankappearance.h"
#include "src/geometry/geoobject.h"

#include <algorithm>
#include <vector>

namespace OV2 {

SceneGLObject::SceneGLObject(GeoObject* geometry)
    : m_geometry(geometry), m_defaultAppearance(std::make_unique<BlankAppearance>())
{
    m_defaultAppearance->setSceneObject(this);
    m_clipShape = isWarpGrid();
    if (m_geometry)
        m_geometry->attachSceneObject(this);
}

SceneGLObject::~SceneGLObject()
{
    freeGL();
    for (GLAppearance* appearance : m_appearances)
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
    if (m_initialized)
        return;
    m_context = context;
    m_surface = surface;
    for (GLAppearance* appearance : m_appearances)
        appearance->initializeGL(context, surface);
    m_defaultAppearance->initializeGL(context, surface);
    m_initialized = true;
}

void SceneGLObject::freeGL()
{
    if (!m_initialized)
        return;
    for (GLAppearance* appearance : m_appearances)
        appearance->freeGL();
    m_defaultAppearance->freeGL();
    m_initialized = false;
}

GLAppearanceID SceneGLObject::addAppearance(GLAppearance* appearance)
{
    appearance->setSceneObject(this);
    const GLAppearanceID id = m_appearances.add(appearance);
    if (m_initialized)
        appearance->initializeGL(m_context, m_surface);
    sortAppearances();
    return id;
}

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
    for (GLAppearance* appearance : m_appearances)
        types.push_back(appearance->typeId());
    for (unsigned i = 1; i < types.size(); ++i) {
        unsigned j = i;
        while (j > 0 && types[j - 1] < types[i])
            --j;
        if (j != i) {
            m_appearances.move(i, j);
            const int t = types[i];
            types.erase(types.begin() + i);
            types.insert(types.begin() + j, t);
        }
    }
}

void SceneGLObject::setCustomCenter(const QVector2D& center)
{
    for (GLAppearance* appearance : m_appearances)
        appearance->setCustomCenter(center);
    m_defaultAppearance->setCustomCenter(center);
}

void SceneGLObject::setResolution(int width, int height)
{
    for (GLAppearance* appearance : m_appearances)
        appearance->setResolution(width, height);
    m_defaultAppearance->setResolution(width, height);
}

void SceneGLObject::updateCentroid()
{
    for (GLAppearance* appearance : m_appearances)
        appearance->updateCentroid();
    m_defaultAppearance->updateCentroid();
}

void SceneGLObject::updateCurveResolution()
{
    for (GLAppearance* appearance : m_appearances)
        appearance->updateCurveResolution();
    m_defaultAppearance->updateCurveResolution();
}

void SceneGLObject::setProjection(const glm::mat4& projection)
{
    for (GLAppearance* appearance : m_appearances)
        appearance->setProjection(projection);
    m_defaultAppearance->setProjection(projection);
}

void SceneGLObject::resetTime()
{
    for (GLAppearance* appearance : m_appearances)
        appearance->resetContinuityOffsets();
}

GeoObject* SceneGLObject::setHidden(bool hidden)
{
    GeoObject* grid = isWarpGrid() ? m_geometry : nullptr;
    if (!hidden && grid && !grid->isDisplayable())
        return grid;
    m_hidden = hidden;
    return grid;
}

void SceneGLObject::setClipShape(bool on)
{
    m_clipShape = on;
    if (on)
        m_mask = false;
}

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
    if (m_appearances.size() != 1)
        return false;
    const GLAppearance* only = *m_appearances.begin();
    return GLRenderer::isTextureLook(only) && GLRenderer::textureOfLook(only) == 0;
}

} // namespace OV2
