/*
 * Builds the two-ring band that structure looks draw, and holds the parameters those looks share.
 * RingBandBackend copies the outline points and normals, derives sinth from a point, its successor
 * and its normal, and writes each point once per ring. After a build or an update it calls
 * vertCountUpdated(), and the looks send the count on as the uniform vertCount. WaveStrokeLook
 * turns strokes and waves into an instance number, and keeps a continuity offset apart from the
 * given phase so that a change of speed carries the running phase on.
 */
#include "src/appearance/structureappearances.h"

#include "src/appearance/borderappearance.h"
#include "src/appearance/lookclock.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <any>

namespace OV2 {

namespace {

// Six floats, 24 bytes. onRotated() addresses the normal at byte 12, and the attribute sizes in
// initializeBuffers() follow this order.
struct BandVertex
{
    Coordinates position;
    float vid;
    Coordinates normal;
    float sinth;
};
static_assert(sizeof(BandVertex) == RingBandBackend::kStride, "ring band vertex layout");

} // namespace

// Zero and negative counts become 1 and 80 becomes 50, so strokes times waves stays within 1 to
// 2500 and is never an empty draw.
int clampedCount(int count)
{
    return std::min(50, std::max(1, count));
}

void RingBandBackend::fillRange(int first, int last)
{
    const int N = int(m_points.size());
    if (N == 0 || last <= first)
        return;
    // Keeps each point to one visit, so that no two threads of the loop write the same vertex.
    if (last - first > N) {
        first = 0;
        last = N;
    }
    auto* v = reinterpret_cast<BandVertex*>(m_vertexData.data());
    const int normals = int(m_normals.size());
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int i = first; i < last; ++i) {
        const int j = ((i % N) + N) % N;
        // Normals may be fewer than points, in which case they repeat; with none at all the normal
        // is zero.
        const Coordinates n = normals ? m_normals[j % normals] : Coordinates(0.0f, 0.0f);
        const float sinth = outlineSinTheta(m_points[j], m_points[(j + 1) % N], n);
        for (int r = 0; r < 2; ++r) {
            BandVertex& b = v[r * N + j];
            b.position = m_points[j];
            // The two copies of a point differ only here: with N = 100, point 5 has vid 5 in the
            // first ring and 105 in the second.
            b.vid = float(r * N + j);
            b.normal = n;
            b.sinth = sinth;
        }
    }
}

void RingBandBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    // The band pushes along the outline normals, which only curves give.
    const bool curve = curveOrReport("RingBandBackend::initializeBuffers Not a curve: the look draws nothing");
    // A shape that is not a curve ends up with no vertices, and updateVertexRange() then returns
    // at once, so only another run of this method can give it a band.
    m_points = curve ? outlineVertices() : std::vector<Coordinates>();
    m_normals = curve ? outlineNormals() : std::vector<Coordinates>();
    const int N = int(m_points.size());
    m_vertexCount = std::uint32_t(2 * N);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    fillRange(0, N);
    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(6 * N));
    for (int j = 0; j < N; ++j)
        appendRingBandQuad(triangles, N, j);
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 1, 2, 1});
    vertCountUpdated();
}

void RingBandBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context || m_vertexCount == 0)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& points = outlineVertices();
    // The index buffer and the vids depend on the number of points, so a new count needs a full
    // rebuild.
    if (int(points.size()) * 2 != int(m_vertexCount)) {
        reinitialize();
        return;
    }
    const int N = int(points.size());
    // One point either side of the range counts as inside it, matching the span refilled below.
    if (first == last || changedOutside(m_points, points, first - 1, last + 1)
        || changedOutside(m_normals, outlineNormals(), first - 1, last + 1)) {
        first = 0;
        last = N;
    }
    m_points = points;
    m_normals = outlineNormals();
    // The point before the range reads the first moved point for its sinth.
    const int a = first - 1;
    // Moving points 10 and 11 refills 9 to 12. For the whole outline the span is N + 2 long, which
    // fillRange() cuts to one turn.
    const int b = last + 1;
    fillRange(a, b);
    writeVertexBuffer("src/appearance/structureappearances", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        uploadRingSpan(f, 0, N, a, b);
        uploadRingSpan(f, std::uint32_t(N), N, a, b);
    });
    vertCountUpdated();
}

// Turns the normals in the vertex data and the copy in m_normals alike, so that the next
// updateVertexRange() compares the outline's normals with turned ones. A quarter turn takes (1, 0)
// to (0, -1).
void RingBandBackend::onRotated(const Coordinates&, float angle)
{
    rotateDirections(12, kStride, m_vertexCount, angle);
    const float s = std::sin(angle), k = std::cos(angle);
    for (Coordinates& n : m_normals)
        n = Coordinates(n.x * k + n.y * s, -n.x * s + n.y * k);
}

WaveStrokeLook::WaveStrokeLook(const char* name, int typeId) : NamedLook(name, typeId) {}

// Sends nothing while there is no backend or it is not a band.
void WaveStrokeLook::uploadVertCount()
{
    if (auto* band = dynamic_cast<BandBackend*>(backend()))
        setUniform("vertCount", band->vertCount());
}

void WaveStrokeLook::updateGeometryUniforms()
{
    uploadVertCount();
}

// Drops only the correction gathered from speed changes; the given phase offset and the speed
// stay.
void WaveStrokeLook::resetContinuityOffsets()
{
    m_continuityOffset = 0.0f;
    upload("continuityOffset", 0.0f);
}

std::vector<ParameterSetter> WaveStrokeLook::parameterSetters()
{
    return {
        {"strokes",
         [this](const AnyValue& v) {
             // The value must hold an int, as any_cast throws for another type.
             m_strokes = clampedCount(std::any_cast<int>(v));
             setInstancesNumber(m_strokes * m_waves);
         }},
        {"waves",
         [this](const AnyValue& v) {
             m_waves = clampedCount(std::any_cast<int>(v));
             setInstancesNumber(m_strokes * m_waves);
         }},
        {"speed",
         [this](const AnyValue& v) {
             const float s = float(double(hookFloat(v)) * 0.001);
             // The phase is continued as a whole and the given part taken off again. With a phase
             // offset of 2 and a continuity offset of 0.5, 2.5 goes in; if 3.25 comes back, 1.25
             // is kept. The old speed is needed here, so m_scaledSpeed is replaced afterwards.
             m_continuityOffset =
                 continuedPhase(m_scaledSpeed, s, renderClockTime(), double(m_phaseOffset) + m_continuityOffset)
                 - m_phaseOffset;
             m_scaledSpeed = s;
             upload("continuityOffset", m_continuityOffset);
         }},
        {"phaseOffset", [this](const AnyValue& v) { m_phaseOffset = hookFloat(v); }},
    };
}

RadialGlowAppearance::RadialGlowAppearance() : WaveStrokeLook("radialGlow", GLAppearanceBackend::RadialGlow)
{
    followVertCount<RadialGlowAppearanceBackend>();
}

std::unique_ptr<GLAppearanceBackend> RadialGlowAppearance::createBackend()
{
    return std::make_unique<RadialGlowAppearanceBackend>(geometry());
}

RoundTripAppearance::RoundTripAppearance() : WaveStrokeLook("roundTrip", GLAppearanceBackend::RoundTrip)
{
    connect(this, &GLAppearance::backendInitialized, this, &RoundTripAppearance::onBackendInitialized);
}

// Runs on backendInitialized because the signal to connect to belongs to the backend, which a
// rebuild may replace.
void RoundTripAppearance::onBackendInitialized()
{
    if (auto* b = dynamic_cast<RoundTripAppearanceBackend*>(backend()))
        connect(b, &RoundTripAppearanceBackend::vertCountChanged, this, &RoundTripAppearance::updateVertCountUniform);
}

void RoundTripAppearance::updateVertCountUniform()
{
    uploadVertCount();
}

std::unique_ptr<GLAppearanceBackend> RoundTripAppearance::createBackend()
{
    return std::make_unique<RoundTripAppearanceBackend>(geometry());
}

} // namespace OV2
