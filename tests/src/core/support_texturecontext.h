#pragma once

// A test with a current offscreen GL context of its own and the textures it
// made there, deleted when the test ends.

#include "src/core/coreresources.h"
#include "src/core/texturecreation.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <vector>

namespace OV2::test {

class TextureContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OV2::initCoreResources();
        f = makeOffscreenContext(context, surface);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override
    {
        if (f && !textures.empty())
            f->glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        context.doneCurrent();
    }

    // A w x h RGBA texture of those bytes, row 0 first.
    GLuint makeTexture(int w, int h, const std::vector<std::uint8_t>& rgba)
    {
        OV2::TextureDescription d;
        d.width = w;
        d.height = h;
        d.data = rgba.data();
        GLuint t = 0;
        OV2::createTexture(t, d, f);
        textures.push_back(t);
        return t;
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::vector<GLuint> textures;
};

} // namespace OV2::test
