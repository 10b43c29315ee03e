/*
 * Points the texture look at its own vertex and fragment shaders, both read from the Qt resources.
 */
#include "src/interface/rampprojectionappearance.h"

namespace OV2 {

QString RampProjectionAppearance::vertexShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/projectionramp.vert");
}

QString RampProjectionAppearance::fragmentShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/projectionramp.frag");
}

} // namespace OV2
