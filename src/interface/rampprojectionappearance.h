#pragma once

// The look an output draws the pieces of its grid with that reach into one
// soft edge only: the output's vertex shader, which computes the fade at
// each vertex, and a fragment shader that multiplies the image by the fade
// interpolated between them. Exact only on a mesh cut across its band as
// projectionmesh.h cuts it; the uniforms are the projection look's.

#include "src/appearance/textureappearance.h"

namespace OV2 {

class RampProjectionAppearance : public TextureAppearance
{
public:
    RampProjectionAppearance() : TextureAppearance(Shading::Projection) {}

protected:
    QString fragmentShaderPath() const override;
};

} // namespace OV2
