#include "src/core/texturedownloader.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/textureconverter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLFunctions_4_5_Core>
#include <QSurfaceFormat>

#ifndef GL_MAP_PERSISTENT_BIT
#define GL_MAP_PERSISTENT_BIT 0x0040
#endif
#ifndef GL_MAP_COHERENT_BIT
#define GL_MAP_COHERENT_BIT 0x0080
#endif

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under these tags.
const char* const kDownloaderUnit = "src/core/texturedownloader";
constexpr int kDownloaderInitLine = 26;
constexpr int kDownloaderFreeLine = 43;
constexpr int kResizeLine = 65;
constexpr int kDownloadLine = 100;
constexpr int kCompletionLine = 150;

using BufferStorage = void(QOPENGLF_APIENTRYP)(GLenum target, GLsizeiptr size, const void* data, GLbitfield flags);

// glBufferStorage where the context has it (OpenGL 4.4 or its extension).
BufferStorage bufferStorageOf(QOpenGLContext* context)
{
    const QSurfaceFormat format = context->format();
    const bool core44 = format.majorVersion() > 4 || (format.majorVersion() == 4 && format.minorVersion() >= 4);
    if (!core44 && !context->hasExtension(QByteArrayLiteral("GL_ARB_buffer_storage")))
        return nullptr;
    return reinterpret_cast<BufferStorage>(context->getProcAddress("glBufferStorage"));
}
// Reads width x height RGBA texels of texture through framebuffer (its colour
// attachment for the read) into destination: memory, or an offset into the
// bound pixel-pack buffer. bounded, when given, is told the size. The read
// framebuffer binding and pack alignment are put back; the texture is
// detached again, so that its owner may delete it or draw into it.
bool readThroughFramebuffer(QOpenGLFunctions_3_3_Core* f, QOpenGLFunctions_4_5_Core* bounded, GLuint framebuffer,
                            GLuint texture, int width, int height, std::size_t bytes, void* destination)
{
    GLint readFramebuffer = 0, packAlignment = 4;
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    f->glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = f->glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        f->glReadBuffer(GL_COLOR_ATTACHMENT0);
        // RGBA8 rows are whole multiples of four bytes: tightly packed.
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (bounded)
            bounded->glReadnPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(bytes), destination);
        else
            f->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    }
    f->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    f->glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return complete;
}
} // namespace

bool readTextureNow(QOpenGLContext* context, QOpenGLFunctions_3_3_Core* f, GLuint texture, int& width, int& height,
                    std::vector<unsigned char>& pixels)
{
    pixels.clear();
    if (!context || !f || texture == 0)
        return false;
    // Errors left by earlier calls are not this read's.
    for (int i = 0; i < 8 && f->glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint w = 0, h = 0;
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    if (w <= 0 || h <= 0)
        return false;
    pixels.assign(std::size_t(w) * std::size_t(h) * 4u, 0);
    GLuint framebuffer = 0;
    f->glGenFramebuffers(1, &framebuffer);
    const bool read = readThroughFramebuffer(f, context->versionFunctions<QOpenGLFunctions_4_5_Core>(), framebuffer,
                                             texture, w, h, pixels.size(), pixels.data());
    f->glDeleteFramebuffers(1, &framebuffer);
    if (!read || f->glGetError() != GL_NO_ERROR) {
        pixels.clear();
        return false;
    }
    width = w;
    height = h;
    return true;
}

TextureDownloader::TextureDownloader(Path path) : m_path(path), m_requestedPath(path) {}

TextureDownloader::~TextureDownloader()
{
    free();
}

std::uint32_t TextureDownloader::frameBytes() const
{
    if (!m_converter)
        return 0;
    // What the output texture really holds: a packed destination falls back
    // to RGBA, and the read-back writes four bytes per pixel then.
    return frameByteSize(m_converter->effectiveDestination(), static_cast<std::uint32_t>(m_converter->format().width),
                         static_cast<std::uint32_t>(m_converter->format().height));
}

void TextureDownloader::init(QOpenGLContext* context, QSurface* surface, int width, int height, bool verticalFlip)
{
    if (isInitialized() || !context || !surface)
        return;
    m_context = context;
    m_surface = surface;
    m_verticalFlip = verticalFlip;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kDownloaderInitLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    m_path = resolvedTransferPath(m_requestedPath);
    if (m_path == Path::ClientMemory)
        m_bounded = context->versionFunctions<QOpenGLFunctions_4_5_Core>();
    m_converter = std::make_unique<TextureConverter>(context, surface, verticalFlip);
    f->glGenFramebuffers(1, &m_framebuffer);
    m_converter->setFormat({PixelFormat::RGBA, PixelFormat::RGBA, width, height}, f);
    resize(width, height);
}

void TextureDownloader::deleteBuffers(QOpenGLFunctions_3_3_Core* f)
{
    for (int i = 0; i < 2; ++i) {
        if (m_fences[i])
            f->glDeleteSync(m_fences[i]);
        m_fences[i] = nullptr;
        m_underWay[i] = false;
        if (m_mapped[i]) {
            f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[i]);
            f->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            m_mapped[i] = nullptr;
        }
        // Freshly allocated storage holds nothing worth handing out.
        m_filled[i] = false;
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_block.clear();
    m_block.shrink_to_fit();
    if (m_buffers[0] != 0)
        f->glDeleteBuffers(2, m_buffers);
    m_buffers[0] = m_buffers[1] = 0;
    m_bufferBytes = 0;
    m_persistent = false;
}

void TextureDownloader::allocateBuffers(QOpenGLFunctions_3_3_Core* f)
{
    const std::size_t bytes = frameBytes();
    if (bytes == m_bufferBytes && (m_buffers[0] != 0 || !m_block.empty())) {
        // Same storage: what the buffers held is of another layout or size.
        for (int i = 0; i < 2; ++i) {
            if (m_fences[i])
                f->glDeleteSync(m_fences[i]);
            m_fences[i] = nullptr;
            m_filled[i] = false;
            m_underWay[i] = false;
        }
        return;
    }
    // Storage made with glBufferStorage cannot be resized: new buffers.
    deleteBuffers(f);
    if (bytes == 0)
        return;
    if (m_path == Path::ClientMemory) {
        // Written once here, so that no read-back pays for the first touch
        // of its pages.
        m_block.assign(bytes, 0);
        m_bufferBytes = bytes;
        return;
    }
    f->glGenBuffers(2, m_buffers);
    const BufferStorage storage = bufferStorageOf(m_context);
    const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    m_persistent = storage != nullptr;
    for (int i = 0; i < 2 && m_persistent; ++i) {
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[i]);
        storage(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, flags);
        m_mapped[i] = f->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), flags);
        m_persistent = m_mapped[i] != nullptr;
    }
    if (!m_persistent) {
        // Mapped for each hand-out instead; the storage still stays.
        deleteBuffers(f);
        f->glGenBuffers(2, m_buffers);
        for (GLuint buffer : m_buffers) {
            f->glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            f->glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        }
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_bufferBytes = bytes;
}

void TextureDownloader::resize(int width, int height)
{
    if (!isInitialized())
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kResizeLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    m_width = width;
    m_height = height;
    const ConversionFormat& current = m_converter->format();
    m_converter->setFormat({current.source, current.destination, width, height}, f);
    allocateBuffers(f);
}

bool TextureDownloader::passed(int index, QOpenGLFunctions_3_3_Core* f) const
{
    const GLsync fence = m_fences[index];
    // The flush sends the read-back on its way if it still waits in the
    // command stream; a zero timeout never blocks.
    const bool fencePassed = !fence || f->glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) != GL_TIMEOUT_EXPIRED;
    return m_completionCheck ? m_completionCheck(fencePassed) : fencePassed;
}

bool TextureDownloader::arrived(int index, QOpenGLFunctions_3_3_Core* f)
{
    if (!m_underWay[index])
        return true;
    if (!passed(index, f))
        return false;
    if (m_fences[index])
        f->glDeleteSync(m_fences[index]);
    m_fences[index] = nullptr;
    m_underWay[index] = false;
    return true;
}

void TextureDownloader::handOut(int index, const Callback& callback, QOpenGLFunctions_3_3_Core* f)
{
    if (!m_filled[index] || m_bufferBytes == 0)
        return;
    if (m_path == Path::ClientMemory) {
        if (callback)
            callback(m_block.data(), index);
        return;
    }
    if (m_persistent) {
        if (callback)
            callback(m_mapped[index], index);
        return;
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
    if (const void* pixels =
            f->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(m_bufferBytes), GL_MAP_READ_BIT)) {
        if (callback)
            callback(pixels, index);
        f->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool TextureDownloader::isReadComplete() const
{
    if (!isInitialized() || !m_underWay[m_writeIndex])
        return true;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kCompletionLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return true;
    return passed(m_writeIndex, f);
}

bool TextureDownloader::takeLast(const Callback& callback)
{
    if (!isInitialized())
        return true;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kCompletionLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return true;
    if (!arrived(m_writeIndex, f))
        return false;
    handOut(m_writeIndex, callback, f);
    m_filled[m_writeIndex] = false;
    return true;
}

bool TextureDownloader::download(GLuint texture, PixelFormat source, PixelFormat destination,
                                 const Callback& callback)
{
    if (!isInitialized())
        return true;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kDownloadLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return true;

    // The buffer the previous call read into is the one handed out now.
    if (!arrived(m_writeIndex, f)) {
        ++m_droppedFrames;
        return false;
    }
    const int previousRead = m_readIndex;
    m_writeIndex = previousRead;
    m_readIndex = 1 - previousRead;

    const ConversionFormat& current = m_converter->format();
    if (current.source != source || current.destination != destination) {
        const bool destinationChanged = current.destination != destination;
        m_converter->setFormat({source, destination, m_width, m_height}, f);
        if (destinationChanged)
            allocateBuffers(f);
    }

    // A straight copy needs no drawing: the texture itself is read when it
    // holds 8-bit RGBA texels of the output's size.
    GLuint readBack = 0;
    if (texture != 0 && source == PixelFormat::RGBA && destination == PixelFormat::RGBA && !m_verticalFlip) {
        GLint width = 0, height = 0, internalFormat = 0;
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        if (width == m_width && height == m_height && internalFormat == GL_RGBA8)
            readBack = texture;
    }
    if (readBack == 0) {
        m_converter->convert(texture, f);
        readBack = m_converter->texture();
    }

    handOut(m_readIndex, callback, f);

    m_filled[m_writeIndex] = false;
    if (readBack == 0 || m_bufferBytes == 0)
        return true;
    const bool intoMemory = m_path == Path::ClientMemory;
    // The block held the frame just handed out; it holds this one next.
    if (intoMemory)
        m_filled[m_readIndex] = false;
    // Into the block the pointer names only while no pack buffer is bound.
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, intoMemory ? 0 : m_buffers[m_writeIndex]);
    const bool read = readThroughFramebuffer(f, intoMemory ? m_bounded : nullptr, m_framebuffer, readBack, m_width,
                                             m_height, m_bufferBytes, intoMemory ? m_block.data() : nullptr);
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (read) {
        if (!intoMemory)
            m_fences[m_writeIndex] = f->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        m_underWay[m_writeIndex] = true;
        m_filled[m_writeIndex] = true;
    }
    return true;
}

void TextureDownloader::free()
{
    if (!isInitialized())
        return;
    {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kDownloaderFreeLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions()) {
            deleteBuffers(f);
            f->glDeleteFramebuffers(1, &m_framebuffer);
        }
        m_buffers[0] = m_buffers[1] = 0;
        m_fences[0] = m_fences[1] = nullptr;
        m_mapped[0] = m_mapped[1] = nullptr;
        m_filled[0] = m_filled[1] = false;
        m_underWay[0] = m_underWay[1] = false;
        m_bufferBytes = 0;
        m_persistent = false;
        m_framebuffer = 0;
        // Deleted while its context is certainly alive: the owner may destroy
        // the context before this object.
        m_converter.reset();
    }
    m_context = nullptr;
    m_surface = nullptr;
    m_verticalFlip = false;
    m_path = m_requestedPath;
    m_bounded = nullptr;
    m_readIndex = 0;
    m_writeIndex = 1;
}

} // namespace OV2
