/*
 * Supplies the backends and parameters of two filling looks; most of the code serves the second,
 * which repeats the outline in 87 bands around one centre vertex. The bands hold the same
 * positions and differ only in bandId, so nothing is shrunk in the buffer itself. With P samples,
 * sample j of band b is vertex b * P + j and the centre is vertex 87 * P; filling, triangles and
 * partial uploads all rely on this order. The frequency and phase setters work on one phase offset
 * kept in the look, not in the backend.
 */
#include "src/appearance/stairshypnoappearances.h"

#include "src/appearance/lookclock.h"
#include "src/core/base/glcontextguard.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {

struct HypnoVertex
{
    Coordinates position;
    float bandId;
};
static_assert(sizeof(HypnoVertex) == HypnoAppearanceBackend::kStride, "hypno vertex layout");

} // namespace

// Follows the same backend type that createBackend() makes, the one that emits
// maxDistToCenterChanged.
StairsAppearance::StairsAppearance() : MeasuredFillLook("stairs", GLAppearanceBackend::Stairs)
{
    followMaxDistToCenter<StairsAppearanceBackend>();
}

std::unique_ptr<GLAppearanceBackend> StairsAppearance::createBackend()
{
    return std::make_unique<StairsAppearanceBackend>(geometry());
}

void HypnoAppearanceBackend::fillRange(int first, int last)
{
    const int P = int(m_samples.size());
    if (P == 0)
        return;
    // A longer span would visit samples twice. Shorter ones may start below zero or end past P, as
    // the index is wrapped in the loop.
    if (last - first > P) {
        first = 0;
        last = P;
    }
    auto* v = reinterpret_cast<HypnoVertex*>(m_vertexData.data());
#pragma omp parallel for schedule(static) if ((last - first) * kBands > kParallelFrom)
    for (int b = 0; b < kBands; ++b)
        for (int i = first; i < last; ++i) {
            const int j = ((i % P) + P) % P;
            v[b * P + j] = {m_samples[std::size_t(j)], float(b)};
        }
    // Written on each call, whatever the range, because moving any sample can move the centroid.
    v[kBands * P] = {m_geometry->centroid(), float(kBands)};
}

void HypnoAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    m_samples = outlineVertices();
    const int P = int(m_samples.size());
    // An outline without samples gets no centre vertex either, which matches fillRange() returning
    // before it writes one.
    m_vertexCount = P > 0 ? std::uint32_t(kBands * P + 1) : 0;
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    fillRange(0, P);
    // Quads between consecutive bands, then a fan from the last band to
    // the centre.
    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(3 * 173 * P));
    // Each sample gives two triangles in each of the 86 gaps and one in the fan, 173 in all. The
    // modulo closes a band on itself: with P = 100, vertex 199 is followed by 100, not 200.
    for (int u = 0; u < (kBands - 1) * P; ++u) {
        const std::uint32_t next = std::uint32_t((u / P) * P + (u + 1) % P);
        const std::uint32_t a = std::uint32_t(u), p = std::uint32_t(P);
        triangles.insert(triangles.end(), {a, next, p + a, p + a, next, p + next});
    }
    for (int u = (kBands - 1) * P; u < kBands * P; ++u) {
        const std::uint32_t next = std::uint32_t((u / P) * P + (u + 1) % P);
        triangles.insert(triangles.end(), {std::uint32_t(u), next, std::uint32_t(kBands * P)});
    }
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 1});
}

void HypnoAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context)
        return;
    auto lock = m_geometry->lock();
    const std::vector<Coordinates>& samples = outlineVertices();
    if (samples.size() != m_samples.size()) {
        reinitialize();
        return;
    }
    const int P = int(samples.size());
    if (P == 0)
        return;
    // The range is not widened by a neighbour here, since a vertex depends on its own sample
    // alone. An empty range means all samples.
    if (first == last || changedOutside(m_samples, samples, first, last)) {
        first = 0;
        last = P;
    }
    m_samples = samples;
    fillRange(first, last);
    writeVertexBuffer("src/appearance/stairshypnoappearances", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        for (int b = 0; b < kBands; ++b)
            uploadRingSpan(f, std::uint32_t(b * P), P, first, last);
        // The centre follows the centroid.
        uploadRingSpan(f, std::uint32_t(kBands * P), 1, 0, 1);
    });
}

HypnoAppearance::HypnoAppearance() : NamedLook("hypno", GLAppearanceBackend::Hypno) {}

std::unique_ptr<GLAppearanceBackend> HypnoAppearance::createBackend()
{
    return std::make_unique<HypnoAppearanceBackend>(geometry());
}

void HypnoAppearance::updateGeometryUniforms()
{
    // The phase outlives a rebuilt backend.
    if (clients().hasClient("phaseOffset"))
        m_phaseOffset.upload(clients());
}

std::vector<ParameterSetter> HypnoAppearance::parameterSetters()
{
    return {
        {"phaseOffset", [this](const AnyValue& v) { m_phaseOffset.receive(hookFloat(v)); }},
        // After the phase, so that its first run continues the default.
        {"frequency",
         [this](const AnyValue& v) {
             const double k = double(hookFloat(v)) * 0.001;
             // Needs the factor still in force as well as the new one, so m_frequencyFactor is
             // replaced only afterwards. A frequency of 500 becomes a factor of 0.5.
             m_phaseOffset.move(continuedPhase(m_frequencyFactor, k, renderClockTime(), m_phaseOffset.value()));
             m_frequencyFactor = float(k);
             // Through the client, so that an older value it holds cannot
             // be uploaded over the continued phase.
             if (clients().hasClient("phaseOffset"))
                 m_phaseOffset.upload(clients());
         }},
    };
}

void HypnoAppearance::resetContinuityOffsets()
{
    m_phaseOffset.reset(clients());
}

} // namespace OV2
