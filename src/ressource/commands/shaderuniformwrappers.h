#pragma once

// Shader uniform wrappers over a shader effect of the GL manager: the fixed
// value goes to the effect's parameter, an animation binds the parameter to
// its ressource, both posted to the render thread by the manager.

#include "src/core/glshadereffectid.h"
#include "src/ressource/shaderuniformclientwrapper.h"

#include <memory>

namespace OV2 {

std::unique_ptr<ShaderUniformClientWrapper> makeShaderUniformClientWrapper(GLManager* manager,
                                                                           GLShaderEffectId effect,
                                                                           const ISFInput& input,
                                                                           RessourceClient* client);

} // namespace OV2
