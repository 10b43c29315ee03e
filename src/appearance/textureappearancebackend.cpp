#include "src/appearance/textureappearancebackend.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>
#include <cstring>

namespace OV2 {

namespace {

constexpr const char* kTextureBackendUnit = "src/appearance/textureappearancebackend";
constexpr std::size_t stride = 2 * sizeof(Coordinates);

// How far (canvas units for positions, unit texture coordinates) a vertex
// may lie from the affine map of the grid's corners and still count as on
// it: a thousandth of a pixel of a 4K canvas.
constexpr float kFlatTolerance = 1e-6f;

bool near(const Coordinates& a, const Coordinates& b)
{
    return std::abs(a.x - b.x) <= kFlatTolerance && std::abs(a.y - b.y) <= kFlatTolerance;
}

// Whether every vertex of a columns x rows grid lies where the affine map of
// its first, last-in-row and last-in-column vertices puts it.
bool affineGrid(const std::vector<Coordinates>& v, unsigned columns, unsigned rows)
{
    if (columns < 2 || rows < 2 || v.size() != std::size_t(columns) * rows)
        return false;
    const Coordinates origin = v[0];
    const Coordinates across = v[columns - 1] - origin;
    const Coordinates down = v[std::size_t(rows - 1) * columns] - origin;
    for (unsigned i = 0; i < rows; ++i) {
        const float t = float(i) / float(rows - 1);
        for (unsigned j = 0; j < columns; ++j) {
            const float u = float(j) / float(columns - 1);
            if (!near(v[std::size_t(i) * columns + j], origin + across * u + down * t))
                return false;
        }
    }
    return true;
}

} // namespace

GeoObject::Triangles TextureAppearanceBackend::drawnTriangles(const GeoObject& geometry)
{
    const auto* grid = dynamic_cast<const BilinearPatch*>(&geometry);
    if (grid) {
        const unsigned columns = grid->vertexColumns(), rows = grid->vertexRows();
        if (columns > 2 || rows > 2) {
            if (affineGrid(grid->vertices(), columns, rows) && affineGrid(grid->textureCoordinates(), columns, rows)) {
                // The grid's corners, in the order of its own cells' triangles.
                const std::uint32_t a = 0, b = columns - 1, c = rows * columns - 1, d = (rows - 1) * columns;
                return {a, b, c, a, c, d};
            }
        }
    }
    return geometry.triangles();
}

void TextureAppearanceBackend::buildVertices()
{
    const std::vector<Coordinates>& positions = m_geometry->vertices();
    // Only warp grids carry texture coordinates; any other shape is refused
    // here (and drawn with coordinate 0) rather than ending the program.
    static const std::vector<Coordinates> none;
    const bool grid = m_geometry->isWarpGrid();
    ov_verify(grid, OV_CHECK_MSG("src/appearance/textureappearancebackend", QStringLiteral("Texture look on a shape without texture coordinates")));
    const std::vector<Coordinates>& uv = grid ? m_geometry->textureCoordinates() : none;
    m_shapeVertexCount = positions.size();
    const auto put = [&](std::size_t slot, std::size_t i) {
        unsigned char* vertex = m_vertexData.data() + slot * stride;
        if (i < positions.size())
            std::memcpy(vertex, &positions[i], sizeof(Coordinates));
        if (i < uv.size())
            std::memcpy(vertex + sizeof(Coordinates), &uv[i], sizeof(Coordinates));
    };
    // A flat grid's two corner triangles read four of its vertices: the
    // copy holds those four, in the order the triangles first name them.
    const bool corners = m_drawn.size() == 6 && m_drawn != m_geometry->triangles();
    if (corners) {
        const std::uint32_t picked[4] = {m_drawn[0], m_drawn[1], m_drawn[2], m_drawn[5]};
        m_vertexCount = 4;
        m_vertexData.assign(4 * stride, 0);
        for (std::size_t k = 0; k < 4; ++k)
            put(k, picked[k]);
        m_triangles = {0, 1, 2, 0, 2, 3};
        return;
    }
    m_vertexCount = static_cast<std::uint32_t>(positions.size());
    m_vertexData.assign(positions.size() * stride, 0);
    for (std::size_t i = 0; i < positions.size(); ++i)
        put(i, i);
    m_triangles = m_drawn;
}

void TextureAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    m_drawn = drawnTriangles(*m_geometry);
    buildVertices();
    uploadBuffers(f, m_triangles);
    // Position, then texture coordinate.
    setFloatAttributes(int(stride), {2, 2});
}

void TextureAppearanceBackend::updateVertexRange(int, int)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    // A changed vertex count needs new buffers, not a copy into the old ones;
    // a grid that became flat or stopped being so draws other triangles.
    if (m_geometry->vertices().size() != m_shapeVertexCount || drawnTriangles(*m_geometry) != m_drawn) {
        lock.release();
        reinitialize();
        return;
    }
    buildVertices();
    writeVertexBuffer(kTextureBackendUnit, __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_vertexData.size()), m_vertexData.data());
    });
}

VertexLayout TextureAppearanceBackend::vertexLayout() const
{
    return {0, stride, m_vertexCount};
}

} // namespace OV2
