/*
 * Supplies its own fragment shader path, in the Qt resources.
 */
#include "src/interface/unfadedprojectionappearance.h"

namespace OV2 {

QString UnfadedProjectionAppearance::fragmentShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/projectionunfaded.frag");
}

} // namespace OV2
