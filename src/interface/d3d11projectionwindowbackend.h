#pragma once

// Presentation of projection windows through Direct3D 11 with OpenGL
// interop exists only on Windows. Here it is never available: every
// projection window presents through OpenGL, and the settings that steer
// the Direct3D path ("forceOpenGLProjection", "forceD3D11RenderbufferInterop",
// "forceD3D11TextureInterop") change nothing.

#include <QString>

namespace OV2 {

struct D3D11ProjectionSupport
{
    static bool isAvailable() { return false; }
    // Why, for the log and the output set-up.
    static QString unavailableReason();
};

} // namespace OV2
