#pragma once

// The texture a sampler reads when nothing is set on it: 2 x 2 texels of
// transparent black (RGBA8, all bytes zero), so an unset image input draws
// as nothing instead of whatever the unit held before. One texture serves
// every context of a share group; it is made on first use in the current
// context and goes with the group.

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class EmptyTexture
{
public:
    // The texture's name in the current context's share group, made now
    // when it does not exist yet; 0 when no context is current. Leaves the
    // active unit's 2D binding as it was.
    static unsigned name(QOpenGLFunctions_3_3_Core* f);
};

} // namespace OV2
