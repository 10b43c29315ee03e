#include "src/geometry/geoobject.h"

#include "src/core/ovcheck.h"
#include "src/core/sceneglobject.h"

#include <algorithm>
#include <utility>

namespace OV2 {

GeoObject::GeoObject(QObject* parent) : QObject(parent) {}

GeoObject::~GeoObject() = default;

void GeoObject::setTessellation(std::vector<glm::vec2> vertices, std::vector<std::uint32_t> triangles)
{
    std::vector<SceneGLObject*> objects;
    {
        ThreadAwareLocker guard(m_geometryMutex);
        m_vertices = std::move(vertices);
        m_triangles = std::move(triangles);
        glm::vec2 sum(0.0f, 0.0f);
        for (const glm::vec2& v : m_vertices)
            sum += v;
        m_centroid = m_vertices.empty() ? glm::vec2(0.0f, 0.0f) : sum / static_cast<float>(m_vertices.size());
        objects = m_sceneObjects;
    }
    for (SceneGLObject* object : objects)
        object->updateCentroid();
}

void GeoObject::attachSceneObject(SceneGLObject* object)
{
    {
        ThreadAwareLocker guard(m_geometryMutex);
        m_sceneObjects.push_back(object);
    }
    onSceneObjectAttached(object);
}

void GeoObject::detachSceneObject(SceneGLObject* object)
{
    ThreadAwareLocker guard(m_geometryMutex);
    const auto it = std::find(m_sceneObjects.begin(), m_sceneObjects.end(), object);
    if (!ov_verify(it != m_sceneObjects.end(), OV_CHECK_MSG("src/geometry/geoobject", QStringLiteral("Attached scobj not found"))))
        return;
    m_sceneObjects.erase(it);
}

std::vector<SceneGLObject*> GeoObject::sceneObjects()
{
    ThreadAwareLocker guard(m_geometryMutex);
    return m_sceneObjects;
}

void GeoObject::setAccurateRendering(bool accurate)
{
    ThreadAwareLocker guard(m_geometryMutex);
    m_accurateRendering = accurate;
}

void GeoObject::destroy()
{
    deleteLater();
}

void GeoObject::onSceneObjectAttached(SceneGLObject* object)
{
    if (isWarpGrid() && !isDisplayable())
        object->setHidden(true);
}

} // namespace OV2
