#include "app/Sources/ov_shaderISF/shaderpresetslink.h"

namespace OV2 {

namespace {
ShaderPresetsLink* installedLink = nullptr;
} // namespace

ShaderPresetsLink* ShaderPresetsLink::installed() { return installedLink; }

void ShaderPresetsLink::install(ShaderPresetsLink* link) { installedLink = link; }

} // namespace OV2
