#pragma once

// One shader pass that reads a texture holding frames of a source pixel
// layout and writes an RGBA8 texture in a destination layout. Packed 4:2:2
// sources (two pixels per texel) are expanded to full width; packed
// destinations are not produced (RGBA is written instead). Planar YUV sources
// come as a texture per plane and are converted with the format's colour
// matrix and range.
//
// Runs on the thread that owns the context. setFormat and convert expect the
// caller to have made the context current; free makes it current itself.
//
// The shader program is compiled once per context, surface and flip: every
// converter on them draws with the same effect, each into its own output, so
// sixteen sources cost one compile, not sixteen.

#include "src/core/pixelformat.h"
#include "src/core/texturecreation.h"

#include <qopengl.h>

#include <array>
#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class GLShaderEffect;

class TextureConverter
{
public:
    static const char* const ShaderPath; // ":/shaders/postprocessing/core/textureformatconvertion.frag"

    TextureConverter(QOpenGLContext* context, QSurface* surface, bool verticalFlip);
    ~TextureConverter();

    TextureConverter(const TextureConverter&) = delete;
    TextureConverter& operator=(const TextureConverter&) = delete;

    // Re-creates the output texture for a new format; nothing when the
    // format is the current one, so it can be called every frame.
    void setFormat(const ConversionFormat& format, QOpenGLFunctions_3_3_Core* f);
    // Draws the input texture into the output texture.
    void convert(GLuint inputTexture, QOpenGLFunctions_3_3_Core* f);
    // The same for a frame held in planes (luma, then chroma: one
    // interleaved plane or Cb and Cr), unused ones 0.
    using Planes = std::array<GLuint, 3>;
    void convert(const Planes& planes, QOpenGLFunctions_3_3_Core* f);
    // Releases the output texture, the framebuffer and the shader's GL state;
    // the next setFormat creates them again.
    void free();

    // The format as asked for (a packed destination stays as asked, so a
    // repeated request is not taken for a change).
    const ConversionFormat& format() const { return m_format; }
    // The layout the output texture really holds.
    PixelFormat effectiveDestination() const { return m_effectiveDestination; }
    const TextureDescription& outputDescription() const { return m_description; }
    int outputWidth() const { return m_description.width; }
    int outputHeight() const { return m_description.height; }
    // Compiled and set up: convert draws.
    bool isReady() const;

    GLuint texture() const { return m_texture; }
    void setTexture(GLuint texture) { m_texture = texture; }
    GLuint framebuffer() const { return m_framebuffer; }
    void setFramebuffer(GLuint framebuffer) { m_framebuffer = framebuffer; }
    GLuint lastInputTexture() const { return m_lastInput; }
    GLShaderEffect* effect() const { return m_effect.get(); }
    // Converters drawing with the same compiled effect as this one.
    long effectUsers() const { return m_effect.use_count(); }

private:
    void acquireEffect();
    void releaseObjects(QOpenGLFunctions_3_3_Core* f);

    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    bool m_verticalFlip = false;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
    std::shared_ptr<GLShaderEffect> m_effect;
    GLuint m_lastInput = 0;
    ConversionFormat m_format;
    PixelFormat m_effectiveDestination = PixelFormat::RGBA;
    TextureDescription m_description;
};

} // namespace OV2
