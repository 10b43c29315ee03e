#pragma once

// Reads textures back to memory in a chosen pixel layout, into one of two
// places that alternate: each download starts the read-back of the current
// texture and hands out the pixels that the previous call started to read,
// so on hardware GL the transfer overlaps the next frame's work.
//
// The two places are pixel-pack buffers on hardware GL. On a software
// rasteriser (the ClientMemory path, chosen as the uploads choose theirs:
// transferPathFor in renderdevice.h) a pack buffer is one more copy in the
// same memory and overlaps nothing: glReadPixels writes at once into one
// block of the downloader's own memory, after the frame it held has been
// handed out, so that the read touches no more memory than a plain call
// does. The frames still leave one call late and the buffer indices still
// alternate, so that both paths hand out the same frames at the same calls.
//
// A buffer is handed out only once a read-back has been issued into it:
// after init, a resize or a change of destination layout the first call
// hands out nothing, never the contents of a freshly allocated buffer.
//
// The texture is attached to a framebuffer of the downloader's and read with
// glReadPixels, the path drivers make fastest. The buffers keep their
// storage from frame to frame (made again only for a new size) and, where
// the context has buffer storage, stay mapped for good, so a frame costs no
// allocation and no map. Each read-back into a buffer is fenced: a frame that
// arrives while the previous one is still being read is dropped and counted,
// never waited for, and the caller may hand it in again later (the texture
// unchanged). A read-back into memory has arrived when glReadPixels returns.
//
// An RGBA texture of the output's size read back as RGBA without a flip is
// read as it is; every other one is drawn into the layout first.
//
// Runs on the thread that owns the context; init, resize, download and free
// make the context current themselves.

#include "src/core/pixelformat.h"
#include "src/core/renderdevice.h"

#include <qopengl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLFunctions_4_5_Core;
class QSurface;

namespace OV2 {

class TextureConverter;

// Level 0 of an RGBA8 texture read back at once (bottom row first) into
// pixels, resized to the texture's size; the read is told the buffer's size
// where the context can bound it. The context must be current; false (and
// no pixels) when the texture cannot be read.
bool readTextureNow(QOpenGLContext* context, QOpenGLFunctions_3_3_Core* f, GLuint texture, int& width, int& height,
                    std::vector<unsigned char>& pixels);

class TextureDownloader
{
public:
    // Called inside download while the buffer is mapped (or its block is
    // not yet written again): copy the pixels out before returning, never
    // keep the address. bufferIndex is 0 or 1.
    using Callback = std::function<void(const void* pixels, int bufferIndex)>;
    // Automatic: the path of the renderer of the context given to init.
    using Path = TransferPath;

    explicit TextureDownloader(Path path = Path::Automatic);
    ~TextureDownloader();

    TextureDownloader(const TextureDownloader&) = delete;
    TextureDownloader& operator=(const TextureDownloader&) = delete;

    // Once: a second call keeps the first context and size.
    void init(QOpenGLContext* context, QSurface* surface, int width, int height, bool verticalFlip);
    void resize(int width, int height);
    // False when the frame was dropped: the previous read-back is still
    // under way (nothing is handed out then).
    bool download(GLuint texture, PixelFormat source, PixelFormat destination, const Callback& callback);
    // Whether the last read-back issued has arrived (or none is under way).
    bool isReadComplete() const;
    // Hands out the frame of the last read-back once it has arrived, with no
    // new read-back: the end of a stream. False while it is still being read;
    // true, with no call, when nothing is left.
    bool takeLast(const Callback& callback);
    // Back to the empty state; init may run again.
    void free();

    bool isInitialized() const { return m_context != nullptr && m_surface != nullptr; }
    // The path taken since init; the one asked for before.
    Path path() const { return m_path; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int readIndex() const { return m_readIndex; }
    int writeIndex() const { return m_writeIndex; }
    // The pixel-pack buffers; 0 on the ClientMemory path.
    GLuint buffer(int index) const { return m_buffers[index & 1]; }
    // Whether a read-back has been issued into the buffer (or block) since
    // it was last allocated.
    bool isBufferFilled(int index) const { return m_filled[index & 1]; }
    // Bytes of one handed-out frame.
    std::uint32_t frameBytes() const;
    const TextureConverter* converter() const { return m_converter.get(); }
    // Frames refused because the previous read-back was still under way.
    int droppedFrames() const { return m_droppedFrames; }
    // Decides, from whether the fence of a read-back has passed, whether it
    // counts as arrived; by default it does once the fence has passed (a
    // read-back into memory passes at once). A driver that reads back at
    // once never leaves one under way: this lets the refusal be seen.
    using CompletionCheck = std::function<bool(bool fencePassed)>;
    void setCompletionCheck(CompletionCheck check) { m_completionCheck = std::move(check); }
    // Whether the buffers stay mapped between frames.
    bool isPersistentlyMapped() const { return m_persistent; }

private:
    void allocateBuffers(QOpenGLFunctions_3_3_Core* f);
    void deleteBuffers(QOpenGLFunctions_3_3_Core* f);
    // Whether the read-back issued into index has passed its fence (a
    // read-back into memory has); true when none is under way.
    bool passed(int index, QOpenGLFunctions_3_3_Core* f) const;
    // Whether buffer index's read-back is done; true when none is under way.
    bool arrived(int index, QOpenGLFunctions_3_3_Core* f);
    void handOut(int index, const Callback& callback, QOpenGLFunctions_3_3_Core* f);

    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    Path m_path = Path::Automatic;
    Path m_requestedPath = Path::Automatic;
    GLuint m_buffers[2] = {0, 0};
    // The ClientMemory path's block, of m_bufferBytes, and the read that is
    // told its size, where the context has it.
    std::vector<std::uint8_t> m_block;
    QOpenGLFunctions_4_5_Core* m_bounded = nullptr;
    GLsync m_fences[2] = {nullptr, nullptr};
    // The buffers' addresses while persistently mapped.
    void* m_mapped[2] = {nullptr, nullptr};
    bool m_filled[2] = {false, false};
    // A read-back was issued and has not yet been seen to arrive.
    bool m_underWay[2] = {false, false};
    bool m_persistent = false;
    std::size_t m_bufferBytes = 0;
    // Where the read texture is attached.
    GLuint m_framebuffer = 0;
    int m_droppedFrames = 0;
    CompletionCheck m_completionCheck;
    int m_readIndex = 0;
    int m_writeIndex = 1;
    int m_width = 0;
    int m_height = 0;
    bool m_verticalFlip = false;
    std::unique_ptr<TextureConverter> m_converter;
};

} // namespace OV2
