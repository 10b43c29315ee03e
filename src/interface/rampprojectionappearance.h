#pragma once

// The look an output draws the pieces of its grid with that reach into a
// soft edge: a vertex shader that places the grid as the output's own does
// and hands on the cubics each piece carries (projectionmesh.h's fade
// stream), and a fragment shader that multiplies the image by the smaller
// of the two. Exact only on that stream; the uniforms are the projection
// look's.

#include "src/appearance/textureappearance.h"

namespace OV2 {

class RampProjectionAppearance : public TextureAppearance
{
public:
    RampProjectionAppearance() : TextureAppearance(Shading::Projection) {}

protected:
    QString vertexShaderPath() const override;
    QString fragmentShaderPath() const override;
};

} // namespace OV2
