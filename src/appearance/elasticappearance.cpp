/*
 * Builds the vertex blocks of a band along a curve's outline, together with the strings that tie
 * its Bezier points to their anchors, and carries the motion's phase over a change of speed. A
 * Bezier segment owns one block of 2 * curveResolution() + 3 entries. initializeBuffers lays out
 * the blocks and their triangles, and updateVertexRange rebuilds whole blocks around a change. The
 * copied points and normals are both the source for building entries and the earlier state for
 * that comparison. The backend signals its rotate radius and the look uploads it.
 */
#include "src/appearance/elasticappearance.h"

#include "src/appearance/borderappearance.h"
#include "src/appearance/lookclock.h"
#include "src/appearance/structureappearances.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>
#include <cstring>

namespace OV2 {

namespace {

struct ElasticVertex
{
    Coordinates position;
    Coordinates prevPosition;
    Coordinates nextPosition;
    Coordinates normal;
    float sinth;
    float flags; // the bits of an int, read back with floatBitsToInt
};
static_assert(sizeof(ElasticVertex) == ElasticAppearanceBackend::kStride, "elastic vertex layout");

int wrappedElasticIndex(int i, int n)
{
    return ((i % n) + n) % n;
}

} // namespace

// Positions 0 to 4 are the five entries at the segment's Bezier point; after them a point has an
// odd and an even entry. So l = 2 gives 1 | 2 | 4 = 7, l = 5 gives Inner (4) and l = 6 gives Inner
// | Outline (12).
int ElasticAppearanceBackend::flagsAt(int l)
{
    switch (l) {
    case 0:
        return Outer | Inner;
    case 1:
        return Inner | Outline;
    case 2:
        return Outer | Bis | Inner;
    case 3:
        return Outer;
    case 4:
        return Outer | Bis;
    default:
        return l % 2 == 1 ? Inner : Inner | Outline;
    }
}

void ElasticAppearanceBackend::updateRotateRadius()
{
    float sum = 0.0f;
    int count = 0;
    if (const auto* curve = qobject_cast<const Curve*>(m_geometry)) {
        const Coordinates c = curve->centroid();
        for (const Curve::CubicBezierPoint& h : curve->cubicBezierPoints()) {
            sum += std::hypot(h.coordinates.x - c.x, h.coordinates.y - c.y);
            ++count;
        }
    }
    // Distances of 80 and 160 average 120 and give 15. Without a curve or control points the
    // radius is 0, which also avoids a division by zero. The signal goes out even when the value
    // is the same.
    m_rotateRadius = count ? 0.125f * sum / float(count) : 0.0f;
    emit rotateRadiusChanged();
}

void ElasticAppearanceBackend::buildVertices(int first, int last)
{
    const int n = int(m_points.size());
    const int S = curveResolution();
    const int block = blockSize();
    const int V = int(m_vertexCount);
    if (n == 0 || V == 0 || last <= first)
        return;
    if (last - first > V) {
        first = 0;
        last = V;
    }
    const int normals = int(m_normals.size());
    auto* v = reinterpret_cast<ElasticVertex*>(m_vertexData.data());
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int k = first; k < last; ++k) {
        const int e = wrappedElasticIndex(k, V);
        const int q = e / block, l = e % block;
        // The entry's own point, and the point whose data it carries (the
        // one before it for the inner-only vertices).
        const int own = (S * q + (l <= 4 ? 0 : (l - 3) / 2)) % n;
        // With S = 10, block 1 and l = 7, own is 10 + 2 = 12 but m is 10 + 1 = 11; for l = 8 both
        // are 12.
        const int m = (S * q + std::max(l - 4, 0) / 2) % n;
        const Coordinates normal = normals ? m_normals[std::size_t(m % normals)] : Coordinates(0.0f, 0.0f);
        ElasticVertex& out = v[e];
        out.position = m_points[std::size_t(own)];
        // The neighbours are two points away, and adding 2 * n keeps the left operand of % from
        // going negative even when there is a single point.
        out.prevPosition = m_points[std::size_t((m - 2 + 2 * n) % n)];
        out.nextPosition = m_points[std::size_t((m + 2) % n)];
        out.normal = normal;
        out.sinth = outlineSinTheta(m_points[std::size_t(m)], m_points[std::size_t((m + 1) % n)], normal);
        const std::int32_t flags = flagsAt(l);
        // Copies the integer's bits unchanged. A plain assignment would convert the value, and
        // floatBitsToInt would then read other bits.
        std::memcpy(&out.flags, &flags, sizeof(flags));
    }
}

void ElasticAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    // The band pushes along outline normals of Bezier segments, which only
    // curves have.
    const bool curve = curveOrReport("ElasticAppearanceBackend::initializeBuffers Not a curve: the look draws nothing");
    m_points = curve ? outlineVertices() : std::vector<Coordinates>();
    m_normals = curve ? outlineNormals() : std::vector<Coordinates>();
    const int n = int(m_points.size());
    const int S = curveResolution();
    const int block = blockSize();
    // Two entries per point and three more per segment: 40 points with S = 10 give 80 + 12 = 92,
    // which is four blocks of 23.
    const int V = n > 0 ? 2 * n + 3 * (n / S) : 0;
    m_vertexCount = std::uint32_t(V);
    m_vertexData.assign(std::size_t(V) * kStride, 0);
    buildVertices(0, V);
    std::vector<std::uint32_t> triangles;
    // There is one triangle per entry: with S = 10 a block has 5 at its head and 2 for each of the
    // 9 pairs after it, 23 in all.
    triangles.reserve(std::size_t(3 * V));
    auto add = [&](int a, int b, int c) {
        triangles.insert(triangles.end(), {std::uint32_t(a), std::uint32_t(b), std::uint32_t(c)});
    };
    for (int w = 0; w < V;) {
        if (w % block == 0) {
            const int B = w;
            // The string quad between the anchors and the joints, the joint,
            // then the band from the first point to the second.
            add(B + 3, B + 4, B);
            add(B, B + 2, B + 4);
            add(B, B + 1, B + 2);
            add(B, B + 5, B + 1);
            add(B + 1, B + 5, B + 6);
            // Steps over the five entries at the Bezier point, so that w then walks the pairs at
            // odd block positions.
            w += 5;
        } else {
            // A pair links to the pair after it, except the last of a block. With V = 92 the final
            // one is w = 90, whose triangles (90, 2, 91) and (91, 2, 1) close the band at block 0.
            if ((w + 2) % block != 0) {
                add(w, w + 2, w + 1);
                add(w + 1, w + 2, w + 3);
            } else {
                // The segment's last pair joins the next block's first point.
                add(w, (w + 4) % V, (w + 1) % V);
                add((w + 1) % V, (w + 4) % V, (w + 3) % V);
            }
            w += 2;
        }
    }
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 2, 2, 2, 1, 1});
    updateRotateRadius();
}

void ElasticAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context || m_vertexCount == 0)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& points = outlineVertices();
    if (points.size() != m_points.size()) {
        reinitialize();
        return;
    }
    const int n = int(points.size());
    const int S = curveResolution();
    // Compares with the old copies, so it has to come before they are replaced below. An empty
    // range, or a change more than two points outside it, rebuilds the whole outline.
    if (first == last || changedOutside(m_points, points, first - 2, last + 2)
        || changedOutside(m_normals, outlineNormals(), first - 2, last + 2)) {
        first = 0;
        last = n;
    }
    m_points = points;
    m_normals = outlineNormals();
    // An entry reads the points two either side of its own: whole blocks
    // of the segments those reach.
    const int block = blockSize();
    // floor matters because first - 2 can be negative, where integer division would round toward
    // zero. With S = 10 the range [0, 5) gives qa = -1 and qb = 0: entries -23 to 22, the last
    // block and the first.
    const int qa = int(std::floor(float(first - 2) / float(S)));
    const int qb = int(std::floor(float(last + 1) / float(S)));
    const int V = int(m_vertexCount);
    const int a = qa * block;
    // The cap keeps the span to one turn. A full update of 40 points with S = 10 has a = -23 and
    // qb = 4, which would reach entry 115; b becomes 69 instead.
    const int b = std::min(a + V, (qb + 1) * block);
    buildVertices(a, b);
    writeVertexBuffer("src/appearance/elasticappearance", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        uploadRingSpan(f, 0, V, a, b);
    });
    updateRotateRadius();
}

void ElasticAppearanceBackend::onTranslated(const Coordinates& delta)
{
    updateRotateRadius();
    // Bytes 8 and 16 hold prevPosition and nextPosition. Normals and sinth do not change when the
    // shape is moved.
    translateAttribute(8, kStride, m_vertexCount, delta);
    translateAttribute(16, kStride, m_vertexCount, delta);
    // Unless the copy moves too, the next range update would find changes all along the outline
    // and rebuild everything.
    for (Coordinates& p : m_points)
        p += delta;
}

void ElasticAppearanceBackend::onRotated(const Coordinates& centre, float angle)
{
    rotateAttribute(8, kStride, m_vertexCount, centre, angle);
    rotateAttribute(16, kStride, m_vertexCount, centre, angle);
    // Normals at byte 24 turn as directions, without the centre. The rotate radius is left alone,
    // since a rotation keeps the distances it averages.
    rotateDirections(24, kStride, m_vertexCount, angle);
    m_points = outlineVertices();
    m_normals = outlineNormals();
}

void ElasticAppearanceBackend::onScaled(const Coordinates& centre, float sx, float sy, float angle)
{
    updateRotateRadius();
    scaleAttribute(8, kStride, m_vertexCount, centre, sx, sy, angle);
    scaleAttribute(16, kStride, m_vertexCount, centre, sx, sy, angle);
    m_points = outlineVertices();
}

ElasticAppearance::ElasticAppearance() : NamedLook("elastic", GLAppearanceBackend::Elastic)
{
    // The link to the backend is made once backendInitialized reports one. The inner handler asks
    // backend() again instead of keeping the pointer b.
    connect(this, &GLAppearance::backendInitialized, this, [this] {
        if (auto* b = dynamic_cast<ElasticAppearanceBackend*>(backend()))
            connect(b, &ElasticAppearanceBackend::rotateRadiusChanged, this, [this] {
                if (auto* elastic = dynamic_cast<ElasticAppearanceBackend*>(backend()))
                    upload("rotateRadius", elastic->rotateRadius());
            });
    });
}

std::unique_ptr<GLAppearanceBackend> ElasticAppearance::createBackend()
{
    return std::make_unique<ElasticAppearanceBackend>(geometry());
}

void ElasticAppearance::updateGeometryUniforms()
{
    if (auto* b = dynamic_cast<ElasticAppearanceBackend*>(backend()))
        setUniform("rotateRadius", b->rotateRadius());
}

void ElasticAppearance::resetContinuityOffsets()
{
    // Drops the part folded in by speed changes; the phase offset given from outside and the
    // current speed stay.
    m_continuityOffset = 0.0f;
    upload("continuityOffset", 0.0f);
}

std::vector<ParameterSetter> ElasticAppearance::parameterSetters()
{
    return {
        {"instances", [this](const AnyValue& v) { setInstancesNumber(clampedCount(std::any_cast<int>(v))); }},
        {"phaseOffset", [this](const AnyValue& v) { m_phaseOffset = hookFloat(v); }},
        {"speed",
         [this](const AnyValue& v) {
             const float s = float(double(hookFloat(v)) * 0.001);
             // The call gets the whole phase, and the given part is subtracted again so that the
             // member holds the correction alone. With a given 0.2 and a correction of 0.3 it is
             // passed 0.5; a result of 0.7 would leave 0.5. m_scaledSpeed must still be the old
             // speed here.
             m_continuityOffset =
                 continuedPhase(m_scaledSpeed, s, renderClockTime(), double(m_phaseOffset) + m_continuityOffset)
                 - m_phaseOffset;
             m_scaledSpeed = s;
             upload("continuityOffset", m_continuityOffset);
         }},
    };
}

} // namespace OV2
