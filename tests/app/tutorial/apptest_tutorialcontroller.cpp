// The tutorial on a real main window: the shipped tutorial run from its
// first step to its last, each step completed by the event it waits for;
// the step dialog's place; the overlays' places; the welcome offer's
// don't-show-again choice and dim layer; what the dim layer and the overlays
// show over the canvas and the QML panel; refused and interrupted tutorials.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/windowcompositing.h"
#include "app/qml/leftpanel.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/settings.h"
#include "app/stats/ov_stats.h"
#include "app/tutorial/tutorialcontroller.h"
#include "app/tutorial/tutorialdialog.h"
#include "../layers/support_layersfixture.h"
#include "support/xstacking.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace OV2::test {
namespace {

using tutorial::Controller;

// What the screen shows in a rectangle of global coordinates.
QImage screenArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of `now` that are not `factor` times their colour in `before`
// (a channel off by more than 3), outside the global rectangles left out.
int offPixels(const QRect& area, const QImage& before, const QImage& now, double factor, const QVector<QRect>& leftOut)
{
    int off = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QRect& r) { return r.contains(area.topLeft() + QPoint(x, y)); }))
                continue;
            const QRgb b = before.pixel(x, y);
            const QRgb n = now.pixel(x, y);
            const auto near = [factor](int was, int is) { return std::abs(is - int(std::lround(was * factor))) <= 3; };
            if (!near(qRed(b), qRed(n)) || !near(qGreen(b), qGreen(n)) || !near(qBlue(b), qBlue(n)))
                ++off;
        }
    return off;
}

// The screen's pixels of an area of the window (global coordinates) once they are
// the picture Qt renders of the widget's window there: nothing of it is
// still on its way to the screen. Other windows' rectangles are left out.
bool settledScreen(QWidget* window, const QRect& area, const QVector<QRect>& leftOut, QImage& shown)
{
    return spinUntil([&] {
        const QImage drawn = window->grab(QRect(window->mapFromGlobal(area.topLeft()), area.size()))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        shown = screenArea(area);
        return offPixels(area, drawn, shown, 1.0, leftOut) == 0;
    });
}

class TutorialTest : public LayersTest
{
protected:
    void SetUp() override
    {
        setDialogChoiceInterceptor([this](const DialogChoiceParameters& p) {
            messages << p.text;
            return false;
        });
        LayersTest::SetUp();
        if (HasFatalFailure())
            return;
        currentSettings().setDontShowAgain(Settings::TutorialAtStartup, false);
        controller = Controller::instance();
        controller->setTutorialsFolder(Controller::defaultTutorialsFolder());
    }
    void TearDown() override
    {
        if (controller && controller->isRunning())
            controller->stopTutorial(false);
        LayersTest::TearDown();
        setDialogChoiceInterceptor({});
    }
    // Answers the next modal choice dialog of that object name.
    void answerDialog(const QString& name, std::function<void(OV_DialogChoice&)> answer)
    {
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, name, answer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<OV_DialogChoice*>(w); d && d->objectName() == name && d->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    answer(*d);
                    return;
                }
        });
        poll->start(20);
    }
    int step() const { return controller->currentStep(); }
    // The template project opened by the start.
    bool projectReady() const
    {
        SequenceManager* s = SequenceManager::instance();
        return !window->projectManager()->isLoading() && s->editedSequence() && !s->editedSequence()->groupContents().empty()
               && s->editedSequence()->isInitialized();
    }

    Controller* controller = nullptr;
    QStringList messages;
};

TEST_F(TutorialTest, TheShippedTutorialRunsFromItsFirstStepToItsLast)
{
    ASSERT_FALSE(controller->tutorialTitles().isEmpty());
    const QString title = controller->tutorialTitles().first();
    const tutorial::Tutorial* t = controller->tutorial(title);
    ASSERT_NE(t, nullptr);
    // Every widget feature it names resolves in the main window; every
    // other name is an item of the left panel's view.
    for (const tutorial::Step& s : t->steps)
        for (const tutorial::Step& item : s.substeps.isEmpty() ? QVector<tutorial::Step>{s} : s.substeps) {
            if (!item.position.relativeTo.isEmpty()) {
                EXPECT_TRUE(controller->hasFeature(item.position.relativeTo));
                EXPECT_NE(controller->feature(item.position.relativeTo), nullptr) << item.position.relativeTo.toStdString();
            }
            for (const tutorial::Highlight& h : item.highlights)
                if (controller->hasFeature(h.feature))
                    EXPECT_NE(controller->feature(h.feature), nullptr) << h.feature.toStdString();
                else
                    EXPECT_EQ(h.feature, QStringLiteral("AddGroup"));
        }

    controller->startTutorial(title);
    ASSERT_TRUE(controller->isRunning());
    ASSERT_TRUE(spinUntil([&] { return projectReady(); }));
    for (const tutorial::Step& s : t->steps)
        for (const tutorial::Step& item : s.substeps.isEmpty() ? QVector<tutorial::Step>{s} : s.substeps)
            if (!item.validation.isEmpty())
                EXPECT_TRUE(controller->hasValidationEvent(item.validation)) << item.validation.toStdString();
    ASSERT_TRUE(spinUntil([&] { return controller->dialog() && controller->dialog()->isVisible(); }));
    EXPECT_EQ(controller->dialog()->stepIndicatorLabel()->text(), QStringLiteral("1 of 5 steps"));

    // 1: Next.
    QTest::mouseClick(controller->dialog()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return step() == 1 && controller->dialog(); }));
    // 2: three shapes selected; only the event moves on.
    EXPECT_TRUE(controller->dialog()->nextButton()->isHidden());
    ASSERT_TRUE(spinUntil([&] { return controller->highlightWidgets().size() == 1; }));
    EXPECT_EQ(controller->highlightWidgets().front()->size(), QSize(50, 50));
    const quint32 g = groupIdAt(0);
    const MappingGeoObjectID a = addFace(g, -0.5f, 0.0f);
    const MappingGeoObjectID b = addFace(g, 0.0f, 0.0f);
    const MappingGeoObjectID c = addFace(g, 0.4f, 0.0f);
    select({a, b});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(step(), 1);
    MappingManager::instance()->setMappingGeoObjectSelected(mapId(), c, true);
    ASSERT_TRUE(spinUntil([&] { return step() == 2; }));
    EXPECT_TRUE(controller->highlightWidgets().empty());
    // 3: a second group.
    layers().addNewGroup();
    ASSERT_TRUE(spinUntil([&] { return step() == 3 && controller->currentSubstep() == 0 && controller->dialog(); }));
    EXPECT_EQ(controller->dialog()->stepIndicatorLabel()->text(), QStringLiteral("4 of 5 steps"));
    // 4: the Output menu opened, then its Windowed entry chosen.
    auto* output = window->findChild<QMenu*>(QStringLiteral("MainMenu/Output"));
    ASSERT_NE(output, nullptr);
    output->popup(window->mapToGlobal(QPoint(200, 30)));
    ASSERT_TRUE(spinUntil([&] { return controller->currentSubstep() == 1 && controller->dialog(); }));
    EXPECT_EQ(controller->dialog()->stepIndicatorLabel()->text(), QStringLiteral("4 of 5 steps"));
    QAction* windowed = window->findChild<QAction*>(QStringLiteral("actionOutputWindowed"));
    ASSERT_NE(windowed, nullptr);
    // The menu on screen, as a person sees it before choosing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(output, 30000));
    ASSERT_TRUE(windowed->isEnabled());
    ASSERT_TRUE(output->actions().contains(windowed));
    // Caught by a connection, not a QSignalSpy: the spy stores the action
    // pointer's type id in a QMetaType::Type, and this program's types take
    // ids past that enum's range (2047), which is undefined behaviour.
    QStringList chosen;
    const QMetaObject::Connection choosing =
        QObject::connect(output, &QMenu::triggered, [&chosen](QAction* action) { chosen << action->objectName(); });
    output->setActiveAction(windowed);
    QTest::keyClick(output, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !chosen.isEmpty(); }));
    QObject::disconnect(choosing);
    ASSERT_TRUE(spinUntil([&] { return step() == 4 && controller->dialog(); }))
        << "step " << step() << "." << controller->currentSubstep() << ", chose " << chosen.first().toStdString();
    // 5: Next finishes; the end screen waits for its button.
    bool endShown = false;
    answerDialog(QStringLiteral("tutorialEndScreen"), [&](OV_DialogChoice& d) {
        endShown = true;
        d.middleButtonWidget()->click();
    });
    QTest::mouseClick(controller->dialog()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return endShown && !controller->isRunning(); }, 60000));
    EXPECT_EQ(window->stats()->values().tutorialStep, QStringLiteral("6.0"));
    // The special title is not offered again at start-up.
    EXPECT_TRUE(currentSettings().dontShowAgain(Settings::TutorialAtStartup));
    // The output the tutorial opened is closed again at its end.
    EXPECT_TRUE(spinUntil([&] { return !windowed->isChecked(); }));
    EXPECT_TRUE(messages.join(QString()).contains(QStringLiteral("Find the <b>Tutorial</b>")));
    // It ends on a new empty project.
    EXPECT_TRUE(spinUntil([&] { return projectReady() && window->projectManager()->currentProjectPath().isEmpty(); }));
}

TEST_F(TutorialTest, StepDialogStaysInsideTheWindowAndFollowsIt)
{
    window->resize(1200, 800);
    ASSERT_TRUE(spinUntil([&] { return window->width() == 1200; }));
    controller->startTutorial(controller->tutorialTitles().first());
    ASSERT_TRUE(spinUntil([&] { return controller->dialog() && controller->dialog()->isVisible(); }));
    tutorial::Dialog* dialog = controller->dialog();
    EXPECT_EQ(dialog->width(), 245);
    // Left-aligned at the window's corner: 245 left of it, kept 20 inside.
    dialog->place(QPoint(-245, 0), window.get());
    const QRect frame = window->geometry();
    EXPECT_EQ(dialog->pos(), QPoint(frame.x() + 20, frame.y()));
    // Near the right edge; the window narrows: the dialog moves with it.
    dialog->place(QPoint(1100, 100), window.get());
    EXPECT_EQ(dialog->x(), frame.right() - 20 - dialog->width());
    window->resize(900, 800);
    ASSERT_TRUE(spinUntil([&] { return dialog->x() == window->geometry().right() - 20 - dialog->width(); }));
}

TEST_F(TutorialTest, ARoundHighlightIsCentredOnItsWidget)
{
    auto* button = new QPushButton(window.get());
    button->setGeometry(300, 200, 24, 24);
    button->show();
    tutorial::HighlightWidget overlay(button, QStringLiteral("round"), QPoint(0, 0));
    EXPECT_EQ(overlay.size(), QSize(50, 50));
    EXPECT_EQ(overlay.pos(), QPoint(300 - 13, 200 - 13));
    // It follows the widget, and forgets it when it goes.
    button->move(400, 250);
    EXPECT_EQ(overlay.pos(), QPoint(400 - 13, 250 - 13));
    tutorial::HighlightWidget arrow(button, QStringLiteral("arrow-down"), QPoint(7, 9));
    delete button;
    EXPECT_EQ(arrow.target(), nullptr);
    arrow.place();
    EXPECT_EQ(arrow.pos(), QPoint(7, 9));
}

// The pointing arrows come from the resources at their drawn sizes: a missing
// file would leave the highlight an empty frame.
TEST_F(TutorialTest, TheStepArrowsAreShippedAtTheirSizes)
{
    const struct
    {
        const char* path;
        QSize size;
    } arrows[] = {{":/icones/tutorial/arrow-left.png", {124, 64}},
                  {":/icones/tutorial/arrow-right.png", {124, 64}},
                  {":/icones/tutorial/arrow-up.png", {64, 124}},
                  {":/icones/tutorial/arrow-down.png", {64, 124}}};
    for (const auto& arrow : arrows)
        EXPECT_EQ(QPixmap(QLatin1String(arrow.path)).size(), arrow.size) << arrow.path;
}

TEST_F(TutorialTest, TheWelcomeOfferStoresDontShowAgainAndDimsTheWindowInPlace)
{
    bool checked = false;
    QRect dim;
    QSize picture;
    bool escaped = false;
    answerDialog(QStringLiteral("tutorialWelcomeOffer"), [&](OV_DialogChoice& d) {
        for (const QLabel* label : d.findChildren<QLabel*>())
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                picture = label->size();
        QWidget* layer = window->findChild<QWidget*>(QStringLiteral("tutorialDimLayer"));
        window->move(window->pos() + QPoint(15, 10));
        QCoreApplication::processEvents();
        if (layer)
            dim = layer->geometry();
        ASSERT_NE(d.dontShowAgainCheckBox(), nullptr);
        d.dontShowAgainCheckBox()->click();
        checked = d.dontShowAgainCheckBox()->isChecked();
        // Escape alone declines the offer.
        QPointer<OV_DialogChoice> offer(&d);
        QTest::keyClick(&d, Qt::Key_Escape);
        escaped = spinUntil([&] { return !offer || !offer->isVisible(); });
        if (offer && offer->isVisible())
            offer->reject();
    });
    controller->offerTutorialAtStartup();
    EXPECT_TRUE(escaped) << "Escape left the offer open";
    EXPECT_EQ(picture, QSize(200, 116)) << "the offer shows no picture";
    EXPECT_TRUE(checked);
    EXPECT_EQ(dim, QRect(QPoint(0, 0), window->size()));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("tutorialDimLayer")), nullptr);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(currentSettings().dontShowAgain(Settings::TutorialAtStartup));
    EXPECT_TRUE(messages.join(QString()).contains(QStringLiteral("Find the <b>Tutorial</b>")));
}

// Without a window manager: the offer comes up above the window it dims with
// the keys, and comes back there when the window is raised and activated
// under it (as when the main window's start ends, or a box over it closes).
TEST_F(TutorialTest, TheWelcomeOfferStaysAboveTheMainWindowWithTheKeyboard)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the stacking of windows is read from an X server";
    bool first = false;
    bool back = false;
    answerDialog(QStringLiteral("tutorialWelcomeOffer"), [&](OV_DialogChoice& d) {
        auto onTop = [&] {
            return isStackedAbove(d.winId(), window->winId()) && QGuiApplication::focusWindow() == d.windowHandle();
        };
        first = spinUntil(onTop);
        window->raise();
        window->activateWindow();
        back = spinUntil(onTop);
        d.reject();
    });
    controller->offerTutorialAtStartup();
    EXPECT_TRUE(first) << "the offer did not come up above the main window with the keyboard";
    EXPECT_TRUE(back) << "the offer stayed under the raised main window";
}

// The dim layer and the overlays are translucent children of the main
// window laid over its canvas (a native window of its own) and QML panel,
// whose pictures Qt composes under the window's widgets: on screen the canvas and the panel show dimmed under
// the layer and unchanged inside an overlay's frame, as plain widgets do,
// never black. With nothing composing the windows, then under the real
// xcompmgr.
TEST_F(TutorialTest, TheCanvasAndTheQmlPanelShowUnderTheDimLayerAndTheOverlays)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the screen's pixels are read from an X server";
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    ASSERT_FALSE(program.isEmpty()) << "xcompmgr is not installed (tools/apt-packages.txt)";
    const struct
    {
        const char* name;
        QWidget* widget;
    } areas[] = {{"canvas", window->canvas()}, {"QML panel", window->leftPanel()}};
    for (const auto& a : areas)
        ASSERT_NE(a.widget, nullptr) << a.name;
    // Clear of the widget's edges, where an overlay draws its frame.
    const auto inside = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).adjusted(6, 6, -6, -6); };
    // Round a dialog: its shadow where windows compose.
    const auto around = [](const QWidget* d) { return d->frameGeometry().adjusted(-40, -40, 40, 40); };
    const double dimmed = 1.0 - 153.0 / 255.0;
    QRect stepShown;
    QProcess compositor;
    for (const bool composed : {false, true}) {
        SCOPED_TRACE(composed ? "under a compositing manager" : "nothing composing");
        if (composed) {
            compositor.start(program, QStringList());
            ASSERT_TRUE(compositor.waitForStarted());
            ASSERT_TRUE(spinUntil([] { return windowsCompose(); }));
        }
        ASSERT_EQ(windowsCompose(), composed);

        // The welcome offer: everything but the offer dimmed evenly.
        std::vector<QImage> before(std::size(areas));
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_TRUE(settledScreen(window.get(), inside(areas[i].widget), {stepShown}, before[i])) << areas[i].name;
        std::vector<int> off(before.size(), -1);
        answerDialog(QStringLiteral("tutorialWelcomeOffer"), [&](OV_DialogChoice& d) {
            // The step dialog of the pass before may still show in `before`.
            const QVector<QRect> leftOut{around(&d), stepShown};
            for (size_t i = 0; i < before.size(); ++i) {
                const QRect area = inside(areas[i].widget);
                spinUntil([&] { return (off[i] = offPixels(area, before[i], screenArea(area), dimmed, leftOut)) == 0; });
            }
            d.reject();
        });
        controller->offerTutorialAtStartup();
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(off[i], 0) << areas[i].name << ": pixels not dimmed, of " << before[i].width() * before[i].height();

        // A step shows: an overlay framing each widget leaves it as it was.
        controller->startTutorial(controller->tutorialTitles().first());
        ASSERT_TRUE(spinUntil([&] { return projectReady() && controller->dialog() && controller->dialog()->isVisible(); }));
        // The canvas's "edited sequence" sticker leaves once the opened
        // project's sequence shows: a change of the canvas of its own.
        ASSERT_TRUE(spinUntil([&] { return !window->canvas()->stickerBar()->isVisible(); }));
        stepShown = around(controller->dialog());
        for (const auto& a : areas) {
            const QRect area = inside(a.widget);
            QImage was;
            ASSERT_TRUE(settledScreen(window.get(), area, {stepShown}, was)) << a.name;
            tutorial::HighlightWidget overlay(a.widget, QStringLiteral("bounding-box"), QPoint(0, 0));
            const QRect edge(a.widget->mapToGlobal(QPoint(0, a.widget->height() / 2)), QSize(1, 1));
            EXPECT_TRUE(spinUntil([&] { return screenArea(edge).pixelColor(0, 0) == QColor(0x00, 0x99, 0xff); }))
                << a.name << ": the overlay's frame never showed";
            int off = -1;
            spinUntil([&] { return (off = offPixels(area, was, screenArea(area), 1.0, {stepShown})) == 0; });
            EXPECT_EQ(off, 0) << a.name << ": pixels changed inside the overlay, of " << area.width() * area.height();
        }
        controller->stopTutorial(false);
        ASSERT_TRUE(spinUntil([&] { return controller->dialog() == nullptr && projectReady(); }));
    }
    compositor.terminate();
    EXPECT_TRUE(compositor.waitForFinished());
}

TEST_F(TutorialTest, ATutorialWithoutStepsIsRefusedAndAProjectChangeEndsARunningOne)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("empty.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<t><title>Empty</title><subtitle>s</subtitle><templateProject>none</templateProject>"
               "<endTitle>e</endTitle><endSubtitle>f</endSubtitle></t>");
    file.close();
    controller->setTutorialsFolder(dir.path());
    messages.clear();
    controller->startTutorial(QStringLiteral("Empty"));
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(controller->dialog(), nullptr);
    EXPECT_TRUE(messages.join(QString()).contains(QStringLiteral("has no steps")));

    controller->setTutorialsFolder(Controller::defaultTutorialsFolder());
    controller->startTutorial(controller->tutorialTitles().first());
    ASSERT_TRUE(controller->isRunning());
    ASSERT_TRUE(spinUntil([&] { return projectReady(); }));
    messages.clear();
    window->projectManager()->newProject(false);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(spinUntil([&] { return controller->dialog() == nullptr; }));
    EXPECT_TRUE(messages.join(QString()).contains(QStringLiteral("Find the <b>Tutorial</b>")));
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
