#pragma once

// Vertex data of the plain colour look: the flat format of the base (one
// position per vertex); a polygon curve is drawn from its reduced data.

#include "src/appearance/glappearancebackend.h"

namespace OV2 {

class PlainColorAppearanceBackend : public GLAppearanceBackend
{
public:
    explicit PlainColorAppearanceBackend(GeoObject* geometry) : GLAppearanceBackend(geometry, PlainColor) {}

    bool usesStencilFill() const override { return fillLookUsesStencil(); }
    bool usesPolygonReduction() const override { return true; }
};

} // namespace OV2
