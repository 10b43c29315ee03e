/*
 * Cuts the inside of a curve into one tile per Bezier segment, as triangles between outline
 * samples and centre vertices, and keeps the tiles' phase steady when their speed changes. For n
 * samples the buffer holds 3n vertices: a ring of 2n, two per sample, then n centres.
 * initializeBuffers fixes that layout with its indices and tile numbers; updateVertexRange then
 * rewrites ring positions only, so a change of n goes through reinitialize. m_samples keeps the
 * outline last built, against which the next update looks for changes outside its range.
 */
#include "src/appearance/mosaicappearance.h"

#include "src/appearance/lookclock.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/curve.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

namespace OV2 {

namespace {

struct MosaicVertex
{
    Coordinates position;
    float tileID;
    float isCenterPoint;
};
static_assert(sizeof(MosaicVertex) == MosaicAppearanceBackend::kStride, "mosaic vertex layout");

} // namespace

void MosaicAppearanceBackend::buildVertices(int first, int last, bool initialise)
{
    const std::vector<Coordinates>& samples = outlineVertices();
    const int n = int(samples.size());
    const int outline = 2 * n;
    if (n == 0 || last <= first)
        return;
    auto* v = reinterpret_cast<MosaicVertex*>(m_vertexData.data());
    if (initialise) {
        // A sample where two segments meet gives its first copy to the tile before it and its
        // second to the tile after. With S = 32 and n = 64, vertices 1 to 64 carry tile 0, while
        // 65 to 127 and vertex 0 carry tile 1.
        const int S = curveResolution();
#pragma omp parallel for schedule(static) if (outline > kParallelFrom)
        for (int i = 0; i < outline; ++i) {
            // Vertex 0 closes the last wedge: it carries the last tile.
            v[i].tileID = float(i == 0 ? n / S - 1 : (i - 1) / (2 * S));
            v[i].isCenterPoint = -1.0f;
        }
#pragma omp parallel for schedule(static) if (n > kParallelFrom)
        for (int i = outline; i < 3 * n; ++i) {
            v[i].position = Coordinates(0.0f, 0.0f);
            v[i].tileID = float((i - outline) / S);
            v[i].isCenterPoint = 1.0f;
        }
    }
    // A span longer than the ring would write some vertices twice, possibly from two threads of
    // the loop below.
    if (last - first > outline) {
        first = 0;
        last = outline;
    }
#pragma omp parallel for schedule(static) if (last - first > kParallelFrom)
    for (int i = first; i < last; ++i) {
        // Negative indices count back from the ring's end: with an outline of 128, i = -2 gives h
        // = 126, a copy of sample 63.
        const int h = ((i % outline) + outline) % outline;
        v[h].position = samples[h / 2];
    }
}

void MosaicAppearanceBackend::initializeBuffers(QOpenGLFunctions_3_3_Core* f)
{
    auto lock = m_geometry->lock();
    std::vector<std::uint32_t> triangles;
    // Wedges run from a Bezier segment to the centre: another shape has
    // none, so the look stays empty there.
    const bool curve = curveOrReport("MosaicAppearanceBackend::initializeBuffers Not a curve: the mosaic draws nothing");
    const int n = curve ? int(outlineVertices().size()) : 0;
    m_vertexCount = std::uint32_t(3 * n);
    m_vertexData.assign(std::size_t(m_vertexCount) * kStride, 0);
    if (n > 0) {
        triangles.reserve(std::size_t(6 * n));
        // For odd i the triangle joins two neighbouring samples to a centre of their tile. For
        // even i both outline corners are copies of one sample, so it has no area and a change of
        // tile number there does not show.
        for (int i = 0; i <= 2 * n - 2; ++i)
            triangles.insert(triangles.end(),
                             {std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(2 * n + i / 2)});
        triangles.insert(triangles.end(), {std::uint32_t(2 * n - 1), 0u, std::uint32_t(3 * n - 1)});
        buildVertices(0, 2 * n, true);
    }
    m_samples = curve ? outlineVertices() : std::vector<Coordinates>();
    uploadBuffers(f, triangles);
    setFloatAttributes(kStride, {2, 1, 1});
}

void MosaicAppearanceBackend::updateVertexRange(int first, int last)
{
    if (!m_initialized || !m_geometry || !m_context || m_vertexCount == 0)
        return;
    auto lock = m_geometry->lock();
    const int n = int(outlineVertices().size());
    if (3 * n != int(m_vertexCount)) {
        reinitialize();
        return;
    }
    // An empty range stands for the whole outline here, whereas buildVertices would take it as
    // nothing to do. The comparison needs the old m_samples, so it comes before the copy.
    if (first == last || changedOutside(m_samples, outlineVertices(), first, last)) {
        first = 0;
        last = n;
    }
    m_samples = outlineVertices();
    buildVertices(2 * first, 2 * last, false);
    writeVertexBuffer("src/appearance/mosaicappearance", __LINE__, [&](QOpenGLFunctions_3_3_Core* f) {
        // The outline vertices form the ring at the buffer's start.
        uploadRingSpan(f, 0, 2 * n, 2 * first, 2 * last);
    });
}

MosaicAppearance::MosaicAppearance() : NamedLook("mosaic", GLAppearanceBackend::Mosaic) {}

std::unique_ptr<GLAppearanceBackend> MosaicAppearance::createBackend()
{
    return std::make_unique<MosaicAppearanceBackend>(geometry());
}

void MosaicAppearance::updateGeometryUniforms()
{
    const auto* curve = qobject_cast<const Curve*>(geometry());
    setUniform("tilesNumber", curve ? int(curve->cubicBezierPoints().size()) : 0);
}

std::vector<ParameterSetter> MosaicAppearance::parameterSetters()
{
    return {
        {"phaseOffset", [this](const AnyValue& v) { m_phase.receive(hookFloat(v)); }},
        {"mosaicSparkleFrequency",
         [this](const AnyValue& v) {
             // From frequency 1 to 2 at t = 5000 with phase 0, p = (0.002 - 0.004) x 5000 = -10,
             // stored as -2. The old phase was 10 and the new one is 20 - 2 = 18, the same place
             // in a period of 8.
             const double k = double(hookFloat(v)) * 0.002;
             // Not wrapped into [0, 1): the tile table is read at the whole
             // part. Wrapped by the table's period of 8 instead, which
             // leaves every level as it was and keeps the float small.
             const double p = (double(m_lastFrequencyFactor) - k) * renderClockTime() + double(m_phase.value());
             m_phase.move(float(std::fmod(p, 8.0)));
             m_lastFrequencyFactor = float(k);
             m_phase.upload(clients());
         }},
    };
}

void MosaicAppearance::resetContinuityOffsets()
{
    // The last frequency factor stays, so a later speed change still starts from the speed in use.
    m_phase.reset(clients());
}

} // namespace OV2
