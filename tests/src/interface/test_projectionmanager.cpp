// The projection manager's bookkeeping: kinds, identifiers kept across
// closing, the signals, forwarding to unknown outputs, the shared settings
// and the queries.
#include "src/interface/projectionmanager.h"

#include "src/interface/abstractprojectionbase.h"
#include "src/interface/projectionblitter.h"
#include "src/interface/projectionwindow.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace OV2::test {
namespace {

// Drives a ProjectionManager through its public calls and checks what comes back by four routes:
// returned identifiers and queries, Qt signals, the hooks, and captured messages. Each test runs
// on a fresh fixture, so identifiers and shared settings start over and no test depends on
// another. Spies, hooks and captures only see what happens after they are set up, so each is in
// place before the call it watches. Values forwarded to a projection are mostly read back from
// that projection, not from the manager.
class ProjectionManagerTest : public ::testing::Test
{
protected:
    // No GL manager: nothing here shows a window.
    ProjectionManager projections{nullptr};
};

TEST_F(ProjectionManagerTest, KindsOfDestinationMakeTheirProjectionOrNone)
{
    struct Case
    {
        int type;
        bool made;
        int kind;
    };
    // The number passed in and the kind reported are separate scales. Type 3 makes a projection
    // that reports kind 0, while types 1, 2 and 9 return a null identifier, for which the reported
    // kind is 3.
    const Case cases[] = {{0, true, 0}, {1, false, 3}, {2, false, 3}, {3, true, 0}, {4, true, 4}, {9, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MessageCapture capture;
        const ProjectionID id = projections.createProjection(c.type);
        EXPECT_EQ(!id.isNull(), c.made);
        EXPECT_EQ(projections.projectionType(id), c.kind);
        if (!c.made) {
            EXPECT_TRUE(capture.contains(QStringLiteral("Projection not implemented (%1)").arg(c.type)));
        }
    }
    // An identifier the list already holds is handed back, nothing made.
    const ProjectionID first = projections.projectionIds().front();
    // The returned identifier alone would not reveal a duplicate entry made under the same one, so
    // the length of the list is compared as well.
    const std::size_t count = projections.projectionIds().size();
    EXPECT_EQ(projections.createProjection(0, first), first);
    EXPECT_EQ(projections.projectionIds().size(), count);
}

TEST_F(ProjectionManagerTest, NewProjectionsTakeTheSharedSettings)
{
    // Both settings must come before createProjection, since the test is about what a new
    // projection picks up. A fresh manager already holds 1920 x 1080, so reading back 1280 x 720
    // can't be the default showing through.
    projections.setRenderedTextureSize(1280, 720);
    projections.setShowTestCard(true);
    const ProjectionID id = projections.createProjection(3);
    auto* window = dynamic_cast<ProjectionWindow*>(projections.projection(id));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->projectionId(), id);
    EXPECT_EQ(window->resolution(), QSize(1280, 720));
    // The whole texture is shown until a source rectangle is set.
    EXPECT_EQ(window->sourceRect(), QRect(0, 0, 1280, 720));
    // Not shown yet: the setting went straight to the blitter.
    EXPECT_TRUE(window->blitter()->isTestCardEnabled());
}

TEST_F(ProjectionManagerTest, ClosingKeepsIdentifiersAndLeavesHiddenProjections)
{
    const ProjectionID a = projections.createProjection(0);
    const ProjectionID b = projections.createProjection(3);
    const ProjectionID c = projections.createProjection(4);
    std::vector<ProjectionID> recreated;
    ProjectionManager::Hooks hooks;
    hooks.projectionRecreated = [&](ProjectionID id) { recreated.push_back(id); };
    projections.setHooks(hooks);
    // Attached after the three creations, so the counts below hold only what closing emits: one of
    // each signal per projection.
    QSignalSpy soonDeleted(&projections, &ProjectionManager::projectionSoonDeleted);
    QSignalSpy openedOrClosed(&projections, &ProjectionManager::projectionOpennedOrClosed);

    projections.closeAllProjectionWindows();

    EXPECT_EQ(soonDeleted.count(), 3);
    EXPECT_EQ(openedOrClosed.count(), 3);
    // Comparing whole vectors checks order as well as number: the hook runs once for each
    // identifier, in order of creation, and the list keeps that same order.
    EXPECT_EQ(recreated, (std::vector<ProjectionID>{a, b, c}));
    EXPECT_EQ(projections.projectionIds(), (std::vector<ProjectionID>{a, b, c}));
    EXPECT_EQ(projections.projectionType(c), 4);
    EXPECT_FALSE(projections.hasVisibleProjection());
}

TEST_F(ProjectionManagerTest, SingleOutputSurvivesClosingAndGoesWithItsDeletion)
{
    // Every removal of an output is told to the hook.
    int visibilityChanges = 0;
    ProjectionManager::Hooks hooks;
    hooks.outputVisibilityChanged = [&] { ++visibilityChanges; };
    projections.setHooks(hooks);
    projections.createSingleOutputProjection(0);
    const ProjectionID single = projections.singleOutputId();
    ASSERT_FALSE(single.isNull());
    projections.closeProjection(single);
    EXPECT_EQ(projections.singleOutputId(), single);
    // Read just before the deletion, because creating and closing may already have run the hook;
    // only the one further call matters.
    const int beforeDeletion = visibilityChanges;
    projections.deleteProjection(single);
    EXPECT_EQ(visibilityChanges, beforeDeletion + 1);
    EXPECT_TRUE(projections.singleOutputId().isNull());
    EXPECT_FALSE(projections.hasProjection(single));
    // Deleting all starts the identifiers again.
    const ProjectionID x = projections.createProjection(0);
    projections.createProjection(0);
    const int beforeAll = visibilityChanges;
    projections.deleteAllProjectionWindows();
    EXPECT_GT(visibilityChanges, beforeAll);
    // Two identifiers were handed out since the single output went, yet the next is 1 again. An
    // identifier kept from before deleteAllProjectionWindows can therefore come to name a
    // different projection.
    EXPECT_EQ(projections.createProjection(0), ProjectionID(1));
    EXPECT_FALSE(x.isNull());
}

TEST_F(ProjectionManagerTest, UnknownProjectionsAreReportedAndCompletionsStillRun)
{
    MessageCapture capture;
    int completions = 0;
    // Nothing is created in this test, so 42 can't name a projection.
    const ProjectionID missing(42);
    projections.moveWarpHandle(missing, HandleID(1), glm::vec2(0.0f), [&] { ++completions; });
    projections.setWarpingResolutionAxis0(missing, 4, [&] { ++completions; });
    projections.setWarpingResolutionAxis1(missing, 4, [&] { ++completions; });
    projections.recomputeWarping(missing, [&] { ++completions; });
    projections.setGammaCorrection(missing, 1.0f);
    // Four of the five calls take a completion and setGammaCorrection takes none, hence 4
    // completions against 5 messages. The count is read without waiting, so for an unknown
    // projection the completion has to run before the call returns.
    EXPECT_EQ(completions, 4);
    EXPECT_EQ(capture.count(QStringLiteral("No such projection window : 42")), 5);
    EXPECT_FALSE(projections.isWarpingValid(missing));
    EXPECT_EQ(projections.projectionType(missing), 3);
}

TEST_F(ProjectionManagerTest, ForwardedSettingsReachTheProjection)
{
    const ProjectionID id = projections.createProjection(0);
    AbstractProjectionBase* p = projections.projection(id);
    projections.setRotation(id, 90);
    projections.setGammaCorrection(id, 1.5f);
    projections.setOverlap(id, EdgeSide::Left, 192);
    projections.setEdgeBlendingDirectionEnabled(id, EdgeSide::Top, false);
    projections.setEdgeBlendingCurve(id, EdgeSide::Right, 0.5f);
    projections.setTestGridColor(id, QColor(10, 20, 30));
    // Setting an overlap, a direction and a curve does not switch blending on; that takes the
    // separate call below.
    EXPECT_FALSE(p->isEdgeBlendingEnabled());
    projections.setEdgeBlendingEnabled(id, true);
    EXPECT_EQ(p->rotation(), 90);
    EXPECT_TRUE(p->isEdgeBlendingEnabled());
    EXPECT_FLOAT_EQ(p->gammaCorrection(), 1.5f);
    EXPECT_EQ(p->overlaps().at(EdgeSide::Left), 192);
    EXPECT_FALSE(p->edgeBlendingDirections().at(EdgeSide::Top));
    EXPECT_FLOAT_EQ(p->edgeBlendingCurves().at(EdgeSide::Right), 0.5f);
    EXPECT_EQ(p->testGridColor(), QColor(10, 20, 30));
    // With no output up, warp edits run at once and complete.
    int done = 0;
    projections.setWarpingResolutionAxis0(id, 3, [&] { ++done; });
    // The edit's completion is waited for here, so that isWarpingValid is asked only once the edit
    // is done.
    EXPECT_TRUE(spinUntil([&] { return done == 1; }));
    EXPECT_TRUE(projections.isWarpingValid(id));
    // A side outside the four is refused.
    EXPECT_THROW(projections.setOverlap(id, EdgeSide(9), 1), std::out_of_range);
}

TEST_F(ProjectionManagerTest, SharedSettingsSignalOnlyOnChange)
{
    QSignalSpy size(&projections, &ProjectionManager::renderedTextureSizeChanged);
    // This is the size already held, so no signal is due. The next call changes it, and the signal
    // carries the old size first, then the new one.
    projections.setRenderedTextureSize(1920, 1080);
    EXPECT_EQ(size.count(), 0);
    projections.setRenderedTextureSize(1280, 800);
    ASSERT_EQ(size.count(), 1);
    EXPECT_EQ(size.at(0).at(0).toSize(), QSize(1920, 1080));
    EXPECT_EQ(size.at(0).at(1).toSize(), QSize(1280, 800));

    QSignalSpy card(&projections, &ProjectionManager::showTestCardChanged);
    projections.setShowTestCard(false);
    projections.setShowTestCard(true);
    projections.setShowTestCard(true);
    // Of the three calls only the second changes anything: false is already held, and the last
    // repeats true.
    EXPECT_EQ(card.count(), 1);

    // The timeline holding the opacity: the signal comes, the value stays
    // the manager's (no GL manager here to receive it anyway).
    bool overridden = true;
    ProjectionManager::Hooks hooks;
    hooks.masterOpacityOverridden = [&] { return overridden; };
    projections.setHooks(hooks);
    QSignalSpy opacity(&projections, &ProjectionManager::masterOpacityChanged);
    projections.setMasterOpacity(0.5f);
    projections.setMasterOpacity(0.5f);
    // The first call changes the value and signals even while the hook answers true; the repeat
    // stays silent.
    ASSERT_EQ(opacity.count(), 1);
    EXPECT_FLOAT_EQ(opacity.at(0).at(0).toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(projections.masterOpacity(), 0.5f);
}

TEST_F(ProjectionManagerTest, QueriesWithoutOutputs)
{
    // With no outputs the answer is -1 by -1, which can't be used as a size.
    EXPECT_EQ(projections.maxOutputSize(), std::make_pair(-1, -1));
    EXPECT_FALSE(projections.hasVisibleProjection());
    EXPECT_FALSE(projections.hasVisibleProjectionOtherThanSingleOutput());
    EXPECT_FALSE(projections.isSingleOutputWindowed());
    EXPECT_FALSE(projections.isSingleOutputDeckLinkOn(QStringLiteral("card")));
    // A hidden window counts with its size, not as visible.
    projections.createProjection(0);
    EXPECT_FALSE(projections.hasVisibleProjection());
}

TEST_F(ProjectionManagerTest, DeckLinkOutputIsReportedUnavailable)
{
    MessageCapture capture;
    projections.toggleDeckLinkProjection(QStringLiteral("card-1"));
    const ProjectionID id = projections.singleOutputId();
    ASSERT_FALSE(id.isNull());
    // The toggle still leaves a single output of kind 4 behind, so having an identifier does not
    // mean the card is on; isSingleOutputDeckLinkOn answers that.
    EXPECT_EQ(projections.projectionType(id), 4);
    EXPECT_FALSE(projections.isSingleOutputDeckLinkOn(QStringLiteral("card-1")));
    EXPECT_TRUE(capture.contains(QStringLiteral("DeckLink output is not available")));
}

} // namespace
} // namespace OV2::test
