// An animated parameter reaches the picture: a group's opacity driven by an
// LFO that the parameter makes through the GL manager changes what the
// renderer draws, and the parameter's ressources go with it; a shader
// input's wrapper drives its uniform through the manager.

#include "src/appearance/plaincolorappearance.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffect.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/commands/shaderuniformwrappers.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/tools/isfparser.h"

#include "support/glmanagerfixture.h"
#include "support/testmesh.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <atomic>

using namespace OV2;
using test::Reply;

namespace {

// Runs each test with a render thread and single-threaded, as the bool parameter says. The
// animation has to work in both.
class AnimationRender : public test::GLManagerTest
{
protected:
    // The output is only sampled at its centre: a small one will do.
    AnimationRender() : GLManagerTest(Options::installedPipeline(true, QSize(320, 180))) {}

    // The wrapper in the first test is given no manager, so this one is named as the manager for
    // animable parameters before any of them is made. That can only happen after the base has
    // created it.
    void SetUp() override
    {
        GLManagerTest::SetUp();
        if (manager)
            manager->useForAnimableParameters();
    }

    void TearDown() override
    {
        // A failed assertion leaves a test before it switches rendering off, so it is switched off
        // here too, while the manager still exists.
        if (manager)
            manager->setRenderingEnabled(false);
        GLManagerTest::TearDown();
    }

    // The count belongs to the render side, so it is read there. onRender returns once the task
    // has run, which is why it can fill a local.
    std::size_t ressourceCount()
    {
        std::size_t n = 0;
        onRender([&] { n = manager->ressourceManager()->size(); });
        return n;
    }
};

} // namespace

TEST_P(AnimationRender, AnLFOOnAGroupOpacityChangesTheDrawnPictureAndLeavesWithTheParameter)
{
    const SceneID scene = makeScene();
    const RenderGroupID group = addGroup(scene);
    // A red look over the whole frame.
    auto* shape = new TestMesh();
    // Two triangles sharing the diagonal from corner 0 to corner 2. The square reaches well past
    // the frame, so the sampled centre is sure to be red while the group is opaque.
    shape->setTessellation({{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, {0, 1, 2, 0, 2, 3});
    const SceneObjectID object = addObject(scene, group, shape);
    Reply<GLAppearanceID> look;
    manager->addAppearance(look.fn(), scene, group, object, new PlainColorAppearance());
    ASSERT_TRUE(look.wait());
    manager->setAppearanceParameter(scene, group, object, look.value, "plainColor", AnyValue(glm::vec4(1, 0, 0, 1)));
    manager->setDisplayedScene(scene);
    // Taken before the parameter exists, as the later counts are compared with it: one more while
    // it is animated, the same again once it is gone.
    const std::size_t before = ressourceCount();

    {
        // As a group's opacity does: the animating ressource drives the
        // render group's opacity, in percent.
        AnimableParameterClientWrapper opacity(
            "Opacity", 0, [](const AnyValue&) {},
            [&](RessourceID r) { manager->registerRenderGroupClientForRessource(r, scene, group); }, AnyValue(100.0f),
            AnyValue(0.0f), AnyValue(100.0f));
        opacity.setTimeMode(1);
        opacity.setFrequency(1.0f);
        bool done = false;
        // The output ressource is made through the manager, so its identifier may only be read
        // after this callback has run.
        opacity.setAnimationMode(4, [&] { done = true; }); // square: 100 then 0
        ASSERT_TRUE(test::spinUntil([&] { return done; }));
        ASSERT_FALSE(opacity.outputRessourceId().isNull());
        EXPECT_EQ(ressourceCount(), before + 1);

        manager->setRenderingEnabled(true);
        // The wave is never at both levels at once, so each level is remembered when seen and the
        // wait ends when both have been. A negative reading counts as neither.
        bool sawOpaque = false;
        bool sawClear = false;
        EXPECT_TRUE(test::spinUntil([&] {
            const int red = outputCentre().red();
            sawOpaque = sawOpaque || red > 200;
            sawClear = sawClear || (red >= 0 && red < 50);
            return sawOpaque && sawClear;
        })) << "opaque " << sawOpaque << " clear " << sawClear;
        // Drawing ends before the wrapper leaves its scope, so the removal that follows is checked
        // without frames in between.
        manager->setRenderingEnabled(false);
    }
    // The parameter is gone: so is its LFO, and the group no longer listens.
    manager->waitForPendingTasks();
    // The wrapper's destructor leaves its clean-up to posted tasks, so the count is only
    // meaningful after the wait above.
    EXPECT_EQ(ressourceCount(), before);
    inspect([&](SceneManager& scenes) {
        EXPECT_TRUE(scenes.scene(scene)->renderGroup(group)->ressourceClient()->ressources().empty());
    });
}

TEST_P(AnimationRender, AShaderInputsWrapperDrivesItsUniformThroughTheManager)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gain.fs"));
    test::writeAll(path, R"(/*{"INPUTS":[{"NAME":"gain","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":2}]}*/
void main() { gl_FragColor = vec4(gain); })");
    // The vertex shader lies beside the fragment shader under the same base name.
    test::writeAll(dir.filePath(QStringLiteral("gain.vs")), "void main() {}\n");
    Reply<GLShaderEffectId> created;
    manager->createShaderEffect(path, GLShaderEffectId(), created.fn());
    ASSERT_TRUE(created.wait());
    ASSERT_FALSE(created.value.isNull());

    // The input and its client, as the shader's panel finds them.
    RessourceClient* client = nullptr;
    ISFInput input;
    // Compilation finishes some time after the effect has its identifier, so this polls. The lock
    // is taken anew on each try and released in between, which lets the thread that compiles go
    // on.
    ASSERT_TRUE(test::spinUntil([&] {
        ThreadAwareLocker guard;
        const std::list<GLShaderEffect*> found = manager->shaderEffects({created.value}, guard);
        if (found.empty() || !found.front()->isSuccessfullyCompiled())
            return false;
        client = found.front()->clients().client("gain");
        // The shader declares a single input, so the first one is gain.
        input = found.front()->isfParser()->inputs().front();
        return client != nullptr;
    })) << [&] {
        // GoogleTest evaluates what is streamed only when the assertion fails, so the lock and the
        // error text cost nothing otherwise.
        ThreadAwareLocker guard;
        const std::list<GLShaderEffect*> found = manager->shaderEffects({created.value}, guard);
        return found.empty() ? std::string("no effect")
                             : GLShaderEffect::shaderErrorText(*found.front()).toStdString();
    }();
    std::unique_ptr<ShaderUniformClientWrapper> wrapper =
        makeShaderUniformClientWrapper(manager.get(), created.value, input, client);
    // The value starts at the shader's DEFAULT. The two animation ends lie a fifth of the range
    // inside its limits: with 0 to 2 that is 0.4 and 1.6.
    EXPECT_FLOAT_EQ(anyCast<float>(wrapper->value()), 0.5f);
    EXPECT_FLOAT_EQ(wrapper->leftValue<float>(), 0.4f);
    EXPECT_FLOAT_EQ(wrapper->rightValue<float>(), 1.6f);

    // Read where the client lives.
    const auto renderSide = [&](auto read) {
        // The result type is deduced from the reader, so one helper serves floats, bools and
        // pointers comparisons alike. The value is copied out before the render task ends.
        decltype(read()) out{};
        onRender([&] { out = read(); });
        manager->waitForPendingTasks();
        return out;
    };
    wrapper->setUniformValue(AnyValue(1.25f));
    // 1.25 has an exact binary form, so comparing with == is sound.
    ASSERT_TRUE(test::spinUntil([&] { return renderSide([&] { return anyCast<float>(client->value()); }) == 1.25f; }));

    bool done = false;
    wrapper->setAnimationModeAndBind(1, [&done] { done = true; });
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    // Copied while the wrapper lives, because the identifier is needed after the wrapper has been
    // destroyed.
    const RessourceID lfo = wrapper->lfoRessourceId();
    ASSERT_FALSE(lfo.isNull());
    ASSERT_TRUE(test::spinUntil([&] { return renderSide([&] { return manager->ressourceManager()->hasClient(lfo, client); }); }))
        << "the uniform listens to its LFO";

    // Destroyed, the wrapper takes its LFO with it: nothing left ticking.
    wrapper.reset();
    ASSERT_TRUE(test::spinUntil([&] { return renderSide([&] { return manager->ressourceManager()->ressource(lfo) == nullptr; }); }));
    // The client belongs to the shader effect and outlives the wrapper, so it must also have
    // dropped its link to the LFO.
    ASSERT_TRUE(test::spinUntil([&] { return renderSide([&] { return client->ressources().empty(); }); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimationRender, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs after their mode, so a failure shows which one
                             // it came from.
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });
