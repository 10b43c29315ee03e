/*
 * Checks the names given to GL error codes and the default surface format, which asks for 4.6
 * until the fallback lowers it to 3.3 for good. Neither test creates a GL context: they compare
 * plain values. The helper holds the fields that must stay the same on both sides of the fallback.
 */
#include "src/core/base/glutils.h"

#include <gtest/gtest.h>

#include <QSurfaceFormat>

namespace {

void expectCommonFormat(const QSurfaceFormat& f)
{
    EXPECT_EQ(f.depthBufferSize(), 24);
    EXPECT_EQ(f.stencilBufferSize(), 8);
    EXPECT_EQ(f.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_EQ(f.swapBehavior(), QSurfaceFormat::SingleBuffer);
    EXPECT_EQ(f.swapInterval(), 0);
}

} // namespace

TEST(GlUtils, ErrorNames)
{
    struct Case
    {
        unsigned code;
        const char* name;
    };
    // The last three codes lie just above, just below and far from 0x0500 to 0x0506, so they must
    // get the placeholder name.
    const Case cases[] = {
        {0x0000, "GL_NO_ERROR"},          {0x0500, "GL_INVALID_ENUM"},
        {0x0501, "GL_INVALID_VALUE"},     {0x0502, "GL_INVALID_OPERATION"},
        {0x0503, "GL_STACK_OVERFLOW"},    {0x0504, "GL_STACK_UNDERFLOW"},
        {0x0505, "GL_OUT_OF_MEMORY"},     {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"},
        {0x0507, "WRONG_GL_ENUM_CODE"},   {0x04FF, "WRONG_GL_ENUM_CODE"},
        {0xFFFFFFFFu, "WRONG_GL_ENUM_CODE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OV2::glErrorName(c.code), QLatin1String(c.name)) << std::hex << c.code;
    }
}

// One test: the fallback is permanent for the process.
TEST(GlUtils, SurfaceFormatBeforeAndAfterTheFallback)
{
    ASSERT_FALSE(OV2::isGL33Fallback());
    const QSurfaceFormat before = OV2::defaultSurfaceFormat();
    expectCommonFormat(before);
    EXPECT_EQ(before.majorVersion(), 4);
    EXPECT_EQ(before.minorVersion(), 6);

    OV2::setDefaultSurfaceFormatGL33();
    EXPECT_TRUE(OV2::isGL33Fallback());
    // Qt's own default format is checked too, since windows and contexts without a format of their
    // own start from it.
    for (const QSurfaceFormat& f : {OV2::defaultSurfaceFormat(), OV2::defaultSurfaceFormat(), QSurfaceFormat::defaultFormat()}) {
        expectCommonFormat(f);
        EXPECT_EQ(f.majorVersion(), 3);
        EXPECT_EQ(f.minorVersion(), 3);
    }
}
