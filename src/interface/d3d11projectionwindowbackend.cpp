/*
 * Supplies the fixed message explaining why projection windows present through OpenGL.
 */
#include "src/interface/d3d11projectionwindowbackend.h"

namespace OV2 {

QString D3D11ProjectionSupport::unavailableReason()
{
    return QStringLiteral("Direct3D 11 projection is not available on this system: outputs use OpenGL");
}

} // namespace OV2
