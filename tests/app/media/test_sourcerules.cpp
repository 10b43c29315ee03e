// Which sources play as the displayed sequence changes: shown sources
// start, the others stop (after the transition when there is one), restart
// modes restart or continue, and the network restart runs every source with
// its media calls kept local.

#include "support_mediacontrollerfixture.h"

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {
class SourceRules : public MediaControllerTest
{
protected:
    void SetUp() override
    {
        MediaControllerTest::SetUp();
        sequences = {1, 2};
        // Fixed steps: positions move only when a test advances them.
        manager->setVideoExportMode(true);
        manager->waitForPendingTasks();
    }
    void TearDown() override
    {
        if (manager)
            manager->setVideoExportMode(false);
        MediaControllerTest::TearDown();
    }
    OV_Source* shownIn(quint32 scene, bool visible = true)
    {
        OV_Source* s = addText();
        const ConnectedPlayer player{SceneID(scene), RenderGroupID(1), SceneObjectID(scene * 10)};
        s->assignToPlayer(player, {});
        s->setPlayerVisible(player, visible);
        return s;
    }
    void advance(MediaID id, double ms)
    {
        withMedia(id, [&](Media* m) { m->advanceTime(ms); });
    }
    int position(MediaID id)
    {
        int p = -1;
        withMedia(id, [&](Media* m) { p = m ? m->positionMs() : -1; });
        return p;
    }
};
} // namespace

TEST_P(SourceRules, ShownSourcesStartAndTheOthersStopUnlessATransitionRuns)
{
    OV_Source* a = shownIn(1);
    OV_Source* b = shownIn(2);
    OV_Source* hidden = shownIn(1, false);
    controller->showSequence(SceneID(1));
    EXPECT_TRUE(displaying(a->mediaId()));
    EXPECT_FALSE(displaying(b->mediaId()));
    EXPECT_FALSE(displaying(hidden->mediaId()));
    // No transition: the old sequence's source stops at once.
    controller->showSequence(SceneID(2));
    EXPECT_FALSE(displaying(a->mediaId()));
    EXPECT_TRUE(displaying(b->mediaId()));
    // With a transition it plays on until the transition ends.
    transitions = {1};
    controller->showSequence(SceneID(1));
    EXPECT_TRUE(displaying(a->mediaId()));
    EXPECT_TRUE(displaying(b->mediaId()));
    controller->onTransitionEnded(SceneID(1));
    EXPECT_FALSE(displaying(b->mediaId()));
    EXPECT_TRUE(displaying(a->mediaId()));
    // No sequence at all: everything stops.
    controller->showSequence(SceneID());
    EXPECT_FALSE(displaying(a->mediaId()));
}

TEST_P(SourceRules, RestartModesRestartOrContinue)
{
    struct Row
    {
        SourceRestartMode mode;
        bool withSequence;
        quint32 restarted;
        bool restarts;
    };
    const std::vector<Row> rows = {
        {SourceRestartMode::Normal, true, 1, true},  {SourceRestartMode::Normal, true, 2, false},
        {SourceRestartMode::Normal, false, 1, false}, {SourceRestartMode::Restart, false, 0, true},
        {SourceRestartMode::Restart, true, 2, true},
    };
    for (const Row& row : rows) {
        OV_Source* s = shownIn(1);
        ASSERT_TRUE(s->setRestartMode(row.mode, true));
        s->setRestartWithSequence(row.withSequence, true);
        s->setRestartedSequence(SceneID(row.restarted), true);
        controller->updateSourcesForSequence(SceneID(1));
        advance(s->mediaId(), 300.0);
        ASSERT_EQ(position(s->mediaId()), 300);
        controller->updateSourcesForSequence(SceneID(1));
        EXPECT_EQ(position(s->mediaId()), row.restarts ? 0 : 300) << int(row.mode) << row.withSequence << row.restarted;
        controller->deleteSources({s->mediaId()});
    }
    // Skip is for playlists and their members only.
    OV_Source* single = shownIn(1);
    EXPECT_FALSE(single->setRestartMode(SourceRestartMode::Skip, true));
    OV_SourcePlaylist* playlist = addPlaylist();
    EXPECT_TRUE(playlist->setRestartMode(SourceRestartMode::Skip, true));
    EXPECT_TRUE(addText(playlist->mediaId())->setRestartMode(SourceRestartMode::Skip, true));
}

TEST_P(SourceRules, PlaylistMembersAndPlaceholdersAreLeftToTheirPlaylist)
{
    OV_SourcePlaylist* playlist = addPlaylist();
    OV_Source* member = addText(playlist->mediaId());
    const ConnectedPlayer player{SceneID(1), RenderGroupID(1), SceneObjectID(1)};
    member->assignToPlayer(player, {});
    controller->showSequence(SceneID(1));
    EXPECT_FALSE(displaying(member->mediaId()));
    EXPECT_TRUE(controller->sourcesOfSequence(SceneID(1)) == std::vector<OV_Source*>{member});
    EXPECT_EQ(controller->sourceOfPlayer(player), member);
    EXPECT_EQ(controller->sourceOfPlayer(ConnectedPlayer{SceneID(2), RenderGroupID(1), SceneObjectID(1)}), nullptr);
}

TEST_P(SourceRules, SwitchingSynchronisationOnRestartsEverySourceLocally)
{
    addText();
    addText();
    controller->activate();
    // As the network synchroniser's switch reaches it.
    ASSERT_TRUE(QMetaObject::invokeMethod(controller.get(), "onNetSyncToggled", Q_ARG(bool, false)));
    EXPECT_EQ(broadcasts, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(controller.get(), "onNetSyncToggled", Q_ARG(bool, true)));
    EXPECT_EQ(broadcasts, 1);
    ASSERT_TRUE(spinUntil([&] { return localThreadRecord().size() == 2; }));
    const std::vector<QThread*> record = localThreadRecord();
    EXPECT_EQ(record[0], manager->renderThread());
    EXPECT_EQ(record[1], nullptr);
    EXPECT_EQ(controller->localRestartsUnderWay(), 0);
}

// Only with a render thread: single-threaded, a restart completes inside
// the call.
class SourceRulesOnRenderThread : public SourceRules
{
};

TEST_P(SourceRulesOnRenderThread, ANestedLocalRestartKeepsTheLocalThreadUntilTheLastOneEnds)
{
    addText();
    addText();
    // Hold the render thread so that both restarts are under way together.
    std::atomic<bool> go{false};
    manager->post([&] {
        while (!go.load())
            std::this_thread::yield();
    }, false);
    controller->restartAllSourcesLocally();
    controller->restartAllSourcesLocally();
    EXPECT_EQ(controller->localRestartsUnderWay(), 2);
    EXPECT_EQ(localThreadRecord(), std::vector<QThread*>{manager->renderThread()});
    go = true;
    ASSERT_TRUE(spinUntil([&] { return controller->localRestartsUnderWay() == 0; }));
    EXPECT_EQ(localThreadRecord(), (std::vector<QThread*>{manager->renderThread(), nullptr}));
}

INSTANTIATE_TEST_SUITE_P(Threads, SourceRules, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(RenderThread, SourceRulesOnRenderThread, ::testing::Values(false));
