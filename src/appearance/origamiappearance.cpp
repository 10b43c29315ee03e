/*
 * Builds a band of two vertices per outline sample, each holding its resting place and its place
 * when folded toward the centroid, and keeps the fold's phase steady when its frequency changes.
 * buildVertices works on whole segments of 32 samples and reads m_samples, m_centroid and
 * m_counterClockwise, so these must be current before it runs. updateVertexRange compares them
 * with the geometry first, to decide whether a partial rebuild is enough, and replaces them
 * afterwards. The transform hooks instead adjust the stored attributes in place and take over the
 * new centroid.
 */
#include "src/appearance/origamiappearance.h"

#include "src/appearance/lookclock.h"
#include "src/appearance/structureappearances.h"
#include "src/core/base/glcontextguard.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// The byte offsets matter outside this struct: the transform hooks address normal at 12,
// translatePosition at 24 and translateNormal at 32, and the attribute sizes 2, 1, 2, 1, 2, 2
// follow the same order. A moved field needs all of them changed.
struct OrigamiVertex
{
    Coordinates position;
    float vid;
    Coordinates normal;
    float sinth;
    Coordinates translatePosition;
    Coordinates translateNormal;
};
static_assert(sizeof(OrigamiVertex) == OrigamiAppearanceBackend::kStride, "origami vertex layout");

constexpr int kSamplesPerSegment = 32;

int wrappedIndex(int i, int n)
{
    return ((i % n) + n) % n;
}

// The fallback stands in for a vector too short to give a direction, so no division by zero
// reaches the vertex data.
Coordinates unitOr(const Coordinates& d, const Coordinates& fallback)
{
    const float l = std::hypot(d.x, d.y);
    return l > 1e-12f ? Coordinates(d.x / l, d.y / l) : fallback;
}

} // namespace

void OrigamiAppearanceBackend::buildVertices(int first, int last)
{
    const int n = int(m_samples.size());
    const int S = kSamplesPerSegment;
    if (n == 0 || last <= first)
        return;
    // A longer range would visit some samples twice, and two threads could then write the same
    // vertices.
    if (last - first > n) {
        first = 0;
        last = n;
    }
    const std::vector<Coordinates>& normals = outlineNormals();
    const int normalCount = int(normals.size());
    const Coordinates c = m_centroid;
    const bool ccw = m_counterClockwise;
    auto* v = reinterpret_cast<OrigamiVertex*>(m_vertexData.data());
    // Finds the two ends of the segment that holds sample g; the last segment ends at sample 0.
    // With n = 96, g = 70 gives A = sample 64 and B = sample 96 % 96 = 0.
    auto segmentEnds = [&](int g, Coordinates& A, Coordinates& B) {
        A = m_samples[std::size_t((g / S) * S % n)];
        B = m_samples[std::size_t(((g / S + 1) * S) % n)];
    };
    // Whole segments only: a crease is the sample of its segment nearest
    // the chord's middle.
    const int segments = (last - first) / S;
    std::vector<SegmentCrease> creases(std::size_t(std::max(segments, 0)));
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int q = 0; q < segments; ++q) {
        SegmentCrease crease;
        for (int k = 0; k < S; ++k) {
            const int i = first + q * S + k;
            const int g = wrappedIndex(i, n);
            Coordinates A, B;
            segmentEnds(g, A, B);
            const Coordinates P = m_samples[std::size_t(g)];
            const Coordinates AB = B - A;
            const float len2 = AB.x * AB.x + AB.y * AB.y;
            // A chord of no length folds its samples onto its start.
            const float s = len2 > 0.0f ? std::fabs((P - A).x * AB.x + (P - A).y * AB.y) / len2 : 0.0f;
            const Coordinates E = s >= 0.5f ? B : A;
            // V is 1 at the chord's ends and 0 at its middle, so ends stay and the middle reaches
            // the centroid. At s = 0.25, V is 0.5 and the sample folds to halfway between A and c.
            // Where the curve bulges past an end, s = 1.25 gives V = 1.5, a place beyond B as seen
            // from c.
            const float V = std::fabs(2.0f * s - 1.0f);
            const Coordinates n0 = normalCount ? normals[std::size_t(g % normalCount)] : Coordinates(0.0f, 0.0f);
            // Both directions run against the folded path from A through c to B, so their
            // perpendiculars lie on one side of it across the crease. A counter-clockwise outline
            // runs that path the other way, and the sign change below makes up for it.
            const Coordinates d = s >= 0.5f ? c - B : A - c;
            Coordinates tn = unitOr(Coordinates(-d.y, d.x), n0);
            if (ccw)
                tn = Coordinates(-tn.x, -tn.y);
            // The two vertices of a sample differ only in vid: 0 and 1 here, 2 and 3 once the
            // sample becomes a crease.
            for (int r = 0; r < 2; ++r) {
                OrigamiVertex& out = v[2 * g + r];
                out.position = P;
                out.vid = float(r);
                out.normal = n0;
                out.sinth = 1.0f;
                out.translatePosition = E * V + c * (1.0f - V);
                out.translateNormal = tn;
            }
            // A chord of no length has s = 0 throughout, so its first sample becomes the crease.
            const float distance = std::fabs(0.5f - s);
            // Strictly smaller: on equal distances the earlier sample stays.
            if (distance < crease.distance) {
                crease.vertex = 2 * std::int64_t(g);
                crease.distance = distance;
            }
        }
        creases[std::size_t(q)] = crease;
    }
    // The creases read the translate normal of the sample after them,
    // written above.
    std::vector<Coordinates> creaseNormals(creases.size());
    std::vector<float> creaseSinth(creases.size());
#pragma omp parallel for schedule(static) if (segments > kParallelFrom)
    for (int q = 0; q < segments; ++q) {
        const int g = int(creases[std::size_t(q)].vertex / 2);
        Coordinates A, B;
        segmentEnds(g, A, B);
        // This points from the chord's middle to the centroid; if the two coincide, the crease
        // keeps the normal it already has.
        const Coordinates toCentre = unitOr(Coordinates(0.0f, 0.0f) - ((A - c) + (B - c)), v[2 * g].translateNormal);
        const Coordinates nextNormal = v[2 * ((g + 1) % n)].translateNormal;
        creaseNormals[std::size_t(q)] = toCentre;
        // The dot product is the sine of half the angle between the two folded arms. With c at the
        // origin, A = (-1, 1) and B = (1, 1) on a clockwise curve, (0, -1) and (0.707, -0.707)
        // give 0.707 for a right angle. Rounding can push it just past 1, hence the clamp.
        creaseSinth[std::size_t(q)] =
            std::min(1.0f, std::max(-1.0f, toCentre.x * nextNormal.x + toCentre.y * nextNormal.y));
    }
    for (int q = 0; q < segments; ++q) {
        const int g = int(creases[std::size_t(q)].vertex / 2);
        for (int r = 0; r < 2; ++r) {
            OrigamiVertex& out = v[2 * g + r];
            out.vid = float(2 + r);
            out.translatePosition = c;
            out.translateNormal = creaseNormals[std::size_t(q)];
            out.sinth = creaseSinth[std::size_t(q)];
        }
    }
}

void OrigamiAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    m_samples = outlineVertices();
    m_centroid = m_geometry->centroid();
    const auto* curve = qobject_cast<const Curve*>(m_geometry);
    // A shape that is not a curve counts as clockwise.
    m_counterClockwise = curve && !curve->isClockwise();
    const int n = int(m_samples.size());
    m_vertexCount = std::uint32_t(2 * n);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    buildVertices(0, n);
    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(6 * n));
    const std::uint32_t m = std::uint32_t(2 * n);
    // Two triangles join each sample's pair to the next pair, and the modulo closes the band: with
    // n = 64, i = 63 gives 126, 127, 0 and 0, 1, 127.
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i)
        triangles.insert(triangles.end(),
                         {2 * i, 2 * i + 1, (2 * i + 2) % m, (2 * i + 2) % m, (2 * i + 3) % m, 2 * i + 1});
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 1, 2, 1, 2, 2});
}

void OrigamiAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& samples = outlineVertices();
    if (samples.size() != m_samples.size()) {
        reinitialize();
        return;
    }
    const int n = int(samples.size());
    if (n == 0)
        return;
    const auto* curve = qobject_cast<const Curve*>(m_geometry);
    const bool ccw = curve && !curve->isClockwise();
    const Coordinates c = m_geometry->centroid();
    // Every folded position leans on the centroid, and the fold lines turn
    // with the orientation: when either moved, everything is refreshed.
    if (first == last || c != m_centroid || ccw != m_counterClockwise
        || changedOutside(m_samples, samples, first, last)) {
        first = 0;
        last = n;
    }
    m_samples = samples;
    m_centroid = c;
    m_counterClockwise = ccw;
    // Whole segments, so that each keeps its crease.
    const int S = kSamplesPerSegment;
    // floor is needed because integer division would round a negative start toward zero. With n =
    // 128, the range -3 to 100 gives a = -32 and b = min(96, 128) = 96, the whole loop once.
    const int a = int(std::floor(float(first) / S)) * S;
    const int b = std::min(a + n, int(std::ceil(float(last) / S)) * S);
    buildVertices(a, b);
    writeVertexBuffer("src/appearance/origamiappearance", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        uploadRingSpan(f, 0, 2 * n, 2 * a, 2 * b);
    });
}

void OrigamiAppearanceBackend::onTranslated(const Coordinates& delta)
{
    // A folded place is a blend of a segment end and the centroid with weights that sum to 1, so
    // it moves by exactly delta. Directions do not change.
    translateAttribute(24, kStride, m_vertexCount, delta);
    m_centroid = m_geometry->centroid();
}

void OrigamiAppearanceBackend::onRotated(const Coordinates& centre, float angle)
{
    rotateAttribute(24, kStride, m_vertexCount, centre, angle);
    // Directions turn by the angle alone; the centre matters only for positions.
    rotateDirections(12, kStride, m_vertexCount, angle);
    rotateDirections(32, kStride, m_vertexCount, angle);
    // updateVertexRange takes a difference from this stored centroid as a reason to rebuild
    // everything, so it must follow the geometry.
    m_centroid = m_geometry->centroid();
}

void OrigamiAppearanceBackend::onScaled(const Coordinates& centre, float sx, float sy, float angle)
{
    scaleAttribute(24, kStride, m_vertexCount, centre, sx, sy, angle);
    m_centroid = m_geometry->centroid();
}

OrigamiAppearance::OrigamiAppearance() : NamedLook("origami", GLAppearanceBackend::Origami) {}

std::unique_ptr<GLAppearanceBackend> OrigamiAppearance::createBackend()
{
    return std::make_unique<OrigamiAppearanceBackend>(geometry());
}

void OrigamiAppearance::resetContinuityOffsets()
{
    // The phase and the last frequency factor stay, so the next frequency change continues from
    // the speed in use.
    m_continuityOffset = 0.0f;
    upload("continuityOffset", 0.0f);
}

std::vector<ParameterSetter> OrigamiAppearance::parameterSetters()
{
    return {
        {"phaseOffset", [this](const AnyValue& v) { m_phase = hookFloat(v); }},
        {"instances", [this](const AnyValue& v) { setInstancesNumber(clampedCount(std::any_cast<int>(v))); }},
        {"frequency",
         [this](const AnyValue& v) {
             // Rounded to float before use, so that the factor subtracted now is the very one
             // stored for the next change.
             const float k = float(double(hookFloat(v)) * 0.001);
             // The given phase goes in and is taken out again, leaving only the continuity part.
             // From frequency 1 to 2 at t = 2500 with phase 0.25, fmod(-2.25, 1) - 0.25 = -0.5;
             // the old total 2.75 and the new 5 + 0.25 - 0.5 = 4.75 share their fraction.
             m_continuityOffset =
                 continuedPhase(m_lastFrequencyFactor, k, renderClockTime(), double(m_phase) + m_continuityOffset)
                 - m_phase;
             m_lastFrequencyFactor = k;
             upload("continuityOffset", m_continuityOffset);
         }},
    };
}

} // namespace OV2
