// The main window's output set-up: made once GL runs, opened from the
// "Output" menu, its display opens full screen on the screen Qt reports.

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/qmlregistration.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupdialog.h"
#include "app/outputs/outputsmenu.h"
#include "app/startup.h"
#include "app/support_mainwindowfixture.h"
#include "src/interface/projectionmanager.h"
#include "src/interface/projectionwindowbase.h"

#include <QAction>
#include <QMenu>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>

using namespace OV2;
using namespace OV2::test;

namespace {

class OutputsInMainWindow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        store().setValue("askConfirmationBeforeQuitting", false);
        installControllersFabric();
    }
    void TearDown() override
    {
        if (controllersFabricInstance)
            controllersFabricInstance->destroyControllers();
        controllersFabricInstance.reset();
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_F(OutputsInMainWindow, SetUpOpensItsDisplayOnTheScreen)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ASSERT_NE(window->outputsMenu(), nullptr);
    EXPECT_EQ(setup->screenEntries().size(), QGuiApplication::screens().size());

    window->outputsMenu()->setupAction()->trigger();
    ASSERT_TRUE(spinUntil([&] { return window->outputsMenu()->dialog() && window->outputsMenu()->dialog()->isVisible(); }));
    OutputSetupDialog* dialog = window->outputsMenu()->dialog();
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
    window->close();
    window.reset();
}

TEST_F(OutputsInMainWindow, AScreenOfTheFullscreenMenuShowsTheSingleOutputThereAndAgainClosesIt)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(spinUntil([] { return OutputSetupBackend::exists(); }));
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    ProjectionManager* manager = window->projectionManager();
    QMenu* fullscreen = window->outputsMenu()->fullscreenMenu();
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
    window->close();
    window.reset();
}

int main(int argc, char** argv)
{
    // Completions of the render side come back through the application
    // object's GUI-thread call, as in the program.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    OV2::registerMetaTypes();
    OV2::registerQmlTypes();
    OV_Orvane app(argc, argv);
    app.connectInternalSignals();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
