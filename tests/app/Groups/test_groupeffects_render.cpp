// A group built from effects renders through the real render side: the
// effects backend, on the GL manager and its render thread, gives a shape
// its looks, per-key setters change the picture, a snapshot replaces it,
// and the render side keeps no source behind.

#include "app/Effects/effect.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/standaloneeffectsgroup.h"
#include "app/support_effectsrenderside.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/ressourcemanager.h"

#include "support/glmanagerfixture.h"
#include "support/testmesh.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace OV2::test {
namespace {

class GroupEffectsRender : public GLManagerTest
{
protected:
    // The output is only sampled at its centre: a small one will do.
    GroupEffectsRender() : GLManagerTest(Options::installedPipeline(true, QSize(320, 180))) {}

    void SetUp() override
    {
        GLManagerTest::SetUp();
        if (!manager)
            return;
        manager->useForAnimableParameters();
        side = std::make_shared<GLManagerEffectsRenderSide>(manager.get());
        setEffectsRenderSide(side);
    }
    void TearDown() override
    {
        backend.reset();
        if (manager)
            manager->setRenderingEnabled(false);
        resetEffectsRenderSide(side.get());
        GLManagerTest::TearDown();
    }

    // A shape over the whole frame in a group of its own.
    void buildGroup()
    {
        scene = makeScene();
        group = std::make_unique<StandaloneEffectsGroup>(scene, addGroup(scene));
        auto* mesh = new TestMesh();
        mesh->setTessellation({{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, {0, 1, 2, 0, 2, 3});
        // The fills grow from the outline.
        mesh->testOutline = {Coordinates(-3, -3), Coordinates(3, -3), Coordinates(3, 3), Coordinates(-3, 3)};
        const SceneObjectID object = addObject(scene, group->effectsRenderGroupID(), mesh);
        shape = std::make_unique<FakeGroupObject>(object.value(), scene, group->effectsRenderGroupID());
        group->objects.push_back(shape.get());
        backend = std::make_unique<GroupEffectsBackend>(group.get(), group->objects);
        manager->setDisplayedScene(scene);
    }
    bool waitDone(const std::function<void(EffectsDone)>& start)
    {
        int calls = 0;
        start([&calls](bool) { ++calls; });
        const bool ok = spinUntil([&] { return calls >= 1; });
        manager->waitForPendingTasks();
        EXPECT_EQ(calls, 1);
        return ok;
    }
    QColor centre()
    {
        QColor colour;
        manager->post(
            [&] {
                GLContextGuard guard(manager->context(), manager->surface());
                manager->renderer()->renderScene(manager->sceneManager()->scene(scene), {});
                manager->context()->makeCurrent(manager->surface());
                guard.functions()->glFinish();
                const QImage image = GLRenderer::textureToImage(
                    manager->sceneManager()->scene(scene)->mainRenderTexture()->mainTexture(), guard.functions());
                colour = image.pixelColor(image.width() / 2, image.height() / 2);
            },
            true);
        return colour;
    }
    std::size_t ressourceCount()
    {
        std::size_t n = 0;
        onRender([&] { n = manager->ressourceManager()->size(); });
        return n;
    }

    std::shared_ptr<GLManagerEffectsRenderSide> side;
    SceneID scene;
    std::unique_ptr<StandaloneEffectsGroup> group;
    std::unique_ptr<FakeGroupObject> shape;
    std::unique_ptr<GroupEffectsBackend> backend;
};

// A ressource handed to the side (a snake's envelope, a random colour's
// source) belongs to the render side: its removal, or the manager's end,
// frees it.
TEST_P(GroupEffectsRender, ARessourceHandedToTheSideIsFreedByItsRemoval)
{
    struct Envelope : CyclicEnveloppe
    {
        using CyclicEnveloppe::CyclicEnveloppe;
        ~Envelope() override { *freed = true; }
        std::shared_ptr<std::atomic<bool>> freed = std::make_shared<std::atomic<bool>>(false);
    };
    auto* envelope = new Envelope(1.0f, 0.0f, 1.0f);
    const std::shared_ptr<std::atomic<bool>> freed = envelope->freed;
    RessourceID id;
    side->addRessource(envelope, [&id](RessourceID added) { id = added; });
    ASSERT_TRUE(spinUntil([&] { return !id.isNull(); }));
    side->removeRessource(id);
    manager->waitForPendingTasks();
    EXPECT_TRUE(freed->load()) << "the removed ressource was left to nobody";
}

TEST_P(GroupEffectsRender, SettersAndSnapshotsChangeThePicture)
{
    buildGroup();
    backend->setPlainColor(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(waitDone([&](EffectsDone d) { backend->toggleEffect(Effect::PlainColorNormal, true, d); }));
    ASSERT_FALSE(shape->getAppearanceID(3).isNull());
    QColor c = centre();
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 50);

    backend->setPlainColor(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    manager->waitForPendingTasks();
    c = centre();
    EXPECT_LT(c.red(), 50);
    EXPECT_GT(c.green(), 200);

    // A snapshot with a blue plain colour and an animated fill on top.
    const std::size_t before = ressourceCount();
    auto blueprint = GroupEffectsBlueprint::makeDefault({Effect::PlainColorNormal, Effect::FillInside});
    blueprint->parametersAs<PlainColorNormalEffectParameters>(Effect::PlainColorNormal)
        ->setField<&PlainColorNormalEffectParameters::color>(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), {});
    blueprint->parametersAs<FillInsideEffectParameters>(Effect::FillInside)->fillPercentage.storeAnimationMode(1);
    blueprint->parametersAs<FillInsideEffectParameters>(Effect::FillInside)
        ->color.applyValue(glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), {}, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitDone([&](EffectsDone d) { backend->applyBlueprint(blueprint, d); }));
        ASSERT_TRUE(spinUntil([&] { return !backend->fillInside().fillPercentage.isChangingSource(); }));
        manager->waitForPendingTasks();
    }
    c = centre();
    EXPECT_LT(c.red(), 50);
    EXPECT_GT(c.blue(), 200);
    // The fill's LFO: one, whatever the number of applications.
    EXPECT_EQ(ressourceCount(), before + 1);
    backend.reset();
    manager->waitForPendingTasks();
    spinUntil([] { return false; }, 50);
    manager->waitForPendingTasks();
    EXPECT_EQ(ressourceCount(), before);
}

TEST_P(GroupEffectsRender, FillSettersLayTheirColourOverThePlainOne)
{
    buildGroup();
    backend->setPlainColor(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    backend->setFillInsideUsesCustomCenter(false);
    backend->setFillInsideColor(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    backend->setFillInsidePercentage(1.0f);
    ASSERT_TRUE(waitDone([&](EffectsDone d) { backend->toggleEffect(Effect::PlainColorNormal, true, d); }));
    ASSERT_TRUE(waitDone([&](EffectsDone d) { backend->toggleEffect(Effect::FillInside, true, d); }));
    QColor c = centre();
    EXPECT_LT(c.red(), 50);
    EXPECT_GT(c.green(), 200);

    // An empty fill shows the plain colour again.
    backend->setFillInsidePercentage(0.0f);
    manager->waitForPendingTasks();
    c = centre();
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 50);

    backend->setFillInsidePercentage(1.0f);
    backend->setFillInsideColor(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    manager->waitForPendingTasks();
    c = centre();
    EXPECT_LT(c.red(), 50);
    EXPECT_GT(c.blue(), 200);

    // A transparent fill lets the plain colour through.
    backend->setFillInsideColor(glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    manager->waitForPendingTasks();
    c = centre();
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 50);
}

TEST_P(GroupEffectsRender, ASnapshotOfEveryEffectSendsOnlyUniformsItsLooksHave)
{
    buildGroup();
    // Every set but the snake's (a look of its own kind) and the random
    // colours' (a pool, not uniforms) on one shape: each value the sets
    // send must meet a uniform of its look.
    std::vector<Effect> all;
    for (Effect e : parameterEffects)
        if (e != Effect::Snake && e != Effect::PlainColorRandom)
            all.push_back(e);
    auto blueprint = GroupEffectsBlueprint::makeDefault(all);
    MessageCapture log;
    ASSERT_TRUE(waitDone([&](EffectsDone d) { backend->applyBlueprint(blueprint, d); }));
    manager->waitForPendingTasks();
    ASSERT_FALSE(shape->getAppearanceID(int(Effect::StructOrigami)).isNull()) << "the looks were made";
    QStringList refused;
    for (const QString& line : log.messages())
        if (line.contains(QStringLiteral("No such ressource name")))
            refused << line;
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " refused, first: " << refused.value(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, GroupEffectsRender, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace
} // namespace OV2::test
