// The program's life from the first statement to the exit code: process
// set-up, application object, user folders, controllers, log, splash screen,
// graphics check, main window, event loop, then the teardown in a fixed order.

#include "app/Effects/shaderlooks.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/presets/presetsfolders.h"
#include "app/benchmarker.h"
#include "app/controllersfabric.h"
#include "app/crashreporter.h"
#include "app/displayloss.h"
#include "app/firstpicturewarmup.h"
#include "app/graphicscheck.h"
#include "app/logfile.h"
#include "app/mainwindow.h"
#include "app/ov_splashscreen.h"
#include "app/qml/qmlpluginpreload.h"
#include "app/qmlregistration.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/usermessages.h"
#include "app/tutorial/tutorialcontroller.h"
#include "src/core/base/gldriverpin.h"
#include "src/core/base/glutils.h"
#include "src/core/base/heartbeattimer.h"
#include "src/core/base/processidentity.h"
#include "src/core/base/threadwatchdog.h"
#include "src/core/heaprelease.h"

#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QSplashScreen>
#include <QSurfaceFormat>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Test hooks, so the failure paths can be checked end to end:
// ORVANE_TEST_CRASH=segv crashes the run once the main window is up (dump,
// next start's report); ORVANE_TEST_CRASH=throw lets an exception escape
// the start-up once the log is open.
void armTestCrash()
{
    if (qgetenv("ORVANE_TEST_CRASH") == "segv")
        QTimer::singleShot(0, [] { std::raise(SIGSEGV); });
}

void throwIfTestAsks()
{
    if (qgetenv("ORVANE_TEST_CRASH") == "throw")
        throw std::runtime_error("start-up test exception");
}

std::unique_ptr<QSplashScreen> showSplashScreen()
{
    QPixmap pixmap;
    {
        OV_SplashScreen frame;
        pixmap = frame.grab(QRect(QPoint(0, 0), QSize(-1, -1)));
    }
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    auto splash = std::make_unique<QSplashScreen>(screen, pixmap);
    splash->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}

// Closes a splash screen when the window it watches is first exposed.
class SplashCloser : public QObject
{
public:
    SplashCloser(QWindow* window, QSplashScreen* splash) : QObject(window), m_splash(splash)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            if (m_splash)
                m_splash->close();
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QSplashScreen> m_splash;
};

// The splash screen finishes on the main window: it closes once the window
// is on the screen. QSplashScreen::finish waits for that inside the call, up
// to a second, and the window is shown only after it, so the start would
// stand still for that second behind a window that cannot appear yet; here
// the wait is an event the show brings.
void finishSplashOnMainWindow(QSplashScreen& splash, QWidget& window)
{
    OV2::createComposingWindow(window);
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
        splash.close();
        return;
    }
    new SplashCloser(handle, &splash);
}

// Runs fun once no project is being loaded (at once when none is).
void runWhenNoProjectLoads(MainWindow* window, std::function<void()> fun)
{
    OV2::ProjectManager* projects = window->projectManager();
    if (!projects || !projects->isLoading()) {
        fun();
        return;
    }
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    // After the event that ended the load, whose other listeners come first.
    auto once = [connections, fun, window] {
        for (const QMetaObject::Connection& connection : *connections)
            QObject::disconnect(connection);
        QTimer::singleShot(0, window, fun);
    };
    connections->push_back(QObject::connect(projects, &OV2::ProjectManager::projectLoaded, window, once));
    connections->push_back(QObject::connect(projects->notifier(), &OV2::ProjectNotifier::projectLoadingFailed, window, once));
}

// After start-up, in this order: how the last run ended (the first start's
// welcome, the crash report), the unsaved changes it left behind, then,
// without a command-line argument, the tutorial or the home page.
void showStartupDialogs(MainWindow& window, OV_Orvane& app, bool withArgument)
{
    // A run ended (SIGTERM) while a modal dialog waited asks nothing more.
    OV2::showLastSessionDialog();
    if (window.isClosing())
        return;
    const bool recoveryOffered = window.projectManager() && window.projectManager()->offerRecoveryLeftBehind();
    if (withArgument || recoveryOffered || window.isClosing())
        return;
    OV2::Settings& settings = app.settings();
    if (settings.headless() || settings.dontShowAgain(OV2::Settings::TutorialAtStartup)) {
        if (settings.store().value(QStringLiteral("showWelcomeWindowAtStartup"), true).toBool())
            window.openHomePage(true);
    } else if (!app.fileOpenRequested()) {
        tutorial::Controller::instance()->offerTutorialAtStartup();
    }
}

// Everything from the application object to the end of the event loop;
// returns the exit code. The application object dies on return, and with it
// (through the post-routine) the main window and then the controllers.
int runApplication(int argc, char** argv)
{
    OV_Orvane app(argc, argv);
    // The views' QML plugins load beside the start-up's steps up to the
    // window, which then finds them loaded.
    const std::unique_ptr<OV2::QmlPluginPreload> qmlPlugins = OV2::startQmlPluginPreload();
    // Dialogs asked for before the main window exists (the graphics check,
    // the last session's) and after it is gone.
    OV2::DialogChoicePresenter dialogs;

    // An exception that escapes below must not leave the main window for
    // the process exit, after the application object is gone: release it
    // (then the controllers) while the application object still exists.
    struct ReleaseOnEscape
    {
        const int exceptionsAtStart = std::uncaught_exceptions();
        ~ReleaseOnEscape()
        {
            if (std::uncaught_exceptions() > exceptionsAtStart)
                OV2::applicationPostRoutine();
        }
    } releaseOnEscape;

    // SIGTERM / SIGINT: unsaved changes go to the recovery copy, the window
    // closes without asking, the clean end is recorded and the loop returns 0.
    OV2::QuitSignalHandler quitHandler;
    QObject::connect(&quitHandler, &OV2::QuitSignalHandler::quitRequestedBySignal, &app, [](int signalNumber) {
        qInfo().noquote() << QStringLiteral("Signal %1 received: closing").arg(signalNumber);
        // Without the X server the windows cannot close: the work is kept
        // and the run ends at once.
        if (OV2::isDisplayGone())
            OV2::endAfterDisplayLoss(QStringLiteral("The display is gone"));
        if (MainWindow* window = MainWindow::existing()) {
            if (OV2::ProjectManager* projects = window->projectManager())
                projects->keepUnsavedChanges();
            window->forceOrvaneClosing();
        }
        QCoreApplication::exit(0);
    });

    OV2::prepareUserFolders();
    OV2::preparePresetsLibrary();
    OV2::ControllersFabric* fabric = OV2::installControllersFabric();
    fabric->create<OV2::Benchmarker>(argc, argv);
    OV2::createStartupRecord();
    OV2::recordStartupStep(QStringLiteral("controllers_fabric"));

    OV2::setSessionDialogPresenter(&OV2::showDialogChoice);
    OV2::setLastSessionCrashDialog(&OV2::showLastSessionCrashDialog);
    OV2::setCleanSessionEndAction(&OV2::stopCrashReporter);
    const QString lastSession = OV2::checkLastSession();

    OV2::installLogFile();
    // The X server going away: the unsaved work goes to the recovery copy
    // and the session counts as ended, as for a quit signal.
    OV2::watchForDisplayLoss([] {
        bool kept = false;
        if (MainWindow* window = MainWindow::existing()) {
            if (OV2::ProjectManager* projects = window->projectManager())
                kept = projects->keepUnsavedChanges();
        }
        OV2::setLastSessionEndedProperly();
        return kept;
    });
    qInfo().noquote() << OV2::productName() << "version" << OV2::versionString();
    qDebug().noquote() << lastSession;
    OV2::setLastSessionRunning();
    qInfo() << "Session ID: " << OV2::sessionIdCStr;
    qInfo() << "Computer Name: " << OV2::computerNameCStr;
    qInfo().noquote() << "Operating System:" << QSysInfo::productType() << OV2::windowsMajorVersion();
    OV2::recordStartupStep(QStringLiteral("log_opened"));
    throwIfTestAsks();

    // A project named on the command line relative to where the program was
    // started (`Orvane show.ov` in a terminal) is made absolute before the
    // working folder becomes the program's own.
    std::string startupProject;
    if (argc >= 2 && argv[1] && argv[1][0] != '\0' && argv[1][0] != '/') {
        const QFileInfo named(QFile::decodeName(argv[1]));
        if (named.isFile()) {
            startupProject = QFile::encodeName(named.absoluteFilePath()).toStdString();
            argv[1] = startupProject.data();
        }
    }
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    std::unique_ptr<QSplashScreen> splash = showSplashScreen();
    OV2::recordStartupStep(QStringLiteral("splash_shown"));

    if (!OV2::checkGraphicsCard()) {
        // A refused start is a clean end, but not a success.
        OV2::setLastSessionEndedProperly();
        splash->close();
        splash.reset();
        return OV2::refusedStartExitCode;
    }
    OV2::recordStartupStep(QStringLiteral("graphics_checked"));
    if (OV2::QuitSignalHandler::quitRequested()) {
        OV2::setLastSessionEndedProperly();
        splash.reset();
        return 0;
    }

    qInfo().noquote() << QStringLiteral("Performance mode : %1")
                             .arg(app.settings().singleThreaded() ? QStringLiteral("Balanced")
                                                                  : QStringLiteral("Advanced"));

    app.connectInternalSignals();

    // The first frames' drawing variants compile on a thread of their own
    // while the window is built; the window's frames find them compiled.
    std::unique_ptr<OV2::FirstPictureWarmUp> warmUp;
    if (OV2::FirstPictureWarmUp::worthwhileFor(OV2::probedRenderer()))
        warmUp = std::make_unique<OV2::FirstPictureWarmUp>();

    OV2::installMainWindow(new MainWindow(nullptr, argc, argv));
    MainWindow* window = OV2::installedMainWindow();
    OV2::recordStartupStep(QStringLiteral("main_window_built"));

    // Once closed the splash screen goes, and its picture with it.
    QPointer<QSplashScreen> shownSplash = splash.release();
    shownSplash->setAttribute(Qt::WA_DeleteOnClose);
    finishSplashOnMainWindow(*shownSplash, *window);
    // Without a window manager (kiosk sessions, Xvfb) maximising does
    // nothing: start from the whole available area of the screen.
    if (QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    window->raise();
    window->activateWindow();
    window->setAttribute(Qt::WA_OpaquePaintEvent, true);
    window->setAttribute(Qt::WA_NoSystemBackground, true);
    OV2::recordStartupStep(QStringLiteral("main_window_shown"));
    armTestCrash();

    // The log, the controllers and the start-up project come first; what
    // asks the operator something comes after them, so that a show machine
    // started unattended is running before anyone answers.
    const bool withArgument = argc > 1;
    window->runWhenInitialized([window, &app, withArgument, &warmUp] {
        OV2::recordStartupStep(QStringLiteral("main_window_initialized"));
        // Long done by now: its scene and its engine go.
        warmUp.reset();
        qInfo() << "Start-up finished";
        // The first frames draw at one size before the canvas gives the
        // render side its own, and the rasteriser's record of the last of
        // them holds the textures of the first size (8 MiB at 1920x1080)
        // until the render context records other frames. With nothing
        // moving nothing does, and whether they stay depends on how the
        // start's frames fell. At the first rest they go, as after a load.
        if (OV2::GLManager* manager = window->glManager())
            OV2::releaseFreedHeapAtRest(*manager);
        // After the current event: the window's own start (its rendering)
        // goes on while a dialog waits for its answer.
        QPointer<MainWindow> guard(window);
        QTimer::singleShot(0, window, [guard, &app, withArgument] {
            if (!guard)
                return;
            runWhenNoProjectLoads(guard, [guard, &app, withArgument] {
                if (guard && !guard->isClosing())
                    showStartupDialogs(*guard, app, withArgument);
            });
        });
    });

    window->initSparkle();
    app.setMainWindow(window->services());
    qAddPostRoutine(&OV2::applicationPostRoutine);

    int exitCode = 0;
    if (OV2::QuitSignalHandler::quitRequested()) {
        // Asked to stop while starting: close now, without a loop to run.
        window->forceOrvaneClosing();
    } else {
        OV2::recordStartupStep(QStringLiteral("event_loop"));
        // While the loop runs, a GUI or "Graphics Thread" that stays away
        // from its event loop leaves a warning and a dump of every thread.
        const OV2::HeartbeatTimer guiHeartbeat("GUI thread");
        const OV2::ThreadWatchdog watchdog;
        exitCode = app.exec();
    }

    delete shownSplash.data();
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    try {
        // From the first instant, SIGTERM / SIGINT end the run cleanly.
        OV2::QuitSignalHandler::installSignalHandlers();
        QThread::currentThread()->setPriority(QThread::HighestPriority);

        // Qt's default output: the log is not open yet.
        qDebug() << (OV2::startCrashReporter() ? "Started crashpad" : "Failed to start crashpad");
        OV2::setPluginLibraryPath();

        // The QML views' glyph caches grow by uploading their own copy of
        // the glyphs again instead of copying the old texture through a
        // shader program of their own: the same pixels, without a program
        // compiled per cache at the first show (tens of milliseconds each on
        // a software renderer, before the window appears).
        if (!qEnvironmentVariableIsSet("QT_ENABLE_GLYPH_CACHE_WORKAROUND"))
            qputenv("QT_ENABLE_GLYPH_CACHE_WORKAROUND", "1");
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
        QSurfaceFormat::setDefaultFormat(OV2::defaultSurfaceFormat());
        std::srand(unsigned(std::time(nullptr)));

        OV2::registerMetaTypes();
        OV2::registerQmlTypes();
        // Before any group exists: a group sizes its effects by the looks.
        OV2::registerApplicationShaderLooks();

        // The application object is destroyed when this returns; its
        // teardown runs the post-routine (main window, then controllers).
        const int exitCode = runApplication(argc, argv);
        OV2::discardUndeliveredGuiCalls();

        qDebug().noquote() << OV2::exitLine(exitCode);
        OV2::closeLogFile();
        return exitCode;
    } catch (const std::exception& exception) {
        qDebug().noquote() << OV2::exitLine(QString::fromLocal8Bit(exception.what()));
        OV2::closeLogFile();
        return 1;
    }
}
