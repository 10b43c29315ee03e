// One output display and its handles: reads from its projection, the
// geometry rules, turning, destinations and the handles' moves.

#include "support_outputsetupfixture.h"

#include "app/outputs/displaycoordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using namespace OV2;
using namespace OV2::test;

namespace {

// The limit is in the unit of the arguments: a hundredth of a pixel for pixel coordinates, but
// about 5 pixels along a side of 1080 for normalised ones, which run from -1 to 1.
bool near(const QVector2D& a, const QVector2D& b)
{
    return (a - b).length() < 0.01f;
}

} // namespace

TEST_F(OutputSetupTest, DisplayWithoutProjectionReadsDefaults)
{
    OutputDisplayBackend display(&fake);
    // No projection has this number, so the getters below have nothing to read and give their
    // fallbacks.
    display.setProjectionId(99);
    EXPECT_EQ(display.warpingColumnsNumber(), 5);
    EXPECT_EQ(display.warpingRowsNumber(), 5);
    EXPECT_FALSE(display.isSoftEdgeToggled());
    EXPECT_FALSE(display.isOverlappedLeft());
    EXPECT_EQ(display.blendingCurveTop(), 0.0f);
    EXPECT_EQ(display.orientationAngle(), 0);
    EXPECT_EQ(display.testGridColor(), QColor::fromRgbF(1, 1, 1, 1));
    // The fallback colour is opaque white, while the default test grid colour is opaque black, so
    // the display does not count as having the default.
    EXPECT_FALSE(display.isDefaultTestGridColor());
    EXPECT_EQ(display.gammaCorrection(), 0.0f);
    EXPECT_FALSE(display.isValid());
    // The map holds an entry for each of the four sides even with no projection, so a reader can
    // look up a side without checking for it.
    const QVariantMap overlaps = display.overlapPixelMap();
    EXPECT_EQ(overlaps.size(), 4);
    for (const QString& side : {"top", "bottom", "right", "left"})
        EXPECT_EQ(overlaps.value(side).toInt(), 0) << side.toStdString();
    EXPECT_EQ(display.toBlueprint(), OutputDisplayBlueprint());
}

TEST_F(OutputSetupTest, DisplayWithoutProjectionWarnsAndStillCallsBack)
{
    OutputDisplayBackend display(&fake);
    display.setProjectionId(99);
    QSignalSpy enabled(&display, &OutputDisplayBackend::blendingCurveTopEnabledChanged);
    display.setBlendingCurveEnabled(EdgeSide::Top, true);
    // The signal comes although no projection took the value; the call reached the projections,
    // which noted the unknown number.
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_TRUE(fake.calls.contains("setEdgeBlendingDirectionEnabled unknown 99"));
    int calls = 0;
    ASSERT_TRUE(run([&](std::function<void()> done) { display.setWarpingColumnsNumber(7, done); }, &calls));
    ASSERT_TRUE(run([&](std::function<void()> done) { display.setOrientationAngle(90, done); }, &calls));
    // Each run overwrites the count, so this is the one for the turn. For the column change, run
    // itself made sure that the continuation came.
    EXPECT_EQ(calls, 1);
}

TEST_F(OutputSetupTest, SmallGeometryIsStoredAtLeastHundredPixels)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    QSignalSpy changed(d, &OutputDisplayBackend::geometryChanged);
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setGeometry(QRect(10, 20, 50, 40), done); }));
    // The projection gets the rectangle as it was asked for, while the display keeps at least 100
    // pixels each way: 50 x 40 becomes 100 x 100 at the same position.
    EXPECT_EQ(fake.projection(d->projectionID())->sourceRect, QRect(10, 20, 50, 40));
    EXPECT_EQ(d->geometry(), QRect(10, 20, 100, 100));
    EXPECT_EQ(changed.count(), 1);

    // The same rectangle again: nothing but the continuation.
    ASSERT_TRUE(endUndoStep());
    // Counted after the open step has closed. A write during an open step could join it and leave
    // the count as it was, which would prove nothing.
    const std::size_t undo = undoSteps();
    int calls = 0;
    // The request is compared with the stored 100 x 100, not with the 50 x 40 that was asked for
    // first.
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setGeometry(QRect(10, 20, 100, 100), done); }, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(undoSteps(), undo);
    EXPECT_FALSE(setup->hasOpenUndoStep());
}

// The view writes a display's settings by property name; each write
// reaches the display as its own setter's does.
TEST_F(OutputSetupTest, PropertyWritesOfTheViewReachTheDisplay)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    ASSERT_FALSE(setup->screenEntries().isEmpty());
    const Destination onScreen(Destination::normalType, setup->screenEntries().first().first, true);
    // A write by name has no continuation to wait for, so each case brings the condition that
    // shows its value has arrived.
    struct Case
    {
        const char* property;
        QVariant value;
        std::function<bool()> reached;
    };
    const Case cases[] = {
        {"geometry", QRect(10, 20, 300, 200),
         [&] {
             return d->geometry() == QRect(10, 20, 300, 200)
                    && fake.projection(d->projectionID())->sourceRect == QRect(10, 20, 300, 200);
         }},
        {"warpingColumnsNumber", 5, [&] { return d->warpingColumnsNumber() == 5; }},
        {"warpingRowsNumber", 3, [&] { return d->warpingRowsNumber() == 3; }},
        {"isSoftEdgeToggled", true, [&] { return d->isSoftEdgeToggled(); }},
        {"destination", onScreen.toVariant(), [&] { return d->destination() == onScreen; }},
    };
    for (const Case& c : cases) {
        // setProperty returns true only for a declared property that accepts the value; a misspelt
        // name would create a dynamic property and return false.
        EXPECT_TRUE(d->setProperty(c.property, c.value)) << c.property;
        EXPECT_TRUE(waitUntil(c.reached)) << c.property;
        // Work the write started on the projection ends before the next write, so the cases do not
        // overlap.
        settle();
    }
}

TEST_F(OutputSetupTest, ResizingKeepsHandlesInPlaceRelativeToTheDisplay)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    OutputDisplayHandleBackend* handle = d->warpingHandleList().at(7);
    // Half of the 1920 x 1080 display less half a pixel. Resizing to half the size scales it by
    // the full sides: 959.5 * 960 / 1920 = 479.75 and 539.5 * 540 / 1080 = 269.75.
    ASSERT_TRUE(run([&](std::function<void()> done) { handle->setCoordinates(QVector2D(959.5f, 539.5f), false, done); }));
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setGeometry(QRect(0, 0, 960, 540), done); }));
    EXPECT_TRUE(near(handle->coordinates(), QVector2D(479.75f, 269.75f))) << handle->coordinates().x();
    // The handles must follow the grid again once the resize has completed.
    EXPECT_TRUE(d->handlesSynchronised());
}

TEST_F(OutputSetupTest, TurningAQuarterSwapsTheSizeAroundTheCentre)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    // Columns and rows have to differ, or their exchange by the turn could not be seen.
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setWarpingColumnsNumber(4, done); }));
    ASSERT_EQ(d->warpingColumnsNumber(), 4);
    ASSERT_EQ(d->warpingRowsNumber(), 5);
    // The top-left corner's picture goes to the bottom-left handle.
    const QList<OutputDisplayHandleBackend*> corners = d->cornerHandleList();
    // Taken before the turn, against the old rectangle; afterwards both the handle and the
    // geometry have changed.
    const QVector2D topLeft = pixelToNormalized(corners.at(0)->coordinates(), d->geometry());

    ASSERT_TRUE(run([&](std::function<void()> done) { d->setOrientationAngle(90, done); }));
    // The centre (960, 540) stays. With 1080 x 1920 around it, the left edge is 960 - 540 = 420
    // and the top is 540 - 960 = -420.
    EXPECT_EQ(d->geometry(), QRect(420, -420, 1080, 1920));
    EXPECT_EQ(d->orientationAngle(), 90);
    EXPECT_TRUE(fake.calls.contains(QString("rotation %1 90").arg(d->projectionID())));
    EXPECT_EQ(d->warpingColumnsNumber(), 5);
    EXPECT_EQ(d->warpingRowsNumber(), 4);
    // Degrees to radians. For a top left corner near (-1, 1), a turn by 90 gives x = -1 * 0 - 1 *
    // 1 = -1 and y = -1 * 1 + 1 * 0 = -1, which is the bottom left.
    const float theta = 90 * 0.017453294f;
    const QVector2D expected(topLeft.x() * std::cos(theta) - topLeft.y() * std::sin(theta),
                             topLeft.x() * std::sin(theta) + topLeft.y() * std::cos(theta));
    EXPECT_TRUE(near(pixelToNormalized(corners.at(3)->coordinates(), d->geometry()), expected));
    EXPECT_TRUE(d->handlesSynchronised());

    // Back from 270 to 0 turns by -270, a quarter turn again.
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setOrientationAngle(270, done); }));
    // From 90 to 270 is half a turn, so width and height are not exchanged.
    EXPECT_EQ(d->geometry().size(), QSize(1080, 1920));
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setOrientationAngle(0, done); }));
    EXPECT_EQ(d->geometry().size(), QSize(1920, 1080));
    EXPECT_EQ(d->warpingColumnsNumber(), 4);
}

TEST_F(OutputSetupTest, DefaultTestGridColourIsOpaqueBlack)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    QSignalSpy isDefault(d, &OutputDisplayBackend::isDefaultTestGridColorChanged);
    EXPECT_TRUE(d->isDefaultTestGridColor());
    d->setTestGridColor(QColor("#0170c1"));
    EXPECT_FALSE(d->isDefaultTestGridColor());
    // Turning the flag off does not choose another colour; it leaves the one that is set.
    d->setIsDefaultTestGridColor(false);
    EXPECT_EQ(d->testGridColor(), QColor("#0170c1"));
    // Turning it on replaces the colour with the default.
    d->setIsDefaultTestGridColor(true);
    EXPECT_TRUE(d->isDefaultTestGridColor());
    // The flag changes its value only twice here, from true to false and back, yet the signal
    // comes four times. A receiver must not take each signal for a change.
    EXPECT_EQ(isDefault.count(), 4);
}

TEST_F(OutputSetupTest, ScreenDestinationMovesFromOneDisplayToAnother)
{
    ASSERT_TRUE(grid(1, 2));
    ASSERT_FALSE(setup->screenEntries().isEmpty());
    const QString key = setup->screenEntries().first().first;
    QScreen* screen = setup->screenForUniqueName(key);
    ASSERT_NE(screen, nullptr);
    const Destination onScreen(Destination::normalType, key, true);

    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setDestination(onScreen, done); }));
    EXPECT_TRUE(display(0)->destination().active);
    // The display takes the screen's size in device pixels: a screen of 1280 x 720 with a ratio of
    // 1.5 gives 1920 x 1080.
    EXPECT_EQ(display(0)->geometry().size(), screen->size() * screen->devicePixelRatio());
    EXPECT_EQ(display(0)->name(), setup->destinationLabelWithoutResolution(onScreen));
    EXPECT_TRUE(fake.calls.contains(QString("fullscreen %1").arg(display(0)->projectionID())));
    EXPECT_TRUE(setup->isDestinationUsedByADisplay(onScreen.toVariant()));

    // A screen serves one display at a time. Giving it to the second takes it from the first,
    // whose destination and name go back to no display.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(1)->setDestination(onScreen, done); }));
    EXPECT_EQ(display(1)->destination(), onScreen);
    EXPECT_EQ(display(0)->destination(), Destination::noDisplay());
    EXPECT_EQ(display(0)->name(), "(no display)");
    // Having no display is not a destination that can be taken: the first display has it now, and
    // it still counts as unused.
    EXPECT_FALSE(setup->isDestinationUsedByADisplay(Destination::noDisplay().toVariant()));
}

TEST_F(OutputSetupTest, DestinationChangeMakesTheSetUpDirty)
{
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->openOutputs(done); }));
    // The backup may come after the continuation of openOutputs. The change has to wait for it, so
    // that there is a saved state to differ from.
    ASSERT_TRUE(spinUntil([&] { return setup->hasMainBackup(); }));
    const QString key = setup->screenEntries().value(0).first;
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(run([&](std::function<void()> done) {
        display(0)->setDestination(Destination(Destination::normalType, key, true), done);
    }));
    EXPECT_TRUE(setup->isDirty());
}

TEST_F(OutputSetupTest, UnknownDestinationsAreInactive)
{
    ASSERT_TRUE(grid(1, 1));
    Destination spout(Destination::spoutsyphonType, "sender", true);
    EXPECT_FALSE(setup->updateDestinationAvailability(spout));
    // The answer is false, yet the active flag keeps its value, so for this type the two can
    // disagree.
    EXPECT_TRUE(spout.active);
    Destination gone(Destination::normalType, "unplugged monitor", true);
    EXPECT_FALSE(setup->updateDestinationAvailability(gone));
    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setDestination(gone, done); }));
    // A screen that is not connected can still be assigned. Its label is a numbered placeholder,
    // not the unique name, and it is listed after the other destinations.
    EXPECT_EQ(display(0)->name(), "(disconnected display 1)");
    const QList<QVariantMap> list = setup->destinations();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.last().value("text").toString(), "(disconnected display 1)");
    // There is no screen to cover, so the display's projection is closed.
    EXPECT_TRUE(fake.calls.contains(QString("close %1").arg(display(0)->projectionID())));
}

TEST_F(OutputSetupTest, DeckLinkDestinationNeedsAKnownMode)
{
    ASSERT_TRUE(grid(1, 1));
    Destination card(Destination::deckLinkType, "DeckLink Mini Monitor", false);
    EXPECT_FALSE(setup->updateDestinationAvailability(card));
    // Before this line the fake has no size for the card and returns an invalid one, which makes
    // the destination unavailable. A known mode makes it available and then gives the display its
    // size.
    fake.deckLinkCards.insert("DeckLink Mini Monitor", QSize(1280, 720));
    EXPECT_TRUE(setup->updateDestinationAvailability(card));
    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setDestination(card, done); }));
    EXPECT_EQ(display(0)->geometry().size(), QSize(1280, 720));
    EXPECT_TRUE(fake.calls.contains(QString("decklink %1 DeckLink Mini Monitor").arg(display(0)->projectionID())));
    EXPECT_EQ(setup->availableDestinationsByType()[Destination::deckLinkType].size(), 1);
}

TEST_F(OutputSetupTest, ClosedWindowGetsItsSettingsBack)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    d->setGammaCorrection(2.0f);
    d->setSoftEdgeToggled(true);
    fake.closeProjection(d->projectionID());
    // Checked before the event loop runs: closing keeps the settings at once, and they are put
    // back later.
    EXPECT_TRUE(d->hasStoredBlueprint());
    settle();
    // settle waits for the projections only. The display may still be applying its settings, so
    // both are waited for.
    ASSERT_TRUE(waitUntil([&] { return !d->applyingBlueprint() && fake.pending() == 0; }));
    EXPECT_FLOAT_EQ(d->gammaCorrection(), 2.0f);
    EXPECT_TRUE(d->isSoftEdgeToggled());
    // The new projection's grid has the handles as its views, once.
    EXPECT_EQ(fake.doubleAttachCount, 0);
    // One entry for each of the four corners and each warping handle. The map is keyed by handle,
    // so a second attachment would not show here; the count above covers that.
    EXPECT_EQ(fake.projection(d->projectionID())->views.size(), std::size_t(4 + d->warpingHandleList().size()));
}

TEST_F(OutputSetupTest, HandleWriteOfTheSameCoordinatesDoesNothing)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayHandleBackend* handle = display(0)->warpingHandleList().at(0);
    QSignalSpy moved(handle, &OutputDisplayHandleBackend::coordinatesChanged);
    // The length of the call log shows whether the projection was reached at all, whatever the
    // operation.
    const int callsBefore = fake.calls.size();
    // With a step still open, an unwanted change could join it and the number of steps would not
    // grow.
    ASSERT_TRUE(endUndoStep());
    const std::size_t undo = undoSteps();
    int calls = 0;
    ASSERT_TRUE(run([&](std::function<void()> done) { handle->setCoordinates(handle->coordinates(), false, done); },
                    &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(fake.calls.size(), callsBefore);
    EXPECT_EQ(undoSteps(), undo);
    EXPECT_FALSE(setup->hasOpenUndoStep());

    // Forced: the projection moves the point and the signal follows.
    ASSERT_TRUE(run([&](std::function<void()> done) { handle->setCoordinates(handle->coordinates(), true, done); }));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_TRUE(fake.calls.last().startsWith("move"));
}

TEST_F(OutputSetupTest, HandleOfADisplayWithoutProjectionSignalsAtOnce)
{
    OutputDisplayBackend display(&fake);
    display.setProjectionId(77);
    // The handle converts between pixels and normalised coordinates by this rectangle, so it is
    // set first. An empty continuation is accepted.
    display.setGeometry(QRect(0, 0, 1920, 1080), {});
    // Declared after the display it points to, so it is destroyed before it.
    OutputDisplayHandleBackend handle;
    handle.setDisplay(&display);
    QSignalSpy moved(&handle, &OutputDisplayHandleBackend::coordinatesChanged);
    bool done = false;
    handle.setCoordinates(QVector2D(10, 10), false, [&] { done = true; });
    // No event loop has run: without a projection there is nothing to wait for, and the
    // continuation is called within setCoordinates.
    EXPECT_TRUE(done);
    EXPECT_EQ(moved.count(), 1);
    // The handle keeps the new position itself, although the projections refused the move.
    EXPECT_EQ(handle.coordinates(), QVector2D(10, 10));
    EXPECT_TRUE(fake.calls.contains("moveWarpHandle unknown 77"));
}

TEST_F(OutputSetupTest, HandleFollowsTheGridOnlyWhileSynchronised)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    OutputDisplayHandleBackend* handle = d->warpingHandleList().at(0);
    const QVector2D before = handle->coordinates();
    // Both calls below pass the same point, so only this switch explains why the first is ignored
    // and the second moves the handle.
    handle->setSyncEnabled(false);
    handle->takeCoordinates(glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(handle->coordinates(), before);
    handle->setSyncEnabled(true);
    handle->takeCoordinates(glm::vec2(0.0f, 0.0f));
    // The normalised origin is the middle of the display: half of 1920 x 1080.
    EXPECT_TRUE(near(handle->coordinates(), QVector2D(960, 540)));
}

TEST_F(OutputSetupTest, GridSizeChangeUpdatesActiveHandles)
{
    ASSERT_TRUE(grid(1, 1));
    OutputDisplayBackend* d = display(0);
    // Counts by the handles' flag and not by the length of the list, since it is the flag that
    // follows the grid's size.
    auto activeCount = [d] {
        int n = 0;
        for (OutputDisplayHandleBackend* h : d->warpingHandleList())
            n += h->isActive() ? 1 : 0;
        return n;
    };
    // A grid of 5 columns and 5 rows has one more point each way: 6 * 6 = 36. With 3 columns there
    // are 4 points across, so 24 remain.
    EXPECT_EQ(activeCount(), 36);
    QSignalSpy columns(d, &OutputDisplayBackend::warpingColumnsNumberChanged);
    ASSERT_TRUE(run([&](std::function<void()> done) { d->setWarpingColumnsNumber(3, done); }));
    EXPECT_EQ(columns.count(), 1);
    EXPECT_EQ(activeCount(), 4 * 6);
    EXPECT_TRUE(d->isValid());
}

TEST_F(OutputSetupTest, DisplayDestroyedBeforeItsGridChangeCompletesIsLeftAlone)
{
    // Allocated by hand so that the test can destroy it while the grid change is still waiting in
    // the event loop.
    auto* d = new OutputDisplayBackend(&fake);
    d->setProjectionId(fake.createProjection(3, 0));
    bool called = false;
    d->setWarpingColumnsNumber(3, [&] { called = true; });
    delete d;
    settle();
    // The continuation goes with the display: a caller cannot count on it once the display is
    // gone. The projection's own work still ends, so nothing stays pending.
    EXPECT_FALSE(called);
    EXPECT_EQ(fake.pending(), 0);
}
