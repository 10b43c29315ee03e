// Render targets, the shared transient pool, render-texture rotation with its
// fences, and texture creation, on an offscreen context of our own.

#include "src/core/base/memoryaccount.h"
#include "src/core/glnonpersistentframebufferspool.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/texturecreation.h"
#include "src/ressource/ressourceclient.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Format for the reader contexts of the fence test. They ask for the functions of a 3.3 core
// context, and Qt hands those out only if the context made can supply that version and profile.
QSurfaceFormat format33()
{
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(8);
    return f;
}

// Each test gets a fixture object of its own and so a fresh context: no GL name or binding passes
// from one test to the next. Targets and textures local to a test body are destroyed before
// TearDown, while the context is still current. The context is declared after the surface and
// therefore goes before it.
class GLFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f = OV2::test::makeOffscreenContext(context, surface, true);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use f without
        // checking it again.
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override { context.doneCurrent(); }

    // Reads one integer parameter of a texture. It leaves texture 0 bound to GL_TEXTURE_2D, so a
    // test that checks bindings must not call it between the action and the check.
    GLint texParam(GLuint tex, GLenum pname)
    {
        GLint v = 0;
        f->glBindTexture(GL_TEXTURE_2D, tex);
        f->glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return v;
    }
    // Size of mipmap level 0 as the driver reports it, which makes it independent of the size the
    // code under test says it made. Like texParam it leaves no 2D texture bound.
    QSize texSize(GLuint tex)
    {
        GLint w = 0, h = 0;
        f->glBindTexture(GL_TEXTURE_2D, tex);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return {w, h};
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
};

// A plain TEST without the fixture: the projection is computed from width and height alone, with
// no context current.
TEST(GLRenderFramebufferProjection, CanvasSpaceOntoTarget)
{
    // The shorter side keeps scale 1 and the longer axis shrinks by shorter over longer. For
    // 1920x1080 that is 1080 / 1920 = 0.5625 on x; turned to 1080x1920, the same factor lands on
    // y; a square target has 1 on both.
    const struct { int w, h; float m00, m11; } cases[] = {
        {1920, 1080, 0.5625f, 1.f}, {1080, 1920, 1.f, 0.5625f}, {700, 700, 1.f, 1.f}};
    for (const auto& c : cases) {
        const glm::mat4 m = OV2::GLRenderFramebuffer::projectionFor(c.w, c.h);
        // glm matrices are indexed column first. All sixteen entries are compared, so a stray
        // translation or shear would show as well as a wrong scale. The z entry is -1, which flips
        // depth, and w stays 1.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                float expected = 0.f;
                if (col == row)
                    expected = col == 0 ? c.m00 : col == 1 ? c.m11 : col == 2 ? -1.f : 1.f;
                EXPECT_FLOAT_EQ(m[col][row], expected) << c.w << "x" << c.h << " [" << col << "][" << row << "]";
            }
    }
}

TEST_F(GLFixture, CreateTextureFilters)
{
    // The mipmaps flag may change the minifying filter alone, because GL accepts no mipmap filter
    // for magnification. The linear flag changes both, and without it the choice between mipmap
    // levels is nearest too.
    const struct { int w; bool mipmaps, linear; GLint minF, magF; } cases[] = {
        {16, true, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {16, false, true, GL_LINEAR, GL_LINEAR},
        {16, true, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {16, false, false, GL_NEAREST, GL_NEAREST},
    };
    for (const auto& c : cases) {
        OV2::TextureDescription d;
        d.width = c.w;
        d.height = 8;
        d.mipmaps = c.mipmaps;
        d.linear = c.linear;
        GLuint tex = 0;
        // Below the size limit the returned size is the requested one. The name comes back through
        // the first argument and belongs to the caller, who deletes it at the end of the loop.
        EXPECT_EQ(OV2::createTexture(tex, d, f), QSize(16, 8));
        ASSERT_NE(tex, 0u);
        EXPECT_EQ(texParam(tex, GL_TEXTURE_MIN_FILTER), c.minF);
        EXPECT_EQ(texParam(tex, GL_TEXTURE_MAG_FILTER), c.magF);
        EXPECT_EQ(texParam(tex, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
        // Anisotropy comes from an extension in a 3.3 context, and asking for it where the
        // extension is absent would raise a GL error. It is expected just for the mipmapped cases.
        if (c.mipmaps && context.hasExtension("GL_EXT_texture_filter_anisotropic")) {
            GLfloat aniso = 0.f;
            f->glBindTexture(GL_TEXTURE_2D, tex);
            f->glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &aniso);
            EXPECT_FLOAT_EQ(aniso, 16.f);
        }
        f->glDeleteTextures(1, &tex);
    }
    // One zero side is enough to get nothing: the result is an empty size and the name stays 0, so
    // the caller has nothing to delete.
    GLuint empty = 0;
    OV2::TextureDescription none;
    none.width = 0;
    none.height = 10;
    EXPECT_TRUE(OV2::createTexture(empty, none, f).isEmpty());
    EXPECT_EQ(empty, 0u);
}

TEST_F(GLFixture, CreateTextureKeepsBindingAndUploadsData)
{
    // A texture of the test's own is bound first. With 0 bound, a createTexture that merely
    // unbinds at its end would pass as well.
    GLuint bound = 0;
    f->glGenTextures(1, &bound);
    f->glBindTexture(GL_TEXTURE_2D, bound);
    // Four different RGBA pixels, the last with unequal channels and an alpha of 6, so swapped
    // channels, swapped rows or a multiplication by alpha would change the bytes. A row takes 2 *
    // 4 = 8 bytes, which fits GL's default row alignment of 4, so the read-back has no padding.
    const std::uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
    OV2::TextureDescription d;
    d.width = 2;
    d.height = 2;
    d.data = pixels;
    GLuint tex = 0;
    OV2::createTexture(tex, d, f);
    GLint now = 0;
    // The binding has to be read here, before the test binds the new texture itself to fetch its
    // pixels.
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &now);
    EXPECT_EQ(GLuint(now), bound);
    std::uint8_t back[16] = {};
    f->glBindTexture(GL_TEXTURE_2D, tex);
    f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(0, memcmp(back, pixels, sizeof back));
    f->glDeleteTextures(1, &tex);
    f->glDeleteTextures(1, &bound);
}

TEST_F(GLFixture, CreateTextureOverTheMaximumIsScaledDown)
{
    // The limit is the driver's, so the request is built from it. Asking for twice the limit by 4
    // halves both sides to keep the proportions: with a limit of 16384, 32768x4 becomes 16384x2.
    GLint max = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    OV2::TextureDescription d;
    d.width = max * 2;
    d.height = 4;
    GLuint tex = 0;
    // The capture has to exist before the call, or the warning logged during createTexture would
    // be missed.
    OV2::test::MessageCapture capture;
    const QSize made = OV2::createTexture(tex, d, f);
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(made, QSize(max, 2));
    // The returned size must be that of the real texture, since callers have no other word of the
    // reduction than this value and the message.
    EXPECT_EQ(texSize(tex), made);
    EXPECT_TRUE(capture.contains(QStringLiteral("Requested texture size exceeds maximum dimensions")));
    f->glDeleteTextures(1, &tex);
}

TEST_F(GLFixture, MultisampledTargetIsCompleteAndResolves)
{
    // The count depends on the driver, so the test checks a range: at least 1, and no more than 8
    // or the driver's limit for colour textures, whichever is smaller. A driver allowing 4 must
    // not be asked for 8.
    const int samples = OV2::multisampleCount(f);
    GLint maxColor = 0;
    f->glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &maxColor);
    EXPECT_GE(samples, 1);
    EXPECT_LE(samples, std::min(8, int(maxColor)));
    std::printf("multisample count: %d (GL_MAX_COLOR_TEXTURE_SAMPLES %d)\n", samples, int(maxColor));

    OV2::GLRenderFramebuffer target(32, 18);
    target.initializeGL(&context, &surface);
    ASSERT_TRUE(target.isInitialized());
    // The multisampled buffers are an extra step after initializeGL; a result of 0 would mean that
    // no frame buffer was made.
    ASSERT_NE(target.prepareMultisampled(f), 0u);
    EXPECT_EQ(target.samples(), samples);
    for (GLuint fb : {target.framebuffer(), target.multisampleFramebuffer()}) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
        EXPECT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << fb;
    }
    GLint fbSamples = 0;
    f->glBindFramebuffer(GL_FRAMEBUFFER, target.multisampleFramebuffer());
    // GL_SAMPLES describes the frame buffer bound for drawing, hence the bind just before. It
    // shows the count the driver really gave, to compare with the one the target reports.
    f->glGetIntegerv(GL_SAMPLES, &fbSamples);
    EXPECT_EQ(fbSamples, samples);

    // Clear the multisampled target and resolve into the plain one.
    f->glClearColor(0.f, 1.f, 0.f, 1.f);
    // No depth-stencil buffer has been asked for on this target, so those two bits have nothing to
    // clear; GL allows that without an error.
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, target.multisampleFramebuffer());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
    // A blit from a multisampled to a single-sampled frame buffer averages the samples of each
    // pixel. GL requires both rectangles to have the same size for this, so it cannot scale in the
    // same step.
    f->glBlitFramebuffer(0, 0, 32, 18, 0, 0, 32, 18, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The pixel is read from the resolved frame buffer because glReadPixels raises an error on a
    // multisampled one.
    f->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    std::uint8_t px[4] = {};
    f->glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[3], 255);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
}

// A diagonal edge drawn into the multisampled target resolves to partly
// covered pixels: the samples are really there and are averaged.
TEST_F(GLFixture, MultisampledEdgeResolvesToIntermediateValues)
{
    OV2::GLRenderFramebuffer target(32, 32);
    target.initializeGL(&context, &surface);
    target.prepareMultisampled(f);
    // With one sample a pixel is either covered or not, so no intermediate value could appear and
    // the check below would fail without any fault in the target.
    if (target.samples() < 2)
        GTEST_SKIP() << "no multisampling on this driver";
    QOpenGLShaderProgram program;
    // The triangle covers the lower left half, its long edge running from the bottom right to the
    // top left corner. The corners come from gl_VertexID, so no vertex buffer is needed.
    ASSERT_TRUE(OV2::test::linkProgram(
        program,
        "#version 330 core\nconst vec2 p[3] = vec2[3](vec2(-1,-1), vec2(1,-1), vec2(-1,1));\n"
        "void main() { gl_Position = vec4(p[gl_VertexID], 0.0, 1.0); }\n",
        "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
    // A core profile draws nothing without a bound vertex array object, even when the shader reads
    // no attributes.
    GLuint vao = 0;
    f->glGenVertexArrays(1, &vao);
    f->glBindVertexArray(vao);
    f->glBindFramebuffer(GL_FRAMEBUFFER, target.multisampleFramebuffer());
    // The viewport belongs to the context, not to the frame buffer, so it has to be set to the
    // target's size for the edge to fall where the checks expect it.
    f->glViewport(0, 0, 32, 32);
    f->glClearColor(0.f, 0.f, 0.f, 1.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    program.bind();
    f->glDrawArrays(GL_TRIANGLES, 0, 3);
    program.release();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, target.multisampleFramebuffer());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
    f->glBlitFramebuffer(0, 0, 32, 32, 0, 0, 32, 32, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    std::vector<std::uint8_t> px(32 * 32 * 4);
    f->glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glDeleteVertexArrays(1, &vao);
    int partial = 0;
    // Counts pixels by their red byte. A fully covered pixel gives 255 and an empty one 0, while
    // one with half its samples covered gives about 128; the margins of 10 keep both extremes out
    // of the count.
    for (int i = 0; i < 32 * 32; ++i)
        partial += px[std::size_t(i) * 4] > 10 && px[std::size_t(i) * 4] < 245;
    // Row 2, column 2 is at pixel 2 * 32 + 2 = 66, byte 264. The edge runs through the pixels
    // whose row and column add up to 31: 2 + 2 lies well below, 29 + 29 well above. It meets 32
    // pixels, so asking for more than 8 leaves room for different sample patterns.
    EXPECT_EQ(px[(2 * 32 + 2) * 4], 255);   // inside the triangle
    EXPECT_EQ(px[(29 * 32 + 29) * 4], 0);   // outside
    EXPECT_GT(partial, 8);                   // along the diagonal
}

// The multisampled buffers come only when asked for, once, at the target's
// size, the depth-stencil one after the colour one, and are accounted with
// it; a resize or a release lets them go.
TEST_F(GLFixture, MultisampledBuffersAreMadeOnDemand)
{
    // Sums the accounted bytes of the target of a given width. The widths used here, 48 and 20,
    // tell the target's states apart. Exactly one entry must match: the target reports all its
    // images in a single entry, which is replaced as they come and go rather than added to.
    const auto accounted = [](int width) {
        std::int64_t bytes = 0;
        int found = 0;
        for (const OV2::MemoryAccount::Entry& e : OV2::MemoryAccount::entries())
            if (e.name == QStringLiteral("output render target") && e.width == width) {
                bytes += e.bytes;
                ++found;
            }
        EXPECT_EQ(found, 1) << width;
        return bytes;
    };
    OV2::GLRenderFramebuffer target(48, 24);
    EXPECT_EQ(target.prepareMultisampled(f), 0u) << "not initialised";
    target.initializeGL(&context, &surface);
    EXPECT_EQ(target.multisampleFramebuffer(), 0u);
    EXPECT_EQ(target.samples(), 0);
    EXPECT_EQ(accounted(48), OV2::imageBytes(48, 24));
    // The depth-stencil buffer is attached to the multisampled frame buffer and must have its
    // sample count, so it cannot come first. The refusal is a 0, not an error.
    EXPECT_EQ(target.prepareMultisampledDepthStencil(f), 0u) << "not before the multisampled frame buffer";

    const GLuint made = target.prepareMultisampled(f);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(target.multisampleFramebuffer(), made);
    EXPECT_EQ(target.prepareMultisampled(f), made) << "made once";
    const int samples = target.samples();
    EXPECT_GE(samples, 1);
    EXPECT_EQ(target.multisampleDepthStencilBuffer(), 0u) << "the colour image alone";
    // The plain image stays and the multisampled colour image is added to it, with its samples
    // counted in.
    EXPECT_EQ(accounted(48), OV2::imageBytes(48, 24) + OV2::imageBytes(48, 24, samples));
    f->glBindFramebuffer(GL_FRAMEBUFFER, made);
    EXPECT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Starts at -1 because GL_NONE is 0: a query that failed and wrote nothing would otherwise
    // look like the expected answer.
    GLint stencilBits = -1;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilBits);
    EXPECT_EQ(stencilBits, GLint(GL_NONE));
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const int area[4] = {0, 0, 4, 4};
    // An area is recorded on purpose before the depth-stencil buffer is made, so that the failed
    // lookup further down shows that making the buffer discards it. Keeping it would claim known
    // contents for a buffer that has never been written.
    target.setMultisampleWrittenArea(area);
    const GLuint depthStencil = target.prepareMultisampledDepthStencil(f);
    ASSERT_NE(depthStencil, 0u);
    EXPECT_EQ(target.prepareMultisampledDepthStencil(f), depthStencil) << "made once";
    EXPECT_EQ(target.multisampleDepthStencilBuffer(), depthStencil);
    int known[4];
    EXPECT_FALSE(target.multisampleWrittenArea(known)) << "a new buffer holds nothing known";
    // One plain image plus two multisampled ones. The depth-stencil buffer counts as much as the
    // multisampled colour image.
    EXPECT_EQ(accounted(48), OV2::imageBytes(48, 24) + 2 * OV2::imageBytes(48, 24, samples));
    f->glBindFramebuffer(GL_FRAMEBUFFER, made);
    EXPECT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint attached = 0;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), depthStencil);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint width = 0;
    f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target.multisampleTexture());
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_WIDTH, &width);
    f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    EXPECT_EQ(width, 48);

    // The name is kept before the resize, since the getter gives another answer afterwards. With
    // it the test can ask GL whether the texture was really deleted and not just forgotten.
    const GLuint texture = target.multisampleTexture();
    target.setSize(20, 10);
    EXPECT_EQ(target.multisampleFramebuffer(), 0u);
    EXPECT_EQ(target.multisampleDepthStencilBuffer(), 0u);
    EXPECT_FALSE(f->glIsTexture(texture));
    EXPECT_FALSE(f->glIsRenderbuffer(depthStencil));
    EXPECT_EQ(accounted(20), OV2::imageBytes(20, 10));
    ASSERT_NE(target.prepareMultisampled(f), 0u);
    f->glBindFramebuffer(GL_FRAMEBUFFER, target.multisampleFramebuffer());
    EXPECT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint released = target.multisampleTexture();
    // Releasing drops the multisampled images alone: the account falls back to the plain image,
    // and they can be made again straight afterwards without a new initializeGL.
    target.releaseMultisampled(f);
    EXPECT_EQ(target.multisampleFramebuffer(), 0u);
    EXPECT_FALSE(f->glIsTexture(released));
    EXPECT_EQ(target.samples(), 0);
    EXPECT_EQ(accounted(20), OV2::imageBytes(20, 10)) << "a release lets them go";
    ASSERT_NE(target.prepareMultisampled(f), 0u);
    ASSERT_NE(target.prepareMultisampledDepthStencil(f), 0u);
    EXPECT_EQ(accounted(20), OV2::imageBytes(20, 10) + 2 * OV2::imageBytes(20, 10, samples));
    const GLuint again = target.multisampleTexture();
    // The buffers were made again just before, so this checks that freeGL takes them along with no
    // separate release.
    target.freeGL();
    EXPECT_FALSE(f->glIsTexture(again));
    EXPECT_EQ(target.multisampleFramebuffer(), 0u);
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
}

// The plain frame buffer starts with colour only; its depth-stencil buffer
// comes when asked for, once, attached at the target's size and accounted
// with it, leaving the caller's frame buffers bound. A resize or a release
// lets it go.
TEST_F(GLFixture, TheDepthStencilBufferIsMadeOnDemand)
{
    const auto accounted = [](int width) {
        std::int64_t bytes = 0;
        for (const OV2::MemoryAccount::Entry& e : OV2::MemoryAccount::entries())
            if (e.name == QStringLiteral("output render target") && e.width == width)
                bytes += e.bytes;
        return bytes;
    };
    // Gives the name of the attached depth-stencil renderbuffer, or 0 for none. Any other kind of
    // attachment leaves the name at -1, which matches no expected value. It also checks that the
    // frame buffer is complete, and it leaves frame buffer 0 bound, so the binding checks must not
    // have it in between.
    const auto attached = [this](GLuint framebuffer) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLint type = -1, name = -1;
        f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_RENDERBUFFER)
            f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        EXPECT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return type == GL_NONE ? 0u : GLuint(name);
    };
    OV2::GLRenderFramebuffer target(48, 24);
    EXPECT_EQ(target.prepareDepthStencil(f), 0u) << "not initialised";
    target.initializeGL(&context, &surface);
    EXPECT_EQ(target.depthStencilBuffer(), 0u);
    EXPECT_EQ(attached(target.framebuffer()), 0u);
    EXPECT_EQ(accounted(48), OV2::imageBytes(48, 24));

    // Two different frame buffers are bound for drawing and reading. With the same one on both,
    // code that saves one binding and restores it to both would go unnoticed.
    GLuint draw = 0, read = 0;
    OV2::TextureDescription d;
    d.width = d.height = 8;
    GLuint drawTexture = 0, readTexture = 0;
    OV2::createTexture(drawTexture, d, f);
    OV2::createTexture(readTexture, d, f);
    OV2::GLRenderFramebuffer::createFramebuffer(f, draw, drawTexture, 0, false);
    OV2::GLRenderFramebuffer::createFramebuffer(f, read, readTexture, 0, false);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    const GLuint made = target.prepareDepthStencil(f);
    GLint drawBound = 0, readBound = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBound);
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    EXPECT_EQ(GLuint(drawBound), draw);
    EXPECT_EQ(GLuint(readBound), read);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(target.prepareDepthStencil(f), made) << "made once";
    EXPECT_EQ(attached(target.framebuffer()), made);
    // The depth-stencil buffer is accounted like one more image of the target's size, which
    // doubles the figure.
    EXPECT_EQ(accounted(48), 2 * OV2::imageBytes(48, 24));
    GLint width = 0, stencil = 0;
    f->glBindRenderbuffer(GL_RENDERBUFFER, made);
    f->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    f->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &stencil);
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(stencil, 8);

    // The resize does not remake the buffer at the new size. It drops it, and the next request
    // makes one of 20x10, so a target that no longer needs depth pays nothing for it.
    target.setSize(20, 10);
    EXPECT_EQ(target.depthStencilBuffer(), 0u);
    EXPECT_FALSE(f->glIsRenderbuffer(made));
    EXPECT_EQ(attached(target.framebuffer()), 0u);
    EXPECT_EQ(accounted(20), OV2::imageBytes(20, 10));
    const GLuint remade = target.prepareDepthStencil(f);
    ASSERT_NE(remade, 0u);
    EXPECT_EQ(attached(target.framebuffer()), remade);
    // Both have to be bound again, as the helper called just above left frame buffer 0 bound.
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    target.releaseDepthStencil(f);
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBound);
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    EXPECT_EQ(GLuint(drawBound), draw) << "a release keeps the bindings";
    EXPECT_EQ(GLuint(readBound), read) << "a release keeps the bindings";
    EXPECT_EQ(target.depthStencilBuffer(), 0u);
    EXPECT_FALSE(f->glIsRenderbuffer(remade));
    EXPECT_EQ(attached(target.framebuffer()), 0u);
    EXPECT_EQ(accounted(20), OV2::imageBytes(20, 10));
    const GLuint again = target.prepareDepthStencil(f);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(attached(target.framebuffer()), again);
    target.freeGL();
    EXPECT_FALSE(f->glIsRenderbuffer(again));
    EXPECT_EQ(target.depthStencilBuffer(), 0u);
    f->glDeleteFramebuffers(1, &draw);
    f->glDeleteFramebuffers(1, &read);
    f->glDeleteTextures(1, &drawTexture);
    f->glDeleteTextures(1, &readTexture);
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFixture, TargetLifeCycleAndSwap)
{
    OV2::GLRenderFramebuffer target(64, 32);
    // The size set here replaces the one from the constructor, and initializeGL makes the texture
    // from it. The projection follows too: 20 / 40 = 0.5 on x.
    target.setSize(40, 20); // not initialised: only stored
    EXPECT_EQ(target.framebuffer(), 0u);
    target.initializeGL(&context, &surface);
    const GLuint fb = target.framebuffer();
    // A second set-up must keep the frame buffer. Making a new one would leak the first and leave
    // its users with a stale name.
    target.initializeGL(&context, &surface);
    EXPECT_EQ(target.framebuffer(), fb);
    EXPECT_EQ(texSize(target.textureA()), QSize(40, 20));
    EXPECT_FLOAT_EQ(target.projection()[0][0], 0.5f);

    // The second scratch texture comes when asked for, once; until then its
    // slot takes no texture in a swap.
    EXPECT_EQ(target.textureB(), 0u);
    GLuint unmade = 0;
    target.swapTexture(0, unmade);
    EXPECT_EQ(target.textureB(), 0u);
    const GLuint second = target.prepareSecondScratch(f);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(target.prepareSecondScratch(f), second) << "made once";
    EXPECT_EQ(texSize(second), QSize(40, 20));

    GLuint outsider = 12345, a = target.textureA(), b = target.textureB();
    // No slot holds 999, so the call must leave both the target and the caller's variable as they
    // were.
    target.swapTexture(999, outsider);
    EXPECT_EQ(outsider, 12345u);
    EXPECT_EQ(target.textureA(), a);
    EXPECT_EQ(target.textureB(), b);
    GLuint mine = 777;
    // swapTexture looks for the slot holding the first name and exchanges it with the caller's
    // variable: 777 goes into the slot and b comes out in mine. The names move, the pixels do not.
    // The reverse call finds the slot by 777 and puts b back.
    target.swapTexture(b, mine);
    EXPECT_EQ(mine, b);
    EXPECT_EQ(target.textureB(), 777u);
    target.swapTexture(777, mine); // put things back before freeing
    EXPECT_EQ(target.textureB(), b);

    const GLuint ta = target.textureA();
    target.freeGL();
    // A second freeGL must do nothing. The size outlives the GL objects, as the last check of this
    // test shows.
    target.freeGL();
    EXPECT_FALSE(target.isInitialized());
    EXPECT_FALSE(f->glIsTexture(ta));
    EXPECT_FALSE(f->glIsTexture(b));
    EXPECT_EQ(target.width(), 40);
}

// A target whose first scratch texture is made on first use holds no image
// after its set-up or a resize; the texture made comes attached to the plain
// frame buffer, which then draws, and its release detaches it again.
TEST_F(GLFixture, TheFirstScratchTextureMadeOnFirstUse)
{
    // Returns the name of the colour attachment and whether the frame buffer is complete. One
    // without any image is incomplete by GL's rules, so the pair (0, false) is the expected state
    // before first use and not a failure.
    const auto attached = [&](GLuint framebuffer) {
        GLint name = 0;
        f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        const GLenum status = f->glCheckFramebufferStatus(GL_FRAMEBUFFER);
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return std::make_pair(GLuint(name), status == GL_FRAMEBUFFER_COMPLETE);
    };
    const auto accounted = [] {
        std::int64_t bytes = 0;
        for (const OV2::MemoryAccount::Entry& e : OV2::MemoryAccount::entries())
            if (e.name == QStringLiteral("output render target") && e.width == 48)
                bytes += e.bytes;
        return bytes;
    };
    OV2::GLRenderFramebuffer target(48, 24, OV2::GLRenderFramebuffer::Creation::OnFirstUse);
    EXPECT_EQ(target.prepareFirstScratch(f), 0u) << "nothing before the set-up";
    target.initializeGL(&context, &surface);
    ASSERT_NE(target.framebuffer(), 0u);
    EXPECT_EQ(target.textureA(), 0u);
    EXPECT_EQ(attached(target.framebuffer()), std::make_pair(0u, false));
    EXPECT_EQ(accounted(), 0) << "a target holding no image reports none";

    GLint boundBefore = 0;
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLuint first = target.prepareFirstScratch(f);
    ASSERT_NE(first, 0u);
    // Read after the call in spite of the variable's name: attaching the new texture needs the
    // target's frame buffer bound, and the caller's binding has to be back by now.
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundBefore);
    EXPECT_EQ(boundBefore, 0) << "the binding is kept";
    EXPECT_EQ(target.prepareFirstScratch(f), first) << "made once";
    EXPECT_EQ(texSize(first), QSize(48, 24));
    EXPECT_EQ(attached(target.framebuffer()), std::make_pair(first, true));
    EXPECT_EQ(accounted(), OV2::imageBytes(48, 24));

    // The target draws into it.
    f->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    f->glViewport(0, 0, 48, 24);
    f->glClearColor(0.f, 1.f, 0.f, 1.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const QImage drawn = OV2::GLRenderer::textureToImage(first, f);
    ASSERT_FALSE(drawn.isNull());
    // The whole target was cleared to one colour, so the result does not depend on whether the
    // image's rows run from the top or the bottom.
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(0, 255, 0));

    target.prepareSecondScratch(f);
    const GLuint second = target.textureB();
    ASSERT_NE(second, 0u);
    // Both scratch textures go but the frame buffer stays, with nothing attached. That is why a
    // later prepareFirstScratch works without another set-up.
    target.releaseScratch(f);
    EXPECT_EQ(target.textureA(), 0u);
    EXPECT_EQ(target.textureB(), 0u);
    EXPECT_FALSE(f->glIsTexture(first));
    EXPECT_FALSE(f->glIsTexture(second));
    EXPECT_EQ(attached(target.framebuffer()), std::make_pair(0u, false));
    EXPECT_EQ(accounted(), 0);

    target.prepareFirstScratch(f);
    // Only the height changes, which must be enough to drop the texture. The creation mode given
    // to the constructor still holds after the resize.
    target.setSize(48, 30);
    EXPECT_EQ(target.textureA(), 0u) << "a resize makes it on first use again";
    const GLuint resized = target.prepareFirstScratch(f);
    EXPECT_EQ(texSize(resized), QSize(48, 30));
    EXPECT_EQ(attached(target.framebuffer()).second, true);
    target.freeGL();
    EXPECT_FALSE(f->glIsTexture(resized));
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
}

// Counterpart to the target's own frame buffer: the static helper makes one around a texture of
// the caller, who owns and deletes both.
TEST_F(GLFixture, BareFramebufferHasOnlyColour)
{
    GLuint tex = 0, fb = 0;
    OV2::TextureDescription d;
    d.width = d.height = 8;
    OV2::createTexture(tex, d, f);
    OV2::GLRenderFramebuffer::createFramebuffer(f, fb, tex, 0, false);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
    EXPECT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint type = -1;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    EXPECT_EQ(type, GL_NONE);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glDeleteFramebuffers(1, &fb);
    f->glDeleteTextures(1, &tex);
}

// The pool is reached through free functions and is shared, so whatever this test leaves in it
// would be found by later users. Every frame buffer made here is therefore released, and the last
// line checks that the pool is empty.
TEST_F(GLFixture, PoolSharesBySizeAndLayoutAndReleases)
{
    namespace Pool = OV2::GLNonPersistentFramebuffersPool;
    OV2::PooledFramebuffer e;
    EXPECT_FALSE(Pool::acquire(48, 24, false, GL_RGBA, GL_UNSIGNED_BYTE, {}, e));
    // acquire only searches; making a frame buffer is a separate call, which counts its caller as
    // the first user. A caller thus tries acquire first and falls back on create.
    const OV2::PooledFramebuffer made = Pool::create(48, 24, false, GL_RGBA, GL_UNSIGNED_BYTE, f);
    EXPECT_EQ(made.users, 1);
    EXPECT_TRUE(f->glIsFramebuffer(made.framebuffer));
    // The same number of pixels with the sides exchanged, so a match by area instead of by width
    // and height would be caught.
    const OV2::PooledFramebuffer other = Pool::create(24, 48, false, GL_RGBA, GL_UNSIGNED_BYTE, f);

    ASSERT_TRUE(Pool::acquire(48, 24, false, GL_RGBA, GL_UNSIGNED_BYTE, {}, e));
    EXPECT_EQ(e.framebuffer, made.framebuffer);
    EXPECT_EQ(e.users, 2);
    ASSERT_TRUE(Pool::acquire(48, 24, false, GL_RGBA, GL_UNSIGNED_BYTE, {}, e));
    EXPECT_EQ(e.users, 3);
    // Any difference of size or layout, or an exclusion, finds nothing.
    EXPECT_FALSE(Pool::acquire(48, 24, false, GL_RGBA, GL_UNSIGNED_BYTE, {made.framebuffer}, e));
    EXPECT_FALSE(Pool::acquire(48, 24, true, GL_RGBA, GL_UNSIGNED_BYTE, {}, e));
    EXPECT_FALSE(Pool::acquire(48, 24, false, GL_BGRA, GL_UNSIGNED_BYTE, {}, e));
    EXPECT_FALSE(Pool::acquire(48, 24, false, GL_RGBA, GL_FLOAT, {}, e));
    EXPECT_FALSE(Pool::acquire(48, 25, false, GL_RGBA, GL_UNSIGNED_BYTE, {}, e));

    // One create and two successful acquires make three users, so the third release is the one
    // that deletes. The failed searches above must not have counted as users, or this sequence
    // would end too late.
    EXPECT_FALSE(Pool::release(made.framebuffer, f));
    EXPECT_FALSE(Pool::release(made.framebuffer, f));
    EXPECT_TRUE(Pool::release(made.framebuffer, f));
    EXPECT_FALSE(f->glIsFramebuffer(made.framebuffer));
    EXPECT_FALSE(f->glIsTexture(made.texture));
    EXPECT_FALSE(Pool::acquire(48, 24, false, GL_RGBA, GL_UNSIGNED_BYTE, {}, e));
    EXPECT_TRUE(f->glIsFramebuffer(other.framebuffer)); // untouched

    OV2::test::MessageCapture capture;
    // Releasing a name the pool no longer holds also returns true, with a message. The result
    // therefore tells the caller that the frame buffer is gone, not that this call deleted it.
    EXPECT_TRUE(Pool::release(made.framebuffer, f));
    EXPECT_TRUE(capture.contains(QStringLiteral("Did not find such texture in pool")));
    EXPECT_TRUE(Pool::release(other.framebuffer, f));
    EXPECT_TRUE(Pool::entries().empty());
}

// Records every texture name pushed to a client, in order. The callback holds this, so an object
// must stay where it was built: a copy or move would write into the old one. The list is declared
// first so that it exists before the client and outlives it.
struct Received
{
    std::vector<std::uint32_t> values;
    OV2::RessourceClient client{OV2::RessourceClient::Sampler2D,
                                [this](const OV2::AnyValue& v) { values.push_back(OV2::anyCast<std::uint32_t>(v)); }};
};

TEST_F(GLFixture, RenderTextureRotationAndResize)
{
    OV2::GLRenderFramebuffer target(32, 16);
    target.initializeGL(&context, &surface);
    Received got;
    {
        // The inner scope ends the render texture before its target. It registers with the target
        // when built and has to take itself off the list when destroyed, which the check after the
        // scope confirms.
        OV2::GLRenderTexture rt(&target);
        ASSERT_EQ(target.renderTextures().size(), 1u);
        // The client is added before the set-up, so the first texture made reaches it as a push
        // and becomes the first recorded value.
        rt.addClient(&got.client);
        rt.initializeGL(&context, &surface);
        const GLuint main0 = rt.mainTexture();
        ASSERT_NE(main0, 0u);
        ASSERT_EQ(got.values, std::vector<std::uint32_t>{main0});
        EXPECT_TRUE(rt.isType(10));
        EXPECT_FALSE(rt.isType(11));

        const GLuint a0 = target.textureA(), b0 = target.textureB();
        // The order a renderer follows: lock for writing, exchange the textures, mark the write,
        // unlock. setMainTexture trades places with the scratch slot: a0 becomes the main texture
        // and main0 the scratch one, so no texture is lost and the next frame can draw into the
        // former main texture.
        rt.lock(f, true);
        rt.setMainTexture(a0);
        rt.markWritten(f);
        rt.unlock(f, false);
        EXPECT_EQ(rt.mainTexture(), a0);
        EXPECT_EQ(target.textureA(), main0);
        EXPECT_EQ(target.textureB(), b0);
        EXPECT_EQ(OV2::anyCast<std::uint32_t>(rt.value()), a0);
        EXPECT_EQ(got.values.back(), a0);
        EXPECT_EQ(got.values.size(), 2u);
        EXPECT_EQ(rt.writtenCount(), 1u);

        rt.setMainTexture(a0); // the current one: nothing moves, pushed again
        EXPECT_EQ(target.textureA(), main0);
        EXPECT_EQ(got.values.size(), 3u);
        // Sends a name to the clients without making it the main texture, so the clients can show
        // something else for a while.
        rt.pushTexture(4242);
        EXPECT_EQ(got.values.back(), 4242u);
        EXPECT_EQ(rt.mainTexture(), a0);

        // The same size again keeps every buffer and texture.
        const GLuint framebuffer = target.framebuffer();
        const GLuint main = rt.mainTexture();
        const std::size_t pushed = got.values.size();
        target.setSize(32, 16);
        EXPECT_EQ(target.framebuffer(), framebuffer);
        EXPECT_EQ(rt.mainTexture(), main);
        EXPECT_EQ(got.values.size(), pushed) << "nothing pushed to the clients";

        target.setSize(20, 40);
        EXPECT_NE(rt.mainTexture(), 0u);
        EXPECT_EQ(texSize(rt.mainTexture()), QSize(20, 40));
        EXPECT_EQ(texSize(target.textureA()), QSize(20, 40));
        // A resize replaces the main texture, and the clients must hear of the new name or they
        // would go on sampling a deleted one. The projection follows as well: 20 / 40 = 0.5, now
        // on y because the height is the longer side.
        EXPECT_EQ(got.values.back(), rt.mainTexture());
        EXPECT_FLOAT_EQ((*rt.projection())[1][1], 0.5f);
        // The client belongs to got, which outlives the render texture, so it is taken off while
        // both still exist.
        rt.removeClient(&got.client);
    }
    EXPECT_TRUE(target.renderTextures().empty());
}

TEST_F(GLFixture, OneReadFencePerReaderContext)
{
    OV2::GLRenderFramebuffer target(16, 16);
    target.initializeGL(&context, &surface);
    OV2::GLRenderTexture rt(&target);
    rt.initializeGL(&context, &surface);
    rt.lock(f, true); // before any fence: waits on nothing
    rt.markWritten(f);
    rt.unlock(f, false);

    std::vector<std::unique_ptr<QOpenGLContext>> readers;
    for (int i = 0; i < 2; ++i) {
        auto reader = std::make_unique<QOpenGLContext>();
        reader->setFormat(format33());
        // Sharing lets the readers use the texture and the fences of the main context. It has to
        // be set before create, as it has no effect on a context that already exists.
        reader->setShareContext(&context);
        ASSERT_TRUE(reader->create());
        readers.push_back(std::move(reader));
    }
    // Each row names a reader and the fences expected after its read. Reader 0 reads twice and
    // still has one fence, as the newer replaces the older; reader 1 adds a second; reader 0 again
    // leaves two. The number is thus bounded by the readers, however often they read between two
    // writes.
    const struct { int reader; int pending; } steps[] = {{0, 1}, {0, 1}, {1, 2}, {0, 2}};
    for (const auto& s : steps) {
        QOpenGLContext* r = readers[std::size_t(s.reader)].get();
        ASSERT_TRUE(r->makeCurrent(&surface));
        // Function tables belong to a context, so each reader needs its own; calling through f
        // while a reader is current would be wrong.
        auto* rf = r->versionFunctions<QOpenGLFunctions_3_3_Core>();
        ASSERT_NE(rf, nullptr);
        rf->initializeOpenGLFunctions();
        rt.lock(rf, false);
        rf->glBindTexture(GL_TEXTURE_2D, rt.mainTexture());
        rf->glBindTexture(GL_TEXTURE_2D, 0);
        // The second argument is true for a reader, which leaves a fence behind its commands; the
        // renderer's own unlock passes false and adds none to the count.
        rt.unlock(rf, true);
        EXPECT_EQ(rt.pendingReadFences(), s.pending);
    }
    // The main context has to be current again before f is used, and also before rt and target are
    // destroyed at the end of the test.
    ASSERT_TRUE(context.makeCurrent(&surface));
    rt.lock(f, true); // the renderer waits for both readers, then forgets them
    EXPECT_EQ(rt.pendingReadFences(), 0);
    rt.unlock(f, false);
    f->glFinish();
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
