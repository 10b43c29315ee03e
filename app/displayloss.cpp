#include "app/displayloss.h"

#include "app/logfile.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace OV2 {

namespace {

// The start of both of Qt's warnings for a broken connection: the event
// reader's "(error N). Did the X11 server die?" and Xlib's I/O error
// handler's ": <reason> (code N)".
const QLatin1String brokenConnection("The X11 connection broke");

// Set for the program's life: the process ends without destructors.
KeepWorkAction* g_keep = nullptr;
QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_lost{false};
std::atomic<bool> g_ending{false};

// Straight to the handler under this one: a message sent from inside a
// message handler (the GUI thread told of the loss) would go to the
// standard error stream instead of the log.
void logLine(QtMsgType type, const QString& line)
{
    if (g_previous)
        g_previous(type, QMessageLogContext(), line);
    else
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

[[noreturn]] void endProcess(const QString& line)
{
    logLine(QtWarningMsg, line);
    logLine(QtDebugMsg, exitLine(QStringLiteral("the display is gone")));
    closeLogFile();
    // No destructor and no exit handler: they would reach the GL driver,
    // whose connection is gone.
    std::_Exit(displayLossExitCode);
}

// From the first news of the loss: the process ends within the bound even
// when the GUI thread waits for a thread that cannot finish.
void startBound()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(displayLossBoundMs));
        endProcess(QStringLiteral("The display is gone and the run did not end within %1 s: ending now")
                       .arg(displayLossBoundMs / 1000));
    }).detach();
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void onConnectionBroken()
{
    const QString why = QStringLiteral("The connection to the display broke");
    const bool first = !g_lost.exchange(true);
    if (first)
        startBound();
    if (onGuiThread())
        endAfterDisplayLoss(why);
    if (first) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [why] { endAfterDisplayLoss(why); }, Qt::QueuedConnection);
    }
    // Returning would go on into exit() on this thread, which may hold the
    // GL driver's lock: it waits for the end instead.
    for (;;)
        ::pause();
}

// A write to the server's socket once it is gone (a frame shown, a
// request of the GUI thread) raises SIGPIPE, whose default action would end
// the process before the broken connection is told: the write fails
// instead, and the connection reports itself broken. A handler, not
// SIG_IGN, so that the programs this one starts get the default back.
void onBrokenPipe(int) {}

void watchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous)
        g_previous(type, context, message);
    if (message.startsWith(brokenConnection))
        onConnectionBroken();
}

} // namespace

void watchForDisplayLoss(KeepWorkAction keep)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || g_keep)
        return;
    g_keep = new KeepWorkAction(std::move(keep));
    g_previous = qInstallMessageHandler(&watchMessage);
    struct sigaction action = {};
    action.sa_handler = &onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool isDisplayGone()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // The display Qt opened, named by DISPLAY as for Qt.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool gone = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return gone;
}

void endAfterDisplayLoss(const QString& why)
{
    if (g_ending.exchange(true)) {
        // Keeping the work met the broken connection itself.
        endProcess(QStringLiteral("The display is gone and the unsaved work could not be kept"));
    }
    if (!g_lost.exchange(true))
        startBound();
    logLine(QtWarningMsg, why + QStringLiteral(": the unsaved work is kept and the run ends"));
    const bool kept = g_keep && *g_keep && (*g_keep)();
    endProcess(kept ? QStringLiteral("The display is gone: the unsaved changes are in the recovery copy")
                    : QStringLiteral("The display is gone: no unsaved change was to be kept"));
}

} // namespace OV2
