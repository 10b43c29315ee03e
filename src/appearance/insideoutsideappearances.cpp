/*
 * Turns an outline into fan or band vertex buffers and rewrites the touched part when the outline
 * is edited. readEdgeList() doubles the samples with midpoints, the subclass's rings(),
 * triangles() and fillRange() decide how that list becomes vertices and indices, and the base
 * uploads the result. m_edgeCount ties the steps together: it sizes the buffers at initialisation,
 * and an update that finds another sample count starts over. For the inside look the vertex count
 * also goes to the shader as a uniform.
 */
#include "src/appearance/insideoutsideappearances.h"

#include "src/core/base/glcontextguard.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {

struct EdgeVertex
{
    Coordinates position;
    Coordinates smooth;
};
// fillRange() casts the byte buffer to this struct, so its size must equal the stride: two pairs
// of floats, 16 bytes.
static_assert(sizeof(EdgeVertex) == EdgeListBackend::kStride, "edge-list vertex layout");

// % keeps the sign of i in C++, hence the added n: -1 with n = 8 stays -1, then becomes 7. n must
// not be zero.
int wrappedOutlineIndex(int i, int n)
{
    return ((i % n) + n) % n;
}

} // namespace

void EdgeListBackend::readEdgeList()
{
    const std::vector<Coordinates>& samples = outlineVertices();
    m_samples = samples;
    const int P = int(samples.size());
    m_edgeCount = 2 * P;
    m_edges.resize(std::size_t(m_edgeCount));
    for (int k = 0; k < P; ++k) {
        // Four samples give eight entries; entry 7 is the midpoint of samples 3 and 0, which
        // closes the outline.
        m_edges[2 * k] = samples[k];
        m_edges[2 * k + 1] = (samples[k] + samples[(k + 1) % P]) * 0.5f;
    }
}

void EdgeListBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    readEdgeList();
    const int M = m_edgeCount;
    // A single ring needs one more vertex for the centre, so M = 8 gives 9 vertices, or 16 with
    // two rings. An empty outline gives none.
    m_vertexCount = std::uint32_t(rings() == 1 ? (M > 0 ? M + 1 : 0) : 2 * M);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    const std::vector<std::uint32_t> tris = M > 0 ? triangles(M) : std::vector<std::uint32_t>();
    if (M > 0)
        fillRange(0, M);
    uploadBuffers(f, tris);
    setFloatAttributes(kStride, {2, 2});
}

void EdgeListBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    if (int(outlineVertices().size()) * 2 != m_edgeCount) {
        reinitialize();
        return;
    }
    // Copied first, because readEdgeList() overwrites m_samples and the comparison below needs the
    // old ones.
    const std::vector<Coordinates> before = m_samples;
    readEdgeList();
    const int M = m_edgeCount;
    if (M == 0)
        return;
    // An equal first and last stands for the whole outline.
    if (first == last || changedOutside(before, m_samples, first, last)) {
        first = 0;
        last = M / 2;
    }
    // The midpoint before the range moves with its first sample.
    const int a = 2 * first - 1;
    // Samples [2, 3) give entries [3, 6): midpoint 1-2, sample 2, midpoint 2-3. With first = 0 the
    // range starts at -1, which fillRange() wraps to the last midpoint.
    const int b = 2 * last;
    fillRange(a, b);
    writeVertexBuffer("src/appearance/insideoutsideappearances", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        for (int r = 0; r < rings(); ++r)
            uploadRingSpan(f, std::uint32_t(r * M), M, a, b);
        uploadExtra(f);
    });
}

std::vector<std::uint32_t> InsideAppearanceBackend::triangles(int M) const
{
    std::vector<std::uint32_t> t;
    t.reserve(std::size_t(3 * M));
    // Index M is the centre. With M = 8 the last triangle is (7, 0, 8), closing the fan.
    for (int u = 0; u < M; ++u)
        t.insert(t.end(), {std::uint32_t(u), std::uint32_t((u + 1) % M), std::uint32_t(M)});
    return t;
}

void InsideAppearanceBackend::fillRange(int first, int last)
{
    const int M = m_edgeCount;
    // A longer range would visit some entries twice, and two threads could then write the same
    // vertex at once.
    if (last - first > M) {
        first = 0;
        last = M;
    }
    auto* v = reinterpret_cast<EdgeVertex*>(m_vertexData.data());
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int i = first; i < last; ++i) {
        const int e = wrappedOutlineIndex(i, M);
        v[e].position = m_edges[e];
        v[e].smooth = Coordinates(0.0f, float(e % 2));
    }
    // The centre follows the centroid on every fill.
    v[M].position = m_geometry->centroid();
    v[M].smooth = Coordinates(1.0f, 1.0f);
}

void InsideAppearanceBackend::uploadExtra(QOpenGLFunctions_3_3_Core* f)
{
    // The centre lies behind the ring at index M, so a ring span does not cover it although each
    // fill rewrites it.
    const std::size_t offset = std::size_t(m_edgeCount) * kStride;
    f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(kStride), m_vertexData.data() + offset);
}

void InsideAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    EdgeListBackend::initializeBuffers(f);
    // Emitted once the base has set m_vertexCount, which the connected slot reads.
    emit verticesCountChanged();
}

std::vector<std::uint32_t> OutsideAppearanceBackend::triangles(int M) const
{
    std::vector<std::uint32_t> t;
    t.reserve(std::size_t(6 * M));
    for (int i = 0; i < M; ++i)
        appendRingBandQuad(t, M, i);
    return t;
}

void OutsideAppearanceBackend::fillRange(int first, int last)
{
    const int M = m_edgeCount;
    if (last - first > M) {
        first = 0;
        last = M;
    }
    auto* v = reinterpret_cast<EdgeVertex*>(m_vertexData.data());
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int i = first; i < last; ++i) {
        const int e = wrappedOutlineIndex(i, M);
        for (int r = 0; r < 2; ++r) {
            // Both rings get the same position and differ in smooth.x alone. With M = 8, entry 3
            // fills vertices 3 and 11.
            v[r * M + e].position = m_edges[e];
            v[r * M + e].smooth = Coordinates(float(r), float(e & 1));
        }
    }
}

InsideAppearance::InsideAppearance() : NamedLook("inside", GLAppearanceBackend::Inside)
{
    connect(this, &GLAppearance::backendInitialized, this, [this] {
        if (auto* b = dynamic_cast<InsideAppearanceBackend*>(backend()))
            connect(b, &InsideAppearanceBackend::verticesCountChanged, this, [this] {
                if (GLAppearanceBackend* b = backend())
                    setUniform("verticesNumber", int(b->vertexCount()));
            });
    });
}

std::unique_ptr<GLAppearanceBackend> InsideAppearance::createBackend()
{
    return std::make_unique<InsideAppearanceBackend>(geometry());
}

void InsideAppearance::updateGeometryUniforms()
{
    if (GLAppearanceBackend* b = backend())
        setUniform("verticesNumber", int(b->vertexCount()));
}

OutsideAppearance::OutsideAppearance() : NamedLook("outside", GLAppearanceBackend::Outside) {}

std::unique_ptr<GLAppearanceBackend> OutsideAppearance::createBackend()
{
    return std::make_unique<OutsideAppearanceBackend>(geometry());
}

} // namespace OV2
