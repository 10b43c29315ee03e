#pragma once

// Reads textures back to memory in a chosen pixel layout through two
// pixel-pack buffers: each download starts the read-back of the current
// texture and hands out the pixels that the previous call started to read,
// so the transfer overlaps the next frame's work.
//
// A buffer is handed out only once a read-back has been issued into it:
// after init, a resize or a change of destination layout the first call
// hands out nothing, never the contents of a freshly allocated buffer.
//
// An RGBA texture of the output's size read back as RGBA without a flip is
// read as it is; every other one is drawn into the layout first.
//
// Runs on the thread that owns the context; init, resize, download and free
// make the context current themselves.

#include "src/core/pixelformat.h"

#include <qopengl.h>

#include <functional>
#include <memory>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class TextureConverter;

class TextureDownloader
{
public:
    // Called inside download while the buffer is mapped: copy the pixels out
    // before returning, never keep the address. bufferIndex is 0 or 1.
    using Callback = std::function<void(const void* pixels, int bufferIndex)>;

    TextureDownloader();
    ~TextureDownloader();

    TextureDownloader(const TextureDownloader&) = delete;
    TextureDownloader& operator=(const TextureDownloader&) = delete;

    // Once: a second call keeps the first context and size.
    void init(QOpenGLContext* context, QSurface* surface, int width, int height, bool verticalFlip);
    void resize(int width, int height);
    void download(GLuint texture, PixelFormat source, PixelFormat destination, const Callback& callback);
    // Back to the empty state; init may run again.
    void free();

    bool isInitialized() const { return m_context != nullptr && m_surface != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int readIndex() const { return m_readIndex; }
    int writeIndex() const { return m_writeIndex; }
    GLuint buffer(int index) const { return m_buffers[index & 1]; }
    // Whether a read-back has been issued into the buffer since it was last
    // allocated.
    bool isBufferFilled(int index) const { return m_filled[index & 1]; }
    // Bytes of one handed-out frame.
    std::uint32_t frameBytes() const;
    const TextureConverter* converter() const { return m_converter.get(); }

private:
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    GLuint m_buffers[2] = {0, 0};
    bool m_filled[2] = {false, false};
    int m_readIndex = 0;
    int m_writeIndex = 1;
    int m_width = 0;
    int m_height = 0;
    bool m_verticalFlip = false;
    std::unique_ptr<TextureConverter> m_converter;
};

} // namespace OV2
