#pragma once

// The origami look: a band along the outline that folds, back and forth,
// into a star of creases. Every Bezier segment folds toward the centroid:
// its middle runs into it, its ends stay. The backend stores, per outline
// sample, where it goes when fully folded and which way the band then
// extends; the fold itself runs in the shader on a triangle wave of time.

#include "src/appearance/namedlook.h"

#include <cstdint>
#include <vector>

namespace OV2 {

class OrigamiAppearanceBackend : public GLAppearanceBackend
{
public:
    static constexpr std::uint64_t kStride = 40;

    explicit OrigamiAppearanceBackend(GeoObject* g) : GLAppearanceBackend(g, Origami) {}

    // Always the full outline: 32 samples per segment, polygons too.
    bool usesPolygonReduction() const override { return false; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates& delta) override;
    void onRotated(const Coordinates& centre, float angle) override;
    void onScaled(const Coordinates& centre, float sx, float sy, float angle) override;

private:
    // Samples [first, last) (whole segments, wrapping) of the CPU copy.
    void buildVertices(int first, int last);

    Coordinates m_centroid{0.0f, 0.0f};
    bool m_counterClockwise = false;
    std::vector<Coordinates> m_samples;
};

// The record a segment keeps of the sample nearest its chord's middle.
struct SegmentCrease
{
    std::int64_t vertex = 0;
    float distance = 3.4028235e38f;
};

class OrigamiAppearance : public NamedLook
{
public:
    OrigamiAppearance();

    void resetContinuityOffsets() override;
    float continuityOffset() const { return m_continuityOffset; }
    float lastFrequencyFactor() const { return m_lastFrequencyFactor; }

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    float m_continuityOffset = 0.0f;
    float m_phase = 0.0f;
    float m_lastFrequencyFactor = 0.0f;
};

} // namespace OV2
