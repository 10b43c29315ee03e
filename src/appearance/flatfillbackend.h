#pragma once

// Vertex data of the looks that fill the shape's area with the bare fill
// mesh (one vec2 position per vertex) and work out their pattern in the
// shader: gradient, stripes, double stripes, swipe. It also keeps the
// largest distance from the centroid to the outline, which the gradient and
// swipe looks scale by (stairs too), and reports each new measure through
// the signal that the backends of those three looks declare.

#include "src/appearance/glappearancebackend.h"

namespace OV2 {

class FlatFillBackend : public GLAppearanceBackend
{
public:
    FlatFillBackend(GeoObject* geometry, int typeId) : GLAppearanceBackend(geometry, typeId) {}

    int indexCount() const override;
    bool usesStencilFill() const override { return fillLookUsesStencil(); }
    bool usesPolygonReduction() const override { return true; }
    void updateVertexRange(int first, int last) override;

    float maxDistToCenter() const { return m_maxDistToCenter; }
    // Measures again from the outline and the centroid; always reports.
    void updateMaxDistToCenter();

protected:
    // Runs after every measure: the backends whose look follows the measure
    // emit their maxDistToCenterChanged here.
    virtual void maxDistToCenterMeasured() {}

    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    void onTranslated(const Coordinates&) override { updateMaxDistToCenter(); }
    void onRotated(const Coordinates&, float) override { updateMaxDistToCenter(); }
    void onScaled(const Coordinates&, float, float, float) override { updateMaxDistToCenter(); }

private:
    float m_maxDistToCenter = 0.0f;
};

class GradientAppearanceBackend : public FlatFillBackend
{
    Q_OBJECT

public:
    explicit GradientAppearanceBackend(GeoObject* g) : FlatFillBackend(g, Gradient) {}

signals:
    void maxDistToCenterChanged();

protected:
    void maxDistToCenterMeasured() override { emit maxDistToCenterChanged(); }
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
    Q_OBJECT

public:
    explicit SwipeAppearanceBackend(GeoObject* g) : FlatFillBackend(g, Swipe) {}

signals:
    void maxDistToCenterChanged();

protected:
    void maxDistToCenterMeasured() override { emit maxDistToCenterChanged(); }
};

} // namespace OV2
