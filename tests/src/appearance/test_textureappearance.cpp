// The texture look on a real context: the image it draws, its own effect
// stack, the processing buffers all texture looks share, and what the
// renderer learns of it through its table.

#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/textureappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/sceneglobject.h"
#include "src/core/shadereffectstack.h"
#include "src/core/texturecreation.h"
#include "src/geometry/bilinearpatch.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

// Side in pixels of the square framebuffer the draw test renders into; that test reads the pixel
// at (8, 8), well inside the full-frame grid.
constexpr int kTextureSize = 16;
const QString kEffect = QStringLiteral(":/shaders/postprocessing/core/passthrough.frag");

// Owns what each test needs. The members are destroyed in reverse order of declaration: objects
// before the grids they point to, and the effect manager last.
class TextureLook : public test::OffscreenContextTest
{
protected:
    void SetUp() override
    {
        OffscreenContextTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would carry on after a failed context.
        if (HasFatalFailure())
            return;
        // Effects are only listed here: the manager has no context.
        ShaderEffectStack::setShaderEffectManager(&effects);
        TextureAppearance::installRendererTable();
    }
    // The order matters: deleting the looks deletes their effects and gives back the shared
    // buffers, so the manager must still be installed and the context still alive. The static
    // manager pointer is then cleared because the manager dies with the fixture.
    void TearDown() override
    {
        objects.clear();
        ShaderEffectStack::setShaderEffectManager(nullptr);
        OffscreenContextTest::TearDown();
    }

    // A warp grid over the whole frame carrying one texture look.
    TextureAppearance* addLook(bool initialise)
    {
        // The object gets a raw pointer to the grid, so the fixture keeps the grid alive. Moving
        // the unique_ptr into the vector later leaves that pointer valid.
        auto grid = std::make_unique<BilinearPatch>(Coordinates(-1, 1), Coordinates(1, 1), Coordinates(-1, -1),
                                                    Coordinates(1, -1), 2, 2, 4);
        auto object = std::make_unique<SceneGLObject>(grid.get());
        // The look is deleted with its object, so the returned pointer must not be used after
        // objects is cleared. Looks sit in objects in the order of the addLook calls.
        auto* look = new TextureAppearance();
        object->addAppearance(look);
        if (initialise)
            object->initializeGL(&context, &surface);
        grids.push_back(std::move(grid));
        objects.push_back(std::move(object));
        return look;
    }
    GLShaderEffectId newEffect() { return effects.createShaderEffect(kEffect); }
    // False as soon as one of the three names is 0, so a false result alone doesn't show that all
    // of them are gone.
    bool sharedBuffersExist() const
    {
        return TextureAppearance::postprocessFramebuffer() && TextureAppearance::postprocessTexture(0)
               && TextureAppearance::postprocessTexture(1);
    }

    GLShaderEffectManager effects;
    std::vector<std::unique_ptr<BilinearPatch>> grids;
    std::vector<std::unique_ptr<SceneGLObject>> objects;
};

} // namespace

TEST_F(TextureLook, DrawsTheImageOfItsImageClient)
{
    TextureAppearance* look = addLook(true);
    ASSERT_TRUE(look->isInitialized());
    ASSERT_TRUE(look->program() && look->program()->isLinked());
    EXPECT_TRUE(look->hasNoImage());
    EXPECT_TRUE(GLRenderer::isTextureLook(look));
    EXPECT_EQ(GLRenderer::textureOfLook(look), 0u) << "not drawn without a media texture";

    // Four RGBA texels of opaque green, 2 x 2 x 4 = 16 bytes. With one colour throughout, neither
    // filtering nor orientation can change the pixel read back.
    const std::array<unsigned char, 16> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    TextureDescription description;
    description.width = 2;
    description.height = 2;
    description.data = green.data();
    GLuint image = 0;
    createTexture(image, description, f);
    ASSERT_NE(image, 0u);
    look->setTexture(image);
    EXPECT_FALSE(look->hasNoImage());
    EXPECT_EQ(GLRenderer::textureOfLook(look), image);

    QOpenGLFramebufferObject fbo(kTextureSize, kTextureSize);
    fbo.bind();
    f->glViewport(0, 0, kTextureSize, kTextureSize);
    // Red differs from the image in both channels checked: if the look drew nothing, the pixel
    // would read 255, 0 instead of 0, 255.
    f->glClearColor(1, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT);
    look->draw(f);
    unsigned char rgba[4] = {0, 0, 0, 0};
    f->glReadPixels(kTextureSize / 2, kTextureSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    fbo.release();
    f->glDeleteTextures(1, &image);

    PlainColorAppearance plain;
    EXPECT_FALSE(GLRenderer::isTextureLook(&plain));
}

TEST_F(TextureLook, StackMovesAndRemovesEntriesAndTellsListeners)
{
    TextureAppearance* look = addLook(true);
    int changes = 0;
    QObject::connect(look, &TextureAppearance::shaderEffectsListChanged, [&] { ++changes; });
    const GLShaderEffectId a = newEffect(), b = newEffect(), c = newEffect();
    for (GLShaderEffectId id : {a, b, c})
        look->addShaderEffect(id);
    EXPECT_EQ(changes, 3);
    using Ids = std::vector<GLShaderEffectId>;

    struct Case {
        const char* name;
        unsigned from, to;
        Ids expected;
    };
    // The moves run in sequence on one stack, each starting from the previous result. From {a, b,
    // c}, index 5 is taken as the last, 2, which brings c to the front; at the end, target 9 is
    // taken as the last place and c returns there.
    const Case moves[] = {
        {"past the end to the front", 5, 0, {c, a, b}},
        {"onto itself", 1, 1, {c, a, b}},
        {"front to past the end", 0, 9, {a, b, c}},
    };
    for (const Case& m : moves) {
        SCOPED_TRACE(m.name);
        look->moveShaderEffect(m.from, m.to);
        EXPECT_EQ(look->shaderEffectStack()->ids(), m.expected);
    }
    EXPECT_EQ(look->shaderEffectPosition(b), 1u);
    EXPECT_EQ(look->shaderEffectPosition(GLShaderEffectId(999)), 3u) << "absent: the length";
    EXPECT_EQ(look->shaderEffectIndex(c), look->shaderEffectPosition(c)) << "both names give one answer";

    // Restarts the count after the moves, so that the removal alone must account for exactly one
    // signal.
    changes = 0;
    look->removeShaderEffect(b);
    EXPECT_FALSE(effects.hasShaderEffect(b)) << "a removed effect is deleted";
    EXPECT_EQ(look->shaderEffectStack()->ids(), (Ids{a, c}));
    EXPECT_EQ(changes, 1);
    {
        // Removing the same id again finds nothing: one message is logged and no signal is sent,
        // so the count below stays at 1.
        test::MessageCapture capture;
        look->removeShaderEffect(b);
        EXPECT_EQ(capture.count(QStringLiteral("removeShaderEffect : impossible to find shader id %1").arg(b.value())),
                  1);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(look->shaderEffects().size(), 2u);
    EXPECT_TRUE(look->hasActiveShaderEffects());
    // Activation is switched in the manager, not in the look. Inactive effects keep their place in
    // the stack, so the look still has effects but no active ones.
    effects.setShaderEffectActivated(a, false);
    effects.setShaderEffectActivated(c, false);
    EXPECT_FALSE(look->hasActiveShaderEffects());
    EXPECT_TRUE(look->hasShaderEffects());
}

TEST_F(TextureLook, SharedBuffersLiveWhileAnInitialisedLookHasEffects)
{
    // The user count is static and outlives a test; the absolute counts below hold only if it
    // starts at 0.
    const int before = TextureAppearance::postprocessUsers();
    ASSERT_EQ(before, 0);
    TextureAppearance* first = addLook(true);
    TextureAppearance* second = addLook(true);
    TextureAppearance* idle = addLook(false);
    EXPECT_FALSE(sharedBuffersExist()) << "made on the first need only";

    first->addShaderEffect(newEffect());
    first->addShaderEffect(newEffect());
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 1) << "a look counts once, whatever its effects";
    EXPECT_TRUE(sharedBuffersExist());
    const GLShaderEffectId last = newEffect();
    second->addShaderEffect(last);
    idle->addShaderEffect(newEffect());
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 2) << "a look without GL is not counted";

    // This is the idle look, the third one added. It already holds an effect, so initialising it
    // is enough to raise the count from 2 to 3.
    objects[2]->initializeGL(&context, &surface);
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 3) << "counted once it is initialised";
    // Freeing GL takes a look out of the count although its effects stay in its stack: 3 - 2
    // leaves the second look.
    objects[2]->freeGL();
    objects[0]->freeGL();
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 1);
    EXPECT_TRUE(sharedBuffersExist()) << "the second look still needs them";

    // This was the second look's sole effect, so the last user goes and the buffers are freed,
    // with no freeGL call on that look.
    second->removeShaderEffect(last);
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 0);
    EXPECT_FALSE(sharedBuffersExist());
    // Each name is checked for 0 by itself, since the helper above would also be false with just
    // one of them missing.
    EXPECT_EQ(TextureAppearance::postprocessFramebuffer(), 0u);
    EXPECT_EQ(TextureAppearance::postprocessTexture(0), 0u);
    EXPECT_EQ(TextureAppearance::postprocessTexture(1), 0u);

    // Deleting a look with effects gives its count back too.
    objects[0]->initializeGL(&context, &surface);
    // The first look kept its two effects through freeGL, so initialising it again makes it a user
    // at once and the buffers are created anew.
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 1);
    EXPECT_TRUE(sharedBuffersExist());
    objects.clear();
    EXPECT_EQ(TextureAppearance::postprocessUsers(), 0);
    EXPECT_FALSE(sharedBuffersExist());
    // Of the four effects created, one went with the explicit removal; the other three, including
    // the idle look's, go with their looks.
    EXPECT_EQ(effects.count(), 0u) << "the looks' stacks delete their effects";
}
