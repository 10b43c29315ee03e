/*
 * Builds and maintains the vertices and indices of outline strokes, and turns the look's
 * parameters into an instance count and a phase offset. The backend keeps its own copy of samples
 * and normals; filling vertices, finding sharp corners and detecting changes all work from that
 * copy, so it must be refreshed before fillVertexRange() and buildRings() run. Moves and turns
 * patch the vertex bytes in place, while edits refill a widened sample range. The appearance
 * listens to the backend's signal to keep the outlineSize uniform equal to the ring size.
 */
#include "src/appearance/linesappearance.h"

#include "src/appearance/borderappearance.h"
#include "src/appearance/lookclock.h"
#include "src/appearance/structureappearances.h"
#include "src/core/base/glcontextguard.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Byte offsets: positions at 0, 8 and 16, normals at 24, 32 and 40, the three sinth values from
// 48, vid at 60. The transform hooks address fields by these numbers and the attribute list
// follows the same order, so a reordered field must be changed there too.
struct LinesVertex
{
    Coordinates prevPos, curPos, nextPos;
    Coordinates prevNormal, curNormal, nextNormal;
    float prevSinth, curSinth, nextSinth;
    float vid;
};
static_assert(sizeof(LinesVertex) == LinesAppearanceBackend::kStride, "lines vertex layout");

int wrappedLineIndex(int i, int n)
{
    return ((i % n) + n) % n;
}

} // namespace

// Tests the ring positions 0 to 5 past each multiple of 5 * m, that is the five vertices of an
// anchor's sample and the first of the next sample. With m = 20, positions 100 to 105 are tested.
// u must lie in [0, m_outlineSize), as it indexes m_samples.
bool LinesAppearanceBackend::isSharpCornerVertex(int u) const
{
    const auto* curve = qobject_cast<const Curve*>(m_geometry);
    const int P = int(m_samples.size());
    const int m = curveResolution();
    if (!curve || P == 0 || u % (5 * m) > 5)
        return false;
    const int s = u / 5;
    const int B = curve->anchorCount();
    if (B == 0)
        return false;
    // Rounding maps both tested samples to their anchor: with m = 20, samples 20 and 21 give 1.0
    // and 1.05, both anchor 1.
    const int b = int(std::lround(float(s) / float(m))) % B;
    if (curve->hasActiveTangents(b))
        return false;
    const Coordinates X = m_samples[std::size_t(s)];
    const int i1 = (s + 6) % P, i2 = (s - 6 + P) % P;
    const Coordinates L = m_samples[std::size_t(std::min(i1, i2))];
    const Coordinates H = m_samples[std::size_t(std::max(i1, i2))];
    // The sign tells to which side the outline bends. Written as a negated test, it also rejects a
    // NaN.
    const float cross = (L.x - X.x) * (H.y - X.y) - (L.y - X.y) * (H.x - X.x);
    if (!(cross > 0.0f))
        return false;
    Coordinates a = H - X, c = L - X;
    const float la = std::hypot(a.x, a.y), lc = std::hypot(c.x, c.y);
    if (la <= 0.0f || lc <= 0.0f)
        return false;
    // Cosine of the angle between the two arms. A straight run gives -1 and is not sharp, a right
    // angle gives 0 and is; the limit lies near 139 degrees.
    return (a.x * c.x + a.y * c.y) / (la * lc) > -0.75f;
}

void LinesAppearanceBackend::buildRings()
{
    const int S = m_outlineSize;
    std::vector<std::uint32_t> kept;
    kept.reserve(std::size_t(6 * S));
    const bool polygon = isPolygonCurve();
    for (int u = 0; u < S; ++u) {
        const int next = (u + 1) % S;
        // A quad joins u to next, so it goes when either end is sharp. If positions 100 to 105 are
        // all sharp, quads 99 to 105 are left out.
        if (!polygon && (isSharpCornerVertex(u) || isSharpCornerVertex(next)))
            continue;
        appendRingBandQuad(kept, S, u);
    }
    // The count stays six per ring position; skipped quads draw nothing.
    m_indexCopy.assign(std::size_t(6 * S), 0u);
    // The zeros left behind the kept quads form triangles with three equal corners. The constant
    // length lets updateVertexRange() overwrite the indices in place.
    std::copy(kept.begin(), kept.end(), m_indexCopy.begin());
    m_storedIndexCount = 6 * S;
}

void LinesAppearanceBackend::fillVertexRange(int first, int last)
{
    const int P = int(m_samples.size());
    const int S = m_outlineSize;
    if (P == 0 || last <= first)
        return;
    // No sample may come up twice, or parallel iterations could write the same vertices.
    if (last - first > P) {
        first = 0;
        last = P;
    }
    const int normals = int(m_normals.size());
    auto* v = reinterpret_cast<LinesVertex*>(m_vertexData.data());
    // The modulo keeps the index in range if there are fewer normals than samples; without normals
    // a fixed (1, 0) stands in.
    auto normal = [&](int s) { return normals ? m_normals[std::size_t(s % normals)] : Coordinates(1.0f, 0.0f); };
    // Kept above 1e-5 (a NaN too), so the push along the normal stays finite.
    auto sinth = [&](int s) {
        return outlineSinTheta(m_samples[std::size_t(s)], m_samples[std::size_t((s + 1) % P)], normal(s));
    };
#pragma omp parallel for schedule(static) if ((last - first) * 10 > kParallelFrom)
    for (int i = first; i < last; ++i) {
        const int s = wrappedLineIndex(i, P);
        const int before = (s - 1 + P) % P, after = (s + 1) % P;
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < 5; ++j) {
                // The five vertices of a sample are equal within a ring except for vid. With P =
                // 80 and S = 400, sample 3 and j = 2 give vertices 17 and 417, with vid 18 and
                // 418.
                const int g = r * S + 5 * s + j;
                LinesVertex& out = v[g];
                out.prevPos = m_samples[std::size_t(before)];
                out.curPos = m_samples[std::size_t(s)];
                out.nextPos = m_samples[std::size_t(after)];
                if (r == 1) {
                    out.prevNormal = normal(before);
                    out.curNormal = normal(s);
                    out.nextNormal = normal(after);
                    out.prevSinth = sinth(before);
                    out.curSinth = sinth(s);
                    out.nextSinth = sinth(after);
                } else {
                    // The outline ring is never pushed.
                    out.prevNormal = out.curNormal = out.nextNormal = Coordinates(1.0f, 0.0f);
                    out.prevSinth = out.curSinth = out.nextSinth = 0.0f;
                }
                out.vid = float(g + 1);
            }
    }
}

void LinesAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    m_samples = outlineVertices();
    m_normals = outlineNormals();
    const int P = int(m_samples.size());
    // Set before the fill and buildRings(), which both take the ring size from m_outlineSize.
    m_outlineSize = 5 * P;
    m_vertexCount = std::uint32_t(10 * P);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    fillVertexRange(0, P);
    buildRings();
    uploadBuffers(f, m_indexCopy);
    setFloatAttributes(kStride, {2, 2, 2, 2, 2, 2, 1, 1, 1, 1});
    emit outlineSizeChanged();
}

void LinesAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& samples = outlineVertices();
    // The buffers are sized for the old sample count, so another count needs new ones.
    if (int(samples.size()) * 5 != m_outlineSize) {
        reinitialize();
        return;
    }
    const int P = int(samples.size());
    if (P == 0)
        return;
    // Compared before m_samples and m_normals are replaced below. The range is widened by one on
    // each side because a moved sample can also change its neighbours' normals.
    if (first == last || changedOutside(m_samples, samples, first - 1, last + 1)
        || changedOutside(m_normals, outlineNormals(), first - 1, last + 1)) {
        first = 0;
        last = P;
    }
    m_samples = samples;
    m_normals = outlineNormals();
    // A sample's vertices read its neighbours' positions and normals and
    // their sinth, which reads one sample further: samples s - 1 to s + 2.
    // With the changes inside [first - 1, last + 1), samples
    // [first - 3, last + 2) are refilled.
    const int a = first - 3, b = last + 2;
    fillVertexRange(a, b);
    // The corners may have turned sharp or smooth.
    buildRings();
    writeVertexBuffer("src/appearance/linesappearance", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        // The indices share the vertex buffer, starting at m_indexOffset. This target leaves the
        // array and element bindings as they are. The whole list is written, since one corner more
        // or less shifts the quads behind it.
        f->glBindBuffer(GL_COPY_WRITE_BUFFER, m_vertexBufferName);
        f->glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(m_indexOffset),
                           GLsizeiptr(m_indexCopy.size() * sizeof(std::uint32_t)), m_indexCopy.data());
        f->glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        const int S = m_outlineSize;
        // A range longer than the outline is cut to one lap. Samples [10, 12) give a = 7 and b =
        // 14, so vertices 35 to 69 of each ring are sent.
        const int span = std::min(b - a, P);
        uploadRingSpan(f, 0, S, 5 * a, 5 * (a + span));
        uploadRingSpan(f, std::uint32_t(S), S, 5 * a, 5 * (a + span));
    });
    emit outlineSizeChanged();
}

void LinesAppearanceBackend::onTranslated(const Coordinates& delta)
{
    // Offsets 8 and 16 are curPos and nextPos, the copies beside the position at offset 0 that
    // vertexLayout() names.
    translateAttribute(8, kStride, m_vertexCount, delta);
    translateAttribute(16, kStride, m_vertexCount, delta);
}

void LinesAppearanceBackend::onRotated(const Coordinates& centre, float angle)
{
    rotateAttribute(8, kStride, m_vertexCount, centre, angle);
    rotateAttribute(16, kStride, m_vertexCount, centre, angle);
    // Only the pushed ring's normals turn: the outline ring keeps its
    // unused (1, 0), as a rebuild writes it.
    const std::uint64_t half = m_vertexCount / 2;
    // The three normals turn as directions, without the centre: at 90 degrees (1, 0) becomes (0,
    // -1).
    for (std::uint64_t offset : {24u, 32u, 40u}) {
        auto* data = m_vertexData.data() + half * kStride;
        const float s = std::sin(angle), k = std::cos(angle);
        for (std::uint64_t i = 0; i < half; ++i) {
            auto* n = reinterpret_cast<Coordinates*>(data + i * kStride + offset);
            *n = Coordinates(n->x * k + n->y * s, -n->x * s + n->y * k);
        }
    }
    // The stored normals turn as well, so the next updateVertexRange() compares and refills from
    // the turned ones.
    for (Coordinates& n : m_normals) {
        const float s = std::sin(angle), k = std::cos(angle);
        n = Coordinates(n.x * k + n.y * s, -n.x * s + n.y * k);
    }
}

void LinesAppearanceBackend::onScaled(const Coordinates& centre, float sx, float sy, float angle)
{
    scaleAttribute(8, kStride, m_vertexCount, centre, sx, sy, angle);
    scaleAttribute(16, kStride, m_vertexCount, centre, sx, sy, angle);
}

LinesAppearance::LinesAppearance() : NamedLook("lines", GLAppearanceBackend::Lines)
{
    connect(this, &GLAppearance::backendInitialized, this, [this] {
        if (auto* b = dynamic_cast<LinesAppearanceBackend*>(backend()))
            connect(b, &LinesAppearanceBackend::outlineSizeChanged, this, [this] {
                if (auto* lines = dynamic_cast<LinesAppearanceBackend*>(backend()))
                    setUniform("outlineSize", lines->outlineSize());
            });
    });
}

std::unique_ptr<GLAppearanceBackend> LinesAppearance::createBackend()
{
    return std::make_unique<LinesAppearanceBackend>(geometry());
}

void LinesAppearance::updateGeometryUniforms()
{
    if (auto* b = dynamic_cast<LinesAppearanceBackend*>(backend()))
        setUniform("outlineSize", b->outlineSize());
}

void LinesAppearance::resetContinuityOffsets()
{
    m_continuityOffset = 0.0f;
    upload("continuityOffset", 0.0f);
}

void LinesAppearance::applyInstanceRule()
{
    // Every dash of every repeat is its own instance: 3 repeats of 4 dashes make 12. A mode
    // outside 0 to 2 leaves the number as it was.
    if (m_linesMode == 0)
        setInstancesNumber(m_repeatInstances * m_dashesNumber);
    else if (m_linesMode == 1 || m_linesMode == 2)
        setInstancesNumber(m_repeatInstances);
}

std::vector<ParameterSetter> LinesAppearance::parameterSetters()
{
    return {
        {"linesMode",
         [this](const AnyValue& v) {
             m_linesMode = std::any_cast<int>(v);
             applyInstanceRule();
         }},
        {"linesDashesNumber",
         [this](const AnyValue& v) {
             // Held to 1 to 200, so the product in applyInstanceRule() cannot drop to zero through
             // the dashes.
             m_dashesNumber = std::min(200, std::max(1, std::any_cast<int>(v)));
             applyInstanceRule();
         }},
        {"repeatInstancesNumber",
         [this](const AnyValue& v) {
             m_repeatInstances = clampedCount(std::any_cast<int>(v));
             applyInstanceRule();
         }},
        // The direction turns the motion round without moving the dashes.
        {"linesClockwisePath", [this](const AnyValue& v) { m_clockwisePath = std::any_cast<bool>(v); }},
        {"phaseOffset", [this](const AnyValue& v) { m_phaseOffset = hookFloat(v); }},
        {"linesRevolutionFrequency",
         [this](const AnyValue& v) {
             // The value is scaled by a thousandth: 500 gives a factor of 0.5.
             const float k = float(double(hookFloat(v)) * 0.001);
             // Counter-clockwise, the time runs backwards in the phase.
             const double t = m_clockwisePath ? renderClockTime() : -renderClockTime();
             // The phase offset goes in with the continuity offset and is taken off again, so
             // m_continuityOffset holds only the remainder.
             m_continuityOffset =
                 continuedPhase(m_revolutionFrequencyFactor, k, t, double(m_phaseOffset) + m_continuityOffset)
                 - m_phaseOffset;
             // Replaced only after continuedPhase() has used the previous factor.
             m_revolutionFrequencyFactor = k;
             upload("continuityOffset", m_continuityOffset);
         }},
    };
}

} // namespace OV2
