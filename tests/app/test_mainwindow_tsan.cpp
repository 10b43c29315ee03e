// The main window's modified mark, set from another thread.

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/benchmarker.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/ov_splashscreen.h"
#include "app/settings.h"
#include "app/startup.h"
#include "src/core/glmanager.h"

#include "support/testsupport.h"
#include "support_dialogs.h"
#include "support_mainwindowfixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>
#include <memory>
#include <vector>

namespace {

using OV2::test::store;

// Catches every dialog request instead of showing it.
using OV2::test::DialogRecorder;

using OV2::test::MainWindowTest;

} // namespace

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using MainWindowTestThreads = MainWindowTest;

TEST_F(MainWindowTestThreads, ModifiedMarkComesFromAnyThreadOnce)
{
    auto window = makeWindow();
    OV2::ProjectManager* projects = window->projectManager();
    QSignalSpy changed(projects->notifier(), &OV2::ProjectNotifier::modifiedChanged);
    EXPECT_FALSE(window->isWindowModified());

    std::thread other([projects] {
        projects->markModified();
        projects->markModified();
    });
    other.join();
    EXPECT_FALSE(projects->isModified()) << "the mark is set on the GUI thread";
    ASSERT_TRUE(OV2::test::spinUntil([&] { return window->isWindowModified(); }));
    EXPECT_TRUE(projects->isModified());
    QCoreApplication::processEvents();
    // The window's own start may mark the new project clean meanwhile; the
    // two marks from the other thread make one change to modified.
    int marked = 0;
    for (const QList<QVariant>& change : changed)
        marked += change.value(0).toBool() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    window->setForceClose(true);
}

// The render thread asks the rendering mode (after its own changes) while the
// GUI thread closes the window: the closing flag is read there with no lock
// the GUI shares. The other thread marks its read with a relaxed store only,
// which orders nothing, so a plain flag is reported however the two meet.
TEST_F(MainWindowTestThreads, TheRenderingModeIsAskedFromAnotherThreadWhileTheWindowCloses)
{
    auto window = makeWindow();
    OV2::GLManager* manager = window->glManager();
    ASSERT_NE(manager, nullptr);
    std::atomic<bool> asked{false};
    std::thread renderSide([manager, &asked] {
        manager->updateRenderingMode();
        asked.store(true, std::memory_order_relaxed);
    });
    while (!asked.load(std::memory_order_relaxed))
        std::this_thread::yield();
    window->setForceClose(true);
    window.reset();
    renderSide.join();
    EXPECT_EQ(MainWindow::existing(), nullptr);
}
