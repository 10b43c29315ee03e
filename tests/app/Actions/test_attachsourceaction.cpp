// Attaching a source to players as an undo step, on a real media controller
// reached through the sources' edits: undo gives each player the source it
// showed before or none, redo attaches again, a null source takes the
// players' sources off them, and once the controller is gone each step
// completes without touching it.

#include "app/media/support_mediacontrollerfixture.h"

#include "app/Actions/attachsourceaction.h"
#include "app/Interface/ov_mediapanel/ov_source.h"

using namespace OV2;
using namespace OV2::test;

namespace {

class AttachSourceActionTest : public MediaControllerTest
{
protected:
    MediaID shownOn(const ConnectedPlayer& player) const
    {
        const OV_Source* s = controller->sourceOfPlayer(player);
        return s ? s->mediaId() : MediaID();
    }
    // Runs one step and waits for its completion, which must come once.
    void run(AttachSourceAction& action, bool redo)
    {
        int done = 0;
        const UndoRedoAction::Completion count = [&done] { ++done; };
        if (redo)
            action.redo(count);
        else
            action.undo(count);
        ASSERT_TRUE(spinUntil([&] { return done > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(done, 1);
    }
};

TEST_P(AttachSourceActionTest, UndoGivesEachPlayerItsFormerSourceAndAGoneControllerIsLeftAlone)
{
    sequences = {1};
    const ConnectedPlayer first {SceneID(1), RenderGroupID(1), SceneObjectID(10)};
    const ConnectedPlayer second {SceneID(1), RenderGroupID(1), SceneObjectID(11)};
    OV_Source* before = addText();
    OV_Source* attached = addText();
    ASSERT_TRUE(before && attached);
    const MediaID beforeId = before->mediaId(), attachedId = attached->mediaId();
    int bound = 0;
    controller->attachSourceToPlayer(beforeId, first, [&] { ++bound; });
    ASSERT_TRUE(spinUntil([&] { return bound > 0; }));
    ASSERT_EQ(shownOn(first), beforeId);
    ASSERT_EQ(shownOn(second), MediaID());

    // These players have no shapes, so a source attached does not take a
    // player from the one it showed: each check names the source it asks.
    AttachSourceAction action(controller.get(), attachedId, {first, second});
    run(action, true);
    EXPECT_TRUE(attached->isConnectedTo(first));
    EXPECT_TRUE(attached->isConnectedTo(second));

    controller->detachSourceFromPlayer(beforeId, first);
    run(action, false);
    EXPECT_TRUE(before->isConnectedTo(first)) << "the source shown before comes back";
    EXPECT_FALSE(attached->isConnectedTo(second)) << "a player that showed none is left empty";
    EXPECT_EQ(shownOn(second), MediaID());

    run(action, true);
    EXPECT_TRUE(attached->isConnectedTo(second));

    controller.reset();
    run(action, false);
    run(action, true);
}

// A null source takes each player's source off it; undo gives it back, and
// a player that showed none stays empty.
TEST_P(AttachSourceActionTest, ANullSourceTakesThePlayersSourcesOffAndUndoGivesThemBack)
{
    sequences = {1};
    const ConnectedPlayer first {SceneID(1), RenderGroupID(1), SceneObjectID(10)};
    const ConnectedPlayer second {SceneID(1), RenderGroupID(1), SceneObjectID(11)};
    OV_Source* shown = addText();
    ASSERT_TRUE(shown);
    const MediaID shownId = shown->mediaId();
    int bound = 0;
    controller->attachSourceToPlayer(shownId, first, [&] { ++bound; });
    ASSERT_TRUE(spinUntil([&] { return bound > 0; }));

    AttachSourceAction action(controller.get(), MediaID(), {first, second});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first redo" : "later redo");
        run(action, true);
        EXPECT_EQ(shownOn(first), MediaID()) << "the player shows no source";
        EXPECT_FALSE(shown->isConnectedTo(first));
        EXPECT_EQ(shownOn(second), MediaID());
        run(action, false);
        EXPECT_EQ(shownOn(first), shownId) << "undo gives the player its source back";
        EXPECT_EQ(shownOn(second), MediaID()) << "a player that showed none stays empty";
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, AttachSourceActionTest, ::testing::Bool());

} // namespace
