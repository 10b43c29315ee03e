// Pixel tests of the renderer's full-screen passes: compose with the blend
// modes and opacity, the MSAA fringe correction, the final pass (FXAA and
// master opacity), the direct-texture shortcut, read-back and the clock.
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glshadereffect.h"
#include "src/core/passthroughshader.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using OV2::GLRenderer;
using Functions = QOpenGLFunctions_3_3_Core;

// Creating a context and compiling the renderer's shaders is slow, so the whole suite shares one
// context, one renderer and one framebuffer. Each test owns only its textures and must leave the
// renderer's settings as it found them; TearDown resets FXAA and the master opacity.
class RenderPasses : public ::testing::Test
{
protected:
    // A failed ASSERT only leaves this function; SetUp then checks the context and the renderer
    // again before each test.
    static void SetUpTestSuite()
    {
        OV2::initCoreResources();
        s_surface = new QOffscreenSurface;
        s_surface->setFormat(QSurfaceFormat::defaultFormat());
        s_surface->create();
        s_context = new QOpenGLContext;
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        s_context->setFormat(format);
        // Has to be set before create(), since sharing is decided when the context is made.
        s_context->setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(s_context->create());
        ASSERT_TRUE(s_context->makeCurrent(s_surface));
        s_f = s_context->versionFunctions<Functions>();
        ASSERT_NE(s_f, nullptr);
        ASSERT_TRUE(s_f->initializeOpenGLFunctions());
        s_renderer = new GLRenderer;
        s_renderer->initializeGL(s_context, s_surface);
        s_f->glGenFramebuffers(1, &s_fbo);
    }

    static void TearDownTestSuite()
    {
        // The framebuffer and the renderer's GL objects need the context current to be deleted, so
        // they go first, then the context, and the surface last.
        s_context->makeCurrent(s_surface);
        s_f->glDeleteFramebuffers(1, &s_fbo);
        delete s_renderer;
        s_context->doneCurrent();
        delete s_context;
        delete s_surface;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_context->makeCurrent(s_surface));
        ASSERT_TRUE(s_renderer->isInitialised());
    }

    void TearDown() override
    {
        for (GLuint t : m_textures)
            s_f->glDeleteTextures(1, &t);
        // The next test gets the same renderer, and several tests switch FXAA off or fade the
        // output.
        s_renderer->setFxaaEnabled(true);
        s_renderer->setMasterOpacity(1.f);
        // A GL error stays recorded until it is read. Checking here pins it on the test that
        // caused it instead of a later one.
        EXPECT_EQ(s_f->glGetError(), GLenum(GL_NO_ERROR));
    }

    // A texture of the image (top row first), owned by the test.
    GLuint texture(const QImage& image, GLint filter = GL_NEAREST)
    {
        // GL takes the first row of the data as the bottom of the texture, while QImage stores the
        // top row first, so the image is flipped vertically before the upload.
        const QImage gl = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
        GLuint t = 0;
        s_f->glGenTextures(1, &t);
        s_f->glBindTexture(GL_TEXTURE_2D, t);
        // RGBA rows are a multiple of four bytes at any width, so this alignment adds no padding.
        // It is set explicitly because the pixel-store state is shared with other uploads in this
        // context.
        s_f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        s_f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gl.width(), gl.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          gl.constBits());
        s_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        s_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Only level 0 exists. Without this limit a mipmapped filter would make the texture
        // incomplete, and an incomplete texture samples as black.
        s_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Clamping keeps filters that look at neighbours from fetching the opposite edge of the
        // image.
        s_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        s_f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        s_f->glBindTexture(GL_TEXTURE_2D, 0);
        m_textures.push_back(t);
        return t;
    }

    // A transparent black target. It is uploaded rather than left undefined, so a pass that draws
    // nothing shows up as zeros.
    GLuint blank(int w, int h) { return texture(filled(w, h, QColor(0, 0, 0, 0))); }

    static QImage filled(int w, int h, const QColor& c)
    {
        QImage image(w, h, QImage::Format_RGBA8888);
        image.fill(c);
        return image;
    }

    static QColor rgba(double r, double g, double b, double a)
    {
        return QColor::fromRgbF(r, g, b, a);
    }

    // Waits for the drawing to finish, then returns the texture with its top row first, so pixel
    // positions match those of the image given to texture().
    QImage read(GLuint t) const
    {
        s_f->glFinish();
        return GLRenderer::textureToImage(t, s_f);
    }

    static QOffscreenSurface* s_surface;
    static QOpenGLContext* s_context;
    static Functions* s_f;
    static GLRenderer* s_renderer;
    static GLuint s_fbo;
    std::vector<GLuint> m_textures;
};

QOffscreenSurface* RenderPasses::s_surface = nullptr;
QOpenGLContext* RenderPasses::s_context = nullptr;
Functions* RenderPasses::s_f = nullptr;
GLRenderer* RenderPasses::s_renderer = nullptr;
GLuint RenderPasses::s_fbo = 0;

// The usual target size. Width and height differ, so swapped arguments would show in the results.
constexpr int W = 320;
constexpr int H = 180;

// Compares one pixel channel by channel. The tolerance of two and a half 8-bit steps allows for
// rounding of the input textures and again of the stored result.
void expectPixel(const QImage& image, int x, int y, double r, double g, double b, double a, const char* what)
{
    const QColor c = image.pixelColor(x, y);
    const double tol = 2.5 / 255.0;
    EXPECT_NEAR(c.redF(), r, tol) << what << " red";
    EXPECT_NEAR(c.greenF(), g, tol) << what << " green";
    EXPECT_NEAR(c.blueF(), b, tol) << what << " blue";
    EXPECT_NEAR(c.alphaF(), a, tol) << what << " alpha";
}

// Expected colour and alpha for one blend mode at one opacity. The number is the mode passed to
// the compose shader.
struct BlendCase
{
    int mode;
    float opacity;
    double r, g, b, a;
    const char* name;
};

// Source (0.6, 0.2, 1.0, 1.0) over backdrop (0.4, 0.8, 0.0, 0.5), worked out by hand.
const BlendCase kBlendCases[] = {
    {0, 1.f, 0.6, 0.2, 1.0, 1.0, "normal"},
    {0, 0.f, 0.4, 0.8, 0.0, 0.5, "normal, opacity 0 keeps the backdrop"},
    {0, 0.5f, 0.5, 0.5, 0.5, 0.75, "normal, half opacity"},
    {1, 1.f, 0.4, 0.2, 0.0, 0.5, "darker"},
    {2, 1.f, 0.24, 0.16, 0.0, 0.5, "multiply keeps the backdrop alpha"},
    {2, 0.5f, 0.32, 0.48, 0.0, 0.5, "multiply, half opacity"},
    {4, 1.f, 0.0, 0.0, 0.0, 0.5, "linear burn"},
    {5, 1.f, 0.6, 0.8, 1.0, 1.0, "lighten"},
    {6, 1.f, 0.76, 0.84, 1.0, 1.0, "screen"},
    {6, 0.5f, 0.58, 0.82, 0.5, 0.75, "screen, half opacity combines the alphas"},
    {8, 1.f, 1.0, 1.0, 1.0, 1.0, "linear dodge"},
    {9, 1.f, 0.48, 0.68, 0.0, 0.5, "overlay"},
    {10, 1.f, 0.446491, 0.704, 0.0, 0.5, "soft light"},
    {11, 1.f, 0.52, 0.32, 1.0, 1.0, "hard light"},
    {12, 1.f, 0.5, 0.5, 1.0, 0.5, "vivid light"},
    {14, 1.f, 0.4, 0.4, 1.0, 1.0, "pin light"},
    {16, 1.f, 0.2, 0.6, 1.0, 1.0, "difference"},
    {17, 1.f, 0.52, 0.68, 1.0, 1.0, "exclusion"},
    {18, 1.f, 0.0, 0.6, 0.0, 0.5, "subtract"},
    {19, 1.f, 0.666667, 1.0, 0.0, 0.5, "divide"},
    {21, 1.f, 0.36, 0.04, 1.0, 1.0, "invert RGB"},
    {22, 1.f, 0.4, 0.0, 0.8, 0.5, "hue"},
    {25, 1.f, 0.6, 1.0, 0.2, 1.0, "luminosity"},
    {26, 1.f, 0.0, 0.0, 0.0, 1.0, "unknown mode gives black"},
};

// Flat colours make every pixel the same, so one row of the table describes the whole output. Half
// opacity in normal mode gives red 0.6 * 0.5 + 0.4 * 0.5 = 0.5 and alpha 0.5 + 0.5 * 0.5 = 0.75.
// Multiply gives red 0.6 * 0.4 = 0.24, and at half opacity the mean of 0.24 and the backdrop's
// 0.4, which is 0.32.
TEST_F(RenderPasses, ComposeBlendModesAndOpacity)
{
    const GLuint layer = texture(filled(W, H, rgba(0.6, 0.2, 1.0, 1.0)));
    const GLuint backdrop = texture(filled(W, H, rgba(0.4, 0.8, 0.0, 0.5)));
    const GLuint out = blank(W, H);
    for (const BlendCase& c : kBlendCases) {
        s_renderer->composeLayer(s_f, s_fbo, layer, backdrop, out, W, H, c.mode, c.opacity, false);
        const QImage image = read(out);
        expectPixel(image, 0, 0, c.r, c.g, c.b, c.a, c.name);
        // A second pixel at the other end of the image shows that the quad covers the whole
        // target.
        expectPixel(image, W / 2, H - 1, c.r, c.g, c.b, c.a, c.name);
    }
}

// The renderer has a separate, shorter program for normal mode. This draws the same layers through
// both and allows them to differ by rounding only.
TEST_F(RenderPasses, NormalComposeProgramGivesThePixelsOfTheProgramOfEveryMode)
{
    // Two images of noise: every pixel pairs another source with another
    // backdrop, both of any alpha.
    QImage source(W, H, QImage::Format_RGBA8888);
    QImage below(W, H, QImage::Format_RGBA8888);
    unsigned seed = 12345u;
    // A small generator with a fixed seed. Unsigned overflow wraps by definition, and bits 16 to
    // 23 are taken because the low bits of such a generator repeat quickly.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0xFF);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The order in which the four arguments are evaluated is not fixed by the language, so
            // channels may be swapped between compilers. Both programs get the same images, so the
            // comparison doesn't depend on it.
            source.setPixelColor(x, y, QColor(next(), next(), next(), next()));
            below.setPixelColor(x, y, QColor(next(), next(), next(), next()));
        }
    const GLuint layer = texture(source);
    const GLuint backdrop = texture(below);
    const GLuint general = blank(W, H);
    const GLuint normal = blank(W, H);
    struct Case
    {
        const char* what;
        float opacity;
        // 0 stands for no backdrop texture, the case of a first layer over nothing.
        GLuint backdrop;
    } cases[] = {
        {"full opacity", 1.f, backdrop},     {"half opacity", 0.5f, backdrop},
        {"no opacity", 0.f, backdrop},       {"a fifth of opacity", 0.2f, backdrop},
        {"over nothing", 0.5f, 0},           {"over nothing, full opacity", 1.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forces mode 0 through the general program, which gives the reference image.
        s_renderer->setNormalCompose(false);
        s_renderer->composeLayer(s_f, s_fbo, layer, c.backdrop, general, W, H, 0, c.opacity, false);
        s_renderer->setNormalCompose(true);
        // The counter proves which program ran. Without it the test would also pass if both draws
        // used the general one.
        const std::uint64_t before = s_renderer->normalComposes();
        s_renderer->composeLayer(s_f, s_fbo, layer, c.backdrop, normal, W, H, 0, c.opacity, false);
        EXPECT_EQ(s_renderer->normalComposes(), before + 1) << "the normal program drew";
        const QImage a = read(general);
        const QImage b = read(normal);
        int largest = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
            }
        // The two programs may do their arithmetic in another order, so a channel may round to the
        // neighbouring 8-bit value.
        EXPECT_LE(largest, 1);
    }
    // Another mode, or the edge correction, keeps the program of every mode.
    const std::uint64_t before = s_renderer->normalComposes();
    // The special program is still switched on from the loop, so it is the mode here, and the
    // correction flag in the next call, that keeps it from being used.
    s_renderer->composeLayer(s_f, s_fbo, layer, backdrop, normal, W, H, 2, 0.5f, false);
    s_renderer->composeLayer(s_f, s_fbo, layer, backdrop, normal, W, H, 0, 0.5f, true);
    EXPECT_EQ(s_renderer->normalComposes(), before);
}

TEST_F(RenderPasses, MsaaCorrectionBrightensDarkFringesOnly)
{
    // A white square whose outer ring is the dark, half-covered result of a
    // multisampled edge, on a transparent layer, over opaque black.
    QImage src = filled(16, 16, QColor(0, 0, 0, 0));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) {
            // The square covers pixels 4 to 11 on both axes; its outermost pixels form the ring.
            const bool ring = x == 4 || x == 11 || y == 4 || y == 11;
            src.setPixelColor(x, y, ring ? rgba(0.5, 0.5, 0.5, 0.5) : rgba(1, 1, 1, 1));
        }
    const GLuint layer = texture(src);
    const GLuint backdrop = texture(filled(16, 16, rgba(0, 0, 0, 1)));
    const GLuint out = blank(16, 16);

    s_renderer->composeLayer(s_f, s_fbo, layer, backdrop, out, 16, 16, 0, 1.f, false);
    QImage plain = read(out);
    // The ring's colour is already darkened by its coverage and is weighted by alpha once more:
    // 0.5 * 0.5 over black gives 0.25.
    expectPixel(plain, 4, 8, 0.25, 0.25, 0.25, 1.0, "fringe without correction");

    s_renderer->composeLayer(s_f, s_fbo, layer, backdrop, out, 16, 16, 0, 1.f, true);
    QImage corrected = read(out);
    // With the correction the ring takes the white of the inside, still weighted by its own alpha:
    // 1.0 * 0.5 = 0.5.
    expectPixel(corrected, 4, 8, 0.5, 0.5, 0.5, 1.0, "fringe takes the bright neighbour colour, alpha kept");
    expectPixel(corrected, 8, 8, 1.0, 1.0, 1.0, 1.0, "inside unchanged");
    expectPixel(corrected, 0, 0, 0.0, 0.0, 0.0, 1.0, "empty area unchanged");
}

// Master opacity scales alpha as well as colour: at 0.5 the opaque input 0.8, 0.4, 0.2 becomes
// 0.4, 0.2, 0.1 with alpha 0.5.
TEST_F(RenderPasses, FinalPassScalesByMasterOpacity)
{
    const GLuint in = texture(filled(W, H, rgba(0.8, 0.4, 0.2, 1.0)));
    const GLuint out = blank(W, H);
    // Leaves the opacity as the only thing the final pass changes.
    s_renderer->setFxaaEnabled(false);
    struct Case { float opacity; double r, g, b, a; } cases[] = {
        {1.f, 0.8, 0.4, 0.2, 1.0}, {0.5f, 0.4, 0.2, 0.1, 0.5}, {0.f, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        s_renderer->setMasterOpacity(c.opacity);
        // The comma operator runs the pass first and then hands the output texture to read().
        const QImage image = read((s_renderer->applyFinalPass(s_f, s_fbo, in, out, W, H), out));
        expectPixel(image, 10, 10, c.r, c.g, c.b, c.a, "master opacity");
        expectPixel(image, W - 1, H - 1, c.r, c.g, c.b, c.a, "master opacity");
    }
}

TEST_F(RenderPasses, FxaaSoftensEdgesAndKeepsFlatAreas)
{
    // A hard diagonal edge: white above y = x / 2, black below, opaque.
    QImage src(W, H, QImage::Format_RGBA8888);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            src.setPixelColor(x, y, y < x / 2 ? QColor(255, 255, 255) : QColor(0, 0, 0));
    // FXAA samples between texels to blend along an edge, which needs linear filtering.
    const GLuint in = texture(src, GL_LINEAR);
    const GLuint out = blank(W, H);

    s_renderer->setFxaaEnabled(false);
    s_renderer->applyFinalPass(s_f, s_fbo, in, out, W, H);
    const QImage off = read(out);
    // Compared exactly, without tolerance: at full opacity and without FXAA the 8-bit values must
    // come through unchanged.
    EXPECT_EQ(off, src.convertToFormat(QImage::Format_RGBA8888)) << "without FXAA the pass is the identity";

    s_renderer->setFxaaEnabled(true);
    s_renderer->applyFinalPass(s_f, s_fbo, in, out, W, H);
    const QImage on = read(out);
    int softened = 0;
    // Leaves out 20 columns at each side, where the edge runs close to the border. Within the rest
    // the edge row goes from 10 to 149, so the five rows around it stay inside the image.
    for (int x = 20; x < W - 20; ++x) {
        const int edgeY = x / 2;
        for (int y = edgeY - 2; y <= edgeY + 2; ++y) {
            // The picture is grey only, so red stands for the brightness. Values above 20 and
            // below 235 count as intermediate.
            const int v = qRed(on.pixel(x, y));
            softened += (v > 20 && v < 235) ? 1 : 0;
        }
        // Far from the edge the image is untouched, and alpha stays the input's.
        EXPECT_EQ(on.pixelColor(x, qMax(0, edgeY - 12)), QColor(255, 255, 255)) << x;
        EXPECT_EQ(on.pixelColor(x, qMin(H - 1, edgeY + 12)), QColor(0, 0, 0)) << x;
    }
    // 280 columns are looked at, so more than 140 softened pixels are required, out of up to five
    // per column.
    EXPECT_GT(softened, (W - 40) / 2) << "most edge columns get intermediate tones";
}

// A single full-size media texture can be shown without composing. This checks when the shortcut
// may return that texture itself and when it has to draw into the spare one.
TEST_F(RenderPasses, DirectTextureShortcutStillAppliesMasterFade)
{
    const GLuint media = texture(filled(W, H, rgba(1, 1, 1, 1)));
    const GLuint spare = blank(W, H);

    s_renderer->setFxaaEnabled(false);
    s_renderer->setMasterOpacity(1.f);
    // Compares texture names, not pixels: the same name means that no pass was drawn and no copy
    // made.
    EXPECT_EQ(s_renderer->presentDirectTexture(s_f, s_fbo, media, spare, W, H), media)
        << "nothing to do: the media texture itself is the output";

    s_renderer->setMasterOpacity(0.f);
    const GLuint faded = s_renderer->presentDirectTexture(s_f, s_fbo, media, spare, W, H);
    ASSERT_EQ(faded, spare);
    expectPixel(read(faded), W / 2, H / 2, 0, 0, 0, 0, "a fade to black darkens the shortcut output");
    // The fade must go to the spare texture, since writing to the media texture would darken its
    // source for later frames.
    expectPixel(read(media), W / 2, H / 2, 1, 1, 1, 1, "the media texture is not touched");

    s_renderer->setMasterOpacity(1.f);
    s_renderer->setFxaaEnabled(true);
    EXPECT_EQ(s_renderer->presentDirectTexture(s_f, s_fbo, media, spare, W, H), spare) << "FXAA applies too";
}

// The image is blue with a red top row and a single green pixel at the bottom left. Together they
// tell each combination of flips apart.
TEST_F(RenderPasses, PassThroughFlipsAndReadBackIsTopRowFirst)
{
    QImage src = filled(8, 4, QColor(0, 0, 255));
    for (int x = 0; x < 8; ++x)
        src.setPixelColor(x, 0, QColor(255, 0, 0));
    src.setPixelColor(0, 3, QColor(0, 255, 0));
    const GLuint in = texture(src);
    const GLuint out = blank(8, 4);

    // Read straight back without a pass, this confirms that the upload and the read-back agree on
    // which row is the top.
    EXPECT_EQ(read(in).pixelColor(3, 0), QColor(255, 0, 0));
    // gx and gy are where the green pixel lands, redRow where the red row does. In an 8x4 image a
    // horizontal flip moves x from 0 to 7 and a vertical one moves y from 3 to 0.
    struct Case { bool h, v; int gx, gy, redRow; } cases[] = {
        {false, false, 0, 3, 0}, {false, true, 0, 0, 3}, {true, false, 7, 3, 0}, {true, true, 7, 0, 3}};
    for (const auto& c : cases) {
        s_renderer->passThrough(s_f, s_fbo, in, out, 8, 4, c.h, c.v);
        const QImage image = read(out);
        EXPECT_EQ(image.pixelColor(c.gx, c.gy), QColor(0, 255, 0)) << c.h << c.v;
        // Column 5 is clear of the green pixel in all four cases, even when that lies in the same
        // row's corner.
        EXPECT_EQ(image.pixelColor(5, c.redRow), QColor(255, 0, 0)) << c.h << c.v;
    }
}

// The plain pass-through program (2D textures only) draws the pixels of the
// pass-through program, flipped or not, scaled or not.
TEST_F(RenderPasses, PlainPassThroughDrawsThePixelsOfThePassThrough)
{
    auto program = [](const char* fragment) {
        auto p = std::make_unique<QOpenGLShaderProgram>();
        p->addShaderFromSourceFile(QOpenGLShader::Vertex, QString::fromLatin1(OV2::passthroughVertexShaderPath));
        p->addShaderFromSourceFile(QOpenGLShader::Fragment, QString::fromLatin1(fragment));
        // Attribute locations take effect at the next link, so they are bound before it. Both
        // programs get the same ones and can share one quad.
        p->bindAttributeLocation("vertexPosition", 0);
        p->bindAttributeLocation("textureCoordinates", 1);
        EXPECT_TRUE(p->link()) << fragment;
        return p;
    };
    const auto full = program(OV2::passthroughFragmentShaderPath);
    const auto plain = program(OV2::passthroughPlainFragmentShaderPath);
    QImage noise(W, H, QImage::Format_RGBA8888);
    unsigned seed = 777u;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The whole 32-bit value becomes the pixel, so alpha is noise too.
            noise.setPixel(x, y, seed);
        }
    // Linear filtering matters for the scaled cases, where the target's pixels fall between
    // texels.
    const GLuint in = texture(noise, GL_LINEAR);
    GLuint vao = 0, vbo = 0, ebo = 0;
    OV2::createFullscreenQuad(s_f, vao, vbo, ebo);
    // Draws the noise with one program into a fresh texture of the given size. All other state is
    // the same for both programs, so a difference can only come from the shaders.
    auto draw = [&](QOpenGLShaderProgram& p, bool h, bool v, int w, int hgt) {
        const GLuint out = blank(w, hgt);
        s_f->glBindFramebuffer(GL_FRAMEBUFFER, s_fbo);
        s_f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0);
        s_f->glViewport(0, 0, w, hgt);
        // The noise has random alpha; with blending on, the result would mix with the target
        // instead of being the shader's output. It is switched on again after the draw for the
        // tests that follow.
        s_f->glDisable(GL_BLEND);
        p.bind();
        p.setUniformValue("processedImage", 0);
        // Samplers of different types must not point at one texture unit, or the draw is invalid,
        // so this one is kept off unit 0. A program without such a uniform ignores the call.
        p.setUniformValue("processedImageRect", 1);
        p.setUniformValue("rectangle", false);
        p.setUniformValue("hFlip", h);
        p.setUniformValue("vFlip", v);
        s_f->glActiveTexture(GL_TEXTURE0);
        s_f->glBindTexture(GL_TEXTURE_2D, in);
        s_f->glBindVertexArray(vao);
        s_f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        s_f->glBindVertexArray(0);
        p.release();
        s_f->glEnable(GL_BLEND);
        s_f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return read(out);
    };
    struct Case
    {
        bool h, v;
        // Besides the full size, one target is smaller, 203x97, and one larger, 640x211, so that
        // filtering is compared in both directions.
        int w, hgt;
    } cases[] = {{false, false, W, H}, {false, true, W, H}, {true, false, W, H}, {true, true, W, H},
                 {false, true, 203, 97}, {false, false, 2 * W, H + 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + std::to_string(c.v) + " at " + std::to_string(c.w) + "x" +
                     std::to_string(c.hgt));
        const QImage expected = draw(*full, c.h, c.v, c.w, c.hgt);
        const QImage image = draw(*plain, c.h, c.v, c.w, c.hgt);
        EXPECT_EQ(image, expected);
        // Equal images alone would also result if neither program drew anything. Two neighbours
        // that differ rule that out.
        EXPECT_NE(image.pixel(c.w / 3, c.hgt / 3), image.pixel(c.w / 3 + 1, c.hgt / 3)) << "the noise is drawn";
    }
    s_f->glDeleteBuffers(1, &vbo);
    s_f->glDeleteBuffers(1, &ebo);
    s_f->glDeleteVertexArrays(1, &vao);
}

// The quad's set-up keeps its buffers in its vertex array and leaves the
// context's bindings free for whoever draws next (a QPainter reads its
// vertices through the bound array buffer).
TEST_F(RenderPasses, FullscreenQuadSetUpLeavesNothingBound)
{
    GLuint vao = 0, vbo = 0, ebo = 0;
    OV2::createFullscreenQuad(s_f, vao, vbo, ebo);
    // The start value -1 is no valid binding, so a query that writes nothing can't pass for an
    // unbound 0.
    GLint arrayBuffer = -1, vertexArray = -1;
    s_f->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    s_f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_EQ(vertexArray, 0);
    // Its own vertex array still holds both buffers and draws the quad.
    s_f->glBindVertexArray(vao);
    GLint elements = 0, attribute0 = 0, attribute1 = 0;
    // The element buffer binding belongs to the vertex array. The array buffer binding does not;
    // instead each attribute remembers the buffer it was set up with, which is why those are asked
    // for one by one.
    s_f->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    s_f->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribute0);
    s_f->glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribute1);
    s_f->glBindVertexArray(0);
    EXPECT_EQ(GLuint(elements), ebo);
    EXPECT_EQ(GLuint(attribute0), vbo);
    EXPECT_EQ(GLuint(attribute1), vbo);
    s_f->glDeleteVertexArrays(1, &vao);
    s_f->glDeleteBuffers(1, &vbo);
    s_f->glDeleteBuffers(1, &ebo);
}

TEST_F(RenderPasses, ClearToTextureClearsThenCallsBack)
{
    // Starts white, so that a missing clear would be seen in the read-back.
    const GLuint t = texture(filled(4, 4, rgba(1, 1, 1, 1)));
    GLuint seen = 0;
    // The callback gets the framebuffer and the texture. It runs before clearToTexture returns,
    // which makes capturing local variables by reference sound here.
    s_renderer->clearToTexture(s_fbo, t, [&](GLuint fb, GLuint tex) { seen = tex; EXPECT_EQ(fb, s_fbo); });
    EXPECT_EQ(seen, t);
    expectPixel(read(t), 2, 2, 0, 0, 0, 0, "cleared to transparent black");
}

TEST_F(RenderPasses, SinglePassEffectThroughTheRenderer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString frag = dir.filePath("invert.frag");
    OV2::test::writeAll(frag, "#version 330 core\n"
                              "in vec2 texCoords;\nout vec4 fragColor;\n"
                              "uniform sampler2D processedImage;\n"
                              "void main() { vec4 s = texture(processedImage, texCoords);"
                              " fragColor = vec4(1.0 - s.rgb, s.a); }\n");
    OV2::test::writeAll(dir.filePath("invert.xml"),
                        "<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>\n");
    OV2::GLShaderEffect effect(frag, QStringLiteral(":/shaders/postprocessing/core/passthrough.vert"));
    // The files are loaded first, because initializeGL compiles what has been read.
    effect.loadShaderFiles();
    effect.initializeGL(s_context, s_surface);
    ASSERT_TRUE(effect.isSuccessfullyCompiled());

    const GLuint in = texture(filled(W, H, rgba(0.2, 0.6, 1.0, 1.0)));
    const GLuint out = blank(W, H);
    s_renderer->applyEffect(s_f, &effect, s_fbo, in, out, W, H);
    // Each colour channel becomes one minus itself, such as 1.0 - 0.2 = 0.8; alpha passes through.
    expectPixel(read(out), W / 3, H / 3, 0.8, 0.4, 0.0, 1.0, "inverted by the effect");

    // A broken effect is skipped: the output keeps its content.
    const QString bad = dir.filePath("broken.frag");
    OV2::test::writeAll(bad, "#version 330 core\nvoid main() { this does not compile }\n");
    OV2::GLShaderEffect broken(bad, QStringLiteral(":/shaders/postprocessing/core/passthrough.vert"));
    broken.loadShaderFiles();
    broken.initializeGL(s_context, s_surface);
    EXPECT_FALSE(broken.isSuccessfullyCompiled());
    // The same output is used on purpose: it still holds the inverted image, so any drawing or
    // clearing by the broken effect would change it.
    s_renderer->applyEffect(s_f, &broken, s_fbo, in, out, W, H);
    expectPixel(read(out), W / 3, H / 3, 0.8, 0.4, 0.0, 1.0, "untouched by the broken effect");
    // The effects are local objects while the context belongs to the suite, so their GL parts are
    // released here with the context still current.
    effect.releaseGL();
    broken.releaseGL();
}

// Draws a white triangle into the multisampled buffer, resolves it to a plain texture and looks
// for partly covered pixels along its edge.
TEST_F(RenderPasses, MultisampleResolveSmoothsEdges)
{
    OV2::GLRenderFramebuffer target(W, H);
    target.initializeGL(s_context, s_surface);
    ASSERT_TRUE(target.isInitialized());
    // The multisampled buffer is made on demand and must exist before its framebuffer and sample
    // count are used.
    ASSERT_NE(target.prepareMultisampled(s_f), 0u);
    ASSERT_GT(target.samples(), 1) << "llvmpipe offers 4 samples";

    QOpenGLShaderProgram program;
    ASSERT_TRUE(OV2::test::linkProgram(
        program, "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n",
        "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
    // The slanted edge runs from the bottom left corner to 0.7 on the right side, so it crosses
    // every column. The triangle lies below it.
    const float triangle[] = {-1.f, -1.f, 1.f, -1.f, 1.f, 0.7f};
    GLuint vao = 0, vbo = 0;
    s_f->glGenVertexArrays(1, &vao);
    s_f->glBindVertexArray(vao);
    s_f->glGenBuffers(1, &vbo);
    s_f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    s_f->glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    s_f->glEnableVertexAttribArray(0);
    s_f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    s_f->glBindFramebuffer(GL_FRAMEBUFFER, target.multisampleFramebuffer());
    s_f->glViewport(0, 0, W, H);
    s_f->glClearColor(0, 0, 0, 0);
    s_f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    s_f->glEnable(GL_MULTISAMPLE);
    // The shader's white must replace the cleared value in each covered sample; partial alpha
    // should come from the resolve alone.
    s_f->glDisable(GL_BLEND);
    program.bind();
    s_f->glDrawArrays(GL_TRIANGLES, 0, 3);
    s_f->glBindVertexArray(0);
    s_f->glEnable(GL_BLEND);

    // A multisampled buffer can't be read like a plain texture. Resolving averages the samples of
    // each pixel, so with two of four covered, alpha ends up near 128.
    GLRenderer::resolveMultisample(s_f, target.framebuffer(), target.textureA(), target.multisampleFramebuffer(), W, H);
    const QImage image = read(target.textureA());
    int partial = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int a = qAlpha(image.pixel(x, y));
            partial += (a > 0 && a < 255) ? 1 : 0;
        }
    EXPECT_GT(partial, W / 2) << "the slanted edge gets partly covered texels";
    // The image has its top row first, so this is the bottom right corner, well below the edge.
    // The pixel checked next is at the top left.
    EXPECT_EQ(qAlpha(image.pixel(W - 2, H - 2)), 255) << "inside the triangle";
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "outside the triangle";

    s_f->glDeleteBuffers(1, &vbo);
    s_f->glDeleteVertexArrays(1, &vao);
    s_f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.freeGL();
}

// Shaders are compiled into the program as resources. A file left out of the resource list would
// otherwise only show up when something tries to load it.
TEST_F(RenderPasses, EveryBuiltInShaderFileIsRegistered)
{
    for (const char* file : {"passthrough.vert", "passthrough.frag", "passthroughplain.frag", "passthrough.xml",
                             "compose.frag", "composenormal.frag", "composenormalsamples.frag",
                             "composenormalsamplesclear.frag",
                             "finalpostprocessing.frag"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/shaders/postprocessing/core/") + QLatin1String(file))) << file;
    EXPECT_FALSE(QDir(QStringLiteral(":/shaders/appearances")).entryList(QDir::Files).isEmpty())
        << "the appearance shaders are registered too";
}

// The clock has two ways to advance: from a steady time in nanoseconds, and by fixed steps. Time
// and delta are in milliseconds.
TEST_F(RenderPasses, Clock)
{
    GLRenderer& r = *s_renderer;
    const std::int64_t ms = 1000000;
    const std::int64_t hours10 = 36000000LL * ms;
    const std::int64_t base = 987654321LL * ms; // far from the steady clock's zero

    r.tickClockAt(base);
    EXPECT_EQ(r.time(), 0.0) << "the first tick starts the clock";
    // Both values are cut to whole milliseconds, each from nanoseconds. From 1500.5 to 1517 ms the
    // delta is 16.5, cut to 16, although the times differ by 17. After ten hours the time is
    // 36000017, which a float could no longer hold exactly.
    struct Step { std::int64_t at; double time, delta; } steps[] = {
        {base + 1500 * ms + ms / 2, 1500, 1500},
        {base + 1517 * ms, 1517, 16},
        {base + hours10, 36000000, 36000000.0 - 1517},
        {base + hours10 + 17 * ms, 36000017, 17},
    };
    for (const Step& s : steps) {
        r.tickClockAt(s.at);
        EXPECT_EQ(r.time(), s.time);
        EXPECT_EQ(r.timeDelta(), s.delta);
    }

    r.resetClock();
    EXPECT_EQ(r.time(), 0.0);
    EXPECT_EQ(r.frameIndex(), 0);
    // Taken after the reset, so the date can be measured against the steps that follow.
    const QDateTime start = r.date();
    for (int i = 0; i < 3; ++i)
        r.advanceClockFixedStep(1000.0 / 30.0);
    EXPECT_EQ(r.frameIndex(), 3);
    // Three steps of a thirtieth of a second add up to 100 ms. The steps are fractions, hence the
    // small tolerance.
    EXPECT_NEAR(r.time(), 100.0, 1e-9);
    EXPECT_NEAR(r.timeDelta(), 33.333333, 1e-5);
    // The date moves with the steps, not with real time. Rounding each step to 33 ms would give 99
    // here.
    EXPECT_EQ(start.msecsTo(r.date()), 100);
    // Advancing the clock also publishes its values for the shader effects, so the shared frame
    // clock must agree with the renderer's own date and frame number.
    const QVector4D published = GLRenderer::dateUniform(r.date());
    EXPECT_EQ(OV2::GLShaderEffect::frameClock().date, glm::vec4(published.x(), published.y(), published.z(), published.w()))
        << "shaders read the published date";
    EXPECT_EQ(OV2::GLShaderEffect::frameClock().frameIndex, 3);

    // Year, month counted from 1, day, and the seconds since midnight: 3600 + 120 + 3.5 = 3723.5.
    const QVector4D d = GLRenderer::dateUniform(QDateTime(QDate(2026, 3, 14), QTime(1, 2, 3, 500)));
    EXPECT_EQ(d, QVector4D(2026, 3, 14, 3723.5f));
}

} // namespace
