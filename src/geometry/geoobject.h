#pragma once

// Base of the drawable geometries (curves and warp grids): the tessellated
// vertices and triangles the appearances draw, the centroid, and the scene
// objects that show the geometry. Lives on the "Graphics Thread"; its own
// geometry lock guards the lists that the render tree walks.

#include "src/core/ids.h"
#include "src/core/threadawarelocker.h"
#include "src/core/threadawaremutex.h"

#include <QObject>

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace OV2 {

class SceneGLObject;

class GeoObject : public QObject
{
    Q_OBJECT

public:
    explicit GeoObject(QObject* parent = nullptr);
    ~GeoObject() override;

    GeoObjectID id() const { return m_id; }
    void setId(GeoObjectID id) { m_id = id; }

    // Takes the geometry lock (re-entrant on the holding thread).
    ThreadAwareLocker lock() { return ThreadAwareLocker(m_geometryMutex); }

    // Replaces the tessellation and recomputes the centroid (mean of the
    // vertices); attached scene objects re-send it to their appearances.
    void setTessellation(std::vector<glm::vec2> vertices, std::vector<std::uint32_t> triangles);
    const std::vector<glm::vec2>& vertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& triangles() const { return m_triangles; }
    glm::vec2 centroid() const { return m_centroid; }

    // A warp grid answers true; the scene object then marks the group's clip
    // region with it and follows its displayable state.
    virtual bool isWarpGrid() const { return false; }
    // A warp grid whose outline is not convex is not displayable.
    virtual bool isDisplayable() const { return true; }

    void attachSceneObject(SceneGLObject* object);
    void detachSceneObject(SceneGLObject* object);
    std::vector<SceneGLObject*> sceneObjects();

    bool accurateRendering() const { return m_accurateRendering; }
    void setAccurateRendering(bool accurate);

    // Schedules the deletion on the object's own thread.
    virtual void destroy();

protected:
    // Runs after a scene object is attached; a warp grid hides it while it
    // is not displayable.
    virtual void onSceneObjectAttached(SceneGLObject* object);

private:
    GeoObjectID m_id;
    ThreadAwareMutex m_geometryMutex;
    std::vector<glm::vec2> m_vertices;
    std::vector<std::uint32_t> m_triangles;
    glm::vec2 m_centroid{0.0f, 0.0f};
    std::vector<SceneGLObject*> m_sceneObjects;
    bool m_accurateRendering = false;
};

} // namespace OV2
