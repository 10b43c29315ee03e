#pragma once

// Two filling looks. Stairs: the shape's fill mesh, with a grid of cells
// counted row by row inside a square turned by the stairs angle, laid down
// up to the fill percentage. Hypno: 87 copies of the outline shrunk toward
// a centre, alternately clear and coloured, flowing with time.

#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/flatfillbackend.h"

namespace OV2 {

class StairsAppearanceBackend : public FlatFillBackend
{
    Q_OBJECT

public:
    explicit StairsAppearanceBackend(GeoObject* g) : FlatFillBackend(g, Stairs) {}

signals:
    void maxDistToCenterChanged();

protected:
    void maxDistToCenterMeasured() override { emit maxDistToCenterChanged(); }
};

class StairsAppearance : public MeasuredFillLook
{
public:
    StairsAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

// Vertex: position, band number (87 for the centre).
class HypnoAppearanceBackend : public GLAppearanceBackend
{
public:
    static constexpr int kBands = 87;
    static constexpr std::uint64_t kStride = 12;

    explicit HypnoAppearanceBackend(GeoObject* g) : GLAppearanceBackend(g, Hypno) {}

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;
    // Outline samples per band.
    int bandSize() const { return int(m_samples.size()); }

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;

private:
    // Samples [first, last) of every band (wrapping), and the centre.
    void fillRange(int first, int last);

    std::vector<Coordinates> m_samples;
};

class HypnoAppearance : public NamedLook
{
public:
    HypnoAppearance();

    float phaseOffset() const { return m_phaseOffset.value(); }
    float frequencyFactor() const { return m_frequencyFactor; }
    // The phase goes back to the phase offset last given from outside: the
    // continuity folded into it since then is dropped.
    void resetContinuityOffsets() override;

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    ContinuedPhaseOffset m_phaseOffset;
    float m_frequencyFactor = 0.0f;
};

} // namespace OV2
