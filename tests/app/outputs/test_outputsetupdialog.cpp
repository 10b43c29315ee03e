// The output set-up's hosted dialog: its document gets the set-up and the
// test card; Cancel and Escape close at once when nothing changed, ask once
// when something did and then close putting the main backup back; the title
// bar's close goes through the same question; the Undo and Redo keys undo
// and redo the last step of the history, the set-up's changes among them;
// the grid's boxes offer the range a project file is read into.

#include "support_outputsetupfixture.h"

#include "app/outputs/outputsetupblueprint.h"
#include "app/outputs/outputsetupdialog.h"
#include "app/qmlregistration.h"
#include "support/darkcontrols.h"
#include "support/quickitems.h"

#include <QAction>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace OV2;
using namespace OV2::test;

namespace {

class SetupDialogTest : public OutputSetupTest
{
protected:
    void SetUp() override
    {
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        OutputSetupTest::SetUp();
        setup->saveCurrentStateAsMainBackup();
        ASSERT_TRUE(waitUntil([&] { return setup->hasMainBackup(); }));
        dialog = std::make_unique<OutputSetupDialog>(setup.get());
        ASSERT_NE(dialog->qmlWidget()->root(), nullptr) << "the document loads";
        prompts = std::make_unique<QSignalSpy>(setup.get(), &OutputSetupBackend::rejectOrPromptUserIfDirty);
    }
    void TearDown() override
    {
        prompts.reset();
        dialog.reset();
        OutputSetupTest::TearDown();
    }
    bool showDialog()
    {
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get(), 30000);
    }
    void makeDirty()
    {
        setup->setCanvasResolution(1280, 720);
        ASSERT_TRUE(setup->isDirty());
    }
    QQuickItem* root() const { return dialog->qmlWidget()->root(); }

    std::unique_ptr<OutputSetupDialog> dialog;
    std::unique_ptr<QSignalSpy> prompts;
};

} // namespace

TEST_F(SetupDialogTest, TheDocumentGetsTheSetUpAndTheTestCard)
{
    EXPECT_EQ(root()->property("setupBackendInstance").value<QObject*>(), static_cast<QObject*>(setup.get()));
    EXPECT_EQ(dialog->backend(), setup.get());
    EXPECT_NE(dialog->qmlWidget()->engine()->imageProvider(QStringLiteral("testcard")), nullptr);
    EXPECT_EQ(root()->property("title").toString(), "Output Setup");
    EXPECT_EQ(dialog->size(), QSize(950, 650));
    EXPECT_FALSE(dialog->isModal());
}

TEST_F(SetupDialogTest, CancelAndEscapeCloseAtOnceUnlessChangedThenAskOnceAndRestore)
{
    struct Case
    {
        const char* name;
        bool dirty;
        bool escape;
    };
    for (const Case& c : {Case{"cancel, unchanged", false, false}, Case{"escape, unchanged", false, true},
                          Case{"cancel, changed", true, false}, Case{"escape, changed", true, true}}) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        ASSERT_TRUE(showDialog());
        if (c.dirty)
            makeDirty();
        const auto cancel = [&] {
            if (c.escape)
                QTest::keyClick(dialog->qmlWidget(), Qt::Key_Escape);
            else
                dialog->reject();
        };
        cancel();
        if (c.dirty) {
            EXPECT_TRUE(dialog->isVisible()) << "the operator is asked first";
            EXPECT_EQ(prompts->count(), 1);
            // Unanswered, a second cancel closes and puts the backup back.
            cancel();
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(prompts->count(), c.dirty ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint(); }));
        settle();
        EXPECT_FALSE(setup->isDirty());
        EXPECT_EQ(setup->canvasWidth(), 1920);
    }
}

TEST_F(SetupDialogTest, TheTitleBarsCloseAsksTheDocumentWhichClosesWhenNothingChanged)
{
    QSignalSpy closed(dialog.get(), &QmlDialog::closed);
    ASSERT_TRUE(showDialog());
    QMetaObject::invokeMethod(root(), "closeRequested");
    EXPECT_EQ(prompts->count(), 1);
    EXPECT_FALSE(dialog->isVisible()) << "nothing changed: the document answers at once";
    EXPECT_EQ(closed.count(), 1);

    ASSERT_TRUE(showDialog());
    makeDirty();
    QMetaObject::invokeMethod(root(), "closeRequested");
    EXPECT_TRUE(dialog->isVisible()) << "changed: the document asks";
    EXPECT_EQ(prompts->count(), 2);
}

// Each show and hide is told by the dialog's own signals; its hidden()
// comes with the base dialog's, and a connection by signature finds it.
TEST_F(SetupDialogTest, ShowAndHideAreToldByTheDialogsOwnSignals)
{
    QSignalSpy shown(dialog.get(), &OutputSetupDialog::aboutToShow);
    QSignalSpy hidden(dialog.get(), &OutputSetupDialog::hidden);
    QSignalSpy baseHidden(dialog.get(), &QmlDialog::hidden);
    QSignalSpy bySignature(dialog.get(), SIGNAL(hidden()));
    ASSERT_TRUE(bySignature.isValid());
    const int own = dialog->metaObject()->indexOfSignal("hidden()");
    EXPECT_GE(own, OutputSetupDialog::staticMetaObject.methodOffset()) << "the signature finds the dialog's own";
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(showDialog());
        EXPECT_EQ(shown.count(), round);
        EXPECT_EQ(hidden.count(), round - 1);
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(hidden.count(), round);
        EXPECT_EQ(baseHidden.count(), round);
        EXPECT_EQ(bySignature.count(), round);
    }
}

TEST_F(SetupDialogTest, OkKeepsTheChanges)
{
    ASSERT_TRUE(showDialog());
    makeDirty();
    emit setup->acceptDialog();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(setup->canvasWidth(), 1280);
    EXPECT_EQ(prompts->count(), 0);
}

// OK counts one edit of the project when the set-up differs from its main
// backup, and none when nothing changed.
TEST_F(SetupDialogTest, OkCountsAnEditOfTheProjectOnlyWhenTheSetUpChanged)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        projectEdits = 0;
        ASSERT_TRUE(showDialog());
        if (changed)
            makeDirty();
        emit setup->acceptDialog();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(projectEdits, changed ? 1 : 0);
    }
}

TEST_F(SetupDialogTest, TheUndoAndRedoKeysReplayTheHistoryOnce)
{
    // The project's Undo, bound program-wide as the main menu binds it: the
    // dialog's keys must not undo twice.
    QWidget menus;
    QAction projectUndo(&menus);
    projectUndo.setShortcut(QKeySequence::Undo);
    projectUndo.setShortcutContext(Qt::ApplicationShortcut);
    menus.addAction(&projectUndo);
    menus.show();
    QSignalSpy projectUndone(&projectUndo, &QAction::triggered);
    ASSERT_TRUE(showDialog());
    dialog->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
    setup->setCanvasResolution(1280, 720);
    ASSERT_EQ(undoSteps(), 1u);
    QTest::keySequence(dialog->qmlWidget(), QKeySequence::Undo);
    settle();
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(setup->canvasWidth(), 1920);
    EXPECT_EQ(projectUndone.count(), 0);
    QTest::keyClick(dialog->qmlWidget(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(setup->canvasWidth(), 1280);
}

// The set-up's controls and its two questions take the window's dark look,
// not Qt Quick's light default.
// The grid's boxes offer what a project file may ask for: a file is read
// clamped to the same range.
TEST_F(SetupDialogTest, TheGridsBoxesOfferTheRangeAProjectMayAskFor)
{
    ASSERT_TRUE(showDialog());
    for (const char* name : {"screenRows", "screenColumns"}) {
        SCOPED_TRACE(name);
        QQuickItem* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = findItem(root(), QLatin1String(name))) != nullptr; }));
        EXPECT_EQ(box->property("from").toInt(), 1);
        EXPECT_EQ(box->property("to").toInt(), OutputSetupBlueprint::maxGridSide);
    }
}

TEST_F(SetupDialogTest, TheSetUpAndItsQuestionsShowNoLightControl)
{
    ASSERT_TRUE(showDialog());
    QQuickWidget& view = *dialog->qmlWidget();
    ASSERT_TRUE(waitUntil([&] { return findItem(root(), QStringLiteral("canvasWidth")) != nullptr; }));
    EXPECT_EQ(lightControls(view).join(QStringLiteral(", ")).toStdString(), "");
    ASSERT_TRUE(openAllPopups(view));
    EXPECT_EQ(lightControls(view).join(QStringLiteral(", ")).toStdString(), "");
}

namespace {

QPointF centreOf(const QQuickItem& item)
{
    return item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
}

void click(QWidget& view, const QQuickItem& item, QPointF at)
{
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, item.mapToScene(at).toPoint());
}

void click(QWidget& view, const QQuickItem& item)
{
    click(view, item, QPointF(item.width() / 2, item.height() / 2));
}

// A press at from, moves of the held button a few pixels apart, a release
// at to: as a hand drags.
void drag(QWidget& view, QPointF from, QPointF to)
{
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    const int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = (from + (to - from) * step / steps).toPoint();
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to.toPoint());
}

class SetupSettingsTest : public SetupDialogTest
{
protected:
    // A set-up of the given grid, its backup taken, the dialog shown large
    // enough for every setting. The backup is taken a moment after it was
    // asked for: from then on Cancel returns to this grid; the grid's step
    // is closed, so that every change's undo step counts.
    bool showGrid(int rows, int columns)
    {
        if (!grid(rows, columns) || undoSteps() == 0)
            return false;
        setup->saveCurrentStateAsMainBackup();
        dialog->resize(1280, 900);
        return showDialog() && waitUntil([&] { return item("warpingPreview") && item("softEdge"); })
               && waitUntil([&] { return !setup->isDirty(); }) && endUndoStep();
    }
    QQuickItem* item(const char* name) const { return findItem(root(), QString::fromLatin1(name)); }
    QWidget& view() const { return *dialog->qmlWidget(); }
    FakeProjections::Projection& projectionOf(OutputDisplayBackend* d) { return *fake.projection(d->projectionID()); }
    glm::vec2 renderPoint(OutputDisplayHandleBackend* handle)
    {
        return projectionOf(handle->display()).positions[handle->hid().value()];
    }
};

} // namespace

// A handle dragged on the preview, a corner in perspective warping or a
// point of the grid in linear warping, moves its control point of the
// projection where the preview shows it, as one undo step; the Undo key
// puts it back.
TEST_F(SetupSettingsTest, AHandleDraggedOnThePreviewMovesItsWarpPoint)
{
    ASSERT_TRUE(showGrid(1, 1));
    OutputDisplayBackend* shown = display(0);
    struct Case
    {
        const char* mode;
        int index;
    };
    for (const Case& c : {Case{"perspectiveWarping", 2}, Case{"linearWarping", 7}}) {
        SCOPED_TRACE(c.mode);
        click(view(), *item(c.mode));
        settle();
        QVariantList list = std::string(c.mode) == "linearWarping" ? shown->warpingHandles() : shown->cornerHandles();
        QList<OutputDisplayHandleBackend*> handles;
        for (const QVariant& v : list) {
            auto* h = v.value<OutputDisplayHandleBackend*>();
            if (h->isActive() || !h->isWarpingHandle())
                handles << h;
        }
        ASSERT_GT(handles.size(), c.index);
        OutputDisplayHandleBackend* handle = handles.at(c.index);
        QQuickItem* knob = item(qPrintable(QStringLiteral("warpHandle%1").arg(c.index)));
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->property("handle").value<QObject*>(), static_cast<QObject*>(handle));

        const HandleID hid = handle->hid();
        const QVector2D before = handle->coordinates();
        const glm::vec2 pointBefore = renderPoint(handle);
        ASSERT_TRUE(endUndoStep());
        const std::size_t undoBefore = undoSteps();
        const QPointF from = centreOf(*knob);
        const QPointF by(-30, -20);
        drag(view(), from, from + by);
        settle();

        const qreal scale = item("warpingPreview")->width() / shown->geometry().width();
        const QVector2D expected = before + QVector2D(by.x() / scale, by.y() / scale);
        EXPECT_NEAR(handle->coordinates().x(), expected.x(), 1.0 / scale + 1);
        EXPECT_NEAR(handle->coordinates().y(), expected.y(), 1.0 / scale + 1);
        const glm::vec2 moved = renderPoint(handle);
        const QVector2D ndc = setup->pixelToNormalizedPoint(handle->coordinates(), shown->geometry());
        EXPECT_NEAR(moved.x, ndc.x(), 1e-4);
        EXPECT_NEAR(moved.y, ndc.y(), 1e-4);
        EXPECT_GT(std::abs(moved.x - pointBefore.x) + std::abs(moved.y - pointBefore.y), 0.01f);
        ASSERT_TRUE(endUndoStep());
        EXPECT_EQ(undoSteps(), undoBefore + 1) << "one drag, one undo step";

        dialog->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
        QTest::keySequence(dialog->qmlWidget(), QKeySequence::Undo);
        ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint() && fake.pending() == 0; }));
        settle();
        shown = display(0);
        const glm::vec2 back = projectionOf(shown).positions[hid.value()];
        EXPECT_NEAR(back.x, pointBefore.x, 1e-4);
        EXPECT_NEAR(back.y, pointBefore.y, 1e-4);
    }
}

// The grid's columns and rows set in linear warping reach the projection's
// warp grid, and the preview then shows one handle per point of it.
TEST_F(SetupSettingsTest, TheGridsColumnsAndRowsReachTheWarpGrid)
{
    ASSERT_TRUE(showGrid(1, 1));
    click(view(), *item("linearWarping"));
    for (const char* name : {"warpingColumns", "warpingRows"}) {
        SCOPED_TRACE(name);
        QQuickItem* box = item(name);
        ASSERT_NE(box, nullptr);
        const int value = box->property("value").toInt();
        // The minus, at the box's left end.
        click(view(), *box, QPointF(6, box->height() / 2));
        settle();
        EXPECT_EQ(box->property("value").toInt(), value - 1);
    }
    OutputDisplayBackend* shown = display(0);
    const ProjectionState& state = projectionOf(shown).state;
    EXPECT_EQ(state.warpPointsAxis0, shown->warpingColumnsNumber() + 1);
    EXPECT_EQ(state.warpPointsAxis0, item("warpingColumns")->property("value").toInt() + 1);
    EXPECT_EQ(state.warpPointsAxis1, item("warpingRows")->property("value").toInt() + 1);
    EXPECT_EQ(item("warpingSettings")->property("handles").toList().size(),
              state.warpPointsAxis0 * state.warpPointsAxis1);
    EXPECT_NE(item(qPrintable(QStringLiteral("warpHandle%1").arg(state.warpPointsAxis0 * state.warpPointsAxis1 - 1))),
              nullptr);
}

// On two displays that overlap, the left one's soft edge switched on, its
// right side's curve and the gamma dragged reach its projection and the
// set-up's saved state; Cancel puts back the state on entry.
TEST_F(SetupSettingsTest, SoftEdgesReachTheProjectionAndCancelPutsThemBack)
{
    ASSERT_TRUE(grid(1, 2));
    // The left display reaches 100 pixels into the right one.
    const QRect right = display(1)->geometry();
    ASSERT_TRUE(run([&](std::function<void()> done) {
        display(0)->setGeometry(QRect(0, right.y(), right.x() + 100, right.height()), done);
    }));
    ASSERT_TRUE(waitUntil([&] { return display(0)->isOverlappedRight(); }));
    ASSERT_TRUE(showGrid(1, 2));
    OutputDisplayBackend* left = display(0);
    const ProjectionState entry = projectionOf(left).state;
    ASSERT_FALSE(entry.edgeBlendingEnabled);
    EXPECT_EQ(item("overlapRight")->property("text").toString(), QStringLiteral("%1 px").arg(entry.overlaps.at(EdgeSide::Right)));

    click(view(), *item("softEdge"));
    settle();
    EXPECT_TRUE(projectionOf(left).state.edgeBlendingEnabled);
    EXPECT_FALSE(item("curveTop")->isEnabled()) << "a side that overlaps nothing has no ramp";
    QQuickItem* curve = item("curveRight");
    ASSERT_TRUE(curve->isEnabled());
    drag(view(), curve->mapToScene(QPointF(4, curve->height() / 2)), centreOf(*curve));
    QQuickItem* gamma = item("gamma");
    ASSERT_TRUE(gamma->isEnabled());
    click(view(), *gamma, QPointF(gamma->width() * 2 / 3, gamma->height() / 2));
    settle();
    const ProjectionState& changed = projectionOf(left).state;
    EXPECT_NEAR(changed.blendingCurves.at(EdgeSide::Right), 0.5, 0.06);
    EXPECT_NEAR(changed.gammaCorrection, 2.0, 0.15);
    EXPECT_EQ(changed.blendingCurves.at(EdgeSide::Left), 0.0f);

    click(view(), *item("blendingRight"));
    settle();
    EXPECT_FALSE(projectionOf(left).state.blendingDirections.at(EdgeSide::Right));
    const OutputDisplayBlueprint saved = setup->toBlueprint().displays.at(0);
    EXPECT_TRUE(saved.softEdgeToggled);
    EXPECT_FALSE(saved.blendingEnabledAlongDirs.at(EdgeSide::Right));
    EXPECT_NEAR(saved.blendingCurvesAlongDirs.at(EdgeSide::Right), 0.5, 0.06);
    EXPECT_NEAR(saved.gammaCorrection, 2.0, 0.15);

    // Cancel asks; unanswered, a second Cancel closes and restores.
    dialog->reject();
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint() && fake.pending() == 0; }));
    settle();
    const ProjectionState& restored = projectionOf(display(0)).state;
    EXPECT_FALSE(restored.edgeBlendingEnabled);
    EXPECT_TRUE(restored.blendingDirections.at(EdgeSide::Right));
    EXPECT_EQ(restored.blendingCurves.at(EdgeSide::Right), entry.blendingCurves.at(EdgeSide::Right));
    EXPECT_EQ(restored.gammaCorrection, entry.gammaCorrection);
}

// Reset in perspective warping puts the corners back on the display's
// corners; in linear warping it has the projection recompute its grid, one
// undo step.
TEST_F(SetupSettingsTest, ResetPutsTheWarpBackInEitherMode)
{
    ASSERT_TRUE(showGrid(1, 1));
    OutputDisplayBackend* shown = display(0);
    auto* corner = shown->cornerHandles().at(2).value<OutputDisplayHandleBackend*>();
    ASSERT_TRUE(run([&](std::function<void()> done) { corner->setCoordinates(QVector2D(1500, 800), false, done); }));

    click(view(), *item("linearWarping"));
    ASSERT_TRUE(endUndoStep());
    const std::size_t steps = undoSteps();
    fake.calls.clear();
    click(view(), *item("resetWarping"));
    settle();
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("recompute %1").arg(shown->projectionID())});
    EXPECT_EQ(corner->coordinates(), QVector2D(1500, 800)) << "the grid's reset leaves the corners";
    ASSERT_TRUE(endUndoStep());
    EXPECT_EQ(undoSteps(), steps + 1) << "the grid's reset is one undo step";

    click(view(), *item("perspectiveWarping"));
    click(view(), *item("resetWarping"));
    settle();
    const QRect g = shown->geometry();
    EXPECT_EQ(corner->coordinates(), QVector2D(g.width() - 1, g.height() - 1));
    const glm::vec2 point = renderPoint(corner);
    const QVector2D ndc = setup->pixelToNormalizedPoint(corner->coordinates(), g);
    EXPECT_NEAR(point.x, ndc.x(), 1e-4);
    EXPECT_NEAR(point.y, ndc.y(), 1e-4);
}

// The canvas size reads in plain digits whatever the locale groups
// thousands with: "1920", never "1,920".
TEST_F(SetupSettingsTest, TheCanvasSizeShowsPlainDigits)
{
    // Put back however the test ends.
    struct LocaleKept
    {
        QLocale before;
        ~LocaleKept() { QLocale::setDefault(before); }
    } kept;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A document made under that locale.
    dialog = std::make_unique<OutputSetupDialog>(setup.get());
    ASSERT_TRUE(showGrid(1, 1));
    setup->setCanvasResolution(1920, 1080);
    for (const char* name : {"canvasWidth", "canvasHeight"}) {
        SCOPED_TRACE(name);
        QQuickItem* box = item(name);
        ASSERT_NE(box, nullptr);
        const int value = box->property("value").toInt();
        ASSERT_GE(value, 1000);
        EXPECT_EQ(box->property("displayText").toString(), QString::number(value));
    }
}

namespace {

class PositionerTest : public SetupSettingsTest
{
protected:
    bool showPositioner(int rows, int columns)
    {
        return showGrid(rows, columns) && waitUntil([&] { return item("positionedDisplay0") && item("positionX"); });
    }
    // Places a display; the display records no undo step for it.
    bool place(int index, QRect rect)
    {
        OutputDisplayBackend* d = display(index);
        d->setRecordsUndo(false);
        const bool placed = run([&](std::function<void()> done) { d->setGeometry(rect, done); });
        d->setRecordsUndo(true);
        return placed;
    }
    // View pixels per canvas pixel.
    qreal scale() const { return item("positionerCanvas")->width() / setup->canvasWidth(); }
    static void expectNear(QRect actual, QRect expected, qreal tolerance)
    {
        EXPECT_NEAR(actual.x(), expected.x(), tolerance);
        EXPECT_NEAR(actual.y(), expected.y(), tolerance);
        EXPECT_NEAR(actual.width(), expected.width(), tolerance);
        EXPECT_NEAR(actual.height(), expected.height(), tolerance);
    }
};

} // namespace

// A display's rectangle dragged moves it by the dragged canvas pixels, its
// corner dragged resizes it; it may reach past the canvas's right and
// bottom edges but not left of or above it, stays at least 100 x 100, and
// a drag is one undo step.
TEST_F(PositionerTest, ADragMovesOrResizesTheDisplayByTheDraggedCanvasPixels)
{
    ASSERT_TRUE(showPositioner(1, 1));
    const QRect start(400, 200, 800, 500);
    struct Case
    {
        const char* name;
        const char* grip;
        QPointF by;
        QRect (*expected)(QRect start, QPointF canvasBy);
        bool exact;
    };
    const Case cases[] = {
        {"move", "positionedDisplay0", QPointF(40, 30),
         [](QRect s, QPointF b) { return s.translated(qRound(b.x()), qRound(b.y())); }, false},
        {"resize", "resizeDisplay0", QPointF(-30, -20),
         [](QRect s, QPointF b) { return QRect(s.topLeft(), s.size() + QSize(qRound(b.x()), qRound(b.y()))); }, false},
        {"move past the canvas's corner", "positionedDisplay0", QPointF(-1500, -1500),
         [](QRect s, QPointF) { return QRect(QPoint(0, 0), s.size()); }, true},
        {"shrink below the smallest display", "resizeDisplay0", QPointF(-1500, -1500),
         [](QRect s, QPointF) { return QRect(s.topLeft(), QSize(100, 100)); }, true},
        {"move past the canvas's right edge", "positionedDisplay0", QPointF(150, 0),
         [](QRect s, QPointF b) { return s.translated(qRound(b.x()), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(place(0, start));
        settle();
        QQuickItem* grip = item(c.grip);
        ASSERT_NE(grip, nullptr);
        const QPointF from = centreOf(*grip);
        // The far drags end inside the view: the area keeps the last move.
        drag(view(), from, from + c.by);
        settle();
        const QRect expected = c.expected(start, c.by / scale());
        const QRect actual = display(0)->geometry();
        if (std::string(c.name) == "move past the canvas's right edge")
            ASSERT_GT(expected.right(), setup->canvasWidth());
        if (c.exact)
            EXPECT_EQ(actual, expected);
        else
            expectNear(actual, expected, 1.0 / scale() + 1);
        // One drag, one undo step: the Undo key puts the whole drag back.
        dialog->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
        QTest::keySequence(dialog->qmlWidget(), QKeySequence::Undo);
        ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint() && fake.pending() == 0; }));
        settle();
        EXPECT_EQ(display(0)->geometry(), start) << "one drag, one undo step";
    }
}

// A number typed into a field of the selected display sets that part of
// its geometry and leaves the others.
TEST_F(PositionerTest, AFieldEditSetsTheGeometry)
{
    ASSERT_TRUE(showPositioner(1, 1));
    const QRect start(400, 200, 800, 500);
    struct Case
    {
        const char* field;
        int before;
        int value;
        QRect expected;
    };
    for (const Case& c : {Case{"positionX", 400, 300, QRect(300, 200, 800, 500)},
                          Case{"positionY", 200, 120, QRect(400, 120, 800, 500)},
                          Case{"positionW", 800, 640, QRect(400, 200, 640, 500)},
                          Case{"positionH", 500, 360, QRect(400, 200, 800, 360)}}) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(place(0, start));
        settle();
        QQuickItem* field = item(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("value").toInt(), c.before) << "the field shows the display's geometry";
        dialog->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
        click(view(), *field);
        ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
        QTest::keySequence(&view(), QKeySequence::SelectAll);
        QTest::keyClicks(&view(), QString::number(c.value));
        QTest::keyClick(&view(), Qt::Key_Return);
        settle();
        EXPECT_EQ(display(0)->geometry(), c.expected);
    }
}

// Two displays side by side: the left one's corner dragged into the right
// one makes them overlap, which enables the left one's soft edge on that
// side only; a click on the right one selects it in the list as well;
// Cancel puts both back and takes away a display added since, with no
// warning from the document.
TEST_F(PositionerTest, DisplaysDraggedToOverlapEnableTheirEdgeBlendingAndCancelPutsThemBack)
{
    ASSERT_TRUE(showPositioner(1, 2));
    const QRect left = display(0)->geometry();
    const QRect right = display(1)->geometry();
    ASSERT_FALSE(left.intersects(right));
    click(view(), *item("softEdge"));
    settle();
    EXPECT_FALSE(item("blendingRight")->isEnabled()) << "nothing overlaps yet";

    QQuickItem* corner = item("resizeDisplay0");
    ASSERT_NE(corner, nullptr);
    const QPointF from = centreOf(*corner);
    drag(view(), from, from + QPointF(100 * scale() + 2, 0));
    settle();
    ASSERT_GE(display(0)->geometry().right(), right.x() + 99);
    EXPECT_TRUE(display(0)->isOverlappedRight());
    EXPECT_TRUE(display(1)->isOverlappedLeft());
    EXPECT_TRUE(item("blendingRight")->isEnabled());
    EXPECT_TRUE(item("curveRight")->isEnabled());
    EXPECT_FALSE(item("blendingTop")->isEnabled());
    EXPECT_FALSE(item("blendingLeft")->isEnabled());

    QQuickItem* list = item("displays");
    EXPECT_EQ(list->property("currentIndex").toInt(), 0);
    // The right one's part that the left one does not cover.
    QQuickItem* other = item("positionedDisplay1");
    click(view(), *other, QPointF(other->width() * 3 / 4, other->height() / 2));
    settle();
    EXPECT_EQ(list->property("currentIndex").toInt(), 1);
    EXPECT_EQ(item("positionX")->property("value").toInt(), right.x()) << "the fields show the selected display";

    // A third display, which the Cancel takes away again.
    ASSERT_TRUE(grid(1, 3));
    settle();
    ASSERT_NE(item("positionedDisplay2"), nullptr);
    MessageCapture messages;
    dialog->reject();
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !setup->isApplyingBlueprint() && fake.pending() == 0; }));
    settle();
    EXPECT_EQ(display(0)->geometry(), left);
    EXPECT_EQ(display(1)->geometry(), right);
    EXPECT_FALSE(display(0)->isOverlappedRight());
    EXPECT_EQ(setup->displayList().size(), 2);
    EXPECT_EQ(messages.messages().filter(QStringLiteral("qml")).join(QStringLiteral("\n")).toStdString(), "");
}
