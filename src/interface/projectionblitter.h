#pragma once

// The blitter of every output: a 5 x 5 warp grid, each cell subdivided,
// and the projection shaders, which add soft edges, gamma, rotation,
// a vertical flip, a crop of the drawn area and a generated test card.
// Setters store the value and, once the GL objects exist, push it to the
// shader; initialisation pushes them all.
//
// The test card is a program of its own, drawn only while the card shows.
// The soft edges are two lookup textures of one row, a texel per output
// pixel: F across the width (left and right edges), G across the height
// (bottom and top), each with the gamma applied, and the fade of a pixel is
// min(F(u), G(v)). That is the fade of the four ramps' minimum raised to
// the gamma's power, exactly, since raising to a positive power keeps the
// order; the ramps are computed once per change of the blend settings or
// of the output's size instead of five powers per pixel.

#include "src/interface/edgeside.h"
#include "src/interface/glblitter.h"

#include <QColor>
#include <QRectF>

namespace OV2 {

class ProjectionBlitter : public GLBlitter
{
    Q_OBJECT

public:
    // Within a cell the warp is bilinear; drawn as n x n pairs of triangles
    // it strays from the true surface by at most |twist| / (4 n^2), the
    // twist being how far the cell's fourth corner lies from the
    // parallelogram of the other three. At 16 that is under a tenth of a
    // pixel for a corner pulled 100 pixels, and a 1920 x 1080 output keeps
    // triangles of about 30 pixels: the GPU's cost stays that of the pixels.
    static constexpr unsigned CellSubdivisions = 16;

    // Subdivisions of each warp-grid cell (see the constant).
    explicit ProjectionBlitter(GLManager* manager = nullptr, unsigned subdivisions = CellSubdivisions);
    ~ProjectionBlitter() override;

    // Each throws std::out_of_range for a side outside the four.
    void setOverlappingRatio(EdgeSide side, float ratio);
    void setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled);
    void setEdgeBlendingCurve(EdgeSide side, float curve);
    void setEdgeBlendingEnabled(bool enabled);
    void setTestCardEnabled(bool enabled);
    void setRotationRad(float radians);
    void setTestGridColor(QColor color);
    // 0 leaves the ramp as it is; larger values lift it (exponent 1 + 2g/3).
    void setGammaCorrection(float gamma);
    // In texture fractions, origin at the top left.
    void setDrawnArea(QRectF area);
    void setFlipY(bool flip);

    bool isEdgeBlendingEnabled() const { return m_edgeBlendingEnabled; }
    bool isTestCardEnabled() const { return m_testCardEnabled; }
    const EdgeSideMap<float>& overlappingRatios() const { return m_overlappingRatios; }
    const EdgeSideMap<bool>& edgeBlendingDirections() const { return m_edgeBlendingDirections; }
    const EdgeSideMap<float>& edgeBlendingCurves() const { return m_edgeBlendingCurves; }
    const QColor& testGridColor() const { return m_testGridColor; }
    float gammaCorrection() const { return m_gamma; }
    float rotationRad() const { return m_rotationRad; }
    const QRectF& drawnArea() const { return m_drawnArea; }
    bool flipY() const { return m_flipY; }

    // The values as the soft-edge formula takes them (sides packed bottom,
    // left, top, right).
    static glm::vec4 packed(const EdgeSideMap<float>& values);
    static glm::bvec4 packed(const EdgeSideMap<bool>& values);
    static float gammaUniform(float gamma);
    static float curveExponent(float curve);
    static glm::vec4 drawnAreaUniform(const QRectF& area);
    // The fade at x (0..1) across one axis: the ramp up from the start edge
    // and down to the end edge (each when its direction is on), the smaller
    // of the two, raised to 1 / gammaUniform(gamma). Ratio and curve are
    // the settings' values.
    struct AxisEdges
    {
        float startRatio = 0.0f;
        float endRatio = 0.0f;
        bool startOn = true;
        bool endOn = true;
        float startCurve = 0.0f;
        float endCurve = 0.0f;
    };
    static float edgeFade(float x, const AxisEdges& edges, float gamma);
    // Axis 0 across the width (left, right), 1 across the height (bottom, top).
    AxisEdges axisEdges(int axis) const;

    // The lookup texture of an axis (0 before the first draw with soft
    // edges), its texel count, and how many times the lookups were computed.
    GLuint edgeRampTexture(int axis) const { return m_rampTextures[axis == 0 ? 0 : 1]; }
    int edgeRampTexels(int axis) const { return m_rampTexels[axis == 0 ? 0 : 1]; }
    int edgeRampBuilds() const { return m_rampBuilds; }

protected:
    void applyUniforms() override;
    TextureAppearance* createAppearance() override;
    std::vector<TextureAppearance*> createAlternativeAppearances() override;
    TextureAppearance* drawnAppearance() const override;
    std::unique_ptr<BilinearPatch> createWarpPatch() override;
    void onGLInitialized() override;
    void prepareDraw(QOpenGLFunctions_3_3_Core* f) override;
    void releaseOwnGL(QOpenGLFunctions_3_3_Core* f) override;

private:
    // Texels the lookup of an axis needs: the output's pixels along the
    // direction that axis runs on screen.
    int wantedRampTexels(int axis) const;

    unsigned m_subdivisions = CellSubdivisions;

    QRectF m_drawnArea{0.0, 0.0, 1.0, 1.0};
    EdgeSideMap<float> m_overlappingRatios = makeEdgeSideMap(0.0f);
    EdgeSideMap<bool> m_edgeBlendingDirections = makeEdgeSideMap(true);
    EdgeSideMap<float> m_edgeBlendingCurves = makeEdgeSideMap(0.0f);
    bool m_edgeBlendingEnabled = false;
    bool m_testCardEnabled = false;
    float m_rotationRad = 0.0f;
    QColor m_testGridColor{0, 0, 0};
    float m_gamma = 0.0f;
    bool m_flipY = false;

    TextureAppearance* m_testCard = nullptr;
    GLuint m_rampTextures[2] = {0, 0};
    int m_rampTexels[2] = {0, 0};
    bool m_rampsDirty = true;
    int m_rampBuilds = 0;
    std::vector<float> m_rampValues;
};

} // namespace OV2
