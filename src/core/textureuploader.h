#pragma once

// Streams frames from memory into a texture through two pixel-unpack
// buffers and converts them to RGBA. The frame source calls swapBuffers
// before each allocate or upload: the frame given to upload reaches the
// source texture at the next call and the converted output at the call after
// that, so the copy to the GPU never stalls the caller.
//
// allocate and upload expect the caller to have made the context current;
// construction and destruction make it current themselves.

#include "src/core/pixelformat.h"

#include <qopengl.h>

#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class TextureConverter;

class TextureUploader
{
public:
    TextureUploader(QOpenGLContext* context, QSurface* surface, bool verticalFlip);
    ~TextureUploader();

    TextureUploader(const TextureUploader&) = delete;
    TextureUploader& operator=(const TextureUploader&) = delete;

    void swapBuffers();
    // For the first frame and whenever the frame's size or layout changes.
    // The output holds this frame at once.
    void allocate(const FrameData& frame, QOpenGLFunctions_3_3_Core* f);
    // For every other frame.
    void upload(const FrameData& frame, QOpenGLFunctions_3_3_Core* f);

    // The converted RGBA texture the source draws, and its framebuffer.
    GLuint texture() const;
    void setTexture(GLuint texture);
    GLuint framebuffer() const;
    void setFramebuffer(GLuint framebuffer);

    GLuint sourceTexture() const { return m_sourceTexture; }
    int transferIndex() const { return m_transferIndex; }
    int fillIndex() const { return m_fillIndex; }
    GLuint buffer(int index) const { return m_buffers[index & 1]; }
    const TextureConverter* converter() const { return m_converter.get(); }

private:
    std::uint32_t byteSize() const;

    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    GLuint m_buffers[2] = {0, 0};
    int m_transferIndex = 0;
    int m_fillIndex = 1;
    GLuint m_sourceTexture = 0;
    // Size of the source texture in texels and the frame it was made for;
    // upload refuses a frame that does not fit it.
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    FrameData m_allocated;
    std::unique_ptr<TextureConverter> m_converter;
};

} // namespace OV2
