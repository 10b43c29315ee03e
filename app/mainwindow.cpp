#include "app/mainwindow.h"

#include "app/Effects/effectsrenderside.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencemanager.h"
#include "app/Groups/playerbackend.h"
#include "app/layers/sceneviewcontroller.h"

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/autoreloader.h"
#include "app/Actions/mappingundoservices.h"
#include "app/Actions/undoredostack.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/benchmarker.h"
#include "app/controllersfabric.h"
#include "app/settings.h"
#include "app/sharedconstants.h"
#include "src/appearance/blankappearance.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/renderpipeline.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

MainWindow* MainWindow::s_instance = nullptr;

namespace {
QSettings& store()
{
    return OV2::currentSettings().store();
}

// The project's folder and file name with "..." in front, as the start-up
// warning shows them.
QString shortenedProjectPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression tail(QStringLiteral("\\/[^\\/]*\\/[^\\/]*[.](ov|fdl)"));
    int start = -1;
    QRegularExpressionMatchIterator it = tail.globalMatch(path);
    while (it.hasNext())
        start = it.next().capturedStart();
    return QStringLiteral("...") + (start >= 0 ? path.mid(start) : path);
}
} // namespace

MainWindow::MainWindow(QWidget* parent, int argc, char** argv) : QMainWindow(parent)
{
    ov_assert(s_instance == nullptr,
              OV_CHECK_MSG("app/mainwindow", "Illegal operation : trying to create more than one MainWindow !"));
    s_instance = this;

    openStartupProject(argc, argv);
    OV2::AutoReloader::instance();

    // Controllers that the fabric owns and destroys after this window.
    if (OV2::ControllersFabric::exists()) {
        OV2::ControllersFabric* fabric = OV2::ControllersFabric::instance();
        if (!OV2::SharedConstants::exists())
            fabric->create<OV2::SharedConstants>();
    }

    m_projectManager = std::make_unique<OV2::ProjectManager>();
    OV2::installRenderPipeline();
    // Every scene object draws its masks and clip shapes with the plain look.
    OV2::installDefaultSceneLook();
    m_glManager = std::make_unique<OV2::GLManager>();
    // Animated parameters (LFOs, interpolators) make their ressources on
    // this window's render side.
    m_glManager->useForAnimableParameters();
    // The groups' effects send their values and make their looks here.
    m_effectsRenderSide = std::make_shared<OV2::GLManagerEffectsRenderSide>(m_glManager.get());
    OV2::setEffectsRenderSide(m_effectsRenderSide);
    OV2::setMappingGLManager(m_glManager.get());
    OV2::GLManager::setGuiThreadPoster([](std::function<void()> task) { OV2::postToGuiThread(std::move(task)); });
    OV2::ProjectManager* projects = m_projectManager.get();
    OV2::GLManager::setModifiedNotifier([projects] { projects->markModified(); });
    // Projection windows and the canvas preview add their part when they
    // exist; until then only an output sender asks for frames.
    OV2::GLManager::setClosingCheck([] {
        const MainWindow* window = MainWindow::existing();
        return !window || window->m_closing;
    });
    OV2::GLManager::setRenderingModeSource([] {
        OV2::GLManager::RenderingMode mode;
        const MainWindow* window = MainWindow::existing();
        mode.ready = window && !window->m_constructing && !window->m_closing;
        return mode;
    });
    // Shader files that fail on the render thread reach the operator as a
    // non-blocking message; the render thread never waits on it.
    OV2::GLShaderEffect::setGuiThreadPoster([](std::function<void()> task) { OV2::postToGuiThread(std::move(task)); });
    OV2::GLShaderEffect::setShaderErrorPresenter([](const QString& title, const QString& text) {
        OV2::showDialogChoice(OV2::DialogChoiceParameters(title, text));
    });

    // The maps live on the GUI thread and reach the render side through the
    // GL manager; their create, duplicate, remove and import requests go
    // through the undo history.
    OV2::Mapping::EditorAccess editorAccess;
    editorAccess.postToGuiThread = [](std::function<void()> task) { OV2::postToGuiThread(std::move(task)); };
    // Point and shape visibility follow the edited sequence (all visible
    // while there is none).
    OV2::SequenceManager::completeEditorAccess(editorAccess);
    OV2::Mapping::setEditorAccess(std::move(editorAccess));
    m_undoRedoStack = std::make_unique<OV2::UndoRedoStack>();
    m_mappingManager = std::make_unique<OV2::MappingManager>();
    OV2::installMappingUndoServices();
    {
        OV2::MappingManager::Services services = OV2::MappingManager::services();
        OV2::SequenceManager::completeMappingServices(services);
        OV2::MappingManager::setServices(std::move(services));
    }
    // The sequence manager comes after the map manager and the undo history.
    if (OV2::ControllersFabric::exists() && !OV2::SequenceManager::exists())
        OV2::ControllersFabric::instance()->create<OV2::SequenceManager>();
    // The layers panel's controller mirrors the groups of the sequences.
    if (OV2::ControllersFabric::exists() && !OV2::SceneViewController::exists())
        OV2::ControllersFabric::instance()->create<OV2::SceneViewController>();
    {
        // Players open their help window over this one.
        OV2::PlayerBackend::Canvas canvas;
        canvas.helpParent = [] { return static_cast<QWidget*>(MainWindow::existing()); };
        OV2::PlayerBackend::setCanvas(std::move(canvas));
    }
    createPlaybackEngine();
    OV2::MappingGeoObjectQMLBackend::setForwarders(
        {[](OV2::MappingID map, OV2::MappingGeoObjectID shape, bool clipped) {
             OV2::MappingManager::instance()->setMappingGeoObjectClipped(map, shape, clipped);
         },
         [](OV2::MappingID map, OV2::MappingGeoObjectID shape, bool accurate) {
             OV2::MappingManager::instance()->setAccurateRendering(map, shape, accurate);
         }});

    // The panels come later; until then the window shows who it is.
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("mainWindowPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setText(QStringLiteral("<span style=\"font-size:28px; color:#ffffff;\">%1</span><br>"
                                          "<span style=\"font-size:14px; color:#ffb11b;\">version %2</span>")
                               .arg(OV2::productName().toHtmlEscaped(), OV2::versionString().toHtmlEscaped()));
    m_placeholder->setStyleSheet(QStringLiteral("background-color: #15191f;"));
    setCentralWidget(m_placeholder);
    setWindowTitle(OV2::productName());
    setWindowModified(false);

    logScreens();

    m_constructing = false;
    std::vector<std::function<void()>> tasks;
    tasks.swap(m_deferredTasks);
    for (auto& task : tasks)
        task();
}

MainWindow::~MainWindow()
{
    m_closing = true;
    if (OV2::Benchmarker* benchmarker = OV2::Benchmarker::active())
        benchmarker->writeResults();
    // Listeners such as the device watcher stop on this signal even when the
    // window goes without a close.
    emitAboutToBeDestroyedOnce();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    delete m_homePage.data();
    // The sequences hold the shapes' group objects: they go before the maps,
    // and the maps before the render side they talk to.
    // The engine points at sequences: it stops before they go.
    OV2::GLManager::setDisplayedSequenceSceneSource({});
    m_playbackEngine.reset();
    m_abletonLink.reset();
    OV2::PlayerBackend::setCanvas({});
    if (OV2::ControllersFabric::exists())
        OV2::ControllersFabric::instance()->destroy<OV2::SequenceManager>();
    if (OV2::ControllersFabric::exists())
        OV2::ControllersFabric::instance()->destroy<OV2::SceneViewController>();
    OV2::MappingGeoObjectQMLBackend::setForwarders({});
    OV2::removeMappingUndoServices();
    m_mappingManager.reset();
    m_undoRedoStack.reset();
    OV2::Mapping::setEditorAccess({});
    OV2::setMappingGLManager(nullptr);
    OV2::resetEffectsRenderSide(m_effectsRenderSide.get());
    m_effectsRenderSide.reset();
    OV2::GLManager::setRenderingModeSource({});
    OV2::GLManager::setClosingCheck({});
    OV2::GLManager::setModifiedNotifier({});
    if (m_glManager)
        m_glManager->stop();
    OV2::GLShaderEffect::setShaderErrorPresenter({});
    m_glManager.reset();
    // The posters went through this window's application call; whatever
    // comes after the window takes the default queued road again.
    OV2::GLManager::setGuiThreadPoster({});
    OV2::GLShaderEffect::setGuiThreadPoster({});
    m_projectManager.reset();
    s_instance = nullptr;
}

MainWindow* MainWindow::instance()
{
    ov_assert(s_instance != nullptr, OV_CHECK_MSG("app/mainwindow", "MainWindow does not have an instance yet !"));
    return s_instance;
}

MainWindow* MainWindow::existing()
{
    return s_instance;
}

void MainWindow::runWhenInitialized(std::function<void()> fun)
{
    if (!fun)
        return;
    if (m_isInitialized) {
        fun();
        return;
    }
    connect(this, &MainWindow::initialized, QThread::currentThread(), std::move(fun));
}

void MainWindow::markInitialized()
{
    if (m_isInitialized || m_closing)
        return;
    m_isInitialized = true;
    emit initialized();
}

void MainWindow::openStartupProject(int argc, char** argv)
{
    if (argc >= 2 && argv && argv[1]) {
        // A file name as the system passes it (UTF-8 here), not Latin-1:
        // names with accents must still open.
        const QString path = QFile::decodeName(argv[1]);
        // A command-line path that names no file is ignored silently.
        if (QFileInfo(path).isFile())
            OV2::openProjectWhenMainWindowReady(this, path);
        return;
    }
    if (!store().value(QStringLiteral("openProjectAtStartup"), false).toBool())
        return;
    const QString path = store().value(QStringLiteral("startupProjectPath")).toString();
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile()) {
        OV2::openProjectWhenMainWindowReady(this, path);
        return;
    }
    OV2::DialogChoiceParameters parameters(
        QStringLiteral("Startup project file not found"),
        QStringLiteral("Could not load startup project :\n") + shortenedProjectPath(path)
            + QStringLiteral("\n\nYou can change the path in Edit -> Preferences -> Startup."));
    parameters.width = 400;
    OV2::showDialogChoice(parameters);
}

void MainWindow::logScreens() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    qInfo() << "Screens info, number screens :" << screens.size();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens.at(i);
        qInfo().noquote() << QStringLiteral("Screen %1:").arg(i)
                          << QStringLiteral("size (%1, %2),").arg(screen->geometry().width()).arg(screen->geometry().height())
                          << QStringLiteral("logical dpi (%1, %2)")
                                 .arg(screen->logicalDotsPerInchX(), 0, 'g')
                                 .arg(screen->logicalDotsPerInchY(), 0, 'g');
    }
}

bool MainWindow::isHomePageVisible() const
{
    return m_homePage && m_homePage->isVisible();
}

void MainWindow::openHomePage(bool atStartup)
{
    // A project already asked for at start-up wins over the home page.
    if (atStartup && m_projectManager && !m_projectManager->currentProjectPath().isEmpty()) {
        m_projectManager->openProject(m_projectManager->currentProjectPath(), {});
        return;
    }
    if (!m_homePage) {
        // Placeholder page: the real home page (recent projects, news) comes later.
        auto* page = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint);
        page->setObjectName(QStringLiteral("homePage"));
        page->setStyleSheet(QStringLiteral("QFrame#homePage { background-color: #1c2129; border: 1px solid #ffb11b; }"
                                           "QLabel { color: #ffffff; }"));
        auto* layout = new QVBoxLayout(page);
        auto* title = new QLabel(QStringLiteral("Welcome to %1").arg(OV2::productName()), page);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        page->resize(480, 300);
        m_homePage = page;
    }
    const QPoint offset((width() - m_homePage->width()) / 2, (height() - m_homePage->height()) / 2);
    m_homePage->move(pos() + offset);
    m_homePage->show();
    m_homePage->raise();
}

void MainWindow::closeHomePage()
{
    if (m_homePage)
        m_homePage->hide();
}

void MainWindow::initSparkle()
{
    // No update library on Linux: updates come from the package manager. The
    // setting is still read so the preference keeps its meaning elsewhere.
    const bool automatic = store().value(QStringLiteral("automaticallyCheckUpdates"), true).toBool();
    Q_UNUSED(automatic)
    m_updaterShutdownCallback = &OV2::onUpdaterShutdownRequest;
}

void MainWindow::forceOrvaneClosing()
{
    m_forceClose = true;
    close();
}

void MainWindow::emitAboutToBeDestroyedOnce()
{
    if (m_aboutToBeDestroyedSent)
        return;
    m_aboutToBeDestroyedSent = true;
    emit aboutToBeDestroyed();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit moved(event->pos());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    emit resized(event->size());
}

void MainWindow::startRendering()
{
    m_glManager->setRenderingResolution(QSize(1920, 1080));
    OV2::GLManager* manager = m_glManager.get();
    const bool started = manager->initializeGL([manager] {
        OV2::postToGuiThread([manager] {
            if (MainWindow* window = MainWindow::existing(); window && window->glManager() == manager)
                manager->setRenderingEnabled(true);
        });
    });
    if (!started) {
        qWarning().noquote() << "OpenGL could not be started";
        OV2::DialogChoiceParameters parameters(
            QStringLiteral("OpenGL could not be started"),
            QStringLiteral("%1 could not create its OpenGL context, so nothing can be rendered.<br /><br />")
                    .arg(OV2::productName())
                + OV2::supportRequestText());
        OV2::showDialogChoice(parameters);
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    startRendering();
    // The window counts as initialised once the event loop has handled its
    // first show.
    QTimer::singleShot(0, this, &MainWindow::markInitialized);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!store().value(QStringLiteral("askConfirmationBeforeQuitting"), true).toBool())
        m_forceClose = true;
    qDebug() << "closeEvent, force : " << m_forceClose;

    if (!m_forceClose) {
        event->ignore();
        showQuitConfirmation();
        return;
    }

    emitAboutToBeDestroyedOnce();
    m_closing = true;
    OV2::setLastSessionEndedProperly();
    event->accept();
    closeHomePage();
    QApplication::closeAllWindows();
}

void MainWindow::showQuitConfirmation()
{
    if (m_quitConfirmationShown)
        return;
    m_quitConfirmationShown = true;
    QPointer<MainWindow> self(this);
    auto dismissed = [self]() {
        if (self)
            self->m_quitConfirmationShown = false;
    };
    OV2::DialogChoiceParameters parameters(QStringLiteral("Quit %1").arg(OV2::productName()),
                                           QStringLiteral("Are you sure you want to quit?"));
    parameters.leftButtonText = QStringLiteral("Cancel");
    parameters.middleButtonText = QString();
    parameters.rightButtonText = QStringLiteral("Quit");
    parameters.leftAction = dismissed;
    parameters.cancelAction = dismissed;
    parameters.rightAction = [self]() {
        if (!self)
            return;
        self->m_quitConfirmationShown = false;
        self->forceOrvaneClosing();
    };
    OV2::showDialogChoice(parameters);
}

namespace OV2 {

void onUpdaterShutdownRequest()
{
    auto closeNow = []() {
        if (MainWindow* window = MainWindow::existing())
            window->forceOrvaneClosing();
    };
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        closeNow();
    else
        postToGuiThread(closeNow);
}

void openProjectWhenMainWindowReady(MainWindow* window, const QString& path)
{
    if (!window)
        return;
    if (window->isInitialized()) {
        window->projectManager()->openProject(path, {});
        return;
    }
    QPointer<MainWindow> guard(window);
    QObject::connect(window, &MainWindow::initialized, QThread::currentThread(), [guard, path]() {
        if (guard && guard->projectManager())
            guard->projectManager()->openProject(path, {});
    });
}

} // namespace OV2

void MainWindow::createPlaybackEngine()
{
    // The Link session stays off (no network traffic) until the operator
    // enables it.
    m_abletonLink = std::make_unique<OV2::AbletonLink>(120.0);
    m_playbackEngine = std::make_unique<OV2::SequenceDisplayerPrivate>(m_abletonLink.get());
    OV2::SequenceDisplayerPrivate* engine = m_playbackEngine.get();
    OV2::GLManager* manager = m_glManager.get();
    engine->setRenderClockReset([manager] { manager->resetRenderClock(); });
    OV2::GLManager::setDisplayedSequenceSceneSource([engine] {
        const OV2::SequenceBackend* seq = engine->displayedSequence();
        return seq ? seq->id() : OV2::SceneID();
    });
    // The renderer switches on the thread that changed the sequence.
    connect(engine, &OV2::SequenceDisplayerPrivate::displayedSequenceChanged, manager,
            &OV2::GLManager::onDisplayedSequenceChanged, Qt::DirectConnection);
    if (OV2::SequenceManager::exists())
        connect(OV2::SequenceManager::instance(), &OV2::SequenceManager::sequenceAboutToBeDestroyed, engine,
                [engine](const OV2::SequenceBackend* seq) { engine->onSequenceAboutToBeDestroyed(seq); },
                Qt::DirectConnection);
}
