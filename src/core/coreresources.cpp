#include "src/core/coreresources.h"

#include <QtGlobal>

#include <mutex>

// Each qrc under shaders/ gives one registration function; referencing it
// pulls the resource object out of the static library.
extern int qInitResources_shaders();
extern int qInitResources_effects();
extern int qInitResources_appearances();

namespace OV2 {

void initCoreResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto init : {&qInitResources_shaders, &qInitResources_effects, &qInitResources_appearances})
            init();
    });
}

} // namespace OV2
