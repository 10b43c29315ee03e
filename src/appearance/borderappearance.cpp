/*
 * Turns a shape's outline into a band of triangles and keeps the CPU copy, the GL buffer and the
 * uniforms in step with it. initializeBuffers copies the samples and normals, fills both rings
 * through fillRingRange and uploads them. updateVertexRange later compares the fresh outline with
 * those copies and rewrites the affected span, or starts over when the sample count differs. The
 * look reads the ring size from its backend for a uniform, and folds a change of switch frequency
 * into its phase offset.
 */
#include "src/appearance/borderappearance.h"

#include "src/appearance/lookclock.h"
#include "src/core/base/glcontextguard.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>
#include <cstring>

namespace OV2 {

namespace {

struct BorderVertex
{
    Coordinates position;
    float vid;
    Coordinates normal;
    float sinth;
};
// fillRingRange casts the byte buffer to this struct and setFloatAttributes describes it as 2, 1,
// 2 and 1 floats, so a change of fields must reach both.
static_assert(sizeof(BorderVertex) == BorderAppearanceBackend::kStride, "border vertex layout");

// Wraps positions below zero too, which % alone leaves negative: for n = 8, -2 gives (-2 + 8) % 8
// = 6.
int ringIndex(int i, int n)
{
    return ((i % n) + n) % n;
}

} // namespace

// Takes the sine from the dot product d of the unit chord and the normal, which must have unit
// length. A chord along (1, 0) with normal (0, 1) gives d = 0 and a sine of 1; coinciding samples
// keep a zero chord and give 1 as well.
float outlineSinTheta(const Coordinates& position, const Coordinates& next, const Coordinates& normal)
{
    Coordinates c = next - position;
    const float len = std::sqrt(c.x * c.x + c.y * c.y);
    if (len > 0.0f)
        c = Coordinates(c.x / len, c.y / len);
    const float d = c.x * normal.x + c.y * normal.y;
    const float s = std::sqrt(1.0f - d * d);
    // Rounding can push d past 1 and make s NaN. The comparison is then false and picks the floor,
    // where std::max(s, 1e-5f) would return the NaN.
    return s > 1e-5f ? s : 1e-5f;
}

void BorderAppearanceBackend::fillRingRange(int first, int last)
{
    const int S = m_outlineSize;
    const int P = int(m_samples.size());
    const int normals = int(m_normals.size());
    if (S == 0 || last <= first)
        return;
    // A span of a whole ring or more refreshes each position once.
    if (last - first > S) {
        first = 0;
        last = S;
    }
    auto* vertices = reinterpret_cast<BorderVertex*>(m_vertexData.data());
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    // The span is at most S long here, so the parallel iterations land on different ring positions
    // and write different vertices.
    for (int i = first; i < last; ++i) {
        const int e = ringIndex(i, S);
        // Positions 2s and 2s + 1 share sample s: with S = 8, i = -1 wraps to e = 7 and reads
        // sample 3, whose chord runs to sample 0.
        const int s = e / 2;
        const Coordinates& p = m_samples[s];
        const Coordinates n = normals ? m_normals[s % normals] : Coordinates(0.0f, 0.0f);
        const float sinth = outlineSinTheta(p, m_samples[(s + 1) % P], n);
        for (int r = 0; r < 2; ++r) {
            BorderVertex& v = vertices[r * S + e];
            v.position = p;
            v.vid = float(r * S + e);
            v.normal = n;
            v.sinth = sinth;
        }
    }
}

void BorderAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    m_samples = outlineVertices();
    m_normals = outlineNormals();
    const int P = int(m_samples.size());
    const int S = 2 * P;
    // fillRingRange works from these members, so they are set before it runs. 100 samples give S =
    // 200 and 400 vertices.
    m_outlineSize = S;
    m_vertexCount = std::uint32_t(2 * S);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    fillRingRange(0, S);

    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(6 * S));
    for (int i = 0; i < S; ++i)
        appendRingBandQuad(triangles, S, i);
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 1, 2, 1});
}

void BorderAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& samples = outlineVertices();
    // Another sample count is another topology.
    if (int(samples.size()) * 2 != m_outlineSize) {
        reinitialize();
        return;
    }
    const int S = m_outlineSize;
    const int P = S / 2;
    // The old copies must still be in place for this comparison. An empty range, or a change
    // beyond one sample either side, widens the update to the whole outline.
    if (first == last || changedOutside(m_samples, samples, first - 1, last + 1)
        || changedOutside(m_normals, outlineNormals(), first - 1, last + 1)) {
        first = 0;
        last = P;
    }
    m_samples = samples;
    m_normals = outlineNormals();
    // The sample before the range changes too: its sinth reads the chord to
    // the first moved sample.
    const int a = 2 * (first - 1);
    // Ring positions count two per sample: the range [3, 5) becomes [4, 12), samples 2 to 5.
    const int b = 2 * (last + 1);
    fillRingRange(a, b);
    writeVertexBuffer("src/appearance/borderappearance", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        uploadRingSpan(f, 0, S, a, b);
        uploadRingSpan(f, std::uint32_t(S), S, a, b);
    });
}

void BorderAppearanceBackend::onRotated(const Coordinates& centre, float angle)
{
    // Normals start at byte 12, after position and vid, and turn as directions, hence without the
    // centre.
    rotateDirections(12, kStride, m_vertexCount, angle);
    // Keep the copies the next range update reads from in step.
    for (Coordinates& n : m_normals) {
        const float s = std::sin(angle), k = std::cos(angle);
        n = Coordinates(n.x * k + n.y * s, -n.x * s + n.y * k);
    }
    (void)centre;
}

BorderAppearance::BorderAppearance() : NamedLook("border", GLAppearanceBackend::Border) {}

std::unique_ptr<GLAppearanceBackend> BorderAppearance::createBackend()
{
    return std::make_unique<BorderAppearanceBackend>(geometry());
}

void BorderAppearance::updateGeometryUniforms()
{
    if (auto* b = dynamic_cast<BorderAppearanceBackend*>(backend()))
        setUniform("outlineSize", b->outlineSize());
    // A rebuilt outline restarts the switch phase.
    if (clients().hasClient("phaseOffset"))
        clients().setValue("phaseOffset", AnyValue(0.0f));
}

std::vector<ParameterSetter> BorderAppearance::parameterSetters()
{
    return {
        {"repeatInstancesNumber",
         [this](const AnyValue& v) { setInstancesNumber(std::min(50, std::max(1, std::any_cast<int>(v)))); }},
        {"borderMode", [this](const AnyValue& v) { m_borderMode = std::any_cast<int>(v); }},
        {"borderSwitchFrequency",
         [this](const AnyValue& v) {
             // A value of 200 gives k = 0.2. In mode 3 the old and the new factor are both halved
             // for the call, here to 0.1 for the new one, while the member keeps the unhalved k.
             // It is replaced after the call, which needs the old factor.
             const double k = double(hookFloat(v)) * 0.001;
             const double factor = m_borderMode == 3 ? 0.5 : 1.0;
             m_phaseOffset.move(continuedPhase(m_switchFrequencyFactor * factor, k * factor, renderClockTime(),
                                               m_phaseOffset.value()));
             m_switchFrequencyFactor = float(k);
             if (isInitialized())
                 m_phaseOffset.upload(clients());
         }},
        {"phaseOffset", [this](const AnyValue& v) { m_phaseOffset.receive(hookFloat(v)); }},
    };
}

void BorderAppearance::resetContinuityOffsets()
{
    m_phaseOffset.reset(clients());
}

} // namespace OV2
