#include "src/appearance/textureappearancebackend.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cstring>

namespace OV2 {

namespace {

constexpr const char* kTextureBackendUnit = "src/appearance/textureappearancebackend";
constexpr std::size_t stride = 2 * sizeof(Coordinates);

} // namespace

void TextureAppearanceBackend::buildVertices()
{
    const std::vector<Coordinates>& positions = m_geometry->vertices();
    // Only warp grids carry texture coordinates; any other shape is refused
    // here (and drawn with coordinate 0) rather than ending the program.
    static const std::vector<Coordinates> none;
    const bool grid = m_geometry->isWarpGrid();
    ov_verify(grid, OV_CHECK_MSG("src/appearance/textureappearancebackend", QStringLiteral("Texture look on a shape without texture coordinates")));
    const std::vector<Coordinates>& uv = grid ? m_geometry->textureCoordinates() : none;
    m_vertexCount = static_cast<std::uint32_t>(positions.size());
    m_vertexData.assign(positions.size() * stride, 0);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        unsigned char* vertex = m_vertexData.data() + i * stride;
        std::memcpy(vertex, &positions[i], sizeof(Coordinates));
        if (i < uv.size())
            std::memcpy(vertex + sizeof(Coordinates), &uv[i], sizeof(Coordinates));
    }
}

void TextureAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    buildVertices();
    const GeoObject::Triangles& triangles = m_geometry->triangles();
    m_storedIndexCount = static_cast<int>(triangles.size());
    m_triangles = triangles;

    uploadBuffers(f, triangles);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                             reinterpret_cast<const void*>(sizeof(Coordinates)));
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindVertexArray(0);
}

void TextureAppearanceBackend::updateVertexRange(int, int)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    // A changed vertex count needs new buffers, not a copy into the old ones.
    if (m_geometry->vertices().size() != m_vertexCount) {
        lock.release();
        reinitialize();
        return;
    }
    buildVertices();
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kTextureBackendUnit, __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    f->glBindVertexArray(m_vertexArrayName);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBufferName);
    f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_vertexData.size()), m_vertexData.data());
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindVertexArray(0);
}

VertexLayout TextureAppearanceBackend::vertexLayout() const
{
    return {0, stride, m_vertexCount};
}

} // namespace OV2
