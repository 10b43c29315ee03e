#include "src/interface/rampprojectionappearance.h"

namespace OV2 {

QString RampProjectionAppearance::fragmentShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/projectionramp.frag");
}

} // namespace OV2
