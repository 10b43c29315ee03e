#pragma once

// The look an effect of a group puts on each of its shapes: a new
// appearance, without parent, that the caller hands to the GL manager.

#include "src/appearance/shaderfileslook.h"

namespace OV2 {

class GLAppearance;

// The effect's number in the group's effect list (0 border ... 21 elastic,
// then the numbers given to shader-file looks); null for the effects that
// draw nothing of their own (snake, rotation) and for a number nothing
// draws.
GLAppearance* createEffectAppearance(int effect);

// Has the factory make a shader-file look of the files for the effect's
// number, one no built-in look has (false, and nothing changes, for a
// negative number or one a built-in look has). On the thread that makes
// looks, before it makes one of this number.
bool addShaderFilesLook(int effect, ShaderLookFiles files);
// Forgets the number's shader-file look.
void removeShaderFilesLook(int effect);

// The same factory under the name the appearance code was written with.
inline GLAppearance* createAppearanceForEffect(int effect)
{
    return createEffectAppearance(effect);
}

} // namespace OV2
