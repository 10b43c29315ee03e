/*
 * Creates a 2D or multisample texture from a description and returns the size really allocated,
 * which can be smaller than the one asked for. A size above the GL maximum is scaled down in
 * proportion, and pixel data of four bytes per pixel is resampled to match. A context must be
 * current, and the caller's handle must be 0 on entry. The previous texture binding is put back at
 * the end.
 */
#include "src/core/texturecreation.h"

#include "src/core/base/ovcheck.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QtDebug>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

namespace OV2 {

namespace {

// Accepts the layouts where a pixel is one 32-bit word, which the downscale in createTexture
// copies whole.
bool fourBytesPerPixel(GLenum format, GLenum type)
{
    const bool fourChannels = format == GL_RGBA || format == GL_BGRA;
    return fourChannels && (type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_INT_8_8_8_8 ||
                            type == GL_UNSIGNED_INT_8_8_8_8_REV);
}

} // namespace

// The smallest of the three GL limits, kept between 1 and 8: limits of 32, 16 and 4 give 4.
int multisampleCount(QOpenGLFunctions_3_3_Core* f)
{
    GLint color = 1, depth = 1, samples = 1;
    f->glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &color);
    f->glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depth);
    f->glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return std::max(1, std::min({int(color), int(depth), int(samples), 8}));
}

QSize createTexture(GLuint& out, const TextureDescription& d, QOpenGLFunctions_3_3_Core* f)
{
    if (d.width < 1 || d.height < 1) {
        out = 0;
        return {};
    }
    ov_assert(out == 0, OV_CHECK_MSG("src/core/glrendertexture", "Texture memory leak !"));

    GLint max = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    int width = d.width, height = d.height;
    const void* data = d.data;
    // Declared at this level because data may point into it until the upload.
    std::vector<std::uint32_t> scaled;
    if (max > 0 && (width > max || height > max)) {
        // A too large image is shown smaller rather than ending the program.
        const double scale = double(max) / double(std::max(width, height));
        // One scale serves both sides: with a maximum of 16384, 32768 x 100 becomes 16384 x 50.
        // The lower bound of 1 keeps a very thin image from shrinking to nothing.
        width = std::max(1, std::min(max, int(width * scale)));
        height = std::max(1, std::min(max, int(height * scale)));
        ov_verify(false, OV_CHECK_MSG("src/core/glrendertexture", "Requested texture size exceeds maximum dimensions"));
        qWarning().noquote() << QStringLiteral("Texture of %1 x %2 scaled down to %3 x %4 (GL maximum %5)")
                                    .arg(d.width).arg(d.height).arg(width).arg(height).arg(max);
        if (data && !d.multisample) {
            if (fourBytesPerPixel(d.format, d.type)) {
                scaled.resize(std::size_t(width) * std::size_t(height));
                const auto* src = static_cast<const std::uint32_t*>(d.data);
                // Nearest-neighbour pick: going from 8 columns to 4 reads columns 0, 2, 4 and 6.
                // Source rows are taken as tightly packed, d.width words each.
                for (int y = 0; y < height; ++y) {
                    const std::size_t sy = std::size_t(std::int64_t(y) * d.height / height);
                    for (int x = 0; x < width; ++x) {
                        const std::size_t sx = std::size_t(std::int64_t(x) * d.width / width);
                        scaled[std::size_t(y) * width + x] = src[sy * std::size_t(d.width) + sx];
                    }
                }
                data = scaled.data();
            } else {
                // Other layouts are not resampled. The old pointer would be read with the wrong
                // row length, so the storage is allocated with undefined contents instead.
                data = nullptr;
            }
        }
    }

    f->glGenTextures(1, &out);
    // Multisample textures take no pixel data and have no mip levels or filters, so this branch
    // returns before those steps.
    if (d.multisample) {
        GLint previous = 0;
        f->glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &previous);
        f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, out);
        f->glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, multisampleCount(f), d.internalFormat, width, height,
                                   GL_TRUE);
        f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, GLuint(previous));
        return {width, height};
    }
    GLint previous = 0;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    f->glBindTexture(GL_TEXTURE_2D, out);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GLint(d.internalFormat), width, height, 0, d.format, d.type, data);
    if (d.mipmaps)
        f->glGenerateMipmap(GL_TEXTURE_2D);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // With clamping to the border, lookups outside the image give transparent black instead of
    // smeared edge pixels.
    const GLfloat border[4] = {0.f, 0.f, 0.f, 0.f};
    f->glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // GL's default minifying filter expects mip levels; a texture without them would be
    // incomplete, so the filter has to follow d.mipmaps.
    GLint minFilter = d.linear ? (d.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                               : (d.mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (d.mipmaps && ctx && ctx->hasExtension(QByteArrayLiteral("GL_EXT_texture_filter_anisotropic")))
        f->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, d.linear ? GL_LINEAR : GL_NEAREST);
    f->glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return {width, height};
}

} // namespace OV2
