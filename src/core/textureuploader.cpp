#include "src/core/textureuploader.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrendertexture.h"
#include "src/core/base/ovcheck.h"
#include "src/core/renderdevice.h"
#include "src/core/textureconverter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <cstring>
#include <vector>

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under these tags.
const char* const kUploaderUnit = "src/core/textureuploader";
constexpr int kConstructorLine = 19;
constexpr int kUploaderDestructorLine = 26;

// Bytes of one frame row as it comes, and as the source texture holds it
// (4:2:2 frames of an odd width lose their last pixel).
int frameRowBytes(const FrameData& frame)
{
    return isPackedPixelFormat(frame.format) ? frame.width * 2 : frame.width * 4;
}
int textureRowBytes(const FrameData& frame)
{
    return textureWidthFor(frame.format, frame.width) * 4;
}

// Copies whole pixels of a 4-byte layout as RGBA, each pixel one 32-bit
// word whose bytes reorder moves: lane-wise shifts and masks that the
// compiler turns into vector code, so the reordering costs little more than
// the copy it replaces, and the texture really holds RGBA.
template<std::uint32_t (*reorder)(std::uint32_t)>
void reorderToRgba(std::uint8_t* out, const std::uint8_t* in, std::size_t bytes)
{
    const std::size_t pixels = bytes / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t word;
        std::memcpy(&word, in + i * 4, 4);
        word = reorder(word);
        std::memcpy(out + i * 4, &word, 4);
    }
}

// Words as memory holds them: the first byte is the low one on a
// little-endian machine, the high one otherwise.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr std::uint32_t bgraToRgba(std::uint32_t v)
{
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}
constexpr std::uint32_t argbToRgba(std::uint32_t v)
{
    return (v >> 8) | (v << 24);
}
#else
constexpr std::uint32_t bgraToRgba(std::uint32_t v)
{
    return (v & 0x00FF00FFu) | ((v >> 16) & 0xFF00u) | ((v & 0xFF00u) << 16);
}
constexpr std::uint32_t argbToRgba(std::uint32_t v)
{
    return (v << 8) | (v >> 24);
}
#endif
// A, B, G, R in memory: all four bytes reversed, whatever the byte order.
constexpr std::uint32_t abgrToRgba(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

void copyBytes(std::uint8_t* out, const std::uint8_t* in, std::size_t bytes)
{
    std::memcpy(out, in, bytes);
}

using RowCopy = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);

// How a frame's rows go into the buffer: 4-byte layouts other than RGBA
// reordered, everything else (RGBA, and the packed texels the converter
// reads) as it comes.
RowCopy rowCopyFor(PixelFormat layout, bool passThrough)
{
    if (!passThrough)
        return copyBytes;
    switch (layout) {
    case PixelFormat::BGRA: return reorderToRgba<bgraToRgba>;
    case PixelFormat::ARGB: return reorderToRgba<argbToRgba>;
    case PixelFormat::ABGR: return reorderToRgba<abgrToRgba>;
    default: return copyBytes;
    }
}

bool frameUsable(const FrameData& frame)
{
    if (frame.width <= 0 || frame.height <= 0 || !isValidPixelFormat(static_cast<int>(frame.format)))
        return false;
    if (isPlanarPixelFormat(frame.format))
        return true;
    return textureWidthFor(frame.format, frame.width) > 0 && (frame.stride == 0 || frame.stride >= frameRowBytes(frame));
}

// Bytes of a whole frame in one buffer.
std::size_t bufferBytesFor(const FrameData& frame)
{
    if (isPlanarPixelFormat(frame.format))
        return planarFrameBytes(frame.format, frame.width, frame.height);
    return std::size_t(textureRowBytes(frame)) * std::size_t(frame.height);
}

// How one plane's samples go into its texture: one or two per texel, of one
// byte or two (read back normalised, 0..1).
struct PlaneTexture
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};
PlaneTexture planeTextureOf(const PlaneLayout& layout, int plane)
{
    const bool pair = layout.planes[static_cast<std::size_t>(plane)].components == 2;
    if (layout.sampleBytes == 2)
        return {pair ? GLenum(GL_RG16) : GLenum(GL_R16), pair ? GLenum(GL_RG) : GLenum(GL_RED), GL_UNSIGNED_SHORT};
    return {pair ? GLenum(GL_RG8) : GLenum(GL_R8), pair ? GLenum(GL_RG) : GLenum(GL_RED), GL_UNSIGNED_BYTE};
}

} // namespace

TextureUploader::TextureUploader(QOpenGLContext* context, QSurface* surface, bool verticalFlip, Path path)
    : m_context(context),
      m_surface(surface),
      m_verticalFlip(verticalFlip),
      m_path(path == Path::Automatic ? Path::PixelBuffers : path),
      m_converter(std::make_unique<TextureConverter>(context, surface, verticalFlip))
{
    if (!ov_verify(context && surface, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("No context to upload with"))))
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUploaderUnit, kConstructorLine);
    m_path = resolvedTransferPath(path);
    if (QOpenGLFunctions_3_3_Core* f = guard.functions(); f && m_path == Path::PixelBuffers)
        f->glGenBuffers(2, m_buffers);
}

TextureUploader::~TextureUploader()
{
    if (m_context && m_surface) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUploaderUnit, kUploaderDestructorLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions()) {
            deleteFences(f);
            deleteTextures(m_source, f);
            deleteTextures(m_spare, f);
            if (m_buffers[0] != 0)
                f->glDeleteBuffers(2, m_buffers);
        }
        m_buffers[0] = m_buffers[1] = 0;
        m_converter->free();
    }
    m_converter.reset();
}

void TextureUploader::swapBuffers()
{
    std::swap(m_transferIndex, m_fillIndex);
}

void TextureUploader::deleteTextures(Planes& planes, QOpenGLFunctions_3_3_Core* f)
{
    for (GLuint& t : planes) {
        if (t != 0)
            f->glDeleteTextures(1, &t);
        t = 0;
    }
}

bool TextureUploader::createTextures(Planes& planes, const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    const PlaneLayout* layout = planeLayout(frame.format);
    const int count = layout ? layout->count : 1;
    for (int i = 0; i < count; ++i) {
        // A packed frame: one texture of the description's defaults (RGBA8,
        // linear, no mipmaps); a planar frame's planes each get their format.
        TextureDescription d;
        d.width = textureWidthFor(frame.format, frame.width);
        d.height = frame.height;
        if (layout) {
            const PlaneTexture t = planeTextureOf(*layout, i);
            d.width = planeWidth(frame.format, frame.width, i);
            d.height = planeHeight(frame.format, frame.height, i);
            d.internalFormat = t.internalFormat;
            d.format = t.format;
            d.type = t.type;
        }
        const QSize created = GLRenderTexture::createTexture(planes[static_cast<std::size_t>(i)], d, f);
        if (created != QSize(d.width, d.height)) {
            deleteTextures(planes, f);
            return false;
        }
    }
    return true;
}

void TextureUploader::deleteFences(QOpenGLFunctions_3_3_Core* f)
{
    for (GLsync& fence : m_fences) {
        if (fence)
            f->glDeleteSync(fence);
        fence = nullptr;
    }
}

void TextureUploader::fill(int index, const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    GLsync& fence = m_fences[index];
    // Written in place once the transfer that read it is done; while it is
    // still under way the driver hands out fresh storage instead, so the
    // render thread never waits for the GPU here.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (fence) {
        if (f->glClientWaitSync(fence, 0, 0) == GL_TIMEOUT_EXPIRED) {
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
            ++m_busyBuffers;
        }
        f->glDeleteSync(fence);
        fence = nullptr;
    }
    const bool planar = isPlanarPixelFormat(frame.format);
    const int rowBytes = planar ? 0 : textureRowBytes(frame);
    const int stride = planar ? 0 : frame.stride > 0 ? frame.stride : frameRowBytes(frame);
    const bool flip = turnsRows(frame);
    const RowCopy copy = rowCopyFor(frame.format, m_passThrough);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_buffers[index]);
    auto* out = static_cast<std::uint8_t*>(
        f->glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(m_bufferBytes), access));
    const auto* in = static_cast<const std::uint8_t*>(frame.pixels);
    if (out) {
        copyFrame(out, frame);
        f->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    } else if (planar) {
        f->glBufferSubData(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(m_bufferBytes), in);
    } else {
        std::vector<std::uint8_t> reordered(static_cast<std::size_t>(rowBytes));
        for (int y = 0; y < frame.height; ++y) {
            const int row = flip ? frame.height - 1 - y : y;
            copy(reordered.data(), in + std::size_t(y) * std::size_t(stride), std::size_t(rowBytes));
            f->glBufferSubData(GL_PIXEL_UNPACK_BUFFER, GLintptr(row) * rowBytes, rowBytes, reordered.data());
        }
    }
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

bool TextureUploader::turnsRows(const FrameData& frame) const
{
    const bool bottomFirst = frame.bottomRowFirst && !isPackedPixelFormat(frame.format) && !isPlanarPixelFormat(frame.format);
    return m_passThrough ? m_verticalFlip != bottomFirst : bottomFirst;
}

void TextureUploader::copyFrame(std::uint8_t* out, const FrameData& frame) const
{
    const bool planar = isPlanarPixelFormat(frame.format);
    const int rowBytes = planar ? 0 : textureRowBytes(frame);
    const int stride = planar ? 0 : frame.stride > 0 ? frame.stride : frameRowBytes(frame);
    const bool flip = turnsRows(frame);
    const RowCopy copy = rowCopyFor(frame.format, m_passThrough);
    const auto* in = static_cast<const std::uint8_t*>(frame.pixels);
    if (planar || (!flip && stride == rowBytes)) {
        copy(out, in, m_bufferBytes);
        return;
    }
    for (int y = 0; y < frame.height; ++y) {
        const int row = flip ? frame.height - 1 - y : y;
        copy(out + std::size_t(row) * std::size_t(rowBytes), in + std::size_t(y) * std::size_t(stride),
             std::size_t(rowBytes));
    }
}

void TextureUploader::transferFrom(const void* pixels, int rowTexels, QOpenGLFunctions_3_3_Core* f)
{
    GLint unpackAlignment = 4;
    GLint unpackRowLength = 0;
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    f->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
    const auto base = reinterpret_cast<std::uintptr_t>(pixels);
    if (const PlaneLayout* layout = planeLayout(m_allocated.format)) {
        // Plane rows are tightly packed, of any width.
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        for (int i = 0; i < layout->count; ++i) {
            const PlaneTexture t = planeTextureOf(*layout, i);
            const std::size_t offset = planeOffset(m_allocated.format, m_allocated.width, m_allocated.height, i);
            f->glBindTexture(GL_TEXTURE_2D, m_source[static_cast<std::size_t>(i)]);
            f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, planeWidth(m_allocated.format, m_allocated.width, i),
                               planeHeight(m_allocated.format, m_allocated.height, i), t.format, t.type,
                               reinterpret_cast<const void*>(base + offset));
        }
    } else {
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        f->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowTexels);
        f->glBindTexture(GL_TEXTURE_2D, m_source[0]);
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_sourceWidth, m_sourceHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
}

void TextureUploader::put(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    // The pointers below are client memory only while no unpack buffer is
    // bound.
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (isPlanarPixelFormat(frame.format)) {
        transferFrom(frame.pixels, 0, f);
        return;
    }
    // RGBA rows (and the converter's packed texels) go as they are, at their
    // stride when it is a whole number of texels; anything reordered or
    // turned over takes one copy into the staging block first.
    const int rowBytes = textureRowBytes(frame);
    const int stride = frame.stride > 0 ? frame.stride : frameRowBytes(frame);
    const bool changed = turnsRows(frame) || (m_passThrough && frame.format != PixelFormat::RGBA);
    if (!changed && stride % 4 == 0) {
        transferFrom(frame.pixels, stride == rowBytes ? 0 : stride / 4, f);
        return;
    }
    if (m_staging.size() != m_bufferBytes)
        m_staging.resize(m_bufferBytes);
    copyFrame(m_staging.data(), frame);
    transferFrom(m_staging.data(), 0, f);
}

void TextureUploader::transfer(int index, QOpenGLFunctions_3_3_Core* f)
{
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_buffers[index]);
    transferFrom(nullptr, 0, f);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (m_fences[index])
        f->glDeleteSync(m_fences[index]);
    m_fences[index] = f->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void TextureUploader::allocate(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    const bool usable = frameUsable(frame) && frame.pixels;
    // A texture of the right size is kept: sources that show every exact
    // frame at once (export) would otherwise publish a new one each time.
    // Planar frames keep textures made for their own layout; the 4-byte and
    // packed layouts share RGBA8 ones.
    const bool sameKind = isPlanarPixelFormat(frame.format) || isPlanarPixelFormat(m_sourceFormat)
                              ? frame.format == m_sourceFormat
                              : true;
    const bool keep = usable && m_source[0] != 0 && sameKind
                      && m_sourceWidth == textureWidthFor(frame.format, frame.width) && m_sourceHeight == frame.height;
    if (!keep) {
        deleteTextures(m_spare, f);
        deleteTextures(m_source, f);
        m_sourceWidth = m_sourceHeight = 0;
    }
    m_allocated = FrameData();
    if (!ov_verify(usable, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Unusable frame format"))))
        return;

    m_passThrough = !isPackedPixelFormat(frame.format) && !isPlanarPixelFormat(frame.format) && !m_externalOutput;
    if (!keep) {
        if (!ov_verify(createTextures(m_source, frame, f),
                       OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Frame too large for a texture"))))
            return;
        m_sourceWidth = textureWidthFor(frame.format, frame.width);
        m_sourceHeight = frame.height;
        m_sourceFormat = frame.format;
    }
    m_allocated = frame;

    if (!m_passThrough)
        m_converter->setFormat({frame.format, PixelFormat::RGBA, frame.width, frame.height, frame.colour}, f);

    const std::size_t bytes = bufferBytesFor(frame);
    if (m_path == Path::ClientMemory) {
        if (bytes != m_bufferBytes) {
            m_staging.clear();
            m_staging.shrink_to_fit();
            m_bufferBytes = bytes;
            ++m_bufferAllocations;
        }
        put(frame, f);
        if (!m_passThrough)
            m_converter->convert(m_source, f);
        return;
    }
    if (bytes != m_bufferBytes) {
        deleteFences(f);
        for (GLuint buffer : m_buffers) {
            f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            f->glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        }
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        m_bufferBytes = bytes;
        ++m_bufferAllocations;
    }
    // Both buffers hold the frame: whichever the next upload transfers shows
    // this frame, never uninitialised memory.
    fill(m_transferIndex, frame, f);
    fill(m_fillIndex, frame, f);
    transfer(m_fillIndex, f);
    if (!m_passThrough)
        m_converter->convert(m_source, f);
}

void TextureUploader::upload(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    // A frame of another size or layout than the allocated one would read
    // past the buffers: the source must allocate again.
    if (m_source[0] == 0 || frame.width != m_allocated.width || frame.height != m_allocated.height
        || frame.format != m_allocated.format || frame.colour != m_allocated.colour || !frame.pixels
        || !frameUsable(frame)) {
        ov_verify(false, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Frame does not match the allocated texture")));
        return;
    }
    if (!m_passThrough) {
        // The conversion drawn last reads the source texture: writing the
        // other one lets the transfer go ahead without waiting for that draw.
        if (m_spare[0] == 0)
            createTextures(m_spare, m_allocated, f);
        if (m_spare[0] != 0)
            std::swap(m_source, m_spare);
    }
    if (m_path == Path::ClientMemory) {
        put(frame, f);
        if (!m_passThrough)
            m_converter->convert(m_source, f);
        return;
    }
    transfer(m_transferIndex, f);
    if (!m_passThrough)
        m_converter->convert(m_source, f);
    fill(m_fillIndex, frame, f);
}

GLuint TextureUploader::texture() const
{
    return m_passThrough ? m_source[0] : m_converter->texture();
}

void TextureUploader::setTexture(GLuint texture)
{
    if (m_passThrough && texture == m_source[0])
        return;
    m_externalOutput = m_externalOutput || texture != 0;
    m_converter->setTexture(texture);
}

GLuint TextureUploader::framebuffer() const
{
    return m_converter->framebuffer();
}

void TextureUploader::setFramebuffer(GLuint framebuffer)
{
    m_externalOutput = m_externalOutput || framebuffer != 0;
    m_converter->setFramebuffer(framebuffer);
}

} // namespace OV2
