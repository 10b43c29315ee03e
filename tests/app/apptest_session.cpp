// The session end-state with the real application object: the values reach
// the settings file at once, a run's states follow one another as main sets
// them, and a dialog requested off the GUI thread is shown on the GUI thread.
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/logfile.h"
#include "app/settings.h"
#include "app/usermessages.h"
#include "src/core/base/gldriverpin.h"
#include "support/testcrashdumps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <thread>

namespace {

bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return condition();
}

// What the settings file on disk says right now.
QString storedOnDisk()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Norvik/Orvane.conf");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("lastSessionInfo="))
            return QString::fromUtf8(line.mid(16)).trimmed();
    return {};
}

class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
        // The session's dialogs go where the start-up sends them.
        OV2::setSessionDialogPresenter(&OV2::showDialogChoice);
        OV2::setDialogChoiceInterceptor([this](const OV2::DialogChoiceParameters& p) {
            titles << p.title;
            onGuiThread << (QThread::currentThread() == qApp->thread());
            return false;
        });
    }
    ~SessionTest() override
    {
        OV2::setDialogChoiceInterceptor({});
        OV2::setSessionDialogPresenter({});
        OV2::closeLogFile();
        qInstallMessageHandler(m_handler);
    }
    // The handler the test program runs with, given back afterwards.
    const QtMessageHandler m_handler = [] {
        const QtMessageHandler current = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(current);
        return current;
    }();
    QStringList titles;
    QList<bool> onGuiThread;
};

TEST_F(SessionTest, UsesTheApplicationsSettings)
{
    EXPECT_EQ(&OV2::currentSettings(), &OV_Orvane::instance()->settings());
}

TEST_F(SessionTest, RunStatesFollowOneAnotherAndReachTheDisk)
{
    OV_Orvane::instance()->settings().store().remove("lastSessionInfo");

    EXPECT_EQ(OV2::checkLastSession(), "First Orvane session");
    EXPECT_TRUE(titles.isEmpty());
    OV2::showLastSessionDialog();
    EXPECT_EQ(titles, QStringList{"Welcome to Orvane!"});
    EXPECT_EQ(storedOnDisk(), "3");

    OV2::installLogFile();
    EXPECT_EQ(storedOnDisk(), "4");
    OV2::setLastSessionRunning();
    EXPECT_EQ(storedOnDisk(), "2");

    // The next start after a crash while running offers help.
    EXPECT_EQ(OV2::checkLastSession(), "Last session crashed :/");
    OV2::showLastSessionDialog();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1], "Orvane has closed unexpectedly");

    OV2::setLastSessionEndedProperly();
    EXPECT_EQ(storedOnDisk(), "1");
    EXPECT_EQ(OV2::checkLastSession(), "Last session ended properly :)");
    OV2::showLastSessionDialog();
    EXPECT_EQ(titles.size(), 2);

    // A start that crashed while it read the old log: the next one drops it.
    OV2::closeLogFile();
    OV2::setLastSessionOpeningLog();
    ASSERT_TRUE(QFile::exists(OV2::logFilePath()));
    EXPECT_EQ(OV2::checkLastSession(), "Last session logs retrieval crashed ! Log file was erased !");
    EXPECT_FALSE(QFile::exists(OV2::logFilePath()));
}

TEST_F(SessionTest, DialogFromAnotherThreadIsShownOnTheGuiThread)
{
    std::thread worker([] { OV2::showDialogChoice(OV2::DialogChoiceParameters("From a worker", "text")); });
    worker.join();
    ASSERT_TRUE(spinUntil([this] { return !titles.isEmpty(); }));
    EXPECT_EQ(titles, QStringList{"From a worker"});
    EXPECT_EQ(onGuiThread, QList<bool>{true});
}

} // namespace

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    OV_Orvane app(argc, argv);
    app.connectInternalSignals();
    ::testing::InitGoogleTest(&argc, argv);
    OV2::test::installTestCrashDumps();
    return RUN_ALL_TESTS();
}
