// The main window's output set-up: made once GL runs, opened from the
// "Output" menu, its display opens full screen on the screen Qt reports.
// On the one screen of the display, a fullscreen output answers its keys
// typed on the X server (XTEST through xdotool, or Qt's own key events to
// the window that has the focus where xdotool is missing) and gives the
// main window back, and the open set-up stays above it. An output the
// program opens by itself there is a window beside the main window.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/qmlregistration.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/media/mediacontroller.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupdialog.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/ov_mainmenu.h"
#include "app/startup.h"
#include "app/support_mainwindowfixture.h"
#include "app/tutorial/tutorialcontroller.h"
#include "app/tutorial/tutorialdialog.h"
#include "src/core/base/gldriverpin.h"
#include "src/core/base/glutils.h"
#include "src/core/glmanager.h"
#include "src/interface/glprojectionwindowbackend.h"
#include "src/interface/projectionmanager.h"
#include "src/interface/projectionwindow.h"
#include "src/interface/projectionwindowbase.h"
#include "support/quickitems.h"
#include "support/realclick.h"
#include "support/xstacking.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QExposeEvent>
#include <QMenu>
#include <QOpenGLContext>
#include <QGuiApplication>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>


using namespace OV2;
using namespace OV2::test;

namespace {

// The Output menu's "Setup...".
QAction* setupAction(const MainWindow& window)
{
    return window.mainMenu()->action(QStringLiteral("actionOutputSetup"));
}

// The set-up opened from the Output menu and active, its one display ready
// to go to the main window's screen.
struct OpenSetUp
{
    OutputSetupBackend* setup = nullptr;
    OutputSetupDialog* dialog = nullptr;
    OutputDisplayBackend* display = nullptr;
    QString key; // the main window's screen
    QScreen* screen = nullptr;
};

class OutputsInMainWindow : public StartedMainWindowTest
{
protected:
    void openSetUpForTheWindowsScreen(OpenSetUp& open)
    {
        ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
        open.setup = OutputSetupBackend::instance();
        ASSERT_TRUE(spinUntil([&] { return setupAction(*window)->isEnabled(); }));
        setupAction(*window)->trigger();
        ASSERT_TRUE(
            spinUntil([&] { return window->outputSetupDialog() && window->outputSetupDialog()->isVisible(); }));
        open.dialog = window->outputSetupDialog();
        open.dialog->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return open.dialog->isActiveWindow(); }));
        ASSERT_EQ(open.setup->displays().size(), 1);
        open.display = open.setup->displayList().first();
        ASSERT_TRUE(spinUntil([&] { return open.display->isValid() && open.setup->hasMainBackup(); }));
        open.key = open.setup->screenEntries().first().first;
        open.screen = open.setup->screenForUniqueName(open.key);
        ASSERT_EQ(open.screen, window->screen());
    }
};

// Types a key as the operator does: to the window that has the X server's
// keyboard focus.
void typeKey(Qt::Key key)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!xdotool.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QString name = key == Qt::Key_Escape ? QStringLiteral("Escape") : QStringLiteral("F11");
        ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), name}), 0);
        return;
    }
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr) << "no window has the keyboard";
    QTest::keyClick(focused, key);
}

QWindow* outputWindow(ProjectionManager* manager, ProjectionID id)
{
    auto* window = dynamic_cast<ProjectionWindow*>(manager->projectionWindow(id));
    return window ? window->glBackend() : nullptr;
}

bool hasKeyboard(QWindow* window)
{
    return window && QGuiApplication::focusWindow() == window;
}

bool isAbove(QWidget* upper, QWindow* lower) { return isStackedAbove(upper->winId(), lower->winId()); }

} // namespace

// The set-up counts its edits in the window's project, and going back to a
// backup taken while the project was unmodified gives the project its
// unmodified state back.
TEST_F(OutputsInMainWindow, TheSetUpMarksAndRestoresTheWindowsProjectsModifiedState)
{
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ProjectManager* projects = window->projectManager();
    ASSERT_TRUE(spinUntil([&] { return !projects->isLoading(); }));
    projects->setUnmodified();
    setup->markProjectModified();
    EXPECT_TRUE(spinUntil([&] { return projects->isModified(); }));

    projects->setUnmodified();
    ASSERT_FALSE(setup->hasMainBackup());
    setup->saveCurrentStateAsMainBackup();
    ASSERT_TRUE(spinUntil([&] { return setup->hasMainBackup(); }));
    projects->setModified(true);
    setup->restoreFromMainBackupState();
    EXPECT_TRUE(spinUntil([&] { return !projects->isModified(); }));
}

TEST_F(OutputsInMainWindow, SetUpOpensItsDisplayOnTheScreen)
{
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ASSERT_NE(window->mainMenu(), nullptr);
    EXPECT_EQ(setup->screenEntries().size(), QGuiApplication::screens().size());

    ASSERT_TRUE(spinUntil([&] { return setupAction(*window)->isEnabled(); }));
    setupAction(*window)->trigger();
    ASSERT_TRUE(spinUntil([&] { return window->outputSetupDialog() && window->outputSetupDialog()->isVisible(); }));
    OutputSetupDialog* dialog = window->outputSetupDialog();
    ASSERT_NE(dialog->view()->rootObject(), nullptr);
    EXPECT_TRUE(dialog->view()->errors().isEmpty());
    ASSERT_EQ(setup->displays().size(), 1);
    OutputDisplayBackend* display = setup->displayList().first();
    ProjectionManager* manager = window->projectionManager();
    ASSERT_TRUE(manager->hasProjection(ProjectionID(display->projectionID())));
    ASSERT_TRUE(spinUntil([&] { return display->isValid(); }));

    ASSERT_TRUE(spinUntil([&] { return setup->hasMainBackup(); }));
    const QString key = setup->screenEntries().first().first;
    bool set = false;
    display->setDestination(Destination(Destination::normalType, key, true), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set; }));
    ProjectionWindowBase* output = manager->projectionWindow(ProjectionID(display->projectionID()));
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(spinUntil([&] { return output->isFullscreen(); }));
    EXPECT_TRUE(manager->hasFullscreenProjectionOnScreen(setup->screenForUniqueName(key)));

    // Cancel puts the backup back: the display is off screen again, with a
    // projection of its own.
    ASSERT_TRUE(setup->isDirty());
    dialog->rejectDialog();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !setup->isApplyingBlueprint() && !setup->isDirty();
    }));
    display = setup->displayList().value(0);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->destination(), Destination::noDisplay());
    EXPECT_TRUE(manager->hasProjection(ProjectionID(display->projectionID())));
    EXPECT_FALSE(manager->hasFullscreenProjectionOnScreen(setup->screenForUniqueName(key)));
}

TEST_F(OutputsInMainWindow, AScreenOfTheFullscreenMenuShowsTheSingleOutputThereAndAgainClosesIt)
{
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ProjectionManager* manager = window->projectionManager();
    QMenu* fullscreen = window->mainMenu()->menu(OV_MainMenu::Fullscreen);
    ASSERT_NE(fullscreen, nullptr);
    emit fullscreen->aboutToShow();
    ASSERT_EQ(fullscreen->actions().size(), QGuiApplication::screens().size()) << "one entry per screen";
    QAction* entry = fullscreen->actions().first();
    ASSERT_TRUE(entry->isEnabled());
    EXPECT_FALSE(entry->isChecked());
    QScreen* screen = setup->screenForUniqueName(setup->screenEntries().first().first);
    ASSERT_NE(screen, nullptr);

    entry->trigger();
    ASSERT_TRUE(spinUntil([&] { return manager->isSingleOutputFullscreenOnScreen(screen); }));
    emit fullscreen->aboutToShow();
    entry = fullscreen->actions().first();
    EXPECT_TRUE(entry->isChecked()) << "the menu shows where the output is";

    entry->trigger();
    EXPECT_TRUE(spinUntil([&] { return !manager->isSingleOutputFullscreenOnScreen(screen); }));
    EXPECT_FALSE(manager->hasFullscreenProjectionOnScreen(screen));
}

// The single output full screen over the main window: it has the keyboard,
// F11 turns it into a window and back, Escape closes it, and the main
// window, minimised while covered, comes back with the keyboard.
TEST_F(OutputsInMainWindow, AFullscreenOutputOverTheMainWindowAnswersItsKeysAndGivesTheWindowBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    window->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow() && OutputSetupBackend::exists(); }));
    ProjectionManager* manager = window->projectionManager();
    QScreen* screen = window->screen();
    QMenu* fullscreen = window->mainMenu()->menu(OV_MainMenu::Fullscreen);
    emit fullscreen->aboutToShow();
    ASSERT_FALSE(fullscreen->actions().isEmpty());
    fullscreen->actions().first()->trigger();
    ASSERT_TRUE(spinUntil([&] { return manager->isSingleOutputFullscreenOnScreen(screen); }));
    const ProjectionID id = manager->singleOutputId();
    EXPECT_TRUE(spinUntil([&] { return hasKeyboard(outputWindow(manager, id)); }))
        << "the output covering the screen takes the keyboard";
    EXPECT_TRUE(window->isMinimized());

    typeKey(Qt::Key_F11);
    ASSERT_TRUE(spinUntil([&] { return manager->isSingleOutputWindowed(); }));
    EXPECT_TRUE(spinUntil([&] { return !window->isMinimized(); })) << "a window leaves the main window uncovered";
    EXPECT_TRUE(spinUntil([&] { return hasKeyboard(outputWindow(manager, id)); }));
    typeKey(Qt::Key_F11);
    ASSERT_TRUE(spinUntil([&] { return manager->isSingleOutputFullscreenOnScreen(screen); }));
    ASSERT_TRUE(spinUntil([&] { return hasKeyboard(outputWindow(manager, id)); }));

    typeKey(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !manager->hasVisibleProjection(); }));
    EXPECT_TRUE(spinUntil([&] { return !window->isMinimized() && window->isActiveWindow(); }))
        << "the main window is back with the keyboard";
}

// With the set-up open, a display sent full screen to the main window's
// screen leaves the set-up above it with the keyboard, and the set-up
// closes it again.
TEST_F(OutputsInMainWindow, TheOpenSetUpStaysAboveItsFullscreenDisplayAndClosesIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    OpenSetUp open;
    ASSERT_NO_FATAL_FAILURE(openSetUpForTheWindowsScreen(open));
    OutputSetupDialog* dialog = open.dialog;
    OutputDisplayBackend* display = open.display;
    const QString key = open.key;
    QScreen* screen = open.screen;
    ProjectionManager* manager = window->projectionManager();

    bool set = false;
    display->setDestination(Destination(Destination::normalType, key, true), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && manager->hasFullscreenProjectionOnScreen(screen); }));
    QWindow* output = outputWindow(manager, ProjectionID(display->projectionID()));
    ASSERT_NE(output, nullptr);
    // Mapped last, the output starts on top; it raises itself a moment
    // later, and the set-up comes back above it then.
    EXPECT_TRUE(spinUntil([&] { return isAbove(dialog, output) && dialog->isActiveWindow(); }))
        << "the set-up stays in front of the output, with the keyboard";
    EXPECT_FALSE(window->isMinimized()) << "minimising would take the set-up with the window";

    set = false;
    display->setDestination(Destination::noDisplay(), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && !manager->hasFullscreenProjectionOnScreen(screen); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
    dialog->rejectDialog();
}

namespace {

// Holds back the expose events of the program's output windows until let
// go: a loaded machine may deliver an output's first expose only after the
// output has raised itself.
class HeldOutputExposes : public QObject
{
public:
    HeldOutputExposes() { qApp->installEventFilter(this); }
    ~HeldOutputExposes() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_holding || event->type() != QEvent::Expose || !dynamic_cast<GLProjectionWindowBackend*>(watched))
            return false;
        ++m_held;
        return true;
    }
    int held() const { return m_held; }
    // Lets later exposes through and delivers one of the window's whole
    // area, as the X server's was.
    void letGo(QWindow* window)
    {
        m_holding = false;
        QExposeEvent expose(QRegion(QRect(QPoint(), window->size())));
        QCoreApplication::sendEvent(window, &expose);
    }

private:
    bool m_holding = true;
    int m_held = 0;
};

// Counts the X server's property notes about one window as the program
// receives them, each stamped with the server's time.
class PropertyNotes : public QAbstractNativeEventFilter
{
public:
    explicit PropertyNotes(WId window) : m_window(window) { qApp->installNativeEventFilter(this); }
    ~PropertyNotes() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == xcb_window_t(m_window))
            ++m_count;
        return false;
    }
    int count() const { return m_count; }

private:
    WId m_window;
    int m_count = 0;
};

} // namespace

// The output's first expose, which gives it the keyboard, may come after
// it raised itself and brought the set-up above it: the set-up comes back
// above it then too, with the keyboard.
TEST_F(OutputsInMainWindow, TheOpenSetUpKeepsTheKeyboardWhenItsDisplayIsExposedAfterItRose)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    OpenSetUp open;
    ASSERT_NO_FATAL_FAILURE(openSetUpForTheWindowsScreen(open));
    OutputSetupDialog* dialog = open.dialog;
    OutputDisplayBackend* display = open.display;
    const QString key = open.key;
    QScreen* screen = open.screen;
    ProjectionManager* manager = window->projectionManager();
    // Under the main window, the set-up comes above the output only when
    // the output raises itself.
    dialog->lower();
    ASSERT_TRUE(spinUntil([&] { return isStackedAbove(window->winId(), dialog->winId()); }));

    HeldOutputExposes exposes;
    bool set = false;
    display->setDestination(Destination(Destination::normalType, key, true), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && manager->hasFullscreenProjectionOnScreen(screen); }));
    QWindow* output = outputWindow(manager, ProjectionID(display->projectionID()));
    ASSERT_NE(output, nullptr);
    // Mapped, its expose held back, the output raises itself and the set-up
    // comes above it, keeping the keyboard.
    ASSERT_TRUE(spinUntil([&] {
        return exposes.held() > 0 && isAbove(dialog, output) && xInputFocus() == dialog->winId();
    }));
    // The program asks for the keyboard with the time of the last X event
    // it received, and the server ignores a request older than the last
    // change of focus: a property note, received after that change, brings
    // the program's time up to date.
    {
        PropertyNotes notes(output->winId());
        output->setTitle(QStringLiteral("Output"));
        ASSERT_TRUE(spinUntil([&] { return notes.count() > 0; }));
    }
    // The expose: the output asks the X server for the keyboard (a round
    // trip that has the server done with it when the call returns).
    exposes.letGo(output);
    EXPECT_TRUE(spinUntil([&] {
        return xInputFocus() == dialog->winId() && dialog->isActiveWindow() && isAbove(dialog, output);
    })) << "the set-up stays in front of the output, with the keyboard";

    set = false;
    display->setDestination(Destination::noDisplay(), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && !manager->hasFullscreenProjectionOnScreen(screen); }));
    dialog->rejectDialog();
}

namespace {

// The mean brightness of an area of a window as the X server shows it.
double brightness(QWindow* window, const QRect& area)
{
    const QImage shot = window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
    if (shot.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            sum += qGray(shot.pixel(x, y));
    return sum / double(shot.width() * shot.height());
}

double topLeftBrightness(QWindow* window)
{
    return brightness(window, QRect(0, 0, 200, 150));
}

// Opens the set-up from the Output menu; null when it did not show.
OutputSetupDialog* openSetup(MainWindow& window)
{
    if (!spinUntil([&] { return setupAction(window)->isEnabled(); }))
        return nullptr;
    setupAction(window)->trigger();
    if (!spinUntil([&] { return window.outputSetupDialog() && window.outputSetupDialog()->isVisible(); }))
        return nullptr;
    return window.outputSetupDialog();
}

void clickItem(QQuickWidget* view, const QQuickItem& item)
{
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint());
}

} // namespace

// The top-left corner dragged on the set-up's warping preview pulls the
// picture of a real output away from its top-left area, which goes dark;
// Cancel brings it back.
TEST_F(OutputsInMainWindow, ACornerDraggedInTheSetUpWarpsTheOutputsPicture)
{
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ProjectionManager* manager = window->projectionManager();
    OutputSetupDialog* dialog = openSetup(*window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(setup->displays().size(), 1);
    OutputDisplayBackend* display = setup->displayList().first();
    ASSERT_TRUE(spinUntil([&] { return display->isValid() && setup->hasMainBackup(); }));
    const QString key = setup->screenEntries().first().first;
    bool set = false;
    display->setDestination(Destination(Destination::normalType, key, true), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && manager->hasFullscreenProjectionOnScreen(setup->screenForUniqueName(key)); }));
    setup->toggleShowTestCard(true);
    QWindow* output = outputWindow(manager, ProjectionID(display->projectionID()));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(spinUntil([&] { return topLeftBrightness(output) > 40; })) << "the test card fills the output";

    QQuickItem* root = dialog->view()->rootObject();
    QQuickItem* perspective = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (perspective = findItem(root, QStringLiteral("perspectiveWarping"))) != nullptr; }));
    QQuickWidget* view = dialog->view();
    clickItem(view, *perspective);
    QQuickItem* corner = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (corner = findItem(root, QStringLiteral("warpHandle0"))) != nullptr; }));
    const glm::vec2 entryCorner = setup->toBlueprint().displays.at(0).cornerHandles[0];
    const QPoint from = corner->mapToScene(QPointF(corner->width() / 2, corner->height() / 2)).toPoint();
    const qreal scale = findItem(root, QStringLiteral("warpingPreview"))->width() / display->geometry().width();
    const QPoint to = from + QPoint(int(500 * scale), int(400 * scale));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (to - from) * step / 8;
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(spinUntil([&] { return topLeftBrightness(output) >= 0 && topLeftBrightness(output) < 5; }))
        << "the warped picture leaves the corner dark: " << topLeftBrightness(output);

    dialog->reject();
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !setup->isApplyingBlueprint() && !setup->isDirty();
    }));
    EXPECT_FALSE(manager->hasFullscreenProjectionOnScreen(setup->screenForUniqueName(key)));
    const glm::vec2 restored = setup->toBlueprint().displays.at(0).cornerHandles[0];
    EXPECT_NEAR(restored.x, entryCorner.x, 1e-4);
    EXPECT_NEAR(restored.y, entryCorner.y, 1e-4);
}

// Two displays side by side, the left one shown on the screen and the
// right one reaching 100 pixels into it: its soft edge switched on in the
// set-up dims its overlap on the output and leaves the rest as it was.
TEST_F(OutputsInMainWindow, ASoftEdgeSwitchedOnInTheSetUpDimsTheOutputsOverlap)
{
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ProjectionManager* manager = window->projectionManager();
    OutputSetupDialog* dialog = openSetup(*window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(spinUntil([&] { return setup->hasMainBackup() && setup->displays().size() == 1; }));
    bool set = false;
    setup->setScreenColumns(2, [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && setup->displays().size() == 2; }));
    // The left display on the screen (it takes the screen's size), then
    // the right one moved 100 pixels over it.
    OutputDisplayBackend* left = setup->displayList().at(0);
    const QString key = setup->screenEntries().first().first;
    set = false;
    left->setDestination(Destination(Destination::normalType, key, true), [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && manager->hasFullscreenProjectionOnScreen(setup->screenForUniqueName(key)); }));
    OutputDisplayBackend* other = setup->displayList().at(1);
    const QRect leftRect = left->geometry();
    set = false;
    other->setGeometry(QRect(leftRect.right() + 1 - 100, leftRect.y(), other->geometry().width(), leftRect.height()),
                       [&] { set = true; });
    ASSERT_TRUE(spinUntil([&] { return set && left->isOverlappedRight() && left->isValid(); }));
    ASSERT_EQ(left->overlapPixelMap().value(QStringLiteral("right")).toInt(), 100);
    setup->toggleShowTestCard(true);
    QWindow* output = outputWindow(manager, ProjectionID(left->projectionID()));
    ASSERT_NE(output, nullptr);
    // Above and beside the set-up, inside the overlap and well away from it.
    const QRect overlap(output->width() - 50, 10, 40, 140);
    const QRect inside(10, 10, 40, 140);
    ASSERT_TRUE(spinUntil([&] { return brightness(output, overlap) > 40 && brightness(output, inside) > 40; }));
    const double overlapBefore = brightness(output, overlap);
    const double insideBefore = brightness(output, inside);

    QQuickItem* root = dialog->view()->rootObject();
    QQuickItem* softEdge = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (softEdge = findItem(root, QStringLiteral("softEdge"))) != nullptr; }));
    clickItem(dialog->view(), *softEdge);
    // The display reads the switch back at once, though the output's frame
    // takes it later, so the switch stays on.
    EXPECT_TRUE(left->isSoftEdgeToggled());
    ASSERT_TRUE(spinUntil([&] { return left->isSoftEdgeToggled(); }));
    EXPECT_TRUE(softEdge->property("checked").toBool());
    EXPECT_TRUE(spinUntil([&] { return brightness(output, overlap) < 0.75 * overlapBefore; }))
        << "the overlap's ramp: " << brightness(output, overlap) << " of " << overlapBefore;
    EXPECT_NEAR(brightness(output, inside), insideBefore, 0.1 * insideBefore);
    // And off again with a second click.
    clickItem(dialog->view(), *softEdge);
    EXPECT_FALSE(left->isSoftEdgeToggled());
    EXPECT_FALSE(softEdge->property("checked").toBool());
    EXPECT_TRUE(spinUntil([&] { return brightness(output, overlap) > 0.9 * overlapBefore; }))
        << "the overlap without its ramp: " << brightness(output, overlap) << " of " << overlapBefore;

    dialog->reject();
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !setup->isApplyingBlueprint() && !setup->isDirty();
    }));
    EXPECT_EQ(setup->displays().size(), 1);
}

namespace {

// Keys typed on the X server to a window: it takes the X keyboard focus
// first, as a click would give it under a window manager.
bool typeKeysTo(QWindow* target, const QString& keys)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString id = QString::number(target->winId());
    return QProcess::execute(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}) == 0
           && QProcess::execute(xdotool, {QStringLiteral("key"), keys}) == 0;
}

// The shipped tutorial's template with a set-up of one display on the
// screen of that unique name.
bool writeProjectWithDisplayOn(const QString& screenKey, const QString& path)
{
    QFile source(tutorial::Controller::defaultTutorialsFolder() + QStringLiteral("/first-steps.ov"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(source.readAll());
    const QString noDisplay = QStringLiteral("<screenRows>0</screenRows>\n      <screenColumns>0</screenColumns>");
    if (!text.contains(noDisplay))
        return false;
    text.replace(noDisplay, QStringLiteral(
        "<screenRows>1</screenRows><screenColumns>1</screenColumns>"
        "<outputDisplayBackend><projectionID>1</projectionID><geometry>0;0;1920;1080</geometry><name>Wall</name>"
        "<destinationType>0</destinationType><destinationUniqueName>%1</destinationUniqueName>"
        "<warpingColumnsNumber>4</warpingColumnsNumber><warpingRowsNumber>4</warpingRowsNumber>"
        "<softEdgeToggled>false</softEdgeToggled><overlappingAlongDirs>0;0;0;0</overlappingAlongDirs>"
        "<blendingEnabledAlongDirs><top>true</top><bottom>true</bottom><left>true</left><right>true</right>"
        "</blendingEnabledAlongDirs><blendingCurvesAlongDirs>0;0;0;0</blendingCurvesAlongDirs>"
        "<orientationAngle>0</orientationAngle><testGridColor>#000000</testGridColor>"
        "<gammaCorrection>0</gammaCorrection><cornerHandles>-1;1;1;1;1;-1;-1;-1</cornerHandles>"
        "<warpingHandles></warpingHandles></outputDisplayBackend>").arg(screenKey.toHtmlEscaped()));
    QFile target(path);
    return target.open(QIODevice::WriteOnly) && target.write(text.toUtf8()) > 0;
}

} // namespace

// An output the program opens by itself on the main window's screen (a
// project whose set-up names that screen; the tutorial started after the
// set-up sent a display there) is a centred window beside the main window,
// which stays mapped, uncovered and with the keyboard, under the windows
// above it. F11 typed on the output takes it full screen over the window.
TEST_F(OutputsInMainWindow, AnOutputOpenedByItselfOnTheMainWindowsScreenLeavesTheWindowReachable)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs the X11 platform and xdotool";
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ProjectionManager* manager = window->projectionManager();
    QScreen* screen = window->screen();
    ASSERT_FALSE(setup->screenEntries().isEmpty());
    const QString key = setup->screenEntries().first().first;
    ASSERT_EQ(setup->screenForUniqueName(key), screen);
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("gala.ov"));
    ASSERT_TRUE(writeProjectWithDisplayOn(key, project));
    tutorial::Controller* tutorials = tutorial::Controller::instance();
    tutorials->setTutorialsFolder(tutorial::Controller::defaultTutorialsFolder());

    // Each opening, and when it has finished.
    bool loaded = false;
    const std::vector<std::pair<const char*, std::function<void()>>> openings = {
        {"a project whose set-up names the screen",
         [&] { window->projectManager()->openProject(project, [&] { loaded = true; }); }},
        {"the tutorial started after the set-up sent a display there", [&] {
             OutputDisplayBackend* display = setup->displayList().value(0);
             ASSERT_NE(display, nullptr);
             bool set = false;
             display->setDestination(Destination::noDisplay(), [&] { set = true; });
             ASSERT_TRUE(spinUntil([&] { return set; }));
             set = false;
             display->setDestination(Destination(Destination::normalType, key, true), [&] { set = true; });
             ASSERT_TRUE(spinUntil([&] { return set && manager->hasFullscreenProjectionOnScreen(screen); }));
             window->projectManager()->setUnmodified();
             tutorials->startTutorial(tutorials->tutorialTitles().value(0));
             ASSERT_TRUE(spinUntil([&] {
                 return tutorials->dialog() && tutorials->dialog()->isVisible() && !window->projectManager()->isLoading();
             }));
             loaded = true;
         }},
    };
    for (const auto& [what, open] : openings) {
        SCOPED_TRACE(what);
        window->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow() && !window->isMinimized(); }));
        loaded = false;
        open();
        ASSERT_FALSE(HasFatalFailure());
        ProjectionWindow* output = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            OutputDisplayBackend* display = setup->displayList().value(0);
            output = loaded && display && !setup->isApplyingBlueprint()
                         ? dynamic_cast<ProjectionWindow*>(manager->projectionWindow(ProjectionID(display->projectionID())))
                         : nullptr;
            return output && output->isOutputVisible() && output->glBackend()->isExposed();
        }));
        QWindow* shown = output->glBackend();
        const ProjectionID id = output->projectionId();
        EXPECT_FALSE(output->isFullscreen());
        EXPECT_EQ(xPlacement(shown->winId()).geometry, ProjectionWindowBase::centredHalfOf(screen->geometry()));
        EXPECT_TRUE(xPlacement(window->winId()).viewable);
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(spinUntil([&] { return window->isActiveWindow(); })) << "the main window keeps the keyboard";
        EXPECT_EQ(xInputFocus(), window->winId());
        if (tutorials->isRunning())
            EXPECT_TRUE(isAbove(tutorials->dialog(), shown)) << "the tutorial's step stays above the output";

        // The window is replaced by a fullscreen one under the same id.
        ASSERT_TRUE(typeKeysTo(shown, QStringLiteral("F11")));
        ASSERT_TRUE(spinUntil([&] { return manager->hasFullscreenProjectionOnScreen(screen); }));
        QWindow* full = outputWindow(manager, id);
        ASSERT_NE(full, nullptr);
        EXPECT_TRUE(spinUntil([&] { return xPlacement(full->winId()).geometry == screen->geometry(); }));
        if (tutorials->isRunning())
            EXPECT_TRUE(spinUntil([&] { return isAbove(tutorials->dialog(), full); })) << "the step comes above it";
        else
            EXPECT_TRUE(spinUntil([&] { return window->isMinimized(); })) << "full screen at the operator's F11";
        ASSERT_TRUE(typeKeysTo(full, QStringLiteral("Escape")));
        ASSERT_TRUE(spinUntil([&] { return !manager->hasVisibleProjection() && !window->isMinimized(); }));
    }
    tutorials->stopTutorial(false);
}

// With no window manager to keep them in front, the windows that must be
// answered stay above an open output: a modal dialog opened over the output
// once the output raises itself again, and the program's message box (a
// shader's compile error) when the output opens after it.
TEST_F(OutputsInMainWindow, TheWindowsToAnswerStayAboveAnOpenOutput)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    ProjectionManager* manager = window->projectionManager();
    QAction* windowed = window->mainMenu()->action(QStringLiteral("actionOutputWindowed"));
    ASSERT_NE(windowed, nullptr);
    // Output > Windowed; the output once it shows.
    const auto openOutput = [&]() -> ProjectionWindow* {
        ProjectionWindow* output = nullptr;
        windowed->trigger();
        spinUntil([&] {
            output = dynamic_cast<ProjectionWindow*>(manager->projectionWindow(manager->singleOutputId()));
            return output && output->isOutputVisible() && output->glBackend()->isExposed();
        });
        return output;
    };
    const auto messageBox = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Shader error"))
                return w;
        return static_cast<QWidget*>(nullptr);
    };

    // A modal dialog of the window over the output.
    ProjectionWindow* output = openOutput();
    ASSERT_NE(output, nullptr);
    QDialog dialog(&*window);
    dialog.setWindowTitle(QStringLiteral("Modal"));
    dialog.resize(300, 200);
    dialog.open();
    ASSERT_TRUE(spinUntil([&] { return dialog.isVisible() && xPlacement(dialog.winId()).viewable; }));
    // As the output does a moment after it shows; the X server has what
    // the program asked before the stacking is read.
    output->raiseWindow();
    QGuiApplication::sync();
    EXPECT_TRUE(isAbove(&dialog, output->glBackend())) << "the modal dialog stays above";
    dialog.reject();
    windowed->trigger();
    ASSERT_TRUE(spinUntil([&] { return !manager->hasVisibleProjection(); }));

    // The message box, then the output.
    MediaController::showMediaErrorDialog(QStringLiteral("Shader error"), QStringLiteral("line 3: syntax error"));
    QWidget* box = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (box = messageBox()) && xPlacement(box->winId()).viewable; }));
    output = openOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(spinUntil([&] { return isAbove(box, output->glBackend()); })) << "the message box comes above";
    box->close();
    windowed->trigger();
    ASSERT_TRUE(spinUntil([&] { return !manager->hasVisibleProjection(); }));
}

// The contexts of the running window: the render context, which the
// canvas's context and an output's share with (both draw its textures), and
// no context kept only to be shared with, such as a global share context of
// Qt's. With no project only the render context and the canvas's live.
TEST_F(OutputsInMainWindow, EveryContextSharesWithTheRenderContextAndNoneIsKeptOnlyToBeShared)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    GLManager* gl = window->glManager();
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_TRUE(spinUntil([&] { return gl->isGLInitialized() && canvas->context(); }));
    QOpenGLContext* render = gl->context();
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "a global share context was made";
    EXPECT_EQ(applicationShareContext(), render);
    const auto group = [&] {
        const QList<QOpenGLContext*> shares = render->shareGroup()->shares();
        return QSet<QOpenGLContext*>(shares.begin(), shares.end());
    };
    EXPECT_EQ(group(), (QSet<QOpenGLContext*>{render, canvas->context()}));

    ProjectionManager* manager = window->projectionManager();
    QAction* windowed = window->mainMenu()->action(QStringLiteral("actionOutputWindowed"));
    ASSERT_NE(windowed, nullptr);
    windowed->trigger();
    GLProjectionWindowBackend* output = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        auto* projection = dynamic_cast<ProjectionWindow*>(manager->projectionWindow(manager->singleOutputId()));
        output = projection ? projection->glBackend() : nullptr;
        return output && projection->isOutputVisible() && output->isExposed() && output->context();
    }));
    EXPECT_EQ(group(), (QSet<QOpenGLContext*>{render, canvas->context(), output->context()}));
    windowed->trigger();
    ASSERT_TRUE(spinUntil([&] { return !manager->hasVisibleProjection(); }));
}

int main(int argc, char** argv)
{
    return OV2::test::runWithApplication(argc, argv);
}

// The tool bar's Output Setup toggle, clicked as a person does: on, the
// right-side panels give way and the set-up shows; off, it closes. It
// follows the set-up opened from the menu and closed by its own Cancel.
TEST_F(OutputsInMainWindow, TheToolBarsOutputSetupToggleOpensAndClosesTheSetUp)
{
    auto* toggle = window->findChild<QPushButton*>(QStringLiteral("projection_button"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_EQ(toggle->iconSize(), QSize(39, 34));
    const QIcon icon = toggle->icon();
    EXPECT_NE(icon.pixmap(QSize(39, 34), QIcon::Normal, QIcon::Off).toImage(),
              icon.pixmap(QSize(39, 34), QIcon::Normal, QIcon::On).toImage())
        << "the checked state has its own picture";
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    ASSERT_TRUE(spinUntil([&] { return setupAction(*window)->isEnabled(); }));
    window->openSourcesBinPanel();

    ASSERT_TRUE(clickWidget(toggle));
    ASSERT_TRUE(spinUntil([&] { return window->outputSetupDialog() && window->outputSetupDialog()->isVisible(); }));
    EXPECT_TRUE(toggle->isChecked());
    auto* sources = window->findChild<QWidget*>(QStringLiteral("SourcesBin"));
    ASSERT_NE(sources, nullptr);
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(sources)->isChecked()) << "the panels give way";
    OutputSetupDialog* dialog = window->outputSetupDialog();
    ASSERT_TRUE(clickWidget(toggle));
    ASSERT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(toggle->isChecked());

    ASSERT_EQ(openSetup(*window), dialog);
    EXPECT_TRUE(toggle->isChecked()) << "the menu's set-up checks it";
    dialog->rejectDialog();
    ASSERT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(dialog->isVisible()) << "unchecking it from the dialog opens nothing";
}
