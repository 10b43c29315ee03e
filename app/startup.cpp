#include "app/startup.h"

#include "app/Help/ov_orvane.h"
#include "app/benchmarker.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/mapexposure.h"
#include "src/core/base/picturedecoding.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// The main window of the run; null at load. main() fills it, the Qt
// post-routine empties it; a window still held at exit is deleted then.
std::unique_ptr<MainWindow> mainWindowInstance;

namespace OV2 {

namespace {
const QString startupRecord = QStringLiteral("startup");

QElapsedTimer& startupClock()
{
    static QElapsedTimer clock;
    return clock;
}

// Self-pipe of the quit signals: [0] written by the handler, [1] read on the GUI thread.
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_quitRequested{false};

void onQuitSignal(int signalNumber)
{
    g_quitRequested.store(true);
    // A picture decode under way stops at its next row: the run ends now.
    setPictureDecodesAbandoned(true);
    const int saved = errno;
    const char byte = char(signalNumber);
    if (g_signalPipe[0] >= 0) {
        const ssize_t ignored = ::write(g_signalPipe[0], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}
} // namespace

ControllersFabric* installControllersFabric()
{
    controllersFabricInstance.reset();
    controllersFabricInstance = std::make_unique<ControllersFabric>();
    return controllersFabricInstance.get();
}

void installMainWindow(MainWindow* window)
{
    mainWindowInstance.reset();
    mainWindowInstance.reset(window);
    if (window)
        composeOnceWhenMapped(*window);
}

void deleteMainWindow()
{
    std::unique_ptr<MainWindow> window = std::move(mainWindowInstance);
    window.reset();
}

MainWindow* installedMainWindow()
{
    return mainWindowInstance.get();
}

void applicationPostRoutine()
{
    // The window first: its destructor still reads controllers.
    deleteMainWindow();
    if (controllersFabricInstance)
        controllersFabricInstance->destroyControllers();
}

QString executableFolderPath()
{
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (target.isEmpty())
        return QString();
    return QFileInfo(target).absolutePath() + QLatin1Char('/');
}

QStringList chooseLibraryPaths(const QString& appFolder, const QStringList& current)
{
    if (appFolder.isEmpty())
        return current;
    QString folder = appFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString plugIns = QDir(folder + QStringLiteral("PlugIns")).absolutePath();
    if (QFileInfo(plugIns).isDir())
        return QStringList{plugIns};
    return current;
}

void setPluginLibraryPath()
{
    const QStringList current = QCoreApplication::libraryPaths();
    const QStringList chosen = chooseLibraryPaths(executableFolderPath(), current);
    if (chosen != current)
        QCoreApplication::setLibraryPaths(chosen);
    qDebug().noquote() << "Library paths =" << QCoreApplication::libraryPaths().join(QLatin1Char(','));
}

QString exitLine(int code)
{
    if (code == 0)
        return QStringLiteral("Exit success ! :)");
    return exitLine(QString::number(code));
}

QString exitLine(const QString& reason)
{
    return QStringLiteral("Exit failure (") + reason + QStringLiteral(") ! :(");
}

void createStartupRecord()
{
    startupClock().start();
    Benchmarker* benchmarker = Benchmarker::active();
    if (!benchmarker)
        return;
    QVariantMap metadata;
    metadata.insert(QStringLiteral("product"), productName());
    metadata.insert(QStringLiteral("version"), versionString());
    metadata.insert(QStringLiteral("arguments"), QCoreApplication::arguments());
    benchmarker->createRecord(startupRecord, metadata,
                              [](const Benchmarker::Records& samples) {
                                  QVariantMap results;
                                  results.insert(QStringLiteral("step_count"), samples.size());
                                  results.insert(QStringLiteral("total_msec"),
                                                 samples.isEmpty() ? 0.0
                                                                   : samples.last().values.value(QStringLiteral("elapsed_msec")).toDouble());
                                  return results;
                              },
                              32);
}

void recordStartupStep(const QString& step)
{
    Benchmarker* benchmarker = Benchmarker::active();
    if (!benchmarker)
        return;
    QVariantMap values;
    values.insert(QStringLiteral("step"), step);
    values.insert(QStringLiteral("elapsed_msec"),
                  startupClock().isValid() ? double(startupClock().nsecsElapsed()) / 1e6 : 0.0);
    benchmarker->addTimestamp(startupRecord, values);
}

bool QuitSignalHandler::installSignalHandlers()
{
    if (g_signalPipe[0] >= 0)
        return true;
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    // The handler never blocks, even when nobody reads.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    g_signalPipe[0] = fds[0];
    g_signalPipe[1] = fds[1];

    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}

QuitSignalHandler::QuitSignalHandler(QObject* parent) : QObject(parent)
{
    if (!installSignalHandlers()) {
        qWarning() << "Could not create the quit-signal pipe; SIGTERM and SIGINT keep their default action";
        return;
    }
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalHandler::onReadable);
}

QuitSignalHandler::~QuitSignalHandler()
{
    if (!m_notifier)
        return;
    // Back to the default action: the run is ending anyway.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

bool QuitSignalHandler::quitRequested()
{
    return g_quitRequested.load();
}

void QuitSignalHandler::onReadable()
{
    char bytes[16];
    const ssize_t count = ::read(g_signalPipe[1], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        emit quitRequestedBySignal(int(static_cast<unsigned char>(bytes[i])));
}

void createComposingWindow(QWidget& window)
{
    if (window.testAttribute(Qt::WA_WState_Created))
        return;
    // A top-level widget is native already: the attribute makes its window
    // object (with the default format) before its native window, so that
    // the format can change in between.
    window.setAttribute(Qt::WA_NativeWindow);
    if (QWindow* handle = window.windowHandle()) {
        QSurfaceFormat composing = handle->requestedFormat();
        composing.setDepthBufferSize(0);
        composing.setStencilBufferSize(0);
        handle->setFormat(composing);
    }
    window.createWinId();
}

} // namespace OV2
