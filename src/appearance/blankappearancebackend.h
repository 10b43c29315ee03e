#pragma once

// Vertex data of the blank and plain-colour looks: the flat format of the
// base (one position per vertex); a polygon curve is drawn from its reduced
// data.

#include "src/appearance/glappearancebackend.h"

namespace OV2 {

class BlankAppearanceBackend : public GLAppearanceBackend
{
public:
    using GLAppearanceBackend::GLAppearanceBackend;

    // The default look draws the even-odd stencil for the others, and
    // masks and clip shapes with it; as a look of its own it fills the
    // mesh as it is.
    bool usesStencilFill() const override { return false; }
    bool usesPolygonReduction() const override { return true; }
};

} // namespace OV2
