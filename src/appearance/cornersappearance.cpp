/*
 * Fills a fan of triangles whose outline vertices hold their position and eight control points,
 * four for the Bezier segment on either side of the nearest Bezier point. initializeBuffers
 * gathers the control points before it calls fillRange, which does nothing without them;
 * updateVertexRange refreshes them and refills the samples around a change. Translation, rotation
 * and scaling work on the control points in place. The last vertex is the fan's centre, at the
 * centroid. A shape that is not a curve ends with zero vertices, and the later updates then return
 * at once.
 */
#include "src/appearance/cornersappearance.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>

namespace OV2 {

namespace {

struct CornersVertex
{
    Coordinates position;
    Coordinates left[4];
    Coordinates right[4];
    float smoothValue;
    float bezierParametricT;
};
static_assert(sizeof(CornersVertex) == CornersAppearanceBackend::kStride, "corners vertex layout");

// The control points follow the 8 bytes of position: left[0..3] at bytes 8 to 32 and right[0..3]
// at 40 to 64, one two-float attribute each.
constexpr std::uint64_t kControlOffset = 8;
constexpr int kControlAttributes = 8;

} // namespace

void CornersAppearanceBackend::fillRange(int first, int last, bool fullBuild)
{
    const std::vector<Coordinates>& samples = outlineVertices();
    const int C = int(samples.size());
    const int m = curveResolution();
    const int B = int(m_controlPoints.size() / 3);
    if (C == 0 || B == 0)
        return;
    auto* v = reinterpret_cast<CornersVertex*>(m_vertexData.data());
    // These fields depend on the index alone, so partial fills leave them as they are. With m =
    // 10, sample 13 gets the parameter 0.3; the centre gets fixed values.
    if (fullBuild) {
        std::fill(m_vertexData.begin(), m_vertexData.end(), 0);
        for (int i = 0; i < C; ++i)
            v[i].bezierParametricT = float(i % m) / float(m);
        v[C].smoothValue = 1.0f;
        v[C].bezierParametricT = 0.5f;
    }
    // The centre follows the centroid on every fill, as a rebuild has it.
    v[C].position = m_geometry->centroid();
    // A longer span would visit a sample twice, and could let two threads write the same vertex.
    if (last - first > C) {
        first = 0;
        last = C;
    }
    const int raw = 3 * B;
    const std::vector<Coordinates>& cp = m_controlPoints;
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int i = first; i < last; ++i) {
        const int s = ((i % C) + C) % C;
        const int k = s / m;
        // The nearest Bezier point ends segment k from its middle on.
        const bool end = float(s % m) / float(m) >= 0.5f;
        // With m = 10, sample 13 is at 0.3 of segment 1, nearest to its start, and takes segments
        // 0 and 1; sample 17 is at 0.7 and takes 1 and 2. Both ends of the outline wrap to the
        // other.
        const int left = end ? k : (k == 0 ? B - 1 : k - 1);
        const int right = end ? (k == B - 1 ? 0 : k + 1) : k;
        CornersVertex& out = v[s];
        out.position = samples[std::size_t(s)];
        for (int c = 0; c < 4; ++c) {
            // Three points are stored per segment and the fourth is the next segment's first, so
            // the last one wraps: with B = 4, segment 3 reads points 9, 10, 11 and 0.
            out.left[c] = cp[std::size_t((3 * left + c) % raw)];
            out.right[c] = cp[std::size_t((3 * right + c) % raw)];
        }
    }
}

void CornersAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    // The cuts follow Bezier segments, which only curves have.
    const Curve* curve = curveOrReport("CornersAppearanceBackend::initializeBuffers Not a curve: the look draws nothing");
    m_controlPoints.clear();
    std::vector<std::uint32_t> triangles;
    if (curve) {
        for (const Curve::CubicBezierPoint& p : curve->cubicBezierPoints())
            m_controlPoints.push_back(p.coordinates);
    }
    const int C = curve ? int(outlineVertices().size()) : 0;
    // A fan from the centre: a polygon's own triangulation has ears along
    // straight edges that collapse, and so leave holes, once the corners
    // move onto their cuts.
    for (int i = 0; i < C; ++i)
        triangles.insert(triangles.end(), {std::uint32_t(i), std::uint32_t((i + 1) % C), std::uint32_t(C)});
    m_samples = curve ? outlineVertices() : std::vector<Coordinates>();
    // One more than the samples, for the centre at index C: 40 samples give 41 vertices, and the
    // fan closes with triangle (39, 0, 40).
    m_vertexCount = C > 0 ? std::uint32_t(C + 1) : 0;
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    if (C > 0)
        fillRange(0, C, true);
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1});
}

void CornersAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context || m_vertexCount == 0)
        return;
    auto lock = m_geometry->lock();
    const auto* curve = qobject_cast<const Curve*>(m_geometry);
    const int C = int(outlineVertices().size());
    // Another sample count is another topology.
    if (!curve || C + 1 != int(m_vertexCount) || int(curve->cubicBezierPoints().size()) != int(m_controlPoints.size())) {
        reinitialize();
        return;
    }
    std::vector<Coordinates> controls;
    for (const Curve::CubicBezierPoint& p : curve->cubicBezierPoints())
        controls.push_back(p.coordinates);
    m_controlPoints = std::move(controls);
    const int m = curveResolution();
    // The old samples are moved out before the member is refilled, so that the comparison below
    // has both states.
    const std::vector<Coordinates> before = std::move(m_samples);
    m_samples = outlineVertices();
    if (first == last || changedOutside(before, m_samples, first, last)) {
        first = 0;
        last = C;
    }
    // A vertex reads the segments on both sides of its nearest Bezier
    // point: half a segment either way.
    const int a = first - m / 2;
    // With m = 10, the range [20, 30) grows to [15, 35): samples 15 to 19 are nearest to the
    // Bezier point at 20, and samples 30 to 34 to the one at 30.
    const int b = last + m / 2;
    fillRange(a, b, false);
    writeVertexBuffer("src/appearance/cornersappearance", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        uploadRingSpan(f, 0, C, a, b);
        // fillRange has rewritten the centre's position. It lies behind the ring at index C, so it
        // is uploaded as a span of its own.
        uploadRingSpan(f, std::uint32_t(C), 1, 0, 1);
    });
}

// The centre vertex carries no control points: it keeps its zeros.
void CornersAppearanceBackend::onTranslated(const Coordinates& delta)
{
    // Without vertices, the m_vertexCount - 1 passed below would no longer be a count.
    if (m_vertexCount == 0)
        return;
    for (int c = 0; c < kControlAttributes; ++c)
        translateAttribute(kControlOffset + 8 * std::uint64_t(c), kStride, m_vertexCount - 1, delta);
}

void CornersAppearanceBackend::onRotated(const Coordinates& centre, float angle)
{
    if (m_vertexCount == 0)
        return;
    // Control points are positions, so they turn about the centre, unlike normals, which turn as
    // directions.
    for (int c = 0; c < kControlAttributes; ++c)
        rotateAttribute(kControlOffset + 8 * std::uint64_t(c), kStride, m_vertexCount - 1, centre, angle);
}

void CornersAppearanceBackend::onScaled(const Coordinates& centre, float sx, float sy, float angle)
{
    if (m_vertexCount == 0)
        return;
    for (int c = 0; c < kControlAttributes; ++c)
        scaleAttribute(kControlOffset + 8 * std::uint64_t(c), kStride, m_vertexCount - 1, centre, sx, sy, angle);
}

CornersAppearance::CornersAppearance() : NamedLook("corners", GLAppearanceBackend::Corners) {}

std::unique_ptr<GLAppearanceBackend> CornersAppearance::createBackend()
{
    return std::make_unique<CornersAppearanceBackend>(geometry());
}

} // namespace OV2
