#pragma once

// The shader that blends the outgoing sequence into a sequence: a shader
// backend whose begin and end images and begin flag are the render side's
// own. Its sequence's settings make it with the ways to find it again and
// to name its commands (after the sequence and its grid, renamed when
// either is).

#include "app/Sources/ov_shaderISF/shaderbackend.h"

namespace OV2 {

class TransitionShaderBackend : public ShaderBackend
{
    Q_OBJECT

public:
    static const QStringList excludedInputs;

    TransitionShaderBackend(Locator locator, GLShaderEffectId effect, CommandPrefix commandPrefix,
                            ActionRegistrar actionRegistrar, QObject* parent);
};

} // namespace OV2
