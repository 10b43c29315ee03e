#pragma once

// The elastic look: a smaller copy of the outline, drawn as a band, moving
// round the shape's centre: orbiting (type 0), swinging by 30 degrees
// either way (type 1) or breathing between 75 and 25 percent of its size
// (type 2). With the string on, each Bezier point of the moving copy stays
// tied to its place on the unmoved outline by a band of the same width.
// It needs a curve's outline normals: on another shape it draws nothing
// and says so once.

#include "src/appearance/namedlook.h"

#include <vector>

namespace OV2 {

class ElasticAppearanceBackend : public GLAppearanceBackend
{
    Q_OBJECT

public:
    static constexpr std::uint64_t kStride = 40;
    // Vertex roles, one bit each.
    enum Flag { Outer = 1, Bis = 2, Inner = 4, Outline = 8 };

    explicit ElasticAppearanceBackend(GeoObject* g) : GLAppearanceBackend(g, Elastic) {}

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;
    // 0.125 of the mean distance from the centroid to the control points.
    float rotateRadius() const { return m_rotateRadius; }
    void updateRotateRadius();
    // The flags of the entry at block position l.
    static int flagsAt(int l);

signals:
    void rotateRadiusChanged();

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates& delta) override;
    void onRotated(const Coordinates& centre, float angle) override;
    void onScaled(const Coordinates& centre, float sx, float sy, float angle) override;

private:
    // Entries [first, last) (wrapping) of the CPU copy.
    void buildVertices(int first, int last);
    int blockSize() const { return 2 * curveResolution() + 3; }

    std::vector<Coordinates> m_points;
    std::vector<Coordinates> m_normals;
    float m_rotateRadius = 0.0f;
};

class ElasticAppearance : public NamedLook
{
public:
    ElasticAppearance();

    void resetContinuityOffsets() override;
    float continuityOffset() const { return m_continuityOffset; }
    float scaledSpeed() const { return m_scaledSpeed; }

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
    std::vector<ParameterSetter> parameterSetters() override;

private:
    float m_phaseOffset = 0.0f;
    float m_continuityOffset = 0.0f;
    // From rest, as the other looks: the first speed starts the motion at
    // phase 0 whatever the clock reads.
    float m_scaledSpeed = 0.0f;
};

} // namespace OV2
