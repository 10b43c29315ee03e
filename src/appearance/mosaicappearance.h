#pragma once

// The mosaic look: the inside of a curve cut into wedges, one per Bezier
// segment, each from its outline part to a centre; each tile's opacity
// walks smoothly through a fixed table of levels, one step ahead of the
// previous tile. It needs a curve's segments: on any other shape it draws
// nothing and says so once.

#include "src/appearance/namedlook.h"

namespace OV2 {

class MosaicAppearanceBackend : public GLAppearanceBackend
{
public:
    explicit MosaicAppearanceBackend(GeoObject* geometry) : GLAppearanceBackend(geometry, Mosaic) {}

    static constexpr std::uint64_t kStride = 16;

    int indexCount() const override { return m_storedIndexCount; }
    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;

private:
    // Positions of outline vertices [first, last) (may wrap); tile numbers
    // and centre flags too when initialising.
    void buildVertices(int first, int last, bool initialise);

    std::vector<Coordinates> m_samples;
};

class MosaicAppearance : public NamedLook
{
public:
    MosaicAppearance();

    float phase() const { return m_phase.value(); }
    // The phase goes back to the phase offset last given from outside: the
    // continuity folded into it since then is dropped.
    void resetContinuityOffsets() override;

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    float m_lastFrequencyFactor = 0.0f;
    ContinuedPhaseOffset m_phase;
};

} // namespace OV2
