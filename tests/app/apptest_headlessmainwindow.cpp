// The main window of a headless run (setting "headless", read when the
// program starts): the real controllers in the fabric, the canvas alone in
// the central layout, no left panel and no bottom dock; the window still
// initialises and closes.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/qmlregistration.h"
#include "app/sequences/sequencemanager.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/support_mainwindowfixture.h"
#include "src/core/base/gldriverpin.h"
#include "support/testcrashdumps.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QSettings>

using namespace OV2;
using namespace OV2::test;

namespace {

TEST_F(MainWindowTest, HeadlessHasNeitherLeftPanelNorBottomDock)
{
    ASSERT_TRUE(currentSettings().headless());
    store().setValue("askConfirmationBeforeQuitting", false);
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    EXPECT_TRUE(SequenceManager::exists());
    EXPECT_EQ(window->leftPanel(), nullptr);
    EXPECT_EQ(window->bottomDock(), nullptr);
    EXPECT_EQ(window->findChild<QDockWidget*>(QStringLiteral("bottomDockWidget")), nullptr);
    ASSERT_TRUE(window->horizontalCentralLayout());
    // No left panel before the canvas; the right dock's panels follow it.
    EXPECT_EQ(window->horizontalCentralLayout()->count(), 2);
    EXPECT_EQ(window->horizontalCentralLayout()->indexOf(window->canvas()), 0);
    EXPECT_EQ(window->horizontalCentralLayout()->indexOf(
                  window->findChild<QWidget*>(QStringLiteral("widget_effectsPanel"))),
              1);
    // The dock's slots do nothing.
    window->setBottomDockWidgetVisible(true);
    EXPECT_EQ(window->findChild<QDockWidget*>(QStringLiteral("bottomDockWidget")), nullptr);
    EXPECT_TRUE(window->close());
}

} // namespace

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The store the program reads at start says "headless".
    QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
    QCoreApplication::setApplicationName(OV2::productName());
    QSettings().setValue(QStringLiteral("headless"), true);
    QSettings().sync();
    OV2::registerMetaTypes();
    OV2::registerQmlTypes();
    OV_Orvane app(argc, argv);
    app.connectInternalSignals();
    ::testing::InitGoogleTest(&argc, argv);
    OV2::test::installTestCrashDumps();
    const int result = RUN_ALL_TESTS();
    OV2::currentSettings().store().remove(QStringLiteral("headless"));
    return result;
}
