// The end of a run whose X server went away, in a child process each: Qt's
// warning of the broken connection, told on the GUI thread or on another
// one, has the GUI thread keep the work and the process end with the lost
// display's code, the other thread never coming back into Qt's exit; when
// keeping the work never ends, the process still ends within the bound; a
// write to the gone server's socket does not end it by SIGPIPE first.
// The server itself stays: the warning is sent as Qt sends it.

#include "app/displayloss.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// The GUI thread's posted calls, delivered for ever: the queued end comes
// through them. No event of the X connection is read (the child shares the
// parent's connection).
[[noreturn]] void deliverPostedCalls()
{
    for (;;) {
        QCoreApplication::sendPostedEvents();
        ::usleep(1000);
    }
}

// A write into a pipe whose reading end is closed.
bool writeToAGoneReaderFails()
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return false;
    ::close(ends[0]);
    const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
    ::close(ends[1]);
    return failed;
}

} // namespace

TEST(DisplayLoss, TheBrokenConnectionKeepsTheWorkOnTheGuiThreadAndEndsTheProcess)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    struct Case
    {
        const char* name;
        // Sends Qt's warning; the GUI thread then waits for posted calls.
        std::function<void(const QString& returned)> tell;
        bool keepEnds;
    };
    const Case cases[] = {
        {"the event reader's warning on the GUI thread",
         [](const QString& returned) {
             qWarning("The X11 connection broke (error 1). Did the X11 server die?");
             touch(returned);
         },
         true},
        {"Xlib's warning on another thread",
         [](const QString& returned) {
             std::thread([returned] {
                 qWarning("The X11 connection broke: I/O error (code 1)");
                 touch(returned);
             }).detach();
         },
         true},
        {"keeping the work never ends", [](const QString&) { qWarning("The X11 connection broke: I/O error (code 1)"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString kept = folder.filePath(QStringLiteral("kept"));
        const QString returned = folder.filePath(QStringLiteral("returned"));
        const bool keepEnds = c.keepEnds;
        EXPECT_EXIT(
            {
                OV2::watchForDisplayLoss([kept, keepEnds] {
                    touch(kept);
                    while (!keepEnds)
                        ::pause();
                    return true;
                });
                c.tell(returned);
                deliverPostedCalls();
            },
            testing::ExitedWithCode(OV2::displayLossExitCode), "");
        EXPECT_TRUE(QFile::exists(kept)) << "the work was kept on the GUI thread";
        EXPECT_FALSE(QFile::exists(returned)) << "the thread told of the loss went on";
    }
}

// A write to a socket whose reader went (the server's, once gone) fails
// instead of ending the process by SIGPIPE, before the loss is told.
TEST(DisplayLoss, AWriteToTheGoneServersSocketFailsInsteadOfEndingTheProcess)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    constexpr int failedWrite = 7;
    EXPECT_EXIT(
        {
            OV2::watchForDisplayLoss([] { return false; });
            std::_Exit(writeToAGoneReaderFails() ? failedWrite : 0);
        },
        testing::ExitedWithCode(failedWrite), "");
}

TEST(DisplayLoss, ADisplayThatTakesConnectionsIsNotGone)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    EXPECT_FALSE(OV2::isDisplayGone());
    // A display no server holds.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":65000");
    EXPECT_TRUE(OV2::isDisplayGone());
    qputenv("DISPLAY", display);
}
