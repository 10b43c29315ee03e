#pragma once

// The corners look: the shape's fill with its corners cut. Every vertex
// carries the control points of the two Bezier segments around its nearest
// Bezier point, and the shader moves the vertices of a corner zone onto the
// chord joining those segments. It is drawn as a fan from the centre. It
// needs a curve: on another shape it draws nothing and says so once.

#include "src/appearance/namedlook.h"

#include <vector>

namespace OV2 {

class CornersAppearanceBackend : public GLAppearanceBackend
{
public:
    static constexpr std::uint64_t kStride = 80;

    explicit CornersAppearanceBackend(GeoObject* g) : GLAppearanceBackend(g, Corners) {}

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates& delta) override;
    void onRotated(const Coordinates& centre, float angle) override;
    void onScaled(const Coordinates& centre, float sx, float sy, float angle) override;

private:
    // Outline samples [first, last) (wrapping); a full build also writes
    // the per-index fields and the centre vertex.
    void fillRange(int first, int last, bool fullBuild);

    std::vector<Coordinates> m_controlPoints;
    std::vector<Coordinates> m_samples;
};

class CornersAppearance : public NamedLook
{
public:
    CornersAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

} // namespace OV2
