#pragma once

// What kind of OpenGL implementation draws the frames, read from its
// GL_RENDERER string, and the choices of frame transfer that follow from it.
//
// A software rasteriser (Mesa's llvmpipe, softpipe and swrast, SwiftShader,
// Microsoft's basic renderer) keeps textures and buffers in the same memory
// as the program: a pixel-unpack buffer there is one more copy, not an
// overlap with the GPU, and every shader pass runs on the CPU cores the
// decoders also need. Hardware GL gains from both.

#include <QString>

namespace OV2 {

bool isSoftwareRenderer(const QString& renderer);

// How frames travel between memory and textures, both ways: through two
// pixel buffers, whose copies overlap the GPU's work, or straight between
// memory and the texture (glTexSubImage2D from the frame, glReadPixels into
// memory), which on a software rasteriser saves a copy in the same memory
// and loses no overlap.
enum class TransferPath
{
    Automatic,    // the path the context's GL_RENDERER takes
    PixelBuffers, // two pixel buffers, each frame one call late
    ClientMemory, // straight from and into memory
};
// The path of a context of this GL_RENDERER: ClientMemory on a software
// rasteriser, PixelBuffers on hardware GL. Uploads and read-backs both take
// it from here.
TransferPath transferPathFor(const QString& renderer);
// path itself, or when Automatic the path of the context current on the
// calling thread.
TransferPath resolvedTransferPath(TransferPath path);

// GL_RENDERER of the context current on the calling thread; empty without one.
QString currentRenderer();

// The renderer of the render thread's context: recorded by the GL manager
// once its context is made, empty before.
void setRenderDevice(const QString& renderer);
QString renderDevice();

// Whether video is decoded into its own planes (NV12, YUV 4:2:0, their
// 10-bit forms) for a shader to turn into RGB, rather than converted to RGBA
// on the CPU. On hardware GL the shader pass is nearly free and the planes
// are less than half the bytes; on a software rasteriser the pass costs more
// than the CPU conversion saves (sixteen 720p clips fell from about 30 fps to
// 5-13 on llvmpipe). Unknown renderers (none recorded yet) get RGBA, which
// every GL draws.
bool decodesIntoPlanes(const QString& renderer);

} // namespace OV2
