// The application object: its identity, the GUI-thread call in both
// threading modes, the exception guard, the warning box, file-open requests
// and the main window hand-over. Runs with its own OV_Orvane.
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/settings.h"
#include "app/tutorial/tutorialcontroller.h"
#include "src/core/base/gldriverpin.h"
#include "support/testcrashdumps.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using OV2::test::MessageCapture;
using OV2::test::spinUntil;

namespace {

const char singleThreadedFlag[] = "--single-threaded";
bool g_fontWarning = true; // set by main while the application object is built

OV_Orvane* app()
{
    return OV_Orvane::instance();
}

QString writeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The blocks every project file must hold.
    file.write("<Orvane2-project-file><mappings/><sequences/><sources/></Orvane2-project-file>");
    return path;
}

// Presses the button of every warning box that shows up, recording titles.
class WarningBoxCloser : public QObject
{
public:
    WarningBoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    titles << box->windowTitle();
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        m_timer.start(10);
    }
    QStringList titles;

private:
    QTimer m_timer;
};

// Declared first: it must see the application before the connection exists.
TEST(Application, PostBeforeTheConnectionIsQueuedAndRuns)
{
    if (app()->internalSignalsConnected())
        GTEST_SKIP() << "runs only before connectInternalSignals";
    MessageCapture messages;
    bool ran = false;
    OV2::postToGuiThread([&] { ran = true; });
    // Queued, not run inside the call.
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(messages.contains(QStringLiteral("ov_verify failed : ")));
}

TEST(Application, IdentityAndStore)
{
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Norvik"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Orvane"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("2.12.8"));
    EXPECT_FALSE(QCoreApplication::organizationDomain().isEmpty());
    EXPECT_EQ(OV_Orvane::instance(), qApp);
    // The store is the one the process names place under the XDG config folder.
    EXPECT_EQ(app()->settings().store().fileName(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Norvik/Orvane.conf"));
    // Code below the application object reaches the same store.
    EXPECT_EQ(&OV2::currentSettings(), &app()->settings());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/police/roboto.ttf")));
    EXPECT_FALSE(g_fontWarning);
    EXPECT_EQ(OV2::applicationFolderPath(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST(Application, LinksAndSupportText)
{
    EXPECT_EQ(OV2::formatLink(QStringLiteral("https://a.example/x"), QStringLiteral("here"), QColor(255, 177, 27)),
              QStringLiteral("<a href=\"https://a.example/x\"><span style=\"text-decoration: underline; "
                             "color:#ffb11b;\">here</span></a>"));
    // A target cannot break out of its attribute.
    EXPECT_FALSE(OV2::formatLink(QStringLiteral("x\" onclick=\"y"), QStringLiteral("t"), Qt::red)
                     .contains(QStringLiteral("\" onclick")));

    const QString text = OV2::supportRequestText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("We apologize for the inconvenience.<br />Please contact the <a href=")));
    EXPECT_TRUE(text.contains(QStringLiteral(">support</span></a> with your ")
                              + OV2::formatLink(QStringLiteral("orvaneLogFolder"), QStringLiteral("Log folder"),
                                                QColor(QStringLiteral("#ffb11b")))));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" attached and we will work on the issue as soon as possible.")));
}

class Connected : public ::testing::Test
{
protected:
    void SetUp() override { app()->connectInternalSignals(); }
};

TEST_F(Connected, PostFromGuiThreadRunsAtOnceInNormalMode)
{
    ASSERT_FALSE(app()->settings().singleThreaded());
    bool ran = false;
    OV2::postToGuiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(Connected, PostsFromAnotherThreadRunOnTheGuiThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            OV2::postToGuiThread([&, i] {
                if (QThread::currentThread() != app()->thread())
                    wrongThread = true;
                order.push_back(i);
            });
    });
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 100; }));
    EXPECT_FALSE(wrongThread.load());
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(order[i], i);
    }
}

TEST_F(Connected, PostsThatNeverRunAreFreedAndTheirLateCallsDoNothing)
{
    auto held = std::make_shared<int>(1);
    std::atomic<bool> ran{false};
    std::thread worker([&, held] { OV2::postToGuiThread([&ran, held] { ran = true; }); });
    worker.join();
    // Queued, not run: the function still holds what it captured.
    EXPECT_EQ(held.use_count(), 2);
    OV2::discardUndeliveredGuiCalls();
    EXPECT_EQ(held.use_count(), 1);
    // The queued call arrives and finds nothing to run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran.load());
    // Later posts run as before.
    std::thread again([&] { OV2::postToGuiThread([&ran] { ran = true; }); });
    again.join();
    EXPECT_TRUE(spinUntil([&] { return ran.load(); }));
}

TEST_F(Connected, ExceptionsFromTheEventLoopAreReportedAndTheLoopGoesOn)
{
    struct Case
    {
        std::function<void()> post;
        QString report;
    };
    const Case cases[] = {
        {[] { QTimer::singleShot(0, app(), [] { throw std::runtime_error("timer boom"); }); },
         QStringLiteral("Exception raised : timer boom")},
        {[] { std::thread([] { OV2::postToGuiThread([] { throw std::logic_error("posted boom"); }); }).join(); },
         QStringLiteral("Exception raised : posted boom")},
        {[] { std::thread([] { OV2::postToGuiThread(std::function<void()>()); }).join(); },
         QStringLiteral("Exception raised : bad_function_call")},
    };
    for (const Case& c : cases) {
        MessageCapture messages;
        c.post();
        ASSERT_TRUE(spinUntil([&] { return messages.contains(c.report); })) << c.report.toStdString();
        EXPECT_EQ(messages.count(QStringLiteral("ov_verify failed : ")), 1);

        bool after = false;
        QTimer::singleShot(0, app(), [&] { after = true; });
        EXPECT_TRUE(spinUntil([&] { return after; }));
    }
}

TEST_F(Connected, WarningBoxFromTheGuiThreadDoesNotDeadlock)
{
    WarningBoxCloser closer;
    emit app()->signalShowWarning(QStringLiteral("gui warning"), QStringLiteral("text"));
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("gui warning")});
}

TEST_F(Connected, WarningBoxFromAnotherThreadBlocksItUntilClosed)
{
    WarningBoxCloser closer;
    std::atomic<bool> returned{false};
    QStringList titlesWhenReturned;
    std::thread worker([&] {
        emit app()->signalShowWarning(QStringLiteral("worker warning"), QStringLiteral("text"));
        returned = true;
    });
    ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("worker warning")});
}

TEST(SingleThreadedMode, PostFromGuiThreadRunsLaterFromTheLoop)
{
    ASSERT_TRUE(app()->settings().singleThreaded());
    app()->connectInternalSignals();
    std::vector<int> order;
    OV2::postToGuiThread([&] { order.push_back(1); });
    OV2::postToGuiThread([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(spinUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    std::atomic<bool> onGui{false};
    std::thread([&] { OV2::postToGuiThread([&] { onGui = QThread::currentThread() == app()->thread(); }); }).join();
    EXPECT_TRUE(spinUntil([&] { return onGui.load(); }));
}

TEST(Application, SingleThreadedModeChoosesTheQueuedCall)
{
    // The connection type is fixed from the store when the application
    // starts, so that mode runs in a process of its own.
    QTemporaryDir config;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(singleThreadedFlag), QStringLiteral("--gtest_filter=SingleThreadedMode.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(Tutorial, ListsTheInstalledTutorialsInFileOrder)
{
    tutorial::Controller* controller = tutorial::Controller::instance();
    EXPECT_EQ(controller->tutorialsFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/data/Tutorials/"));

    QTemporaryDir dir;
    controller->setTutorialsFolder(dir.filePath(QStringLiteral("absent")));
    EXPECT_TRUE(controller->tutorialTitles().isEmpty());
    // Nothing installed: the offer asks nothing.
    controller->offerTutorialAtStartup();
    EXPECT_FALSE(controller->isRunning());

    const auto tutorialFile = [&dir](const QString& name, const QString& title) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<t><title>%1</title><subtitle>s</subtitle><templateProject>p</templateProject>"
                                  "<steps><step/></steps><endTitle>e</endTitle><endSubtitle>f</endSubtitle></t>")
                       .arg(title)
                       .toUtf8());
    };
    tutorialFile(QStringLiteral("b-advanced.xml"), QStringLiteral("Advanced"));
    tutorialFile(QStringLiteral("A-basics.xml"), QStringLiteral("Basics"));
    writeFile(dir, QStringLiteral("notes.txt"));
    controller->setTutorialsFolder(dir.path());
    // The first is the first file by name, case aside.
    EXPECT_EQ(controller->tutorialTitles(), (QStringList{QStringLiteral("Basics"), QStringLiteral("Advanced")}));
}

// Runs last: it hands the application a main window.
TEST(MainWindowHandOver, FileOpenBeforeAndAfterTheMainWindow)
{
    app()->connectInternalSignals();
    QTemporaryDir dir;
    const QString early = writeFile(dir, QStringLiteral("early.ov"));
    const QString late = writeFile(dir, QStringLiteral("late.ov"));

    // An empty request is not a request.
    QFileOpenEvent empty{QString()};
    QCoreApplication::sendEvent(app(), &empty);
    EXPECT_FALSE(app()->fileOpenRequested());

    // Before the main window: kept for later.
    QFileOpenEvent before(early);
    EXPECT_TRUE(QCoreApplication::sendEvent(app(), &before));
    EXPECT_TRUE(app()->fileOpenRequested());
    EXPECT_EQ(app()->pendingOpenFile(), early);
    QCoreApplication::sendEvent(app(), &empty);
    EXPECT_EQ(app()->pendingOpenFile(), early);

    char name[] = "apptest_orvane";
    char* argv[] = {name, nullptr};
    // The window's controllers live in the fabric, as in the program.
    OV2::installControllersFabric();
    auto window = std::make_unique<MainWindow>(nullptr, 1, argv);
    OV2::ProjectManager* projects = window->projectManager();
    // Each open starts a load.
    QSignalSpy started(projects, &OV2::ProjectManager::projectLoadingStarted);
    MessageCapture messages;
    window->openHomePage(false);
    ASSERT_TRUE(window->isHomePageVisible());

    // Handed over before the window is initialised: the load waits for it.
    app()->setMainWindow(window->services());
    EXPECT_FALSE(window->isHomePageVisible());
    EXPECT_TRUE(app()->pendingOpenFile().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    window->show();
    ASSERT_TRUE(spinUntil([&] { return window->isInitialized() && started.count() == 1 && !projects->isLoading(); }));
    EXPECT_TRUE(messages.contains(QStringLiteral("Opening project: ") + early));

    // After: opened at once, home page closed.
    window->openHomePage(false);
    QFileOpenEvent after(late);
    EXPECT_TRUE(QCoreApplication::sendEvent(app(), &after));
    EXPECT_FALSE(window->isHomePageVisible());
    EXPECT_TRUE(app()->pendingOpenFile().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return started.count() == 2 && !projects->isLoading(); }));
    EXPECT_TRUE(messages.contains(QStringLiteral("Opening project: ") + late));

    // Handing the same window over again opens nothing more.
    app()->setMainWindow(window->services());
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 2);

    // The render hand-off goes through the main window's GL manager.
    std::atomic<bool> ranHere{false};
    OV2::postToGraphicsThread([&] { ranHere = true; }, true);
    EXPECT_TRUE(ranHere.load());
    std::atomic<bool> ranWaited{false};
    std::atomic<bool> sawIt{false};
    std::thread worker([&] {
        OV2::postToGraphicsThread([&] { ranWaited = true; }, true);
        sawIt = ranWaited.load();
    });
    ASSERT_TRUE(spinUntil([&] { return sawIt.load(); }));
    worker.join();

    app()->setMainWindow(nullptr);
    window.reset();
    controllersFabricInstance.reset();
}

} // namespace

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    bool singleThreaded = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], singleThreadedFlag) == 0)
            singleThreaded = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The store is read when the application object is built.
    QSettings(QStringLiteral("Norvik"), QStringLiteral("Orvane"))
        .setValue(QStringLiteral("singleThreaded"), singleThreaded);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::unique_ptr<MessageCapture> construction = std::make_unique<MessageCapture>();
    OV_Orvane application(argc, argv);
    g_fontWarning = construction->contains(QStringLiteral("Could not load the application font"));
    construction.reset();
    ::testing::InitGoogleTest(&argc, argv);
    OV2::test::installTestCrashDumps();
    if (!singleThreaded) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += filter.find('-') == std::string::npos ? "-SingleThreadedMode.*" : ":SingleThreadedMode.*";
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
