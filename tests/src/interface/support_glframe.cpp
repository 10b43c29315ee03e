/*
 * Draws offscreen into an RGBA8 texture attached to a framebuffer and reads the result back as
 * bytes, so that pixel tests need no window. make() has to succeed before anything else is called,
 * since the other methods use the function table it stores. They make the context current again
 * themselves, because a test may have switched to another one. Source textures are generated from
 * a colour function per texel and stay owned by the frame until its destructor.
 */
#include "support_glframe.h"

#include <cstdlib>

namespace OV2::test {

bool GLFrame::make(int width, int height)
{
    m_width = width;
    m_height = height;
    // On failure the function table stays null, which also tells the destructor that there is
    // nothing to delete.
    m_f = makeOffscreenContext(m_context, m_surface);
    if (!m_f)
        return false;
    m_f->glGenTextures(1, &m_target);
    m_f->glBindTexture(GL_TEXTURE_2D, m_target);
    // Null data reserves the storage but leaves its content undefined, so a test has to clear or
    // cover the target before reading it.
    m_f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_f->glBindTexture(GL_TEXTURE_2D, 0);
    m_f->glGenFramebuffers(1, &m_framebuffer);
    m_f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    m_f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
    return m_f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

GLFrame::~GLFrame()
{
    // GL names can be deleted only while their context, or one sharing with it, is current.
    if (!m_f || !m_context.makeCurrent(&m_surface))
        return;
    for (GLuint t : m_textures)
        m_f->glDeleteTextures(1, &t);
    if (m_framebuffer)
        m_f->glDeleteFramebuffers(1, &m_framebuffer);
    if (m_target)
        m_f->glDeleteTextures(1, &m_target);
    // Members are destroyed in reverse order, the surface before the context, so the context lets
    // go of the surface first.
    m_context.doneCurrent();
}

void GLFrame::bind()
{
    m_context.makeCurrent(&m_surface);
    m_f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

Pixels GLFrame::read()
{
    m_context.makeCurrent(&m_surface);
    Pixels p;
    p.width = m_width;
    p.height = m_height;
    p.data.resize(std::size_t(m_width) * std::size_t(m_height) * 4);
    m_f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Rows without padding, whatever alignment earlier drawing left set: Pixels::at counts on
    // exactly width * 4 bytes per row.
    m_f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_f->glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, p.data.data());
    return p;
}

GLuint GLFrame::texture(int width, int height, const std::function<QColor(int, int)>& colour)
{
    std::vector<unsigned char> data(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor c = colour(x, y);
            // Row by row from the bottom, four bytes a texel: with width 4, texel (1, 2) starts at
            // (2 * 4 + 1) * 4 = 36.
            const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            data[i] = static_cast<unsigned char>(c.red());
            data[i + 1] = static_cast<unsigned char>(c.green());
            data[i + 2] = static_cast<unsigned char>(c.blue());
            data[i + 3] = static_cast<unsigned char>(c.alpha());
        }
    }
    m_context.makeCurrent(&m_surface);
    GLuint name = 0;
    m_f->glGenTextures(1, &name);
    m_f->glBindTexture(GL_TEXTURE_2D, name);
    m_f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    m_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With the default repeat mode, linear filtering at a border would mix in texels from the
    // opposite edge.
    m_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_f->glBindTexture(GL_TEXTURE_2D, 0);
    m_textures.push_back(name);
    return name;
}

GLuint GLFrame::quadrants(int width, int height)
{
    return texture(width, height, [width, height](int x, int y) {
        // Integer halves: an odd width of 5 gives columns 0 and 1 to the left and 2 to 4 to the
        // right.
        const bool right = x >= width / 2;
        const bool top = y >= height / 2;
        if (top)
            return right ? QColor(255, 255, 255) : QColor(0, 0, 255);
        return right ? QColor(0, 255, 0) : QColor(255, 0, 0);
    });
}

GLuint GLFrame::gradient(int width, int height)
{
    return texture(width, height, [width, height](int x, int y) {
        // Sampled at texel centres and rounded down: with width 4, red runs 31, 95, 159, 223, so
        // the end values 0 and 255 lie at the edges, not in the outer texels.
        return QColor(int((x + 0.5) * 255.0 / width), int((y + 0.5) * 255.0 / height), 0);
    });
}

GLuint GLFrame::white(int width, int height)
{
    return texture(width, height, [](int, int) { return QColor(255, 255, 255); });
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance)
{
    // The tolerance is inclusive and holds for each channel alone, alpha too: at 3, a red of 252
    // matches 255 and 251 does not.
    const bool ok = std::abs(actual.red() - expected.red()) <= tolerance
                    && std::abs(actual.green() - expected.green()) <= tolerance
                    && std::abs(actual.blue() - expected.blue()) <= tolerance
                    && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

} // namespace OV2::test
