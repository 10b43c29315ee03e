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

#include "support/testsupport.h"
#include "support_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <thread>
#include <memory>
#include <vector>

namespace {

QSettings& store()
{
    return OV2::currentSettings().store();
}

// Catches every dialog request instead of showing it.
using OV2::test::DialogRecorder;

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store().remove("askConfirmationBeforeQuitting");
        store().remove("openProjectAtStartup");
        store().remove("startupProjectPath");
        store().setValue("lastSessionInfo", 2);
    }

    std::unique_ptr<MainWindow> makeWindow(const QStringList& arguments = {"Orvane"})
    {
        m_arguments.clear();
        for (const QString& a : arguments)
            m_arguments.push_back(QFile::encodeName(a));
        m_argv.clear();
        for (QByteArray& a : m_arguments)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        return std::make_unique<MainWindow>(nullptr, int(m_arguments.size()), m_argv.data());
    }

    static bool showAndInitialize(MainWindow& window)
    {
        window.show();
        return OV2::test::spinUntil([&] { return window.isInitialized(); });
    }

private:
    std::vector<QByteArray> m_arguments;
    std::vector<char*> m_argv;
};

} // namespace

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using MainWindowTestThreads = MainWindowTest;

TEST_F(MainWindowTestThreads, ModifiedMarkComesFromAnyThreadOnce)
{
    auto window = makeWindow();
    OV2::ProjectManager* projects = window->projectManager();
    QSignalSpy changed(projects, &OV2::ProjectManager::modifiedChanged);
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
    EXPECT_EQ(changed.count(), 1);
    window->setForceClose(true);
}
