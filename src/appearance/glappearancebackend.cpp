#include "src/appearance/glappearancebackend.h"

#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

GLAppearanceBackend::GLAppearanceBackend(GeoObject* geometry, int typeId) : m_geometry(geometry), m_typeId(typeId) {}

GLAppearanceBackend::~GLAppearanceBackend() = default;

GeoObjectID GLAppearanceBackend::geoObjectID() const
{
    return m_geometry ? m_geometry->id() : GeoObjectID();
}

void GLAppearanceBackend::initializeGL(QOpenGLFunctions_3_3_Core* f)
{
    if (isInitialized() || !m_geometry)
        return;
    auto guard = m_geometry->lock();
    const auto& vertices = m_geometry->vertices();
    const auto& triangles = m_geometry->triangles();
    f->glGenVertexArrays(1, &m_vertexArray);
    f->glGenBuffers(1, &m_vertexBuffer);
    f->glGenBuffers(1, &m_indexBuffer);
    f->glBindVertexArray(m_vertexArray);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(glm::vec2)), vertices.data(), GL_STATIC_DRAW);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(std::uint32_t)), triangles.data(),
                    GL_STATIC_DRAW);
    f->glBindVertexArray(0);
    m_indexCount = static_cast<int>(triangles.size());
}

void GLAppearanceBackend::freeGL(QOpenGLFunctions_3_3_Core* f)
{
    if (!isInitialized())
        return;
    f->glDeleteVertexArrays(1, &m_vertexArray);
    f->glDeleteBuffers(1, &m_vertexBuffer);
    f->glDeleteBuffers(1, &m_indexBuffer);
    m_vertexArray = m_vertexBuffer = m_indexBuffer = 0;
    m_indexCount = 0;
}

} // namespace OV2
