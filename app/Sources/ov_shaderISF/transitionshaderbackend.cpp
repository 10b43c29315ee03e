#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"

#include <utility>

namespace OV2 {

// The render side feeds these: the outgoing and incoming images and whether
// there is an outgoing one, also under the names of transitions written
// with the ISF format's own (whose progress it sets every frame).
const QStringList TransitionShaderBackend::excludedInputs = {
    QStringLiteral("transitionBeginImage"), QStringLiteral("transitionEndImage"), QStringLiteral("hasBeginTexture"),
    QStringLiteral("startImage"), QStringLiteral("endImage"), QStringLiteral("progress")};

TransitionShaderBackend::TransitionShaderBackend(Locator locator, GLShaderEffectId effect, CommandPrefix commandPrefix,
                                                 ActionRegistrar actionRegistrar, QObject* parent)
    : ShaderBackend(std::move(locator), effect, std::move(commandPrefix), std::move(actionRegistrar), excludedInputs,
                    parent)
{
}

} // namespace OV2
