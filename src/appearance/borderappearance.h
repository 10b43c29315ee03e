#pragma once

// The border look: a band of constant width along the shape's outline,
// shown whole, blinking, or every second or fourth segment in turn, and
// repeated by instances pulled toward a centre. Its backend holds two rings
// of the outline (each sample twice): ring 0 stays on the outline, the
// shader pushes ring 1 along the normals.

#include "src/appearance/namedlook.h"

#include <vector>

namespace OV2 {

class BorderAppearanceBackend : public GLAppearanceBackend
{
public:
    explicit BorderAppearanceBackend(GeoObject* geometry) : GLAppearanceBackend(geometry, Border) {}

    static constexpr std::uint64_t kStride = 24;

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;
    // Vertices per ring: twice the outline samples.
    int outlineSize() const { return m_outlineSize; }

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onRotated(const Coordinates&, float angle) override;

private:
    // Fills ring positions [first, last) of both rings in the CPU copy
    // (first may be negative; positions wrap around the ring).
    void fillRingRange(int first, int last);

    int m_outlineSize = 0;
    std::vector<Coordinates> m_samples;
    std::vector<Coordinates> m_normals;
};

class BorderAppearance : public NamedLook
{
public:
    BorderAppearance();

    float phaseOffset() const { return m_phaseOffset.value(); }
    // The switch phase goes back to the phase offset last given from
    // outside: the continuity folded into it since then is dropped.
    void resetContinuityOffsets() override;

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    ContinuedPhaseOffset m_phaseOffset;
    float m_switchFrequencyFactor = 0.0f;
    int m_borderMode = 0;
};

// The band's pushed ring moves by thickness / sinth: sinth is the sine of
// the angle between a sample's normal and the chord to the next sample,
// kept above 1e-5 (a NaN too) so the push stays finite.
float outlineSinTheta(const Coordinates& position, const Coordinates& next, const Coordinates& normal);

} // namespace OV2
