// The output set-up: canvas size and limits, screen grid, its changes as
// steps of the program's undo history (one per mouse press), the main
// backup, overlaps, outlines and magnets.

#include "support_outputsetupfixture.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace OV2;
using namespace OV2::test;

namespace {

// sendEvent delivers before it returns, so the press is known to the set-up when the next line of
// a test runs. The buttons argument tells the state after the event: left is held after a press,
// nothing after a release.
void press(QObject* target, QEvent::Type type)
{
    QMouseEvent event(type, QPointF(5, 5), Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(OutputSetupTest, FreshSetUpHasNoGrid)
{
    EXPECT_EQ(setup->screenRows(), 0);
    EXPECT_EQ(setup->screenColumns(), 0);
    EXPECT_TRUE(setup->displays().isEmpty());
    EXPECT_EQ(setup->maxWidth(), 16384);
    // The product is 268435456, which still fits a 32-bit int.
    EXPECT_EQ(setup->maxResolution(), 16384 * 16384);
    EXPECT_FALSE(setup->isDirty());
}

TEST_F(OutputSetupTest, OpenOutputsMakesOneDisplayAndTakesTheBackupLater)
{
    // Counts how often the completion callback ran. It has to be exactly once: a second call would
    // finish a caller's operation twice.
    int calls = 0;
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->openOutputs(done); }, &calls));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(setup->displays().size(), 1);
    EXPECT_EQ(display(0)->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(display(0)->name(), "(no display)");
    EXPECT_EQ(undoSteps(), 0u) << "the first grid is where the set-up starts, no edit";
    // The backup is not there yet when the callback runs; it is taken once the event loop has
    // turned. Code that compares with the backup or restores it has to wait for hasMainBackup()
    // first.
    EXPECT_FALSE(setup->hasMainBackup());
    EXPECT_TRUE(spinUntil([&] { return setup->hasMainBackup(); }));
    EXPECT_FALSE(setup->isDirty());
    EXPECT_TRUE(fake.calls.contains("closeSingleOutputProjection"));
    EXPECT_TRUE(fake.calls.contains(QString("close %1").arg(display(0)->projectionID())));
}

TEST_F(OutputSetupTest, ScreenRowsBelowOneGiveOneAndTheSameCountOnlyCallsBack)
{
    ASSERT_TRUE(grid(1, 1));
    // Closes the step the grid may have left open, so that the count read below can only grow
    // through the calls under test.
    ASSERT_TRUE(endUndoStep());
    QSignalSpy rows(setup.get(), &OutputSetupBackend::screenRowsChanged);
    const std::size_t undo = undoSteps();
    int calls = 0;
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenRows(1, done); }, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(undoSteps(), undo);
    EXPECT_FALSE(setup->hasOpenUndoStep());
    // Zero is raised to one, which is the present count, so the grid stays as it is and the
    // callback still has to come.
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenRows(0, done); }));
    EXPECT_EQ(setup->screenRows(), 1);
}

TEST_F(OutputSetupTest, CanvasClampKeepsEachAxisWithinBounds)
{
    QSignalSpy overflown(setup.get(), &OutputSetupBackend::canvasResolutionOverflown);
    setup->setCanvasKeepRatio(true);
    // With the ratio kept, the axis that is too long sets the factor for both: 16384 / 20000 =
    // 0.8192, and 10000 * 0.8192 = 8192.
    setup->setCanvasResolution(20000, 10000);
    EXPECT_EQ(setup->canvasWidth(), 16384);
    EXPECT_EQ(setup->canvasHeight(), 8192);
    setup->setCanvasKeepRatio(false);
    setup->setCanvasResolution(20000, 10000);
    // Never the maximum square: the height asked stays.
    EXPECT_EQ(setup->canvasWidth(), 16384);
    EXPECT_EQ(setup->canvasHeight(), 10000);
    // Each call that had to be cut announces it once, whether one axis was changed or both.
    EXPECT_EQ(overflown.count(), 2);
    ASSERT_FALSE(renderSizes.empty());
    EXPECT_EQ(renderSizes.back(), QSize(16384, 10000));
}

TEST_F(OutputSetupTest, CanvasPixelLimitShrinksBothAxes)
{
    setup->setMaxResolution(1920 * 1080);
    // 3840x2160 has 8294400 pixels, four times the limit of 2073600. Each axis is therefore
    // divided by the square root of four, which gives 1920x1080 and keeps the shape.
    setup->setCanvasResolution(3840, 2160);
    EXPECT_LE(qint64(setup->canvasWidth()) * setup->canvasHeight(), 1920 * 1080);
    EXPECT_EQ(setup->canvasWidth(), 1920);
    EXPECT_EQ(setup->canvasHeight(), 1080);
}

TEST_F(OutputSetupTest, NonPositiveCanvasSizeIsRefused)
{
    // Forgets the sizes recorded so far, so an empty list at the end proves that neither call
    // reached the rendering.
    renderSizes.clear();
    setup->setCanvasResolution(0, 1080);
    // One bad axis refuses the whole call: the valid width of 1280 is not taken over either.
    setup->setCanvasResolution(1280, -1);
    EXPECT_EQ(setup->canvasWidth(), 1920);
    EXPECT_EQ(setup->canvasHeight(), 1080);
    EXPECT_TRUE(renderSizes.empty());
}

TEST_F(OutputSetupTest, ClampRenderingResolutionNeverGrowsAnAxis)
{
    // Both values are passed by reference and changed in place. 3840x600 is within the limits and
    // stays. With 40000x600 only the width is cut, and the height is neither scaled down with it
    // nor raised towards the limit.
    int w = 3840, h = 600;
    setup->clampRenderingResolution(w, h);
    EXPECT_EQ(w, 3840);
    EXPECT_EQ(h, 600);
    w = 40000, h = 600;
    setup->clampRenderingResolution(w, h);
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 600);
}

TEST_F(OutputSetupTest, CanvasChangeUndoesAndRedoes)
{
    setup->setCanvasResolution(1280, 720);
    // The step counts at once, without endUndoStep() being called first.
    ASSERT_EQ(undoSteps(), 1u);
    // replay(true) undoes one step and replay(false) redoes one.
    ASSERT_TRUE(replay(true));
    EXPECT_EQ(setup->canvasWidth(), 1920);
    EXPECT_EQ(setup->canvasHeight(), 1080);
    EXPECT_EQ(renderSizes.back(), QSize(1920, 1080)) << "the rendering follows";
    EXPECT_TRUE(projectModified);
    ASSERT_TRUE(replay(false));
    EXPECT_EQ(setup->canvasWidth(), 1280);
    EXPECT_EQ(setup->canvasHeight(), 720);
    EXPECT_EQ(renderSizes.back(), QSize(1280, 720));
}

// Every kind of change is one step of the history: undone one by one, each
// gives back the set-up as it was before it, and redone they give back,
// exactly, the set-up that was undone.
TEST_F(OutputSetupTest, EveryChangeIsOneStepThatUndoAndRedoPutBackExactly)
{
    ASSERT_TRUE(grid(1, 1));
    ASSERT_TRUE(endUndoStep());
    // All changes share one signature, so one loop can run them. Setters that finish at once call
    // done themselves, the others pass it on. The order matters: "geometry" moves display 1, which
    // exists only after "rows" has added the second row.
    const std::vector<std::pair<const char*, std::function<void(std::function<void()>)>>> changes{
        {"canvas", [&](std::function<void()> done) { setup->setCanvasResolution(1280, 720); done(); }},
        {"ratio lock", [&](std::function<void()> done) { setup->setCanvasKeepRatio(true); done(); }},
        {"test card", [&](std::function<void()> done) { setup->toggleShowTestCard(true); done(); }},
        {"rows", [&](std::function<void()> done) { setup->setScreenRows(2, done); }},
        {"geometry", [&](std::function<void()> done) { display(1)->setGeometry(QRect(40, 1200, 1280, 720), done); }},
        {"soft edge", [&](std::function<void()> done) { display(0)->setSoftEdgeToggled(true); done(); }},
        {"gamma", [&](std::function<void()> done) { display(0)->setGammaCorrection(1.5f); done(); }},
        {"warping", [&](std::function<void()> done) { display(0)->setWarpingColumnsNumber(3, done); }},
        {"handle", [&](std::function<void()> done) {
             display(0)->warpingHandleList().at(2)->setCoordinates(QVector2D(300, 200), false, done);
         }},
    };
    const std::size_t base = undoSteps();
    // states[0] is the set-up before any change and states[k] the one after k changes. Inside the
    // loop, before the push, states.size() is thus the number of changes made so far: 1 after the
    // first, so base + 1 steps are expected.
    std::vector<OutputSetupBlueprint> states{setup->toBlueprint()};
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run(change));
        // Without this the next change could join the step that is still open, and two changes
        // would be undone together.
        ASSERT_TRUE(endUndoStep());
        EXPECT_EQ(undoSteps(), base + states.size()) << "one step";
        states.push_back(setup->toBlueprint());
        // Guards the test itself: a change without effect would make the undo and redo comparisons
        // below pass for nothing.
        EXPECT_NE(states.back(), states[states.size() - 2]) << "the change changed nothing";
    }
    // Counts down to 1 and uses k - 1, because an unsigned index never falls below zero. Undoing
    // change k - 1 has to give the state recorded before it, states[k - 1]; the redo loop expects
    // the one after it, states[k].
    for (std::size_t k = changes.size(); k > 0; --k) {
        SCOPED_TRACE(changes[k - 1].first);
        ASSERT_TRUE(replay(true));
        EXPECT_EQ(setup->toBlueprint(), states[k - 1]);
    }
    EXPECT_EQ(undoSteps(), base);
    for (std::size_t k = 1; k <= changes.size(); ++k) {
        SCOPED_TRACE(changes[k - 1].first);
        ASSERT_TRUE(replay(false));
        EXPECT_EQ(setup->toBlueprint(), states[k]);
    }
    EXPECT_EQ(fake.doubleAttachCount, 0);
}

// A change made before the set-up has a grid (the test card of a new
// project) undoes to the set-up without a grid, not to one with a cell.
TEST_F(OutputSetupTest, AStateFromBeforeTheFirstGridComesBackWithoutOne)
{
    // No grid has been made yet, so the state kept for this step has zero rows, zero columns and
    // no displays.
    setup->toggleShowTestCard(true);
    ASSERT_TRUE(replay(true));
    EXPECT_FALSE(setup->showTestCard());
    EXPECT_EQ(setup->screenRows(), 0);
    EXPECT_EQ(setup->screenColumns(), 0);
    EXPECT_TRUE(setup->displays().isEmpty());
    ASSERT_TRUE(replay(false));
    EXPECT_TRUE(setup->showTestCard());
    EXPECT_TRUE(setup->displays().isEmpty());

    // With a grid made since, the undo takes its displays away.
    ASSERT_TRUE(grid(1, 2));
    ASSERT_TRUE(endUndoStep());
    ASSERT_TRUE(replay(true));
    EXPECT_TRUE(setup->displays().isEmpty());
    EXPECT_EQ(setup->screenRows(), 0);
    // The undo has to keep the set-up it leaves, grid included, or the redo could not bring both
    // displays back.
    ASSERT_TRUE(replay(false));
    EXPECT_EQ(setup->displays().size(), 2);
}

// An undo that takes a display away, run from an event handler as the
// dialog's Undo key runs it. The undo history waits for the step in an event
// loop of its own, where Qt never runs a deletion asked for at the handler's
// level: a removal that completes when its display is destroyed has to ask
// for the deletion from where it can run, or the undo waits out the
// history's timeout with the program taking no input.
TEST_F(OutputSetupTest, AnUndoFromAnEventHandlerThatTakesADisplayAwayCompletes)
{
    // Two separate steps, so that the single undo below takes away the second row and leaves the
    // first.
    ASSERT_TRUE(grid(1, 1));
    ASSERT_TRUE(endUndoStep());
    ASSERT_TRUE(grid(2, 1));
    ASSERT_TRUE(endUndoStep());
    ASSERT_EQ(setup->displays().size(), 2);
    // The timeout is shared by all undo stacks, so the destructor puts the default back even when
    // an assertion leaves the test early. Five seconds keep a failing run short.
    struct ShortWait
    {
        ShortWait() { UndoRedoStack::setWaitTimeoutMs(5000); }
        ~ShortWait() { UndoRedoStack::setWaitTimeoutMs(UndoRedoStack::defaultWaitTimeoutMs); }
    } shortWait;
    MessageCapture capture;
    QEventLoop loop;
    // The timer fires inside loop.exec(), so the undo starts one event loop deep, as from a real
    // handler. Called straight from the test body it would not meet the nested case. The undo
    // returns only after its wait has ended, so quit() comes after it.
    QTimer::singleShot(0, &loop, [&] {
        stack->undoLastDoneAction();
        loop.quit();
    });
    loop.exec();
    // A wait that ran out is visible only through this message; the rows and displays alone might
    // look right by then.
    EXPECT_FALSE(capture.contains(QStringLiteral("Callback has not been executed")))
        << capture.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(setup->screenRows(), 1);
    EXPECT_EQ(setup->displays().size(), 1);
}

// A drag of a display, a slider or a handle: one step, the state before the
// press, however many values went by; a new press is a new step.
TEST_F(OutputSetupTest, OneMousePressRecordsOneUndoStep)
{
    ASSERT_TRUE(grid(1, 1));
    ASSERT_TRUE(endUndoStep());
    const std::size_t before = undoSteps();
    // The widget has nothing to do with the set-up: the changes are grouped by the mouse press,
    // not by what it lands on.
    QWidget target;
    press(&target, QEvent::MouseButtonPress);
    // Twenty values go by, from 10 to 200. The last curve value is 200 / 400 = 0.5, which the redo
    // below has to bring back together with the later geometry at x = 220.
    for (int x = 10; x <= 200; x += 10) {
        ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setGeometry(QRect(x, 0, 1920, 1080), done); }));
        display(0)->setBlendingCurve(EdgeSide::Left, float(x) / 400.0f);
    }
    // Held still longer than a step waits: still the same step.
    QTest::qWait(OutputSetupBackend::undoStepQuietMs + 100);
    EXPECT_TRUE(setup->hasOpenUndoStep());
    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setGeometry(QRect(220, 0, 1920, 1080), done); }));
    press(&target, QEvent::MouseButtonRelease);
    ASSERT_TRUE(endUndoStep());
    EXPECT_EQ(undoSteps(), before + 1);
    // The undo skips every value in between and goes back to the state before the press, for the
    // geometry and the curve alike.
    ASSERT_TRUE(replay(true));
    EXPECT_EQ(display(0)->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_FLOAT_EQ(display(0)->blendingCurve(EdgeSide::Left), 0.0f);
    ASSERT_TRUE(replay(false));
    EXPECT_EQ(display(0)->geometry(), QRect(220, 0, 1920, 1080));
    EXPECT_FLOAT_EQ(display(0)->blendingCurve(EdgeSide::Left), 0.5f);
    EXPECT_EQ(fake.doubleAttachCount, 0);

    press(&target, QEvent::MouseButtonPress);
    // The step of the first press is closed, so this change has to open another one, although it
    // alters the same display.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setGeometry(QRect(5, 5, 1920, 1080), done); }));
    press(&target, QEvent::MouseButtonRelease);
    EXPECT_EQ(undoSteps(), before + 2);
}

TEST_F(OutputSetupTest, GrowingRowsAndColumnsPlacesTheNewDisplays)
{
    ASSERT_TRUE(grid(1, 3));
    EXPECT_EQ(geometries(), (std::vector<QRect>{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {3840, 0, 1920, 1080}}));
    // The new row is appended behind the existing displays and starts at y = 1080, the bottom edge
    // of the first row, with the same x positions as the displays above.
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenRows(2, done); }));
    const std::vector<QRect> rows = geometries();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3], QRect(0, 1080, 1920, 1080));
    EXPECT_EQ(rows[4], QRect(1920, 1080, 1920, 1080));
    EXPECT_EQ(rows[5], QRect(3840, 1080, 1920, 1080));
}

TEST_F(OutputSetupTest, NewDisplaysTakeTheColoursInTurnAndARecordKeepsItsOwn)
{
    ASSERT_TRUE(grid(2, 4));
    const QColor black(0, 0, 0, 255);
    // There are six colours, so eight displays run past the end of the list: the seventh gets
    // black again and the eighth the second colour. Only the black ones, at indexes 0 and 6, count
    // as having the default colour.
    const std::vector<QColor> expected = {black, QColor("#7030A2"), QColor("#0170C1"), QColor("#00AF52"),
                                          QColor("#FF6600"), QColor("#FE0002"), black, QColor("#7030A2")};
    ASSERT_EQ(setup->displayList().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(display(i)->testGridColor(), expected[std::size_t(i)]) << "display " << i + 1;
        EXPECT_EQ(display(i)->isDefaultTestGridColor(), i % 6 == 0) << "display " << i + 1;
    }

    // A saved state brings its own colours back.
    display(1)->setTestGridColor(QColor("#123456"));
    const OutputSetupBlueprint saved = setup->toBlueprint();
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->initializeFromBlueprint(saved, done); }));
    EXPECT_EQ(display(1)->testGridColor(), QColor("#123456"));
}

TEST_F(OutputSetupTest, GrowingColumnsStacksRightOfTheRightmost)
{
    ASSERT_TRUE(grid(2, 1));
    EXPECT_EQ(geometries(), (std::vector<QRect>{{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}}));
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenColumns(2, done); }));
    const std::vector<QRect> g = geometries();
    ASSERT_EQ(g.size(), 4u);
    // New columns are appended to the list too, so the order is not row by row here: index 2 is at
    // the top right and index 1 at the bottom left. A display's index depends on how the grid
    // grew, not on its place alone.
    EXPECT_EQ(g[2], QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(g[3], QRect(1920, 1080, 1920, 1080));
}

TEST_F(OutputSetupTest, ATurnedLastDisplaySizesTheNewOnes)
{
    ASSERT_TRUE(grid(1, 1));
    // A quarter turn swaps the sides, 1920x1080 to 1080x1920. A new display takes its size from
    // the last one but starts unturned, so the swap has to be taken back for it.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(0)->setOrientationAngle(90, done); }));
    EXPECT_EQ(display(0)->geometry().size(), QSize(1080, 1920));
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenColumns(2, done); }));
    ASSERT_EQ(setup->displays().size(), 2);
    EXPECT_EQ(display(1)->geometry().size(), QSize(1920, 1080));
}

TEST_F(OutputSetupTest, ShrinkingRemovesTheLastDisplaysBeforeAnnouncing)
{
    ASSERT_TRUE(grid(2, 2));
    // The ids are read now because the displays are gone once the grid has shrunk.
    const uint third = display(2)->projectionID(), fourth = display(3)->projectionID();
    std::vector<QString> order;
    QObject::connect(setup.get(), &OutputSetupBackend::displayBackendRemoved, [&](uint id) { order.push_back(QString::number(id)); });
    QObject::connect(setup.get(), &OutputSetupBackend::screenRowsChanged, [&] { order.push_back("rows"); });
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenRows(1, done); }));
    // Displays go from the last to the first, and the row count is announced after them, so a
    // listener to screenRowsChanged already finds the shorter list.
    EXPECT_EQ(order, (std::vector<QString>{QString::number(fourth), QString::number(third), "rows"}));
    EXPECT_EQ(setup->displays().size(), 2);
    EXPECT_FALSE(fake.state(third).has_value());
    EXPECT_FALSE(fake.state(fourth).has_value());
}

TEST_F(OutputSetupTest, OverlapsOfNeighbours)
{
    ASSERT_TRUE(grid(1, 2));
    // The first display ends at x = 1920 and the second now starts at 1820, which makes 100 shared
    // pixels. They count for the facing sides only: right for the first, left for the second. Top
    // and bottom stay 0 although the two share their full height.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(1)->setGeometry(QRect(1820, 0, 1920, 1080), done); }));
    const QVariantMap first = display(0)->overlapPixelMap();
    const QVariantMap second = display(1)->overlapPixelMap();
    EXPECT_EQ(first.value("right").toInt(), 100);
    EXPECT_EQ(first.value("left").toInt(), 0);
    EXPECT_EQ(first.value("top").toInt(), 0);
    EXPECT_EQ(second.value("left").toInt(), 100);
    EXPECT_EQ(second.value("right").toInt(), 0);
    EXPECT_EQ(second.value("bottom").toInt(), 0);
    EXPECT_TRUE(display(0)->isOverlappedRight());
    // Being overlapped is enough to enable the gamma correction; the test never switches it on.
    EXPECT_TRUE(display(1)->gammaCorrectionEnabled());
}

TEST_F(OutputSetupTest, OutlinesShareTheirArea)
{
    ASSERT_TRUE(grid(1, 3));
    // Display 3 now covers display 1 exactly. Equal areas give one outline whose label joins the
    // display numbers, counted from 1, so three displays leave two outlines.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(2)->setGeometry(display(0)->geometry(), done); }));
    const std::vector<DisplayOutline>& outlines = setup->displayOutlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].label, "1 + 3");
    EXPECT_EQ(outlines[0].rect, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(outlines[1].label, "2");
}

TEST_F(OutputSetupTest, MagnetSnapsToTheCanvasAndToOtherDisplays)
{
    ASSERT_TRUE(grid(1, 2));
    // 12 px right of the canvas's left edge: pulled back.
    EXPECT_EQ(display(0)->computeMagnetTranslationVector(QVector2D(12, 0), 50), QVector2D(-12, 0));
    // The second display dragged 30 px into the first one snaps to its edge.
    EXPECT_EQ(display(1)->computeMagnetTranslationVector(QVector2D(-30, 7), 50), QVector2D(30, -7));
    // Far from every edge and centre line: no correction.
    EXPECT_EQ(display(1)->computeMagnetTranslationVector(QVector2D(-400, 300), 50), QVector2D(0, 0));
}

TEST_F(OutputSetupTest, BlueprintWithoutGridGivesOneCell)
{
    OutputSetupBlueprint b;
    int calls = 0;
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->initializeFromBlueprint(b, done); }, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(setup->screenRows(), 1);
    EXPECT_EQ(setup->screenColumns(), 1);
    EXPECT_EQ(setup->displays().size(), 1);
    EXPECT_EQ(undoSteps(), 0u) << "a stored set-up applied is no edit";
}

TEST_F(OutputSetupTest, BlueprintWithABadCanvasUsesFullHd)
{
    OutputSetupBlueprint b;
    // Where setCanvasResolution refuses such a size and keeps the old one, loading replaces it, so
    // a stored set-up always ends with a usable canvas that is passed to the rendering as well.
    b.canvasWidth = 0;
    b.canvasHeight = 0;
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->initializeFromBlueprint(b, done); }));
    EXPECT_EQ(setup->canvasWidth(), 1920);
    EXPECT_EQ(setup->canvasHeight(), 1080);
    ASSERT_FALSE(renderSizes.empty());
    EXPECT_EQ(renderSizes.back(), QSize(1920, 1080));
}

TEST_F(OutputSetupTest, RoundTripThroughTheSetUpComparesEqual)
{
    ASSERT_TRUE(grid(1, 2));
    ASSERT_TRUE(run([&](std::function<void()> done) { display(1)->setGeometry(QRect(1800, 40, 1280, 720), done); }));
    display(0)->setSoftEdgeToggled(true);
    display(0)->setBlendingCurve(EdgeSide::Right, 0.25f);
    display(0)->setGammaCorrection(1.75f);
    display(1)->setTestGridColor(QColor("#00af52"));
    // Warping and geometry changes finish later, so they go through run(); a blueprint taken
    // before their callbacks could miss them.
    ASSERT_TRUE(run([&](std::function<void()> done) { display(1)->setWarpingColumnsNumber(3, done); }));
    ASSERT_TRUE(run([&](std::function<void()> done) {
        display(0)->warpingHandleList().at(3)->setCoordinates(QVector2D(400, 300), false, done);
    }));
    const OutputSetupBlueprint saved = setup->toBlueprint();

    // Another set-up, applied from the saved state, gives the same state.
    setup.reset();
    // Lets the work the old set-up left behind finish before the second one is built on its own
    // projections.
    settle();
    FakeProjections other;
    OutputSetupBackend::Hooks hooks;
    hooks.setRenderingResolution = [](int, int) {};
    // The same maximum as for the first set-up, so the saved canvas is not cut on loading and the
    // states can be equal.
    auto again = std::make_unique<OutputSetupBackend>(&other, 16384, hooks);
    Completions done;
    again->initializeFromBlueprint(saved, done.next());
    // The callback alone is not enough: the projections may still have requests open, and the
    // state is compared only when both are done.
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1 && other.pending() == 0; }));
    EXPECT_EQ(again->toBlueprint(), saved);
    EXPECT_FALSE(outputSetupDiffers(saved, again->toBlueprint()));
    again.reset();
    // No event loop runs here, so objects waiting for deleteLater would stay. Sending the deferred
    // deletes now lets them go while the projections they may use still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OutputSetupTest, CancelRestoresTheBackupAndOkSeesTheChange)
{
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->openOutputs(done); }));
    // The change below must come after the backup, or the backup would already contain it and
    // there would be nothing to go back to.
    ASSERT_TRUE(spinUntil([&] { return setup->hasMainBackup(); }));
    ASSERT_FALSE(setup->isDirty());

    ASSERT_TRUE(run([&](std::function<void()> done) { setup->setScreenRows(2, done); }));
    EXPECT_TRUE(setup->isDirty());
    setup->restoreFromMainBackupState();
    // The restore takes no callback, so the end is read from the set-up's own flag and the
    // projections' open requests.
    ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint() && fake.pending() == 0; }));
    settle();
    EXPECT_EQ(setup->screenRows(), 1);
    EXPECT_EQ(setup->displays().size(), 1);
    EXPECT_FALSE(setup->isDirty());
    // The restored display has its projection again.
    EXPECT_TRUE(fake.state(display(0)->projectionID()).has_value());
    EXPECT_EQ(display(0)->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(fake.doubleAttachCount, 0);

    // Going back is a step of its own, after the change it took back.
    EXPECT_EQ(undoSteps(), 2u);
    // The first undo takes back the restore and brings the second row again; the next one takes
    // back the row itself.
    ASSERT_TRUE(replay(true));
    EXPECT_EQ(setup->screenRows(), 2);
    EXPECT_EQ(setup->displays().size(), 2);
    ASSERT_TRUE(replay(true));
    EXPECT_EQ(setup->screenRows(), 1);
    EXPECT_EQ(setup->displays().size(), 1);
}

TEST_F(OutputSetupTest, RestoringTheBackupClearsAModifiedMarkItDidNotHave)
{
    ASSERT_TRUE(run([&](std::function<void()> done) { setup->openOutputs(done); }));
    ASSERT_TRUE(spinUntil([&] { return setup->hasMainBackup(); }));
    setup->setCanvasResolution(1280, 720);
    // The project was unmodified when the backup was taken. Setting the mark by hand makes sure
    // there is one to clear, and since the restore clears it later, the test waits for up to five
    // seconds.
    projectModified = true;
    setup->restoreFromMainBackupState();
    EXPECT_TRUE(waitUntil([&] { return !projectModified; }, 5000));
    EXPECT_EQ(setup->canvasWidth(), 1920);
}

TEST_F(OutputSetupTest, TestCardIsUndoable)
{
    QSignalSpy changed(setup.get(), &OutputSetupBackend::showTestCardChanged);
    setup->toggleShowTestCard(true);
    EXPECT_TRUE(setup->showTestCard());
    EXPECT_EQ(changed.count(), 1);
    // The set-up's own Undo is the history's.
    setup->restoreLastUndoableState();
    settle();
    EXPECT_FALSE(setup->showTestCard());
    // Proves that the step went through the shared history and not through a second undo list kept
    // by the set-up.
    EXPECT_EQ(stack->undoneCount(), 1u);
}
