#pragma once

// A test with a current offscreen GL context of its own and the textures it
// made there, deleted when the test ends.

#include "src/core/texturecreation.h"

#include "support/offscreencontexttest.h"

#include <cstdint>
#include <vector>

namespace OV2::test {

class TextureContextTest : public OffscreenContextTest
{
protected:
    void TearDown() override
    {
        if (f && !textures.empty())
            f->glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        OffscreenContextTest::TearDown();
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

    std::vector<GLuint> textures;
};

} // namespace OV2::test
