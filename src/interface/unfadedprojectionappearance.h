#pragma once

// The look an output draws the part of its grid with that no soft edge
// reaches: the output's vertex shader (rotation, flip, crop) and a fragment
// shader that only fetches the image, so those pixels cost what a plain
// textured pass costs. The uniforms are the projection look's, so the
// blitter's setters reach it like the others.

#include "src/appearance/textureappearance.h"

namespace OV2 {

class UnfadedProjectionAppearance : public TextureAppearance
{
public:
    UnfadedProjectionAppearance() : TextureAppearance(Shading::Projection) {}

protected:
    QString fragmentShaderPath() const override;
};

} // namespace OV2
