/*
 * Builds the wrapper that links one shader input to a ressource client, giving it one callback to
 * set a parameter value and one to bind the parameter to a ressource. Both capture the effect's id
 * by value, so they stay usable after this function returns, and do nothing when handed a null
 * manager.
 */
#include "src/ressource/commands/shaderuniformwrappers.h"

#include "src/core/glmanager.h"

namespace OV2 {

std::unique_ptr<ShaderUniformClientWrapper> makeShaderUniformClientWrapper(GLManager* manager,
                                                                           GLShaderEffectId effect,
                                                                           const ISFInput& input,
                                                                           RessourceClient* client)
{
    return std::make_unique<ShaderUniformClientWrapper>(
        manager,
        [effect](GLManager* gl, const std::string& name, const AnyValue& value) {
            if (gl)
                gl->setShaderEffectParameter(effect, name, value);
        },
        [effect](GLManager* gl, RessourceID ressource, const std::string& name) {
            if (gl)
                gl->bindShaderEffectParameterToRessource(effect, name, ressource);
        },
        input, client);
}

} // namespace OV2
