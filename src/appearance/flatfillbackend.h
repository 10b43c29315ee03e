#pragma once

// Vertex data of the looks that fill the shape's area with the bare fill
// mesh (one vec2 position per vertex) and work out their pattern in the
// shader: gradient, stripes, double stripes, swipe. It also keeps the
// largest distance from the centroid to the outline, which the gradient and
// swipe looks scale by, and reports each new measure.

#include "src/appearance/glappearancebackend.h"

namespace OV2 {

class FlatFillBackend : public GLAppearanceBackend
{
    Q_OBJECT

public:
    FlatFillBackend(GeoObject* geometry, int typeId) : GLAppearanceBackend(geometry, typeId) {}

    int indexCount() const override;
    bool usesStencilFill() const override { return fillLookUsesStencil(); }
    bool usesPolygonReduction() const override { return true; }
    void updateVertexRange(int first, int last) override;

    float maxDistToCenter() const { return m_maxDistToCenter; }
    // Measures again from the outline and the centroid; always signals.
    void updateMaxDistToCenter();

signals:
    void maxDistToCenterChanged();

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates&) override { updateMaxDistToCenter(); }
    void onRotated(const Coordinates&, float) override { updateMaxDistToCenter(); }
    void onScaled(const Coordinates&, float, float, float) override { updateMaxDistToCenter(); }

private:
    float m_maxDistToCenter = 0.0f;
};

class GradientAppearanceBackend : public FlatFillBackend
{
public:
    explicit GradientAppearanceBackend(GeoObject* g) : FlatFillBackend(g, Gradient) {}
};

class StripesAppearanceBackend : public FlatFillBackend
{
public:
    explicit StripesAppearanceBackend(GeoObject* g) : FlatFillBackend(g, Stripes) {}
};

class DoubleStripesAppearanceBackend : public FlatFillBackend
{
public:
    explicit DoubleStripesAppearanceBackend(GeoObject* g) : FlatFillBackend(g, DoubleStripes) {}
};

class SwipeAppearanceBackend : public FlatFillBackend
{
public:
    explicit SwipeAppearanceBackend(GeoObject* g) : FlatFillBackend(g, Swipe) {}
};

} // namespace OV2
