#pragma once

// The look an effect of a group puts on each of its shapes: a new
// appearance, without parent, that the caller hands to the GL manager.

namespace OV2 {

class GLAppearance;

// The effect's number in the group's effect list (0 border ... 21 elastic);
// null for the effects that draw nothing of their own (snake, rotation)
// and for a number outside the list.
GLAppearance* createEffectAppearance(int effect);

// The same factory under the name the appearance code was written with.
inline GLAppearance* createAppearanceForEffect(int effect)
{
    return createEffectAppearance(effect);
}

} // namespace OV2
