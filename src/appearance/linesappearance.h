#pragma once

// The lines look: strokes along the shape's outline, as dashes travelling
// round it (mode 0), a stroke running forth and back inside every Bezier
// segment (mode 1), or every segment filled up to a point running forth
// and back (mode 2); with a thickness pushed along the normals, a fade
// along the stroke and repeats pulled toward a centre. Its backend gives
// every outline sample five vertices per ring, which the shader slides
// along the neighbouring segment so that a stroke ends anywhere. The mode
// parameter's descriptor range stops at 1, the panel's two modes; the
// shader also draws mode 2, which a value set by name reaches.

#include "src/appearance/namedlook.h"

#include <vector>

namespace OV2 {

class LinesAppearanceBackend : public GLAppearanceBackend
{
    Q_OBJECT

public:
    static constexpr std::uint64_t kStride = 64;

    explicit LinesAppearanceBackend(GeoObject* g) : GLAppearanceBackend(g, Lines) {}

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;
    // Vertices per ring: five per outline sample.
    int outlineSize() const { return m_outlineSize; }
    // The element data as uploaded: the kept quads first, then the skipped
    // ones as zeros.
    const std::vector<std::uint32_t>& indexCopy() const { return m_indexCopy; }
    // Whether ring position u belongs to a sharp corner of a curve drawn in
    // curve mode, where the stroke stays open.
    bool isSharpCornerVertex(int u) const;

signals:
    void outlineSizeChanged();

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates& delta) override;
    void onRotated(const Coordinates& centre, float angle) override;
    void onScaled(const Coordinates& centre, float sx, float sy, float angle) override;

private:
    // The triangles of both rings, skipped corners last as zeros.
    void buildRings();
    // Outline samples [first, last) of both rings (wrapping).
    void fillVertexRange(int first, int last);

    int m_outlineSize = 0;
    std::vector<std::uint32_t> m_indexCopy;
    std::vector<Coordinates> m_samples;
    std::vector<Coordinates> m_normals;
};

class LinesAppearance : public NamedLook
{
public:
    LinesAppearance();

    void resetContinuityOffsets() override;
    float continuityOffset() const { return m_continuityOffset; }
    float revolutionFrequencyFactor() const { return m_revolutionFrequencyFactor; }

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    void applyInstanceRule();

    int m_linesMode = 0;
    int m_dashesNumber = 1;
    int m_repeatInstances = 1;
    float m_continuityOffset = 0.0f;
    float m_phaseOffset = 0.0f;
    float m_revolutionFrequencyFactor = 0.0f;
    bool m_clockwisePath = true;
};

} // namespace OV2
