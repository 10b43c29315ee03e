#pragma once

// Vertex data of the blank and plain-colour looks: the flat format of the
// base (one position per vertex); a polygon curve is drawn from its reduced
// data.

#include "src/appearance/glappearancebackend.h"

namespace OV2 {

class BlankAppearanceBackend : public GLAppearanceBackend
{
    Q_OBJECT

public:
    using GLAppearanceBackend::GLAppearanceBackend;

    bool usesPolygonReduction() const override { return true; }
};

} // namespace OV2
