/*
 * Builds and updates a band of two vertex rings along a shape's outline, alike but for vid, in
 * which each vertex also carries the position, normal and sinth of a partner point.
 * initializeBuffers() and updateVertexRange() copy the outline into m_points, m_normals and
 * m_sinth, and fillRange() writes vertices from those copies, so they must be current before it
 * runs. The backend subclass chooses the partner, the quads drawn and how far back a moved point
 * is felt. Moves, turns and scalings edit the partner fields in place instead of refilling the
 * rings.
 */
#include "src/appearance/slidingbandappearances.h"

#include "src/appearance/borderappearance.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {

// Eleven floats, 44 bytes. The in-place transforms address nextVertex at byte 12, normal at 20 and
// nextNormal at 28, so a change of field order must reach them and the attribute sizes in
// initializeBuffers().
struct SlidingVertex
{
    Coordinates position;
    float vid;
    Coordinates nextVertex;
    Coordinates normal;
    Coordinates nextNormal;
    float sinth;
    float nextSinth;
};
static_assert(sizeof(SlidingVertex) == SlidingBandBackend::kStride, "sliding band vertex layout");

// Adds n after the first remainder because C++ gives a negative one for negative i: wrapped(-1,
// 96) is 95. n must be above zero.
int wrapped(int i, int n)
{
    return ((i % n) + n) % n;
}

} // namespace

// With j = 37, sample 5 of segment 1, this gives 3 * 32 - 5 = 91, sample 27 of segment 2. Past the
// last segment it wraps to the start of the outline.
int StrokesAppearanceBackend::partner(int j, int points) const
{
    const int S = 32;
    return wrapped((j / S + 2) * S - j % S, points);
}

// Keeps only quads with both ends at samples 2 to 30 of a segment, which leaves a gap between
// dashes. Reads m_vertexCount, so that must be set first.
bool StrokesAppearanceBackend::drawsQuad(int j) const
{
    const int N = int(m_vertexCount / 2);
    const int a = j % 32, b = ((j + 1) % N) % 32;
    return a > 1 && a < 31 && b > 1 && b < 31;
}

void SlidingBandBackend::fillRange(int first, int last)
{
    const int N = int(m_points.size());
    if (N == 0 || last <= first)
        return;
    // Beyond one full turn a point would be visited twice, possibly by two threads at once in the
    // parallel loop.
    if (last - first > N) {
        first = 0;
        last = N;
    }
    auto* v = reinterpret_cast<SlidingVertex*>(m_vertexData.data());
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int i = first; i < last; ++i) {
        const int j = wrapped(i, N);
        const int p = partner(j, N);
        for (int r = 0; r < 2; ++r) {
            SlidingVertex& s = v[r * N + j];
            s.position = m_points[j];
            s.vid = float(r * N + j);
            s.normal = m_normals[j];
            s.sinth = m_sinth[j];
            s.nextVertex = m_points[p];
            s.nextNormal = m_normals[p];
            s.nextSinth = m_sinth[p];
        }
    }
}

void SlidingBandBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    const bool curve = curveOrReport("SlidingBandBackend::initializeBuffers Not a curve: the look draws nothing");
    m_points = curve ? outlineVertices() : std::vector<Coordinates>();
    const std::vector<Coordinates>& normals = curve ? outlineNormals() : m_points;
    const int N = int(m_points.size());
    m_normals.assign(N, Coordinates(0.0f, 0.0f));
    m_sinth.assign(N, 1.0f);
    for (int j = 0; j < N && !normals.empty(); ++j) {
        m_normals[j] = normals[j % normals.size()];
        m_sinth[j] = outlineSinTheta(m_points[j], m_points[(j + 1) % N], m_normals[j]);
    }
    m_vertexCount = std::uint32_t(2 * N);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    fillRange(0, N);
    std::vector<std::uint32_t> triangles;
    for (int j = 0; j < N; ++j) {
        if (!drawsQuad(j))
            continue;
        appendRingBandQuad(triangles, N, j);
    }
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 1, 2, 2, 2, 1, 1});
    vertCountUpdated();
}

void SlidingBandBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context || m_vertexCount == 0)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& points = outlineVertices();
    if (int(points.size()) * 2 != int(m_vertexCount)) {
        reinitialize();
        return;
    }
    const std::vector<Coordinates>& normals = outlineNormals();
    const int N = int(points.size());
    // An empty range stands for the whole outline, and so does a change found outside the range
    // given.
    if (first == last || changedOutside(m_points, points, first - 1, last + 1)
        || changedOutside(m_normals, normals, first - 1, last + 1)) {
        first = 0;
        last = N;
    }
    m_points = points;
    // Own data of the range and of the point before it (its sinth reads the
    // first moved point), and the next fields of every vertex whose partner
    // lies there.
    if (normals.empty())
        return;
    const int a = first - 1;
    const int b = last + 1;
    // Normals and sinth are read again whole: a transform since the last
    // build has turned them in the shape.
    for (int j = 0; j < N; ++j)
        m_normals[j] = normals[j % normals.size()];
    for (int j = 0; j < N; ++j)
        m_sinth[j] = outlineSinTheta(m_points[j], m_points[(j + 1) % N], m_normals[j]);
    // For strokes the reach is 64: moving point 40 of 128 gives a = 39, b = 42 and from = -25, so
    // points 103 to 127 and 0 to 41 are rewritten in both rings.
    const int from = a - partnerReach();
    fillRange(from, b);
    writeVertexBuffer("src/appearance/slidingbandappearances", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        // A span longer than the ring uploads each ring once.
        uploadRingSpan(f, 0, N, from, b);
        uploadRingSpan(f, std::uint32_t(N), N, from, b);
    });
    vertCountUpdated();
}

void SlidingBandBackend::onTranslated(const Coordinates& delta)
{
    translateAttribute(12, kStride, m_vertexCount, delta);
}

// The partner's position turns about the centre, while both normals are directions and turn by the
// angle alone.
void SlidingBandBackend::onRotated(const Coordinates& centre, float angle)
{
    rotateAttribute(12, kStride, m_vertexCount, centre, angle);
    rotateDirections(20, kStride, m_vertexCount, angle);
    rotateDirections(28, kStride, m_vertexCount, angle);
}

void SlidingBandBackend::onScaled(const Coordinates& centre, float sx, float sy, float angle)
{
    scaleAttribute(12, kStride, m_vertexCount, centre, sx, sy, angle);
}

WireFrameAppearance::WireFrameAppearance() : WaveStrokeLook("wireFrame", GLAppearanceBackend::WireFrame)
{
    followVertCount<WireFrameAppearanceBackend>();
}

std::unique_ptr<GLAppearanceBackend> WireFrameAppearance::createBackend()
{
    return std::make_unique<WireFrameAppearanceBackend>(geometry());
}

StrokesAppearance::StrokesAppearance() : WaveStrokeLook("strokes", GLAppearanceBackend::Strokes)
{
    followVertCount<StrokesAppearanceBackend>();
}

std::unique_ptr<GLAppearanceBackend> StrokesAppearance::createBackend()
{
    return std::make_unique<StrokesAppearanceBackend>(geometry());
}

} // namespace OV2
