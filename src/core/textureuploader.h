#pragma once

// Streams frames from memory into a texture through two pixel-unpack
// buffers and converts them to RGBA. The frame source calls swapBuffers
// before each allocate or upload: the frame given to allocate shows at once,
// a frame given to upload shows at the next call, so the copy into the
// buffer and the transfer to the GPU overlap instead of stalling the caller.
//
// The buffers keep their storage from frame to frame (they are made again
// only for a new frame size) and are written in place once the transfer that
// read them last has finished; one still being read gets fresh storage from
// the driver rather than a wait. Frames of a 4-byte layout need no shader:
// their rows go straight into the RGBA texture that is drawn, put in RGBA
// order (and reversed when flipped) by the copy into the buffer.
// Packed 4:2:2 frames and planar YUV frames go through the converter, whose
// program all uploaders of a context share. A planar frame's planes are
// uploaded as they come, each into a texture of its own (one or two samples
// of 8 or 16 bits per texel), and turned into RGB by the converter's shader
// with the frame's colour matrix and range.
//
// On a software rasteriser (see renderdevice.h) the frames take the other
// path, ClientMemory: there the buffers are one more copy in the same memory
// and overlap nothing, so each frame goes from the caller's memory straight
// into its texture with glTexSubImage2D, and shows at once; only a 4-byte
// frame that must be reordered or turned over is first copied into one
// staging block. The path is chosen from the context's GL_RENDERER
// (transferPathFor, which the read-backs follow too) unless the caller names
// one.
//
// allocate and upload expect the caller to have made the context current;
// construction and destruction make it current themselves.

#include "src/core/pixelformat.h"
#include "src/core/renderdevice.h"

#include <qopengl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class TextureConverter;

class TextureUploader
{
public:
    // Automatic: the path of the context's renderer (transferPathFor).
    using Path = TransferPath;

    TextureUploader(QOpenGLContext* context, QSurface* surface, bool verticalFlip, Path path = Path::Automatic);
    ~TextureUploader();

    TextureUploader(const TextureUploader&) = delete;
    TextureUploader& operator=(const TextureUploader&) = delete;

    void swapBuffers();
    // For the first frame and whenever the frame's size or layout changes.
    // The output holds this frame at once.
    void allocate(const FrameData& frame, QOpenGLFunctions_3_3_Core* f);
    // For every other frame.
    void upload(const FrameData& frame, QOpenGLFunctions_3_3_Core* f);

    // The RGBA texture the source draws (the converter's output, or the
    // source texture itself when the frames need no conversion), and the
    // converter's framebuffer.
    GLuint texture() const;
    // An output set from outside always receives a converter pass.
    void setTexture(GLuint texture);
    GLuint framebuffer() const;
    void setFramebuffer(GLuint framebuffer);

    // The texture of the first plane (the only one but for planar frames),
    // and of every plane.
    Path path() const { return m_path; }
    GLuint sourceTexture() const { return m_source[0]; }
    using Planes = std::array<GLuint, 3>;
    const Planes& sourceTextures() const { return m_source; }
    int transferIndex() const { return m_transferIndex; }
    int fillIndex() const { return m_fillIndex; }
    GLuint buffer(int index) const { return m_buffers[index & 1]; }
    const TextureConverter* converter() const { return m_converter.get(); }
    // Whether the frames skip the converter pass.
    bool passesThrough() const { return m_passThrough; }
    // How often the buffers' (or the staging block's) storage was made
    // (once per frame size).
    int bufferAllocations() const { return m_bufferAllocations; }
    // How often a buffer was still being read when the next frame came.
    int busyBuffers() const { return m_busyBuffers; }

private:
    // Copies the frame into buffer index, once its last transfer is done.
    void fill(int index, const FrameData& frame, QOpenGLFunctions_3_3_Core* f);
    // Whether the frame's rows are turned over on their way into the source
    // texture: a drawn texture holds them bottom row first, the converter
    // reads them top row first.
    bool turnsRows(const FrameData& frame) const;
    // The frame's rows as the source texture takes them (reordered, turned
    // over), into out, which holds m_bufferBytes.
    void copyFrame(std::uint8_t* out, const FrameData& frame) const;
    // Buffer index into the source texture.
    void transfer(int index, QOpenGLFunctions_3_3_Core* f);
    // The frame into the source texture from the caller's memory, through
    // the staging block when its rows must change on the way.
    void put(const FrameData& frame, QOpenGLFunctions_3_3_Core* f);
    // Texture rows from pixels (a buffer offset when a pixel-unpack buffer
    // is bound), rowTexels apart (0: tightly packed).
    void transferFrom(const void* pixels, int rowTexels, QOpenGLFunctions_3_3_Core* f);
    void deleteFences(QOpenGLFunctions_3_3_Core* f);
    // A texture per plane of the frame's layout; none when one cannot be made.
    static bool createTextures(Planes& planes, const FrameData& frame, QOpenGLFunctions_3_3_Core* f);
    static void deleteTextures(Planes& planes, QOpenGLFunctions_3_3_Core* f);

    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    bool m_verticalFlip = false;
    Path m_path = Path::PixelBuffers;
    std::vector<std::uint8_t> m_staging;
    GLuint m_buffers[2] = {0, 0};
    GLsync m_fences[2] = {nullptr, nullptr};
    std::size_t m_bufferBytes = 0;
    int m_bufferAllocations = 0;
    int m_busyBuffers = 0;
    int m_transferIndex = 0;
    int m_fillIndex = 1;
    Planes m_source{};
    // Converted frames alternate between two sets of source textures.
    Planes m_spare{};
    PixelFormat m_sourceFormat = PixelFormat::RGBA;
    // Size of the source texture in texels and the frame it was made for;
    // upload refuses a frame that does not fit it.
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    FrameData m_allocated;
    bool m_passThrough = false;
    bool m_externalOutput = false;
    std::unique_ptr<TextureConverter> m_converter;
};

} // namespace OV2
