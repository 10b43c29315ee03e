#include "src/core/coreresources.h"

#include <QtGlobal>

#include <mutex>

// Each qrc under shaders/ gives one registration function; referencing it
// pulls the resource object out of the static library. The build lists them.
#define ORVANE_SHADER_RESOURCE(name) extern int qInitResources_##name();
#include "shaderresources.inc"
#undef ORVANE_SHADER_RESOURCE

namespace OV2 {

void initCoreResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
#define ORVANE_SHADER_RESOURCE(name) qInitResources_##name();
#include "shaderresources.inc"
#undef ORVANE_SHADER_RESOURCE
    });
}

} // namespace OV2
