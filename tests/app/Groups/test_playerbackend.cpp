// Players: the crop with its locked ratio and its bounds, the warp grid's
// subdivisions (undoable), the grid display, the source shown without one,
// the player's record, the canvas's warping hooks and the slice selector.

#include "support_groupfixture.h"

#include "app/Actions/setwarpingresolutionaction.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/layers/sliceselector.h"

using namespace OV2;
using namespace OV2::test;

namespace {

// Exercises the backend of one player, shape P in group 1, mostly by setting a value and reading
// back both the result and the number of signals sent. Crop tests work in fractions of the media,
// where 0 to 1 spans a side. Sources and canvas are reached through static hooks shared by all
// players, so a test that installs them must have them cleared before its locals go. Changes to
// the warp grid and the shader list are followed by settle() before they are read.
class Players : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(1);
        ASSERT_NE(group, nullptr);
        player = qobject_cast<PlayerGroupObject*>(add(*group, P));
        ASSERT_NE(player, nullptr);
        backend = player->backend();
        ASSERT_NE(backend, nullptr);
    }
    void TearDown() override
    {
        // The hooks are static and may capture a test's locals by reference, so left in place they
        // would reach the next test with dangling references.
        PlayerGroupObject::setSources({});
        GroupFixture::TearDown();
    }
    // Places the crop without the ratio rules.
    void place(const QRectF& crop)
    {
        // Locking again takes the ratio from the crop, so if the ratio was locked on entry it ends
        // up as that of the placed crop, not the earlier one.
        const bool locked = backend->ratioLocked();
        backend->setRatioLocked(false);
        backend->setCropArea(crop);
        backend->setRatioLocked(locked);
    }
    static void expectRect(const QRectF& actual, const QRectF& expected, const char* what)
    {
        // These checks do not stop the test, so a wrong crop reports every side that is off, with
        // the case's label.
        EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
        EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
        EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
        EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
    }
    // These three pointers are not owned here. Removing the player from its group invalidates the
    // last two, and a test that does so nulls them.
    OV_GroupContent* group = nullptr;
    PlayerGroupObject* player = nullptr;
    PlayerBackend* backend = nullptr;
};

TEST_F(Players, LockingTheRatioTakesItFromTheCrop)
{
    place(QRectF(0.1, 0.1, 0.5, 0.25));
    // Created after the crop is placed, so that it counts the signals of locking alone.
    QSignalSpy ratio(backend, &PlayerBackend::ratioChanged);
    backend->setRatioLocked(true);
    // The ratio is width over height: 0.5 / 0.25 = 2.
    EXPECT_FLOAT_EQ(backend->ratio(), 2.0f);
    EXPECT_EQ(ratio.count(), 1);
    backend->setRatioLocked(true);
    EXPECT_EQ(ratio.count(), 1) << "unchanged";
}

TEST_F(Players, CropEditsKeepALockedRatioInsideTheMedia)
{
    // setCropArea gets a rectangle and no edge, so the edge being dragged shows only in how the
    // asked crop differs from the one before. A vertical drag sets the height and the width
    // follows: 0.3 high gives 0.6 wide.
    struct Case
    {
        const char* what;
        QRectF before;
        QRectF asked;
        // From x = 0.5 only 0.5 of width is left, so a bottom drag to 0.3, which needs 0.6, stops
        // at 0.5 x 0.25. The refused top drag to 0.5 high would need a width of 1.0, and the crop
        // stays as it was. Side drags set the width: 0.6 gives a height of 0.3, with the top edge
        // staying in place.
        QRectF expected;
    };
    // Ratio 2 (width = 2 x height).
    const Case cases[] = {
        {"bottom edge, room enough", {0.1, 0.1, 0.4, 0.2}, {0.1, 0.1, 0.4, 0.3}, {0.1, 0.1, 0.6, 0.3}},
        {"bottom edge, width capped", {0.5, 0.1, 0.4, 0.2}, {0.5, 0.1, 0.4, 0.3}, {0.5, 0.1, 0.5, 0.25}},
        {"top edge beyond the right side: refused", {0.5, 0.5, 0.4, 0.2}, {0.5, 0.2, 0.4, 0.5}, {0.5, 0.5, 0.4, 0.2}},
        {"top edge", {0.1, 0.5, 0.4, 0.2}, {0.1, 0.4, 0.4, 0.3}, {0.1, 0.4, 0.6, 0.3}},
        {"right edge", {0.1, 0.1, 0.4, 0.2}, {0.1, 0.1, 0.6, 0.2}, {0.1, 0.1, 0.6, 0.3}},
        {"left edge", {0.4, 0.1, 0.4, 0.2}, {0.2, 0.1, 0.6, 0.2}, {0.2, 0.1, 0.6, 0.3}},
    };
    for (const Case& c : cases) {
        // Unlocked before placing, so that place() also leaves it unlocked and the lock below is a
        // real change that takes its ratio from this crop.
        backend->setRatioLocked(false);
        place(c.before);
        backend->setRatioLocked(true);
        // Comes after the lock, which would overwrite it. It pins the ratio to exactly 2, whatever
        // rounding 0.4 / 0.2 brought.
        backend->setRatio(2.0f);
        backend->setCropArea(c.asked);
        expectRect(backend->cropArea(), c.expected, c.what);
    }
}

TEST_F(Players, ACropPastTheEdgeIsPushedBackInside)
{
    QSignalSpy changed(backend, &PlayerBackend::cropAreaChanged);
    // The right side would reach 1.2 and the bottom 1.2, so the crop moves left and up by 0.2 and
    // keeps its size.
    backend->setCropArea(QRectF(0.8, 0.7, 0.4, 0.5));
    expectRect(backend->cropArea(), QRectF(0.6, 0.5, 0.4, 0.5), "moved back");
    EXPECT_EQ(changed.count(), 1);
    backend->setCropArea(QRectF(0.6, 0.5, 0.4, 0.5));
    EXPECT_EQ(changed.count(), 1) << "equal: nothing";
}

TEST_F(Players, BoundsFollowTheLockedRatio)
{
    // With no locked ratio the edges may go anywhere in the media, so the bounds are its full 0 to
    // 1.
    backend->computeBounds();
    EXPECT_FLOAT_EQ(backend->cropAreaTopBound(), 0.0f);
    EXPECT_FLOAT_EQ(backend->cropAreaLeftBound(), 0.0f);
    EXPECT_FLOAT_EQ(backend->cropAreaBottomBound(), 1.0f);
    EXPECT_FLOAT_EQ(backend->cropAreaRightBound(), 1.0f);
    place(QRectF(0.5, 0.5, 0.2, 0.1));
    // Takes the ratio 0.2 / 0.1 = 2 from the crop just placed, on which the bounds below rest.
    backend->setRatioLocked(true);
    QSignalSpy bounds(backend, &PlayerBackend::cropAreaBoundsChanged);
    backend->computeBounds();
    // One signal stands for all four bounds together.
    EXPECT_EQ(bounds.count(), 1);
    // g = (1 - 0.5) / 2 = 0.25, h = (1 - 0.5) x 2 = 1.
    EXPECT_NEAR(backend->cropAreaTopBound(), 0.35, 1e-6);
    // The height can grow to 0.25 before the width hits the media's side: the bottom may go to 0.5
    // + 0.25 = 0.75, and the top to 0.6 - 0.25 = 0.35. The width could grow to 1, past both sides,
    // so left and right are held at 0 and 1.
    EXPECT_NEAR(backend->cropAreaBottomBound(), 0.75, 1e-6);
    EXPECT_NEAR(backend->cropAreaLeftBound(), 0.0, 1e-6);
    EXPECT_NEAR(backend->cropAreaRightBound(), 1.0, 1e-6);
}

TEST_F(Players, SubdivisionChangesAreUndoableAndAnEqualOnePushesNothing)
{
    const int columns = backend->warpingColumnSubDiv();
    ASSERT_GT(columns, 0);
    const std::size_t actions = undo->doneCount();
    QSignalSpy changed(backend, &PlayerBackend::warpingColumnSubDivChanged);
    // Setting the current value must neither add to the history nor signal, otherwise a control
    // writing back what it reads would fill the undo list.
    backend->setWarpingColumnSubDiv(columns);
    EXPECT_EQ(undo->doneCount(), actions);
    EXPECT_EQ(changed.count(), 0);
    // Relies on the starting count not being 5, since an equal value pushes nothing.
    backend->setWarpingColumnSubDiv(5);
    settle();
    EXPECT_EQ(undo->doneCount(), actions + 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(backend->warpingColumnSubDiv(), 5);
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(backend->warpingColumnSubDiv(), columns);
    const int rows = backend->warpingRowSubDiv();
    backend->setWarpingRowSubDiv(rows + 2);
    settle();
    EXPECT_EQ(backend->warpingRowSubDiv(), rows + 2);
    // Rows and columns change independently: the new row count leaves the restored column count
    // alone.
    EXPECT_EQ(backend->warpingColumnSubDiv(), columns);
}

TEST_F(Players, TheGridDisplayIsTheShapesFlag)
{
    // Read first, so that the test works whichever way the grid display starts.
    const bool shown = backend->isWarpingShown();
    QSignalSpy changed(backend, &PlayerBackend::isWarpingShownChanged);
    backend->setWarpingShown(shown);
    EXPECT_EQ(changed.count(), 0);
    backend->setWarpingShown(!shown);
    EXPECT_EQ(changed.count(), 1);
    // The flag lives on the mapping shape, and the backend passes it on.
    EXPECT_EQ(map->mappingGeoObject(P)->isWarpingShown(), !shown);
}

TEST_F(Players, WithoutASourceThePlayerShowsTheCheckerboardAndNoName)
{
    EXPECT_EQ(backend->sourceName(), QStringLiteral("(none)"));
    EXPECT_EQ(backend->sourceWidth(), 0) << "until refreshed";
    QSignalSpy source(backend, &PlayerBackend::sourceChanged);
    // The signal is checked with no wait in between, so the refresh has to fill in the picture
    // before it returns.
    backend->refreshPixmap();
    ASSERT_EQ(source.count(), 1) << "at once";
    EXPECT_GT(backend->sourceWidth(), 0);
    const QImage picture = backend->pixmap().toImage();
    // The two ends of the top row differ when an even number of squares spans it. An odd number
    // would give them the same colour.
    EXPECT_NE(picture.pixelColor(0, 0), picture.pixelColor(picture.width() - 1, 0)) << "a checkerboard";
    EXPECT_EQ(backend->name(), QStringLiteral("P"));
}

TEST_F(Players, TheRecordCarriesTheSourceAndTheShaders)
{
    PlayerGroupObject::Sources sources;
    sources.sourceMediaOf = [](const PlayerGroupObject*) { return MediaID(12); };
    sources.displayName = [](MediaID id) { return QStringLiteral("clip %1").arg(id.value()); };
    std::vector<MediaID> attached;
    // Stands in for the real attachment: it notes the media and calls done, on which the player's
    // own completion depends.
    sources.attachPlayerToSource = [&](MediaID id, PlayerGroupObject*, std::function<void()> done) {
        attached.push_back(id);
        done();
        return true;
    };
    PlayerGroupObject::setSources(sources);
    EXPECT_EQ(backend->sourceName(), QStringLiteral("clip 12"));
    std::shared_ptr<GroupObjectBlueprint> record(player->blueprint());
    EXPECT_EQ(record->type, 1);
    ASSERT_TRUE(record->mediaID.has_value());
    EXPECT_EQ(record->mediaID->value(), 12u);
    // The list is present but empty, which is not the same as a record lacking the field, as the
    // plain one further down does.
    ASSERT_TRUE(record->postShaders.has_value());
    EXPECT_TRUE(record->postShaders->empty());

    // The source hook still answers 12, so attaching 7 shows that the player follows the record
    // and not its current source.
    record->mediaID = MediaID(7);
    int calls = 0;
    player->initFromBlueprint(record, [&] { ++calls; });
    // The completion may arrive later, so the test waits for it before counting.
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(attached, (std::vector<MediaID>{MediaID(7)}));

    // A record without the player's fields is reported and still completes.
    auto plain = std::make_shared<GroupObjectBlueprint>();
    MessageCapture capture;
    player->initFromBlueprint(plain, [&] { ++calls; });
    // Checked without waiting: the rejected record completes before initFromBlueprint returns.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(capture.contains(QStringLiteral("Blueprint should have player fields")));
}

TEST_F(Players, PostShadersStackOnThePlayersTextureLookInListOrder)
{
    PostshaderListBackend* list = backend->postshaderListBackend();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(player->textureAppearanceID().value(), 0u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(addPassthroughShader(*list));
        // Lets one shader arrive before the next is asked for, so that their order in the list is
        // certain.
        settle();
    }
    ASSERT_EQ(list->count(), 2);
    const GLShaderEffectId first = list->effectAt(0);
    const GLShaderEffectId second = list->effectAt(1);
    // The same shader added twice gives two effects with identifiers of their own, which lets the
    // test follow each through moves and removals.
    ASSERT_NE(first, second);
    // The positions are read from the texture look's own list.
    EXPECT_EQ(list->position(first), 0u);
    EXPECT_EQ(list->position(second), 1u);

    // Takes the entry at index 1 to index 0. The list and the texture look have to agree on the
    // new order afterwards.
    list->moveShader(1, 0);
    settle();
    EXPECT_EQ(list->effectAt(0), second);
    EXPECT_EQ(list->position(second), 0u);
    EXPECT_EQ(list->position(first), 1u);

    // Index 0 now holds the second shader, so the first is the one left and slides from position 1
    // to 0.
    list->removeShader(0);
    settle();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->position(first), 0u);
    // The player's record carries the shader left.
    std::shared_ptr<GroupObjectBlueprint> record(player->blueprint());
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->postShaders.has_value());
    EXPECT_EQ(record->postShaders->size(), 1u);
}

TEST_F(Players, ShaderOperationsOfAGonePlayerDoNothing)
{
    PostshaderListBackend* list = backend->postshaderListBackend();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->learnablePrefix().endsWith(QStringLiteral(" / P / Effect ")));
    // A second backend whose resolver finds nothing.
    PlayerBackend orphan(player, [] { return nullptr; });
    bool answered = false;
    // Starts as true, so that the false expected below can come only from the callback.
    bool added = true;
    orphan.postshaderListBackend()->addShader(QStringLiteral(":/shaders/postprocessing/core/passthrough.frag"),
                                              [&](bool ok) {
                                                  answered = true;
                                                  added = ok;
                                              });
    // The failure is told through the callback too, so a caller waiting for an answer is not left
    // hanging.
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    EXPECT_FALSE(added);
    EXPECT_EQ(orphan.postshaderListBackend()->learnablePrefix(), QString());
}

TEST_F(Players, WarpingGoesThroughTheCanvasAndItsChangesAreForwarded)
{
    // Plays the canvas's state. The hooks hold it by reference, so it has to outlive them.
    MappingGeoObjectID warped;
    std::vector<PlayerBackend*> opened;
    PlayerBackend::Canvas canvas;
    canvas.warpedShape = [&warped] { return warped; };
    canvas.enterWarpingMode = [&warped](MappingGeoObjectID shape) {
        // The state is set before the notification, so a listener that asks isBeingWarped() in
        // response gets the new answer.
        warped = shape;
        PlayerBackend::notifyWarpingModeChanged();
    };
    canvas.exitWarpingMode = [&warped] {
        warped = MappingGeoObjectID();
        PlayerBackend::notifyWarpingModeChanged();
    };
    canvas.openSliceSelector = [&opened](PlayerBackend* p) { opened.push_back(p); };
    PlayerBackend::setCanvas(canvas);
    // Clears the static hooks even when a failed assertion leaves the test early. Declared after
    // the locals the hooks refer to, it is destroyed before them.
    struct Restore
    {
        ~Restore() { PlayerBackend::setCanvas({}); }
    } restore;

    QSignalSpy mode(backend, &PlayerBackend::warpingModeChanged);
    EXPECT_FALSE(backend->isBeingWarped());
    backend->setBeingWarped(true);
    EXPECT_EQ(warped, P);
    EXPECT_TRUE(backend->isBeingWarped());
    backend->setBeingWarped(false);
    EXPECT_FALSE(backend->isBeingWarped());
    // One notification for entering and one for leaving, both forwarded from the static call to
    // this backend's signal.
    EXPECT_EQ(mode.count(), 2);
    // Another shape warped is not this player.
    warped = A;
    // Nothing was notified here, so the answer is worked out on request by comparing the canvas's
    // warped shape with the player's own.
    EXPECT_FALSE(backend->isBeingWarped());

    backend->openSliceSelector();
    EXPECT_EQ(opened, std::vector<PlayerBackend*>{backend});

    // Without a canvas nothing is warped and nothing opens.
    PlayerBackend::setCanvas({});
    // The hooks are empty now and the request is dropped. The backend keeps no warping flag of its
    // own that could turn true.
    backend->setBeingWarped(true);
    EXPECT_FALSE(backend->isBeingWarped());
    backend->openSliceSelector();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Players, TheSliceSelectorEditsTheCropOfItsPlayerUntilItGoes)
{
    place(QRectF(0.1, 0.2, 0.3, 0.4));
    SliceSelector selector;
    QSignalSpy changed(&selector, &SliceSelector::associatedPlayerChanged);
    selector.setAssociatedPlayer(backend);
    EXPECT_EQ(changed.count(), 1);
    expectRect(selector.savedCropArea(), QRectF(0.1, 0.2, 0.3, 0.4), "kept on association");

    struct Case
    {
        QRectF edit;
        QRectF expected;
    };
    // Unlike setCropArea, which moves a crop back inside at full size, an edit past the right side
    // is cut: x stays 0.8 and the width shrinks to 0.2. At the top, y goes from -0.2 to 0 and the
    // height stays 0.5.
    const Case cases[] = {
        {QRectF(0.0, 0.0, 0.5, 0.5), QRectF(0.0, 0.0, 0.5, 0.5)},
        // Past the media's edge: held inside it.
        {QRectF(0.8, -0.2, 0.5, 0.5), QRectF(0.8, 0.0, 0.2, 0.5)},
    };
    for (const Case& c : cases) {
        selector.editCropArea(c.edit);
        expectRect(backend->cropArea(), c.expected, "written");
    }

    // The player's removal leaves the selector without a player.
    group->removeGroupObject(P, true, false);
    // Nulled before events are processed, because the deletion that follows leaves both pointers
    // dangling.
    player = nullptr;
    backend = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // Qt holds deferred deletions back until control returns to the event loop that owns them,
        // so waiting inside a test may not deliver them. Sending them by hand does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return selector.associatedPlayer() == nullptr;
    }));
    selector.editCropArea(QRectF(0.1, 0.1, 0.1, 0.1));
    // Associating the player gave the first signal and losing it the second. The edit made without
    // a player adds none.
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
