#pragma once

// An offscreen context with a colour target to draw into, source textures
// of known content and a read-back of the target: what the pixel tests of
// the output blitters share.

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <functional>
#include <vector>

namespace OV2::test {

// RGBA8 pixels with rows from the bottom, as GL stores them.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> data;
    // y from the bottom.
    QColor at(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return QColor(data[i], data[i + 1], data[i + 2], data[i + 3]);
    }
    // Fractions of the size, y from the bottom.
    QColor atFraction(double fx, double fy) const
    {
        return at(std::min(width - 1, int(fx * width)), std::min(height - 1, int(fy * height)));
    }
};

class GLFrame
{
public:
    bool make(int width, int height);
    ~GLFrame();

    QOpenGLContext& context() { return m_context; }
    QOffscreenSurface& surface() { return m_surface; }
    QOpenGLFunctions_3_3_Core* f() const { return m_f; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Binds the target as the draw framebuffer.
    void bind();
    Pixels read();

    // A texture whose texel (x, y from the bottom) has colour(x, y).
    GLuint texture(int width, int height, const std::function<QColor(int, int)>& colour);
    // Bottom-left red, bottom-right green, top-left blue, top-right white.
    GLuint quadrants(int width, int height);
    // Red grows from 0 at the left edge to 255 at the right, green from the
    // bottom to the top.
    GLuint gradient(int width, int height);
    GLuint white(int width, int height);

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    QOpenGLFunctions_3_3_Core* m_f = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_target = 0;
    std::vector<GLuint> m_textures;
    int m_width = 0;
    int m_height = 0;
};

// Colour channels within tolerance (0..255).
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3);

} // namespace OV2::test
