// The group effects on a real render thread: looks made and removed there,
// completions and ressources handed back to the GUI thread while snapshots
// and edits keep coming.

#include "app/Effects/effectsrenderside.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/standaloneeffectsgroup.h"
#include "app/support_effectsrenderside.h"
#include "src/ressource/ressourcemanager.h"

#include "support/glmanagerfixture.h"
#include "support/testmesh.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace OV2::test {
namespace {

class GroupEffectsThreads : public GLManagerTest
{
protected:
    GroupEffectsThreads() : GLManagerTest(Options::installedPipeline(true)) {}
};

TEST_P(GroupEffectsThreads, SnapshotsAndEditsOnARenderThreadCompleteOnceEach)
{
    manager->useForAnimableParameters();
    auto side = std::make_shared<GLManagerEffectsRenderSide>(manager.get());
    setEffectsRenderSide(side);
    const SceneID scene = makeScene();
    StandaloneEffectsGroup group(scene, addGroup(scene));
    std::vector<std::unique_ptr<FakeGroupObject>> shapes;
    for (int i = 0; i < 4; ++i) {
        auto* mesh = new TestMesh();
        mesh->setTessellation({{-1, -1}, {1, -1}, {1, 1}}, {0, 1, 2});
        const SceneObjectID object = addObject(scene, group.effectsRenderGroupID(), mesh);
        shapes.push_back(std::make_unique<FakeGroupObject>(object.value(), scene, group.effectsRenderGroupID()));
        group.objects.push_back(shapes.back().get());
    }
    {
        GroupEffectsBackend backend(&group, group.objects);
        auto blueprint = GroupEffectsBlueprint::makeDefault({Effect::Border, Effect::FillInside, Effect::Rotation});
        blueprint->parametersAs<FillInsideEffectParameters>(Effect::FillInside)->fillPercentage.storeAnimationMode(2);
        // Four rounds overlap snapshots, edits and completions on both
        // threads: a race detector reports a race the first time both sides
        // touch the memory, so more rounds only cost time.
        const int rounds = 4;
        int calls = 0;
        for (int i = 0; i < rounds; ++i) {
            backend.applyBlueprint(blueprint, [&calls](bool) { ++calls; });
            backend.setBorderThickness(0.01f * float(i));
            backend.setFillInsideColor(glm::vec4(0.1f * float(i)));
        }
        EXPECT_TRUE(spinUntil([&] { return calls == rounds; }));
        EXPECT_TRUE(spinUntil([&] { return !backend.fillInside().fillPercentage.isChangingSource(); }));
        manager->waitForPendingTasks();
        EXPECT_EQ(calls, rounds);
    }
    manager->waitForPendingTasks();
    spinUntil([] { return false; }, 50);
    resetEffectsRenderSide(side.get());
}

INSTANTIATE_TEST_SUITE_P(Modes, GroupEffectsThreads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace
} // namespace OV2::test
