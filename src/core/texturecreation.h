#pragma once

// The program's common way to create a texture: one place decides filters,
// wrapping, mipmaps, multisampling and what happens above the GL size limit.

#include <QSize>
#include <qopengl.h>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

struct TextureDescription
{
    int width = 0;
    int height = 0;
    GLenum internalFormat = GL_RGBA8;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    const void* data = nullptr;
    bool mipmaps = false;
    bool multisample = false;
    bool linear = true;
};

// Samples of every multisampled colour texture and depth-stencil buffer: the
// same count for both, so that a target joining them is complete, at most 8.
int multisampleCount(QOpenGLFunctions_3_3_Core* f);

// Creates a texture into out (which must be 0). An empty size leaves out at 0.
// A size over GL_MAX_TEXTURE_SIZE is scaled down, keeping the aspect, and
// reported; 4-byte pixel data is resampled to the new size, other data is
// left out. Returns the size created (empty when nothing was). Restores the
// texture binding of the target it used.
QSize createTexture(GLuint& out, const TextureDescription& description, QOpenGLFunctions_3_3_Core* f);

} // namespace OV2
