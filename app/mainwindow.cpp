#include "app/mainwindow.h"
#include "app/busyindicator.h"
#include "app/windowservices.h"
#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/canvasoutputregions.h"
#include "app/Canevas/canvasprojectionoverlay.h"
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_backgroundsettings.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Actions/addpointaction.h"
#include "app/Actions/canvaseditactions.h"
#include "app/Actions/createfaceaction.h"
#include "app/Actions/deleteaction.h"
#include "app/Actions/hideshowaction.h"
#include "app/Actions/lockunlockaction.h"
#include "app/Actions/objecttodelete.h"
#include "app/Actions/pasteaction.h"
#include "app/Canevas/ov_drawbackgroundwidget.h"

#include "app/Effects/effectsrenderside.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysissettingsdialog.h"
#include "app/sequences/audioengine.h"
#include "app/sequences/videosoundoutput.h"
#include "app/sequences/sequencebackend.h"
#include "app/media/benchmarkermediarecords.h"
#include "app/media/decklinkmanager.h"
#include "app/media/mediacontroller.h"
#include "app/media/sourcespanelconnection.h"
#include "app/media/sessionmediasync.h"
#include "app/Interface/ov_widgets/canvastoolbar.h"
#include "app/Interface/ov_widgets/colorpickeropener.h"
#include "app/Interface/ov_widgets/ov_custombutton.h"
#include "app/Interface/ov_widgets/ov_custombuttongroup.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/globalaccessors.h"
#include "app/windowkeyboard.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Actions/deletesourcesaction.h"
#include "app/Actions/editmenuactions.h"
#include "app/Actions/movetogroupsequenceaction.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/autopilotsequenceplaylist.h"
#include "app/sequences/netsessionaction.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/mastershaderslist.h"
#include "app/qml/colorpicker.h"
#include "app/qml/mastershaderspanel.h"
#include "app/qml/managemapsdialog.h"
#include "app/qml/spinner.h"
#include "app/sequences/sequenceaudioassetfactory.h"
#include "app/settings.h"
#include "app/Groups/groupobject.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelineshadereffect.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/ov_groupcolorchoice.h"
#include "app/Groups/playerbackend.h"
#include "app/layers/propertiespanel.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/layers/sliceselector.h"

#include "app/mainwindowdialogs.h"
#include "app/tutorial/tutorialcontroller.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_playerdisplaymodes.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_homepage.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/ov_preferences.h"
#include "app/SaveLoad/autoreloader.h"
#include "app/Actions/mappingundoservices.h"
#include "app/Actions/undoredostack.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/benchmarker.h"
#include "app/benchmarkerframerecord.h"
#include "app/controllersfabric.h"
#include "app/SaveLoad/assetdialog.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/benchmarkermemory.h"
#include "app/controllerstartup.h"
#include "app/controllermonitor.h"
#include "app/graphicscheck.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Binding/learnableregistration.h"
#include "app/presets/presetsmenu.h"
#include "app/presets/presetsmenuopener.h"
#include "src/interface/learnablebase.h"
#include "app/ov_mainmenu.h"
#include "app/qml/leftpanel.h"
#include "app/updatechecker.h"
#include "app/stats/ov_stats.h"
#include "app/stats/rateyourexperiencecontroller.h"
#include "app/settings.h"
#include "app/outputs/displayidentificatordialog.h"
#include "app/outputs/fullscreenoutputcover.h"
#include "app/outputs/managedoutputprojections.h"
#include "app/outputs/outputprojections.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupdialog.h"
#include "app/sharedconstants.h"
#include "app/presets/grouppresetactions.h"
#include "app/presets/presetsbackend.h"
#include "app/presets/presetsmanager.h"
#include "app/Effects/effectsdock.h"
#include "src/appearance/blankappearance.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scene.h"
#include "src/core/renderpipeline.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/interface/projectionmanager.h"

#include <QApplication>
#include <QWindow>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QShortcut>
#include <QMoveEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QDockWidget>
#include <QDesktopServices>
#include <QUrl>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>
#include <QPushButton>
#include <QQuickItem>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <memory>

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

// The dark look of the window's bars and picture buttons, given as a
// palette rather than style sheets so that every title and button keeps
// the size and place of the platform's own: light text on the top panel's
// dark colour, dark button faces, the accent under the pointer as in the
// menus.
QPalette darkBarsPalette(QPalette palette)
{
    const QColor text(0xee, 0xee, 0xee);
    const QColor dimText(0x80, 0x80, 0x80);
    palette.setColor(QPalette::Window, QColor(0x34, 0x34, 0x34));
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x3d, 0x3d, 0x3d));
    palette.setColor(QPalette::Mid, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::Dark, QColor(0x11, 0x11, 0x11));
    palette.setColor(QPalette::Shadow, QColor(0x11, 0x11, 0x11));
    palette.setColor(QPalette::Highlight, QColor(0xff, 0xb1, 0x1b));
    palette.setColor(QPalette::HighlightedText, QColor(0x4a, 0x4a, 0x4a));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
        palette.setColor(QPalette::Disabled, role, dimText);
    }
    return palette;
}

void applyDarkBarsLook(QMenuBar* menuBar, QToolBar* tools)
{
    menuBar->setPalette(darkBarsPalette(menuBar->palette()));
    menuBar->setAutoFillBackground(true);
    if (!tools)
        return;
    tools->setPalette(darkBarsPalette(tools->palette()));
    tools->setAutoFillBackground(true);
    // The mode buttons (add player, pen) show their mode's picture on the
    // bar's colour: a mode's own rules name only its pictures, so the
    // transparent face comes from the button's holder. Their size is fixed.
    for (QWidget* holder : tools->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (holder->inherits("OV_CustomCheckableToolButton"))
            holder->setStyleSheet(holder->styleSheet()
                                  + QStringLiteral("\nQPushButton#pb_toggle { background: transparent; border: none; }"));
}

} // namespace

MainWindow::MainWindow(QWidget* parent, int argc, char** argv) : QMainWindow(parent)
{
    ov_assert(s_instance == nullptr,
              OV_CHECK_MSG("app/mainwindow", "Illegal operation : trying to create more than one MainWindow !"));
    s_instance = this;
    m_services = makeServices(*this);
    OV2::WindowServices::install(m_services.get());
    m_messages = std::make_unique<OV2::DialogChoicePresenter>();
    m_learnables = std::make_unique<OV2::LearnableRegistration>();
    OV2::setPresetsMenuOpener([](const QPoint& at, OV2::PresetType type, OV2::PresetTarget* target) {
        OV2::PresetsMenu::open(at, type, target);
    });
    OV2::setColorPickerOpener(&OV2::ColorPicker::openFor);
    // Each dialog that hides gives the keyboard back: the program's
    // shortcuts would else stay silent until the next click.
    OV2::handKeyboardBackAfterDialogs();

    openStartupProject(argc, argv);
    m_stats = std::make_unique<OV_Stats>();
    OV2::AutoReloader::instance()->loadSettings();
    m_deckLinkManager = std::make_unique<OV2::DeckLinkManager>();

    // Controllers that the fabric owns and destroys after this window, last
    // made first gone.
    if (OV2::ControllersFabric::exists()) {
        OV2::ControllersFabric* fabric = OV2::ControllersFabric::instance();
        if (!OV2::SharedConstants::exists())
            fabric->create<OV2::SharedConstants>();
        // The layers panel's controller mirrors the groups of the sequences.
        if (!OV2::SceneViewController::exists())
            fabric->create<OV2::SceneViewController>();
        // The properties panel follows the selection; the slice selector
        // crops the players' media.
        if (!OV2::PropertiesPanel::exists())
            fabric->create<OV2::PropertiesPanel>();
        if (!OV2::SliceSelector::exists())
            fabric->create<OV2::SliceSelector>();
    }

    // The busy spinner turns while a project opens, maps are imported or a
    // network session gathers before an automatic start.
    OV2::setBusyIndicator([](bool busy) {
        if (busy)
            OV2::showSpinner();
        else
            OV2::hideSpinner();
    });
    m_projectManager = std::make_unique<OV2::ProjectManager>();
    {
        OV2::ProjectManager::Services projectServices;
        projectServices.showBusy = &OV2::setBusy;
        // Another project ends a running tutorial.
        projectServices.endTutorial = [] {
            if (tutorial::Controller* tutorials = tutorial::Controller::existing())
                tutorials->stopTutorial(false);
        };
        m_projectManager->setServices(std::move(projectServices));
    }
    // Unsaved changes outlive an end without a save (a logout, a crash).
    m_projectManager->enableRecoveryCopy();
    // The project's files register with the asset manager from here on.
    if (OV2::ControllersFabric::exists() && !OV2::AssetManager::exists())
        OV2::ControllersFabric::instance()->create<OV2::AssetManager>(m_projectManager.get());
    if (OV2::AssetManager::exists())
        OV2::AssetManager::instance()->setDialogs(OV2::assetManagerDialogs());
    OV2::installRenderPipeline();
    // Every scene object draws its masks and clip shapes with the plain look.
    OV2::installDefaultSceneLook();
    m_glManager = std::make_unique<OV2::GLManager>();
    // The render context is made before the canvas and the outputs make
    // theirs, which share with it; it is made current at the first show.
    m_glManager->createContext();
    // Animated parameters (LFOs, interpolators) make their ressources on
    // this window's render side.
    m_glManager->useForAnimableParameters();
    // Inputs of new controller bindings become ressources here.
    m_glManager->useForControllerInputs();
    // Learnable widgets made from now on post their inputs' work here.
    OV2::installLearnableHooks(m_glManager.get());
    // The controllers listen as the operator last set them; bound keys
    // reach their inputs unless a text field has the keyboard.
    OV2::startControllers(*m_glManager);
    OV2::installKeyFilters(*m_glManager, this);
    // The groups' effects send their values and make their looks here.
    m_effectsRenderSide = std::make_shared<OV2::GLManagerEffectsRenderSide>(m_glManager.get());
    OV2::setEffectsRenderSide(m_effectsRenderSide);
    OV2::setMappingGLManager(m_glManager.get());
    OV2::GLManager::setGuiThreadPoster([](std::function<void()> task) { OV2::postToGuiThread(std::move(task)); });
    OV2::ProjectManager* projects = m_projectManager.get();
    OV2::GLManager::setModifiedNotifier([projects] { projects->markModified(); });
    OV2::SequenceManager::setModifiedNotifier([projects] { projects->markModified(); });
    // A new player shape waits for a source: the sources panel comes forward.
    OV2::SequenceManager::setPlayerShapeNotifier([] {
        if (MainWindow* window = MainWindow::existing())
            window->openSourcesBinPanel();
    });
    // Projection windows add their part when they exist.
    OV2::GLManager::setClosingCheck([] {
        const MainWindow* window = MainWindow::existing();
        return !window || window->m_closing.load();
    });
    // Shader files that fail on the render thread reach the operator as a
    // non-blocking message; the render thread never waits on it.
    OV2::GLShaderEffect::setGuiThreadPoster([](std::function<void()> task) { OV2::postToGuiThread(std::move(task)); });
    OV2::GLShaderEffect::setShaderErrorPresenter([](const QString& title, const QString& text) {
        OV2::showDialogChoice(OV2::DialogChoiceParameters(title, text));
    });
    // A shader that switched itself off for its time shows off in its lists.
    OV2::GLShaderEffectManager::setSwitchedOffListener([](OV2::GLShaderEffectId effect, const QString&) {
        OV2::PostshaderListBackend::showSwitchedOff(effect);
        OV2::ShaderBackend::showSwitchedOff(effect);
    });

    // The maps live on the GUI thread and reach the render side through the
    // GL manager; their create, duplicate, remove and import requests go
    // through the undo history.
    OV2::Mapping::EditorAccess editorAccess;
    editorAccess.postToGuiThread = [](std::function<void()> task) { OV2::postToGuiThread(std::move(task)); };
    // Point and shape visibility follow the edited sequence (all visible
    // while there is none).
    OV2::SequenceManager::completeEditorAccess(editorAccess);
    // The curves' centres are editable while the canvas shows them all:
    // each map follows the canvas's switch once the window is built.
    editorAccess.displayAllCenters = [this] { return m_canvas && m_canvas->isDisplayAllCenters(); };
    editorAccess.mapCreated = [this](OV2::Mapping& map) {
        QPointer<OV2::Mapping> created(&map);
        runWhenInitialized([this, created] {
            if (created && m_canvas)
                connect(m_canvas, SIGNAL(displayAllCentersChanged(bool)), created, SLOT(onDisplayAllCentersChanged(bool)));
        });
    };
    OV2::Mapping::setEditorAccess(std::move(editorAccess));
    m_undoRedoStack = std::make_unique<OV2::UndoRedoStack>();
    m_audioEngine = std::make_unique<OV2::AudioEngine>();
    // Videos play their sound through the engine's mixer.
    m_videoSound = std::make_unique<OV2::VideoSoundOutput>(m_audioEngine.get());
    // After an undo or redo nothing stays selected on the edited map.
    OV2::UndoRedoStack::setDeselectAfterReplay([] {
        if (!OV2::MappingManager::exists())
            return;
        OV2::MappingManager* maps = OV2::MappingManager::instance();
        maps->applyToCurrentMapping([maps](OV2::Mapping& map) { maps->setAllSelected(map.mappingID(), false, true); });
    });
    m_mappingManager = std::make_unique<OV2::MappingManager>();
    OV2::installMappingUndoServices();
    {
        OV2::MappingManager::Services services = OV2::MappingManager::services();
        OV2::SequenceManager::completeMappingServices(services);
        // The map import reads the maps of another project file.
        services.readMaps = [projects](const QString& path) { return projects->readMapsFromProjectFile(path); };
        services.chooseMaps = [](const QString& path, const QStringList& names) {
            return OV2::ManageMapsDialog::instance()->askMapsToImport(path, names);
        };
        services.openManageMapsDialog = [] { OV2::ManageMapsDialog::instance()->show(); };
        services.showSpinner = &OV2::setBusy;
        OV2::MappingManager::setServices(std::move(services));
    }
    // The sequence manager comes after the map manager and the undo history.
    if (OV2::ControllersFabric::exists() && !OV2::SequenceManager::exists())
        OV2::ControllersFabric::instance()->create<OV2::SequenceManager>();
    // The preset library, read once here; the presets menus and dialogs list it.
    if (OV2::ControllersFabric::exists() && !OV2::PresetsManager::exists())
        OV2::ControllersFabric::instance()->create<OV2::PresetsManager>();
    // The survey sends its reviews through the statistics.
    m_rateYourExperience = std::make_unique<OV2::RateYourExperienceController>(m_stats.get(), this);
    // The canvas draws the current group's paths and the groups' shapes:
    // it is redrawn when a sequence's groups or its current group change.
    if (OV2::SceneViewController::exists()) {
        OV2::SceneViewController* layers = OV2::SceneViewController::instance();
        connect(layers, &OV2::SceneViewController::groupAdded, this, [] { OV2::CanvasPainter::markAllAsDirty(); });
        connect(layers, &OV2::SceneViewController::groupSoonRemoved, this,
                [] { OV2::CanvasPainter::markAllAsDirty(); });
        connect(layers, &OV2::SceneViewController::activeGroupChanged, this,
                [] { OV2::CanvasPainter::markAllAsDirty(); });
    }
    createPlaybackEngine();
    // The bands of the analysis are ressources of this window's render side.
    m_audioAnalysis = std::make_unique<OV2::AudioAnalysis>(m_glManager.get());
    m_audioAnalysis->setDialogParent(this);
    m_audioAnalysis->setSettingsDialogMaker(&OV2::AudioAnalysisSettingsDialog::make);
    createFirstSequence();
    {
        // The project dialogs open in the last folder used, else in the
        // user's documents.
        const QString saved = store().value(QStringLiteral("savedDir"), QString()).toString();
        if (saved.isEmpty() || !QFileInfo(saved).isDir())
            store().setValue(QStringLiteral("savedDir"),
                             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
    createSequenceDisplayer();
    createProjectionManager();

    // The canvas is the window's working surface; the panels come around it.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    m_horizontalCentralLayout = new QHBoxLayout(central);
    m_horizontalCentralLayout->setObjectName(QStringLiteral("horizontalCentralLayout"));
    m_horizontalCentralLayout->setContentsMargins(0, 0, 0, 0);
    m_horizontalCentralLayout->setSpacing(0);
    m_canvas = new OV_CanvasDrawWidget(central);
    OV_ClicMenu::installOn(m_canvas);
    m_horizontalCentralLayout->addWidget(m_canvas, 1);
    // Right of the canvas: the panels that the right dock's buttons show.
    m_effectsPanelWidget = new QWidget(central);
    m_effectsPanelWidget->setObjectName(QStringLiteral("widget_effectsPanel"));
    m_effectsPanelWidget->setMaximumWidth(278);
    // Painted under its panels: a panel shown after another never lets the
    // other's pixels through where it draws nothing.
    m_effectsPanelWidget->setAutoFillBackground(true);
    m_effectsPanelLayout = new QVBoxLayout(m_effectsPanelWidget);
    m_effectsPanelLayout->setObjectName(QStringLiteral("effectsPanel"));
    m_effectsPanelLayout->setSpacing(0);
    m_effectsPanelLayout->setContentsMargins(0, 0, 0, 0);
    m_horizontalCentralLayout->addWidget(m_effectsPanelWidget);
    setCentralWidget(central);
    setStatusBar(nullptr);
    m_backgroundController = std::make_unique<OV2::BackgroundController>(m_canvas);
    connect(m_backgroundController.get(), &OV2::BackgroundController::settingsChanged, m_canvas,
            &OV_CanvasDrawWidget::setBackgroundParameters);
    // The layers and properties panels, left of the canvas; a headless run
    // has none.
    if (!OV2::currentSettings().headless()) {
        m_leftPanel = new OV2::LeftPanel(central);
        m_horizontalCentralLayout->insertWidget(0, m_leftPanel);
        // Its properties show the first group in its first frame.
        if (OV2::PropertiesPanel::exists())
            OV2::PropertiesPanel::instance()->followSelection();
    }
    if (OV2::SceneViewController::exists())
        connect(OV2::SceneViewController::instance(), &OV2::SceneViewController::isReducedChanged, this,
                &MainWindow::onLayersPanelReduced);
    {
        // Players warp on this canvas, open their help window over this one
        // and edit their crop in the slice selector.
        const QPointer<OV_CanvasDrawWidget> canvasWidget(m_canvas);
        const QPointer<OV2::SliceSelector> slices(OV2::SliceSelector::exists() ? OV2::SliceSelector::instance() : nullptr);
        OV2::PlayerBackend::Canvas canvas;
        canvas.warpedShape = [canvasWidget] {
            return canvasWidget ? canvasWidget->warpedShapeId() : OV2::MappingGeoObjectID();
        };
        canvas.enterWarpingMode = [canvasWidget](OV2::MappingGeoObjectID shape) {
            if (canvasWidget)
                canvasWidget->setModeWarping(shape, true);
        };
        canvas.exitWarpingMode = [canvasWidget] {
            if (canvasWidget)
                canvasWidget->exitWarpingMode();
        };
        canvas.showDisplayModesHelp = [] { OV_PlayerDisplayModes::showShared(MainWindow::existing()); };
        canvas.openSliceSelector = [slices](OV2::PlayerBackend* player) {
            if (!slices)
                return;
            slices->setAssociatedPlayer(player);
            slices->open();
        };
        OV2::PlayerBackend::setCanvas(std::move(canvas));
        // The layers panel switches this canvas's tool and highlights the
        // object under its mouse here.
        OV2::SceneViewController::Canvas layersCanvas;
        layersCanvas.setEditMode = [canvasWidget](bool editMode) {
            if (canvasWidget)
                canvasWidget->setModeEdit(editMode);
        };
        layersCanvas.highlight = [canvasWidget](OV2::GroupObject* object, bool highlighted) {
            if (canvasWidget && canvasWidget->glEvent())
                canvasWidget->glEvent()->setHighlightedItem(object, highlighted);
        };
        OV2::SceneViewController::setCanvas(std::move(layersCanvas));
        // A sequence finds the objects under the canvas cursor.
        OV2::SequenceBackend::setCanvasCursor([canvasWidget] {
            return canvasWidget ? glm::vec2(canvasWidget->widgetToCanvas(canvasWidget->mousePosition()))
                                : glm::vec2(0.0f);
        });
        connect(m_canvas, &OV_CanvasDrawWidget::warpingModeChanged, this,
                [] { OV2::PlayerBackend::notifyWarpingModeChanged(); });
        // Group edits repaint the canvas.
        OV_GroupContent::EffectsPanelAccess panel;
        panel.repaintCanvas = [canvasWidget] {
            if (canvasWidget)
                canvasWidget->update();
        };
        OV_GroupContent::setEffectsPanelAccess(std::move(panel));
    }
    QToolBar* tools = OV2::addCanvasToolBar(*this, m_canvas, m_projectionManager.get());
    createOutputAndControlsButtons(tools);
    createIndicators(tools);
    // The tool bar's buttons reach their slots by object name.
    QMetaObject::connectSlotsByName(this);
    connect(m_canvas, &OV_CanvasDrawWidget::hideButtonTop, this, &MainWindow::setHideButtonTop);
    // Outputs made from now on draw the canvas's overlay.
    OV2::ProjectionOverlay::install(m_canvas->projectionOverlay());
    // The bindings' pages: learn mode per protocol and the assignments.
    auto* bindings = new OV2::BindingsDialog(this);
    connect(bindings, &QDialog::rejected, this, [this] {
        if (m_midiButton)
            m_midiButton->setChecked(false);
    });
    createBottomDock();
    createRightDock();
    createSources();
    installProjectBlockServices();
    {
        // The menu drives these objects and runs these commands of the window.
        OV_MainMenu::Host menuHost;
        menuHost.window = this;
        menuHost.background = m_backgroundController.get();
        menuHost.projects = m_projectManager.get();
        menuHost.undo = m_undoRedoStack.get();
        menuHost.canvas = m_canvas;
        menuHost.projections = m_projectionManager.get();
        menuHost.gl = m_glManager.get();
        menuHost.playbackEngine = m_playbackEngine.get();
        menuHost.sequenceDisplayer = m_sequenceDisplayer.get();
        menuHost.audioAnalysis = m_audioAnalysis.get();
        menuHost.stats = m_stats.get();
        using Command = OV_MainMenu::Command;
        menuHost.set(Command::ImportMedia, [this] { importMedia(); });
        menuHost.set(Command::Quit, [this] { openCloseDialog(); });
        menuHost.set(Command::Preferences, [this] { openPreferences(); });
        menuHost.set(Command::ShortcutsList, [this] { openShortcutsList(); });
        menuHost.set(Command::ControlsSettings, [this] { toggleMidiInterface(); });
        menuHost.set(Command::ImageSettings, [this] { openBackgroundSettings(); });
        menuHost.set(Command::WelcomeWindow, [this] { openHomePage(); });
        // The dialogs come after the menu.
        menuHost.set(Command::About, [this] {
            if (m_dialogs)
                m_dialogs->aboutBox();
        });
        menuHost.set(Command::CheckForUpdates, [this] { checkForUpdates(); });
        menuHost.set(Command::OpenLogs, [this] { openLogs(); });
        menuHost.set(Command::RateYourExperience, [this] { openRatingDialog(); });
        menuHost.set(Command::OutputSetup, [this] { openOutputSetup(); });
        m_mainMenu = new OV_MainMenu(std::move(menuHost));
    }
    m_mainMenu->setupActions();
    m_mainMenu->setupMenus();
    applyDarkBarsLook(menuBar(), tools);
    connect(m_canvas, &OV_CanvasDrawWidget::updateMenuBackground, m_mainMenu, &OV_MainMenu::onDisplayBackgroundChanged);
    connect(m_canvas, &OV_CanvasDrawWidget::magneticStateChanged, m_mainMenu, &OV_MainMenu::changeTextMagnetMode);
    connect(m_canvas, &OV_CanvasDrawWidget::aimStateChanged, m_mainMenu, &OV_MainMenu::changeTextCursorMode);
    // A project file dropped on the canvas opens.
    connect(m_canvas, &OV_CanvasDrawWidget::openFileRequest, this, [projects = m_projectManager.get()](const QString& file) {
        projects->openProject(file, {});
    });
    m_dialogs = new OV2::MainWindowDialogs(*this, m_glManager.get(), m_projectManager.get(),
                                           [this] { forceOrvaneClosing(); });
    connect(m_projectManager.get(), &OV2::ProjectManager::projectLoaded, this, &MainWindow::onProjectLoaded);
    connect(m_projectManager.get(), &OV2::ProjectManager::projectSaved, this, &MainWindow::onProjectSaved);
    connect(m_projectManager->notifier(), &OV2::ProjectNotifier::projectLoadingFailed, this, &MainWindow::updateTitle);
    m_titleBase = OV2::productName();
    updateTitle();
    setWindowModified(false);
    updateVersion();

    // Scroll bars offer no context menu.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* bar = qobject_cast<QScrollBar*>(widget))
            bar->setContextMenuPolicy(Qt::NoContextMenu);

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
    // The project's blocks and the busy spinner no longer reach what goes below.
    OV2::setProjectBlockServices({});
    OV2::setBusyIndicator({});
    OV2::stopControllers();
    if (m_audioEngine)
        m_audioEngine->setClosing(true);
    // The render thread's frame times stop before the records are written.
    OV2::installFrameRecord(nullptr);
    if (OV2::Benchmarker* benchmarker = OV2::Benchmarker::active()) {
        // What the frame buffers, texture pools and QML engines hold while
        // they all still exist.
        OV2::recordMemoryReport(*benchmarker);
        benchmarker->writeResults();
    }
    if (m_glManager)
        m_glManager->setRenderingEnabled(false);
    // The layers' changes no longer repaint a canvas that is going.
    if (OV2::SceneViewController::exists())
        QObject::disconnect(OV2::SceneViewController::instance(), nullptr, this, nullptr);
    // Listeners such as the device watcher stop on this signal even when the
    // window goes without a close.
    emitAboutToBeDestroyedOnce();
    // The window's widgets made hidden and never shown (a panel's late
    // parts) are not polished on their way out: the early polish they asked
    // for is dropped, in one pass over the posted events. A widget anywhere
    // else still polishes itself before it first shows. The calls queued
    // meanwhile run.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Media made from now on keep to this computer.
    OV2::MediaSync::install(nullptr);
    OV2::MediaBenchmark::install(nullptr);

    // The menus reach nearly everything below: they go first.
    delete m_mainMenu;
    m_mainMenu = nullptr;
    m_updateChecker.reset();
    delete m_dialogs;
    m_dialogs = nullptr;
    delete m_leftPanel;
    m_leftPanel = nullptr;
    delete m_bottomDock;
    m_bottomDock = nullptr;
    m_sequencerWidget = nullptr;
    m_rateYourExperience.reset();
    // The canvas reads the maps and the render side: it goes first.
    delete m_backgroundSettings;
    m_backgroundSettings = nullptr;
    m_backgroundController.reset();
    OV2::ProjectionOverlay::install(nullptr);
    OV_GLEvent::setMediaAssigner({});
    OV2::CanvasEditActions::install({});
    OV2::SequenceBackend::setCanvasCursor({});
    delete m_canvas;
    m_canvas = nullptr;
    // Sources, then the audio: both talk to the render side and the engine.
    m_mediaController.reset();
    OV_Source::setSettingsPanelMaker({});
    m_audioAnalysis.reset();
    m_videoSound.reset();
    m_audioEngine.reset();
    // The sequences hold the shapes' group objects: they go before the maps,
    // and the maps before the render side they talk to.
    // The engine points at sequences: it stops before they go.
    OV2::GLManager::setDisplayedSequenceSceneSource({});
    delete m_outputSetupDialog.data();
    if (OV2::ControllersFabric::exists())
        OV2::ControllersFabric::instance()->destroy<OV2::OutputSetupBackend>();
    if (m_projectionManager) {
        OV2::ProjectionManager::Hooks hooks = m_projectionManager->hooks();
        hooks.projectionRecreated = {};
        m_projectionManager->setHooks(std::move(hooks));
    }
    m_outputProjections.reset();
    // The outputs go while the render thread still runs their teardown.
    if (m_projectionManager)
        m_projectionManager->clearAllProjections();
    OV2::SequenceManager::setSceneService({});
    OV2::SequenceSettings::setSceneCommands({});
    // The displayer's auto-pilot and timed calls go before the engine.
    m_sequenceDisplayer.reset();
    m_masterShaders.reset();
    m_timeline.reset();
    m_playbackEngine.reset();
    m_abletonLink.reset();
    OV2::PlayerBackend::setCanvas({});
    OV2::SceneViewController::setCanvas({});
    OV_GroupContent::setEffectsPanelAccess({});
    if (OV2::ControllersFabric::exists())
        OV2::ControllersFabric::instance()->destroy<OV2::SequenceManager>();
    if (OV2::ControllersFabric::exists())
        OV2::ControllersFabric::instance()->destroy<OV2::SceneViewController>();
    OV2::removeMappingUndoServices();
    m_mappingManager.reset();
    m_undoRedoStack.reset();
    OV2::UndoRedoStack::setDeselectAfterReplay({});
    OV2::Mapping::setEditorAccess({});
    OV2::setMappingGLManager(nullptr);
    OV2::resetEffectsRenderSide(m_effectsRenderSide.get());
    m_effectsRenderSide.reset();
    OV2::GLManager::setRenderingModeSource({});
    OV2::GLManager::setClosingCheck({});
    OV2::GLManager::setModifiedNotifier({});
    OV2::SequenceManager::setModifiedNotifier({});
    OV2::SequenceManager::setPlayerShapeNotifier({});
    if (m_glManager)
        m_glManager->stop();
    OV2::GLShaderEffect::setShaderErrorPresenter({});
    OV2::GLShaderEffectManager::setSwitchedOffListener({});
    OV2::SequenceSettings::setTransitionChooser({});
    m_projectionManager.reset();
    OV2::LearnableBase::setDefaultGlManager(nullptr);
    m_glManager.reset();
    // The posters went through this window's application call; whatever
    // comes after the window takes the default queued road again.
    OV2::GLManager::setGuiThreadPoster({});
    OV2::GLShaderEffect::setGuiThreadPoster({});
    m_projectManager.reset();
    OV2::setColorPickerOpener({});
    OV2::setPresetsMenuOpener({});
    m_learnables.reset();
    m_messages.reset();
    OV2::WindowServices::install(nullptr);
    s_instance = nullptr;
    // A run whose teardown stopped half-way is not recorded as a clean end.
    if (m_closeAccepted)
        OV2::setLastSessionEndedProperly();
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

OV2::WindowServices* MainWindow::services() const
{
    return m_services.get();
}

OV_BackgroundSettings* MainWindow::backgroundSettingsDialog()
{
    if (!m_backgroundSettings && m_backgroundController)
        m_backgroundSettings = new OV_BackgroundSettings(m_backgroundController.get(), this);
    return m_backgroundSettings;
}

void MainWindow::openBackgroundSettings()
{
    OV_BackgroundSettings* dialog = backgroundSettingsDialog();
    if (!dialog || !m_canvas)
        return;
    dialog->preview()->updateFromCanvas(*m_canvas);
    m_backgroundController->takeBackup();
    dialog->onSettingsChanged(m_backgroundController->settings());
    dialog->setModal(true);
    dialog->show();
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

void MainWindow::createOutputAndControlsButtons(QToolBar* tools)
{
    const auto button = [this](const char* name, const QString& toolTip, const char* icon, const char* checkedIcon) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(39, 34);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(true);
        b->setFlat(true);
        b->setToolTip(toolTip);
        QIcon picture;
        picture.addFile(QLatin1String(icon), QSize(), QIcon::Normal, QIcon::Off);
        picture.addFile(QLatin1String(checkedIcon), QSize(), QIcon::Normal, QIcon::On);
        b->setIcon(picture);
        b->setIconSize(QSize(39, 34));
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                        "QPushButton:hover { background: #3d3d3d; }"));
        return b;
    };
    m_projectionButton = button("projection_button",
                                tr("<strong>Output Setup</strong><br>Use the Output Setup window to configure your "
                                   "output display."),
                                ":/icones/projection/proj_78x68_v2.png", ":/icones/projection/proj_on_78x68_v2.png");
    m_midiButton = button("midi_button",
                          tr("<strong>Controls</strong><br>Use the Controls window to configure external controls "
                             "for %1 (keyboard, MIDI).")
                              .arg(OV2::productName()),
                          ":/icones/controllers/controls_78x68_v2.png", ":/icones/controllers/controls_on_78x68_v2.png");
    if (!tools)
        return;
    QAction* before = nullptr;
    for (QAction* action : tools->actions())
        if (QWidget* w = tools->widgetForAction(action); w && w->objectName() == QLatin1String("widget_opacity"))
            before = action;
    if (before)
        tools->insertWidget(before, m_projectionButton);
    else
        tools->addWidget(m_projectionButton);
    tools->addWidget(m_midiButton);
}

void MainWindow::on_projection_button_toggled(bool checked)
{
    if (!checked) {
        if (m_outputSetupDialog)
            m_outputSetupDialog->close();
        // Unsaved set-up changes keep it open while it asks about them.
        if (m_outputSetupDialog && m_outputSetupDialog->isVisible()) {
            const QSignalBlocker quiet(m_projectionButton);
            m_projectionButton->setChecked(true);
        }
        return;
    }
    hideAllEffectsPanels();
    openOutputSetup();
}

void MainWindow::toggleMidiInterface()
{
    if (OV2::BindingsDialog* bindings = OV2::bindingsDialog())
        bindings->showSettings(bindings->shownProtocol());
    if (m_midiButton)
        m_midiButton->setChecked(true);
}

void MainWindow::on_midi_button_clicked()
{
    toggleMidiInterface();
}

void MainWindow::createIndicators(QToolBar* tools)
{
    // The input and output signal lights: green while messages come in, red
    // while feedback goes out.
    m_frameIndicators = new QFrame(this);
    m_frameIndicators->setObjectName(QStringLiteral("frame_indicators"));
    auto* layout = new QVBoxLayout(m_frameIndicators);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 6, 0, 4);
    const auto light = [this, layout](const char* name, const char* on) {
        auto* button = new QPushButton(m_frameIndicators);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(8, 8);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #707070; background: transparent; }"
                                             "QPushButton:checked { background: %1; }")
                                  .arg(QLatin1String(on)));
        layout->addWidget(button);
        return button;
    };
    m_receiveBlink = light("pb_receiveBlink", "#2ecc40");
    m_sendBlink = light("pb_sendBlink", "#e53935");
    const QString signalsTip = tr("<strong>In/Out Signals</strong><br>The upper indicator flashes when an OSC or "
                                  "MIDI message is received by %1 and the lower indicator flashes when one is sent.")
                                   .arg(OV2::productName());
    m_receiveBlink->setToolTip(signalsTip);
    m_sendBlink->setToolTip(signalsTip);
    // The lights start hidden. A tool bar shows the widgets it holds by
    // their actions, so the action is hidden, not only the frame.
    m_frameIndicators->hide();
    if (tools)
        tools->addWidget(m_frameIndicators)->setVisible(false);
    // Every MIDI message lights the input indicator; it stays lit until
    // 300 ms after the last one.
    connect(&OV2::ControllerMonitor::instance(), &OV2::ControllerMonitor::received, this,
            [this](OV2::ControllerMonitor::Protocol protocol) {
                if (protocol == OV2::ControllerMonitor::Protocol::Midi)
                    onMidiMessage();
            });
}

void MainWindow::onMidiMessage()
{
    if (m_closing)
        return;
    if (m_stats)
        m_stats->setMidiUsed();
    eventBlinkReceiveON();
    ++m_midiBlinkCounter;
    QTimer::singleShot(midiBlinkMs, this, &MainWindow::onMidiMessageTimeout);
}

void MainWindow::onMidiMessageTimeout()
{
    if (m_midiBlinkCounter > 0)
        --m_midiBlinkCounter;
    if (m_midiBlinkCounter == 0)
        eventBlinkReceiveOFF();
}

void MainWindow::eventBlinkReceiveON()
{
    if (m_receiveBlink)
        m_receiveBlink->setChecked(true);
}

void MainWindow::eventBlinkReceiveOFF()
{
    if (m_receiveBlink)
        m_receiveBlink->setChecked(false);
}

void MainWindow::eventBlinkSendON()
{
    if (m_sendBlink)
        m_sendBlink->setChecked(true);
}

void MainWindow::eventBlinkSendOFF()
{
    if (m_sendBlink)
        m_sendBlink->setChecked(false);
}

void MainWindow::createBottomDock()
{
    if (OV2::currentSettings().headless())
        return;
    m_bottomDock = new QDockWidget(this);
    m_bottomDock->setObjectName(QStringLiteral("bottomDockWidget"));
    m_bottomDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_bottomDock->setAllowedAreas(Qt::NoDockWidgetArea);
    m_bottomDock->setTitleBarWidget(new QWidget(m_bottomDock));
    m_bottomDock->setStyleSheet(QStringLiteral("separator { height: 0px;}"));
    // Until the sequencer's view takes its place.
    m_bottomDock->setWidget(new QWidget(m_bottomDock));
    addDockWidget(Qt::BottomDockWidgetArea, m_bottomDock);
    // The sequencer's view comes once the sequences are up; the dock stays
    // folded away while the program has no such view.
    m_bottomDock->hide();
    if (!OV2::ControllersFabric::exists())
        return;
    QPointer<MainWindow> self(this);
    OV2::ControllersFabric::instance()->callWhenInitialized<OV2::SequenceManager>([self] {
        if (self)
            self->createSequencerView();
    });
}

// The sequencer view's documents live in the application library.
static void initSequencerResources()
{
    Q_INIT_RESOURCE(sequencer);
}

void MainWindow::createSequencerView()
{
    initSequencerResources();
    if (!m_bottomDock || m_sequencerWidget || !QFile::exists(QString::fromLatin1(sequencerSource).mid(3)))
        return;
    m_sequencerWidget = new OV2::QmlWidget(QString::fromLatin1(sequencerSource), m_bottomDock, [](OV2::QmlWidget*) {});
    m_sequencerWidget->setObjectName(QStringLiteral("sequencerWidget"));
    if (QQuickItem* root = m_sequencerWidget->rootObject()) {
        connect(root, SIGNAL(requestMinimized()), this, SLOT(onSequencerRequestMinimized()));
        connect(root, SIGNAL(requestExpanded()), this, SLOT(onSequencerRequestExpanded()));
        m_sequencerWidget->setMinimumHeight(int(root->implicitHeight()));
    }
    delete m_bottomDock->widget();
    m_bottomDock->setWidget(m_sequencerWidget);
    m_bottomDock->show();
    m_sequencerDockHeight = m_bottomDock->height();
}

void MainWindow::setBottomDockWidgetVisible(bool visible)
{
    if (m_bottomDock)
        m_bottomDock->setVisible(visible);
}

void MainWindow::onSequencerRequestMinimized()
{
    if (!m_bottomDock || !m_sequencerWidget || !m_sequencerWidget->rootObject())
        return;
    m_sequencerDockHeight = m_bottomDock->height();
    const int height = int(m_sequencerWidget->rootObject()->implicitHeight());
    m_sequencerWidget->setFixedHeight(height);
    resizeDocks({m_bottomDock}, {height}, Qt::Vertical);
}

void MainWindow::onSequencerRequestExpanded()
{
    if (!m_bottomDock || !m_sequencerWidget || !m_sequencerWidget->rootObject())
        return;
    m_sequencerWidget->setMaximumHeight(QWIDGETSIZE_MAX);
    m_sequencerWidget->setMinimumHeight(int(m_sequencerWidget->rootObject()->implicitHeight()));
    resizeDocks({m_bottomDock}, {m_sequencerDockHeight}, Qt::Vertical);
}

void MainWindow::createRightDock()
{
    m_rightDock = new QDockWidget(this);
    m_rightDock->setObjectName(QStringLiteral("rightDockWidget"));
    m_rightDock->setMaximumWidth(47);
    m_rightDock->setStyleSheet(QStringLiteral("margin : 0px;\npadding : 0px;"));
    m_rightDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_rightDock->setAllowedAreas(Qt::NoDockWidgetArea);
    m_rightDock->setTitleBarWidget(new QWidget(m_rightDock));
    auto* contents = new QWidget(m_rightDock);
    contents->setObjectName(QStringLiteral("dockWidgetContents_2"));
    contents->setStyleSheet(QStringLiteral("#dockWidgetContents_2 { background : #282828; }"));
    auto* column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tab = new QFrame(contents);
    tab->setObjectName(QStringLiteral("frame_effectsTab"));
    tab->setStyleSheet(QStringLiteral("#frame_effectsTab { background : #343434; }"));
    column->addWidget(tab);
    auto* buttons = new QVBoxLayout(tab);
    buttons->setObjectName(QStringLiteral("EffectButtonsContainer"));
    buttons->setSpacing(5);
    buttons->setContentsMargins(1, buttons->contentsMargins().top(), 1, buttons->contentsMargins().bottom());
    // The three panels' buttons, a gap between each: a picture, its checked
    // form while the panel shows; the short name is what screen readers say,
    // and the tool tip of a button that has no longer one.
    const auto button = [tab, buttons](const char* name, const char* accessibleName, const char* toolTip,
                                       const char* icon, const char* checkedIcon) {
        auto* b = new OV_CustomButton(tab);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(QCoreApplication::translate("MainWindow", accessibleName));
        b->setToolTip(QCoreApplication::translate("MainWindow", toolTip ? toolTip : accessibleName));
        QIcon picture;
        picture.addFile(QLatin1String(icon), QSize(), QIcon::Normal, QIcon::Off);
        picture.addFile(QLatin1String(checkedIcon), QSize(), QIcon::Normal, QIcon::On);
        b->setIcon(picture);
        b->setIconSize(QSize(39, 34));
        b->setCheckable(true);
        b->setChecked(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(39, 34);
        // The picture on the dock's own colour, not on the platform's light
        // face; as tall as the platform's button, so that none moves.
        const int nativeHeight = b->sizeHint().height();
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                        "QPushButton:hover { background: #3d3d3d; }"));
        b->setFixedHeight(std::max(34, nativeHeight));
        buttons->addWidget(b);
        return b;
    };
    m_effectsButton = button("Effects", QT_TRANSLATE_NOOP("MainWindow", "Effects"),
                             QT_TRANSLATE_NOOP("MainWindow", "<strong>Group Effects</strong><br>Effects that are "
                                                             "applied on all faces of a group."),
                             ":/icones/effects/groupeffects_78x68.png", ":/icones/effects/groupeffects_78x68_on.png");
    m_effectsButton->setToolTipDuration(10000);
    buttons->addSpacerItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_sourcesBinButton = button("SourcesBin", QT_TRANSLATE_NOOP("MainWindow", "Sources"),
                                QT_TRANSLATE_NOOP("MainWindow", "<strong>Multimedia Sources</strong><br>Store playlists "
                                                                "and medias in this bin and play them in Player shapes."),
                                ":/icones/effects_categories/sources_78x68_v4.png",
                                ":/icones/effects_categories/sources_on_78x68_v4.png");
    buttons->addSpacerItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_masterShadersButton = button("pb_masterShadersPanel", QT_TRANSLATE_NOOP("MainWindow", "Master"), nullptr,
                                   ":/icones/effects_categories/masterShaders_78x68.png",
                                   ":/icones/effects_categories/masterShaders_on_78x68.png");
    buttons->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_rightDock->setWidget(contents);
    addDockWidget(Qt::RightDockWidgetArea, m_rightDock);
}

void MainWindow::hideAllEffectsPanels()
{
    if (m_panelButtonGroup)
        m_panelButtonGroup->uncheckAll();
    if (m_sourcesPanel)
        m_sourcesPanel->hide();
    if (m_masterShadersPanel)
        m_masterShadersPanel->hide();
}

void MainWindow::openSourcesBinPanel()
{
    if (m_panelButtonGroup)
        m_panelButtonGroup->uncheckAll();
    if (!m_sourcesBinButton)
        return;
    // Toggled also when already checked: the panel shows in either case.
    emit m_sourcesBinButton->toggled(true);
    m_sourcesBinButton->setChecked(true);
}

void MainWindow::expandSourcesBinPanel(bool)
{
    if (m_effectsPanelWidget && m_sourcesPanel)
        m_effectsPanelWidget->setMaximumWidth(m_sourcesPanel->maximumWidth());
}

void MainWindow::onLayersPanelReduced(bool reduced)
{
    if (m_leftPanel)
        m_leftPanel->setFixedWidth(reduced ? reducedLeftPanelWidth : OV2::LeftPanel::panelWidth);
}

void MainWindow::createEffectsPanels()
{
    if (m_effectsPanelArea || !m_effectsPanelLayout)
        return;
    // The master shaders' view, hidden like the others, is made with them
    // and builds its document when its button first shows it: the list it
    // shows, and its bindable actions, exist without it.
    createMasterShadersPanel();
    OV2::FollowProjectLoads followLoads;
    if (OV2::ProjectManager* projects = m_projectManager.get())
        followLoads = [projects](QObject* context, std::function<void()> loaded) {
            QObject::connect(projects, &OV2::ProjectManager::projectLoaded, context, std::move(loaded));
        };
    m_effectsPanelArea = OV2::createEffectsPanelArea(m_effectsPanelWidget, m_effectsButton, std::move(followLoads));
    m_effectsPanelLayout->addWidget(m_effectsPanelArea);
    m_effectsPanelLayout->addWidget(m_sourcesPanel);
    if (m_masterShadersPanel)
        m_effectsPanelLayout->addWidget(m_masterShadersPanel);
    // Its header and rows now, for the width below; the rest a step per
    // turn of the event loop once the window is on the screen and
    // initialised (markInitialized), so that the window shows and answers
    // meanwhile. Built at the first press of its button instead, it would
    // hold the running window for about half a second.
    m_effectsPanelArea->beginPanel();
    // Each panel as wide as the widest of the three needs, so that the
    // canvas keeps its width from one panel to the next; with none shown the
    // place folds away.
    int width = m_effectsPanelWidget->maximumWidth();
    QWidget* const panels[] = {m_effectsPanelArea, m_sourcesPanel, m_masterShadersPanel};
    for (QWidget* panel : panels)
        if (panel)
            width = std::max({width, panel->minimumWidth(), panel->minimumSizeHint().width()});
    // The master shaders' document lays its header out for its own width.
    if (m_masterShadersPanel)
        width = std::max(width, OV2::MasterShadersPanel::panelWidth);
    // The sources bin narrowed is as wide as the others, widened wider.
    if (m_sourcesPanel) {
        width = std::max(width, m_sourcesPanel->widthFor(false));
        m_sourcesPanel->setFoldedWidth(width);
    }
    for (QWidget* panel : panels)
        if (panel)
            panel->setMinimumWidth(width);
    m_effectsPanelWidget->setMaximumWidth(width);
    m_panelButtonGroup = std::make_unique<OV_customButtonGroup>();
    for (OV_CustomButton* button : {m_effectsButton, m_sourcesBinButton, m_masterShadersButton})
        m_panelButtonGroup->addButton(button);
    m_panelButtonGroup->connectButtons();
}

void MainWindow::createMasterShadersPanel()
{
    m_masterShadersPanel = new OV2::MasterShadersPanel(
        m_masterShaders.get(), OV2::SequenceManager::exists() ? OV2::SequenceManager::instance() : nullptr,
        m_effectsPanelWidget, OV2::QmlWidget::Load::AtFirstShow);
    m_masterShadersPanel->hide();
    connect(m_masterShadersButton, &QAbstractButton::toggled, m_masterShadersPanel, &QWidget::setVisible);
}

void MainWindow::createSources()
{
    // A source's settings float over this window.
    OV_Source::setSettingsPanelMaker(&OV_SourcesSettings::makeFloating);
    m_sourcesPanel = new OV_SourcesBinPanel(m_effectsPanelWidget);
    m_sourcesPanel->hide();
    connect(m_sourcesPanel, &OV_SourcesBinPanel::expandChanged, this, &MainWindow::expandSourcesBinPanel);
    connect(m_sourcesBinButton, &QAbstractButton::toggled, m_sourcesPanel, &QWidget::setVisible);

    OV2::MediaController::Services services;
    services.pushDeletion = [this](OV2::SceneID sequence, std::list<OV2::MediaID> ids) {
        m_undoRedoStack->pushAction(
            std::make_unique<OV2::DeleteSourcesAction>(m_mediaController.get(), sequence, std::move(ids)));
    };
    services.recordAddition = [this](std::list<OV2::MediaID> ids, bool standsAlone) {
        m_undoRedoStack->pushAction(
            OV2::DeleteSourcesAction::additionOf(m_mediaController.get(), std::move(ids), standsAlone), true);
    };
    services.showMediaError = &OV2::MediaController::showMediaErrorDialog;
    m_mediaController = std::make_unique<OV2::MediaController>(m_glManager.get(), std::move(services));
    OV2::connectSourcesPanel(*m_sourcesPanel, *m_mediaController);
    OV2::MediaController* controller = m_mediaController.get();
    // The tile's attach button and the menu's "Attach source to selected
    // player(s)": the players selected on the canvas show the source, or,
    // when the button takes it off, those of them that show it show none.
    m_sourcesPanel->setAttachHandler([controller](OV2::MediaID id, bool attach, std::function<void()> done) {
        std::vector<OV2::ConnectedPlayer> players;
        if (OV2::SequenceManager::exists())
            for (const OV2::GroupObject* object : OV2::SequenceManager::instance()->selectedPlayersOfEditedSequence()) {
                const OV2::ConnectedPlayer player = OV2::MediaController::playerOf(*object);
                const OV_Source* shown = controller->sourceOfPlayer(player);
                if (attach || (shown && shown->mediaId() == id))
                    players.push_back(player);
            }
        controller->pushAttachment(attach ? id : OV2::MediaID(), std::move(players), true, std::move(done));
    });
    // The undoable edits the canvas records.
    {
        OV2::CanvasEditActions::install(OV2::makeCanvasEditActions());
    }
    // Media dropped on the canvas goes to the player under the mouse.
    OV_GLEvent::setMediaAssigner([controller](const QStringList& files, OV2::SceneID scene, OV2::RenderGroupID group,
                                              OV2::SceneObjectID object, bool newPlayer) {
        const OV2::ConnectedPlayer player{scene, group, object};
        if (files.size() == 1)
            controller->addFileSourceToPlayer(files.front(), player, newPlayer);
        else
            controller->addPlaylistOfFilesToPlayer(files, player, newPlayer);
    });
    // It follows the edited and the displayed sequence from then on.
    runWhenInitialized([controller] { controller->activate(); });
}

void MainWindow::setRenderingResolution(int width, int height)
{
    if (!ov_verify(width > 0 && height > 0, OV_CHECK_MSG("app/mainwindow", "Invalid resolution")))
        return;
    if (m_glManager && m_glManager->isGLInitialized() && OV2::OutputSetupBackend::exists())
        OV2::OutputSetupBackend::instance()->clampRenderingResolution(width, height);
    if (m_projectionManager)
        m_projectionManager->setRenderedTextureSize(width, height);
    if (m_canvas)
        m_canvas->setRenderingResolution(width, height);
    if (m_glManager)
        m_glManager->setRenderingResolution(QSize(width, height));
    if (m_stats)
        m_stats->setResolution(width, height);
}

void MainWindow::onInitialSequenceReady()
{
    if (m_constructing) {
        m_deferredTasks.push_back([this] { onInitialSequenceReady(); });
        return;
    }
    if (canInitialize())
        markInitialized();
}

void MainWindow::onGraphicsInitialized()
{
    createOutputSetup();
    if (canInitialize())
        markInitialized();
}

bool MainWindow::canInitialize() const
{
    if (m_isInitialized || m_constructing || m_closing)
        return false;
    if (!OV2::SequenceManager::exists()
        || !OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([](OV_GroupContent&) {}))
        return false;
    return OV2::OutputSetupBackend::exists() && OV2::OutputSetupBackend::instance()->isInitialized();
}

void MainWindow::markInitialized()
{
    ov_assert(canInitialize(), OV_CHECK_MSG("app/mainwindow", "Forbidden call"));
    // The right side's panels, hidden until a button shows one, are no part
    // of the first picture: the first show and its answer do not wait for
    // them.
    createEffectsPanels();
    m_isInitialized = true;
    emit initialized();
    if (m_glManager)
        m_glManager->setRenderingEnabled(true);
    runWhenExposed([this] {
        if (m_effectsPanelArea && !m_closing)
            m_effectsPanelArea->buildInSteps();
    });
}

void MainWindow::runWhenExposed(std::function<void()> fun)
{
    QWindow* handle = windowHandle();
    if (!handle || handle->isExposed()) {
        fun();
        return;
    }
    // Runs fun at the window's first expose, then goes.
    class ExposeWatch : public QObject
    {
    public:
        ExposeWatch(QWindow* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
        {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && m_then) {
                // After the expose's own paint.
                QTimer::singleShot(0, parent(), std::move(m_then));
                m_then = nullptr;
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> m_then;
    };
    new ExposeWatch(handle, std::move(fun));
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
    return m_dialogs && m_dialogs->isHomePageVisible();
}

bool MainWindow::isQuitConfirmationShown() const
{
    return m_dialogs && m_dialogs->exitDialog()->isVisible();
}

void MainWindow::openHomePage(bool atStartup)
{
    // A project already asked for at start-up wins over the home page.
    if (atStartup && m_projectManager && !m_projectManager->currentProjectPath().isEmpty()) {
        m_projectManager->openProject(m_projectManager->currentProjectPath(), {});
        return;
    }
    if (m_dialogs)
        m_dialogs->openHomePage();
}

void MainWindow::closeHomePage()
{
    if (m_dialogs)
        m_dialogs->closeHomePage();
}

void MainWindow::initSparkle()
{
    m_updaterShutdownCallback = &OV2::onUpdaterShutdownRequest;
    // A daily check by itself only when the operator set a feed; it speaks
    // only when a newer version is out.
    if (!store().value(QStringLiteral("automaticallyCheckUpdates"), true).toBool()
        || OV2::UpdateChecker::feedUrl().isEmpty())
        return;
    if (!m_updateChecker)
        m_updateChecker = std::make_unique<OV2::UpdateChecker>();
    OV2::UpdateChecker* checker = m_updateChecker.get();
    auto* connection = new QMetaObject::Connection;
    *connection = connect(checker, &OV2::UpdateChecker::finished, this,
                          [connection](OV2::UpdateChecker::Result result, const QString& detail) {
                              QObject::disconnect(*connection);
                              delete connection;
                              const QString text = OV2::UpdateChecker::message(result, detail);
                              if (result == OV2::UpdateChecker::Result::NewVersion)
                                  OV2::showDialogChoice(
                                      OV2::DialogChoiceParameters(QStringLiteral("Check for Updates"), text));
                              else
                                  qInfo().noquote() << text;
                          });
    checker->check(OV2::versionString());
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
        // The output set-up reads the limits of the running context; the
        // window may then be ready.
        QMetaObject::invokeMethod(
            qApp,
            [manager] {
                if (MainWindow* window = MainWindow::existing(); window && window->glManager() == manager)
                    window->onGraphicsInitialized();
            },
            Qt::QueuedConnection);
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

void MainWindow::createOutputSetup()
{
    if (m_closing || !OV2::ControllersFabric::exists() || OV2::OutputSetupBackend::exists())
        return;
    auto projections = std::make_unique<OV2::ManagedOutputProjections>(m_projectionManager.get());
    if (m_projectionManager) {
        // The set-up puts a display's settings back when its closed window
        // comes back, and lets its displays go with all projections.
        OV2::ProjectionManager::Hooks hooks = m_projectionManager->hooks();
        OV2::ManagedOutputProjections* door = projections.get();
        hooks.projectionRecreated = [door](OV2::ProjectionID id) { door->announceRecreated(id.value()); };
        hooks.clearDisplays = [] {
            if (OV2::OutputSetupBackend::exists())
                OV2::OutputSetupBackend::instance()->clearDisplays();
        };
        m_projectionManager->setHooks(std::move(hooks));
    }
    m_outputProjections = std::move(projections);
    OV2::OutputSetupBackend::Hooks setupHooks;
    setupHooks.makeIdentificator = &OV2::DisplayIdentificatorDialog::make;
    const QPointer<OV2::ProjectManager> projects = m_projectManager.get();
    setupHooks.isProjectModified = [projects] { return projects && projects->isModified(); };
    setupHooks.setProjectModified = [projects](bool modified) {
        if (projects)
            projects->setModified(modified);
    };
    setupHooks.markProjectModified = [projects] {
        if (projects)
            projects->markModified();
    };
    OV2::OutputSetupBackend* setup = OV2::ControllersFabric::instance()->create<OV2::OutputSetupBackend>(
        m_outputProjections.get(), m_glManager->maxTextureSize(), std::move(setupHooks));
    setRenderingResolution(1920, 1080);
    // The displays are outlined on the canvas and its edge magnets reach them.
    if (m_canvas)
        new OV2::CanvasOutputRegions(m_canvas, setup);
    if (m_mainMenu)
        m_mainMenu->setOutputSetup(setup);
    // Setting up the outputs is no change of the project.
    m_projectManager->setUnmodified();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    startRendering();
    if (m_stats)
        m_stats->values().graphicsCard = OV2::probedRenderer();
    if (m_projectManager)
        m_projectManager->setUnmodified();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!store().value(QStringLiteral("askConfirmationBeforeQuitting"), true).toBool())
        m_forceClose = true;
    qDebug() << "closeEvent, force : " << m_forceClose;

    if (!m_forceClose) {
        event->ignore();
        if (m_dialogs)
            m_dialogs->openCloseDialog();
        return;
    }

    // A save on its way reaches the disk, and is told, before the run ends.
    if (m_projectManager)
        m_projectManager->waitForPendingWrites();
    emitAboutToBeDestroyedOnce();
    m_closing = true;
    OV2::stopControllers();
    if (m_audioEngine)
        m_audioEngine->setClosing(true);
    event->accept();
    m_closeAccepted = true;
    // Before anything is torn down, and only when the operator allowed it;
    // each request has its own time limit.
    sendStatistics();
    closeHomePage();
    if (m_projectionManager)
        m_projectionManager->closeAllProjectionWindows();
    QApplication::closeAllWindows();
}

void MainWindow::openCloseDialog()
{
    if (m_dialogs)
        m_dialogs->openCloseDialog();
}

void MainWindow::sendStatistics()
{
    if (!m_stats || !OV_Stats::isSendingEnabled())
        return;
    StatsValues& values = m_stats->values();
    values.version = OV2::versionString();
    if (OV2::SequenceManager::exists())
        values.numberOfSequencesOnClose = int(OV2::SequenceManager::instance()->sequenceIds().size());
    if (OV2::MappingManager::exists())
        values.numberOfMapsOnClose = OV2::MappingManager::instance()->mappingCount();
    if (OV2::PresetsManager::exists()) {
        const OV2::PresetsManager* presets = OV2::PresetsManager::instance();
        const auto users = [presets](OV2::PresetType type) {
            const OV2::PresetsBackend* backend = presets->backend(type);
            return backend ? backend->userPresetCount() : 0;
        };
        using Type = OV2::PresetType;
        values.shaderPresets = users(Type::ShaderPreset);
        values.groupPropertiesPresets = users(Type::GroupPropertiesPreset);
        values.groupEffectsPresets = 0;
        for (const Type type : {Type::GroupEffectsPreset, Type::BorderEffectPreset, Type::LinesEffectPreset,
                                Type::ColorEffectPreset, Type::SpecialEffectPreset, Type::SnakeEffectPreset,
                                Type::RotationEffectPreset, Type::StructureEffectPreset, Type::GroupPreset})
            values.groupEffectsPresets += users(type);
    }
    m_stats->sendAndWait();
}

void MainWindow::checkForUpdates()
{
    if (!m_updateChecker)
        m_updateChecker = std::make_unique<OV2::UpdateChecker>();
    if (m_updateChecker->isChecking())
        return;
    OV2::UpdateChecker* checker = m_updateChecker.get();
    auto* connection = new QMetaObject::Connection;
    *connection = connect(checker, &OV2::UpdateChecker::finished, this,
                          [connection](OV2::UpdateChecker::Result result, const QString& detail) {
                              QObject::disconnect(*connection);
                              delete connection;
                              OV2::showDialogChoice(OV2::DialogChoiceParameters(
                                  QStringLiteral("Check for Updates"), OV2::UpdateChecker::message(result, detail)));
                          });
    checker->check(OV2::versionString());
}

void MainWindow::openLogs()
{
    const QString folder = OV2::logFolderPath();
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::importMedia()
{
    if (!m_sourcesPanel)
        return;
    const QStringList files = OV_SourcesBinPanel::askMediaFiles(this, false);
    openSourcesBinPanel();
    if (!files.isEmpty())
        emit m_sourcesPanel->addFileBasedSourcesRequested(files);
}

OV2::OutputSetupDialog* MainWindow::outputSetupDialog() const
{
    return m_outputSetupDialog.data();
}

void MainWindow::openOutputSetup()
{
    if (!OV2::OutputSetupBackend::exists())
        return;
    OV2::OutputSetupBackend* setup = OV2::OutputSetupBackend::instance();
    QPointer<MainWindow> self(this);
    QPointer<OV2::OutputSetupBackend> guard(setup);
    setup->openOutputs([self, guard] {
        if (!self || !guard)
            return;
        if (!self->m_outputSetupDialog) {
            self->m_outputSetupDialog = new OV2::OutputSetupDialog(guard, self);
            // The tool bar's toggle follows the dialog, whoever opened or
            // closed it, without opening or closing it again.
            const auto follow = [self](bool shown) {
                if (!self || !self->m_projectionButton)
                    return;
                const QSignalBlocker quiet(self->m_projectionButton);
                self->m_projectionButton->setChecked(shown);
            };
            connect(self->m_outputSetupDialog, &OV2::OutputSetupDialog::aboutToShow, self, [follow] { follow(true); });
            connect(self->m_outputSetupDialog, &OV2::OutputSetupDialog::hidden, self, [follow] { follow(false); });
        }
        OV2::OutputSetupDialog* dialog = self->m_outputSetupDialog;
        const QPoint offset((self->width() - dialog->width()) / 2, (self->height() - dialog->height()) / 2);
        dialog->move(self->pos() + offset);
        dialog->show();
        dialog->raise();
        // Where no window manager focuses it, its Escape needs the keyboard.
        dialog->activateWindow();
    });
}

namespace OV2 {

void onUpdaterShutdownRequest()
{
    auto closeNow = []() {
        MainWindow* window = MainWindow::existing();
        if (!window)
            return;
        // Unsaved work is never dropped for an installer: the operator is
        // asked to save first.
        if (window->projectManager() && window->projectManager()->isModified())
            window->openCloseDialog();
        else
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

void MainWindow::createFirstSequence()
{
    if (!OV2::SequenceManager::exists())
        return;
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    // Sequences get their scenes from the render side.
    OV2::GLManager* manager = m_glManager.get();
    OV2::SequenceManager::setSceneService(OV2::SequenceManager::sceneServiceOf(manager));
    OV2::SequenceSettings::SceneCommands commands;
    commands.setTransitionDuration = [manager](OV2::SceneID id, qint64 ms, std::function<void()> done) {
        manager->setSceneTransitionDuration(id, ms, std::move(done));
    };
    commands.setTransitionClipped = [manager](OV2::SceneID id, bool on, std::function<void()> done) {
        manager->setSceneTransitionClipped(id, on, std::move(done));
    };
    commands.setShadersClipped = [manager](OV2::SceneID id, bool on, std::function<void()> done) {
        manager->setSceneShadersClipped(id, on, std::move(done));
    };
    const QPointer<OV2::MediaController> media(m_mediaController.get());
    commands.followTransitionEnd = [media](OV2::Scene& scene) {
        if (media)
            QObject::connect(&scene, &OV2::Scene::transitionEnded, media, &OV2::MediaController::onTransitionEnded,
                             Qt::UniqueConnection);
    };
    OV2::SequenceSettings::setSceneCommands(std::move(commands));
    OV2::SequenceDisplayerPrivate* engine = m_playbackEngine.get();
    // The timeline plays the sequences on the engine's thread.
    m_timeline = std::make_unique<OV2::TimelineBackend>(engine);
    OV2::TimelineShaderEffect::setTimeline(m_timeline.get());
    OV2::TimelineBackend::Services timeline;
    timeline.displaySequence = [engine](OV2::SceneID id) {
        if (id.isNull() || !OV2::SequenceManager::exists()
            || !OV2::SequenceManager::instance()->applyOnSequence(
                id, [engine](OV2::SequenceBackend& seq) { engine->setDisplayedSequence(&seq); }))
            engine->setDisplayedSequence(nullptr);
    };
    timeline.editSequence = [](OV2::SceneID id) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [id] {
            if (OV2::SequenceManager::exists())
                OV2::SequenceManager::instance()->setEditedSequence(id);
        });
    };
    timeline.hasSequence = [](OV2::SceneID id) {
        return OV2::SequenceManager::exists()
            && OV2::SequenceManager::instance()->applyOnSequence(id, [](OV2::SequenceBackend&) {});
    };
    timeline.isSequenceDraft = [](OV2::SceneID id) {
        bool draft = false;
        if (OV2::SequenceManager::exists())
            OV2::SequenceManager::instance()->applyOnSequence(
                id, [&draft](OV2::SequenceBackend& seq) { draft = seq.isMarkedAsDraft(); });
        return draft;
    };
    timeline.sequenceName = [](OV2::SceneID id) {
        QString name;
        if (OV2::SequenceManager::exists())
            OV2::SequenceManager::instance()->applyOnSequence(id, [&name](OV2::SequenceBackend& seq) { name = seq.name(); });
        return name;
    };
    timeline.sequenceColor = [](OV2::SceneID id) {
        QColor colour;
        if (OV2::SequenceManager::exists())
            OV2::SequenceManager::instance()->applyOnSequence(id,
                                                              [&colour](OV2::SequenceBackend& seq) { colour = seq.color(); });
        return colour;
    };
    timeline.setMasterOpacity = [manager](float opacity) { manager->setMasterOpacity(opacity); };
    m_timeline->setServices(std::move(timeline));
    m_timeline->followSequences(sequences);

    // The first sequence is edited and displayed; making it is no change of
    // the project.
    QPointer<OV2::SequenceDisplayerPrivate> shown(engine);
    QPointer<MainWindow> self(this);
    sequences->createFirstSequence([shown, self](OV2::SequenceBackend* seq) {
        if (shown && seq)
            shown->setDisplayedSequence(seq);
        if (!self)
            return;
        if (self->projectManager())
            self->projectManager()->setUnmodified();
        self->onInitialSequenceReady();
    });
}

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
        engine->followSequenceRemovals(OV2::SequenceManager::instance());
}

void MainWindow::createSequenceDisplayer()
{
    // The network synchroniser lives in the fabric, beside the displayer
    // that registers its calls on it.
    if (OV2::ControllersFabric::exists() && !OV2::NetSynchronizer::exists())
        OV2::ControllersFabric::instance()->create<OV2::NetSynchronizer>();
    m_sequenceDisplayer =
        std::make_unique<OV2::SequenceDisplayer>(m_playbackEngine.get(), m_abletonLink.get(), m_timeline.get());
    OV2::SequenceDisplayer* displayer = m_sequenceDisplayer.get();
    if (OV2::SequenceManager::exists())
        OV2::SequenceManager::instance()->followDisplayer(displayer);
    m_masterShaders = OV2::MasterShadersList::create([]() -> OV2::PostshaderListBackend* {
        const MainWindow* window = MainWindow::existing();
        return window ? window->masterShadersListBackend() : nullptr;
    });
    {
        // The panels' questions: shader files from the library, a yes or no.
        OV2::PostshaderListBackend::Prompts prompts;
        prompts.chooseShaderFiles = [] { return OV2::ShadersLibraryDialog::selectPostShaders(false); };
        prompts.confirm = [](const QString& question) {
            return QMessageBox::question(MainWindow::existing(), QStringLiteral("Confirm"), question)
                == QMessageBox::Yes;
        };
        OV2::PostshaderListBackend::setPrompts(std::move(prompts));
        OV2::SequenceSettings::setTransitionChooser([] {
            QString path;
            return OV2::ShadersLibraryDialog::selectTransitionFile(path) ? path : QString();
        });
        OV2::ShaderBackend::setLocatePrompt([](const QString& missing) {
            return QFileDialog::getOpenFileName(MainWindow::existing(), QStringLiteral("Locate Shader"),
                                                QFileInfo(missing).absolutePath(), QStringLiteral("Shader (*.fs)"));
        });
        if (OV2::SequenceManager::exists())
            m_glManager->setMasterShadersClipping(OV2::SequenceManager::instance()->areMasterShadersClipped());
    }
    // The auto-pilot walks the manager's grids; off the GUI thread it takes
    // the manager's lock.
    using GridOrder = OV2::AutoPilotBackend::GridOrder;
    auto orderOf = [](const OV2::SequencesGrid* grid) -> std::optional<GridOrder> {
        if (!grid)
            return std::nullopt;
        return GridOrder {grid->id(), grid->sequences()};
    };
    OV2::AutoPilotBackend::Services pilot;
    pilot.grid = [orderOf](OV2::SequencesGridID id) -> std::optional<GridOrder> {
        if (id.isNull() || !OV2::SequenceManager::exists())
            return std::nullopt;
        OV2::SequenceManager* manager = OV2::SequenceManager::instance();
        OV2::ThreadAwareLocker lock = manager->lock();
        return orderOf(manager->grid(id));
    };
    pilot.editedGrid = [orderOf]() -> std::optional<GridOrder> {
        if (!OV2::SequenceManager::exists())
            return std::nullopt;
        OV2::SequenceManager* manager = OV2::SequenceManager::instance();
        OV2::ThreadAwareLocker lock = manager->lock();
        return orderOf(manager->editedSequencesGrid());
    };
    pilot.gridOfSequence = [](OV2::SceneID id) {
        if (!OV2::SequenceManager::exists())
            return OV2::SequencesGridID();
        OV2::SequenceManager* manager = OV2::SequenceManager::instance();
        OV2::ThreadAwareLocker lock = manager->lock();
        const auto cell = manager->cellOfSequence(id);
        return cell ? cell->grid : OV2::SequencesGridID();
    };
    pilot.sequence = [](OV2::SceneID id) -> OV2::SequenceBackend* {
        if (!OV2::SequenceManager::exists())
            return nullptr;
        OV2::SequenceManager* manager = OV2::SequenceManager::instance();
        OV2::ThreadAwareLocker lock = manager->lock();
        return manager->sequence(id);
    };
    pilot.setEditedSequence = [](OV2::SceneID id) {
        OV2::postToGuiThread([id] {
            if (OV2::SequenceManager::exists())
                OV2::SequenceManager::instance()->setEditedSequence(id);
        });
    };
    pilot.sourcesOfSequence = [](OV2::SceneID id) {
        std::vector<OV2::MediaID> ids;
        MainWindow* window = MainWindow::existing();
        if (window && window->m_mediaController)
            for (const OV_Source* source : window->m_mediaController->sourcesOfSequence(id))
                if (source)
                    ids.push_back(source->mediaId());
        return ids;
    };
    OV2::AbletonLink* link = m_abletonLink.get();
    pilot.isLinkEnabled = [link] { return link->isEnabled(); };
    displayer->autoPilotBackend()->setServices(std::move(pilot));

    OV2::NetSynchronizer* sync = OV2::NetSynchronizer::instance();
    OV2::ProjectManager* projects = m_projectManager.get();
    sync->session().setServices({[projects] { return projects->isLoading(); }});
    // Videos, timed media and playlists keep in step through the session.
    OV2::MediaSync::install(std::make_shared<OV2::SessionMediaSync>(&sync->session()));
    // In benchmark mode every played file keeps a timing record, and the
    // render thread's frame times one of their own.
    if (OV2::Benchmarker* benchmarker = OV2::Benchmarker::active()) {
        OV2::MediaBenchmark::install(std::make_shared<OV2::BenchmarkerMediaRecords>(benchmarker));
        OV2::installFrameRecord(benchmarker);
    }
    if (OV2::SequenceManager::exists()) {
        // The edited sequence is chosen on every computer of a session: the
        // choice goes out as "/setEditedSequence" while synchronisation is
        // on, and is made here at once while it is off. The manager registers
        // the call once the synchroniser is up.
        OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
        if (sync->isInitialized())
            QMetaObject::invokeMethod(sequences, "onNetSynchronizerInitialized");
        else
            connect(sync, SIGNAL(initialized()), sequences, SLOT(onNetSynchronizerInitialized()));
    }
    OV2::AutoPilotSequencePlaylist* playlist = displayer->autoPilotBackend()->playlist();
    if (OV2::SequenceManager::exists())
        playlist->followSequencesGrids(OV2::SequenceManager::instance());
    displayer->followProjectLoads([projects](QObject* context, std::function<void()> loaded) {
        if (projects)
            connect(projects, &OV2::ProjectManager::projectLoaded, context, std::move(loaded));
    });
    runWhenInitialized([this, sync, playlist] {
        const QPointer<OV2::MediaController> media(m_mediaController.get());
        playlist->followMediaEnds([media](QObject* context, std::function<void(OV2::MediaID)> ended) {
            if (media)
                connect(media, &OV2::MediaController::mediaReachedEnd, context, std::move(ended));
        });
        // Off until the operator (or the start-up choice) switches it on.
        sync->setSynchronizationEnabled(false);
        if (OV2::currentSettings().store().value(QLatin1String(OV_Preferences::syncAtStartupKey), false).toBool())
            sync->setSynchronizationEnabled(true);
    });

}

void MainWindow::createProjectionManager()
{
    m_projectionManager = std::make_unique<OV2::ProjectionManager>(m_glManager.get());
    OV2::SequenceDisplayerPrivate* engine = m_playbackEngine.get();
    // Whether the displayed sequence is the edited one, kept on the GUI
    // thread for the outputs' overlay, which reads it while drawing.
    auto editedDisplayed = std::make_shared<std::atomic<bool>>(false);
    auto refresh = [engine, editedDisplayed] {
        const OV2::SequenceBackend* edited =
            OV2::SequenceManager::exists() ? OV2::SequenceManager::instance()->editedSequence() : nullptr;
        editedDisplayed->store(edited && edited == engine->displayedSequence());
    };
    OV2::ProjectionManager::Hooks hooks;
    hooks.displayedScene = [engine] {
        const OV2::SequenceBackend* seq = engine->displayedSequence();
        return seq ? seq->id() : OV2::SceneID();
    };
    hooks.editedSequenceDisplayed = [editedDisplayed] { return editedDisplayed->load(); };
    const QPointer<OV2::FullscreenOutputCover> cover(new OV2::FullscreenOutputCover(this, m_projectionManager.get()));
    hooks.fullscreenOutputShown = [cover](QScreen* screen) {
        if (cover)
            cover->onOutputShown(screen);
    };
    hooks.fullscreenOutputRaised = [cover](QScreen* screen) {
        if (cover)
            cover->onOutputRaised(screen);
    };
    hooks.outputStacked = &OV2::FullscreenOutputCover::raiseAnsweredWindows;
    hooks.outputVisibilityChanged = [cover] {
        if (cover)
            cover->onOutputVisibilityChanged();
    };
    hooks.screenHoldsMainWindow = [cover](QScreen* screen) { return cover && cover->isOnWindowScreen(screen); };
    m_projectionManager->setHooks(std::move(hooks));
    OV2::ProjectionManager* projections = m_projectionManager.get();
    // Asked on any thread (the render thread's own changes of mode): it reads
    // only atomics. The window and the outputs outlive it: the destructor
    // removes it before the outputs go.
    OV2::GLManager::setRenderingModeSource([this, projections] {
        OV2::GLManager::RenderingMode mode;
        mode.ready = !m_constructing.load() && !m_closing.load();
        // The canvas shows the displayed scene's frames while the window is
        // up; the worker renders one only when something changed or moves.
        mode.rendering = mode.ready;
        // A shown output keeps the full frame rate.
        if (mode.ready && projections->hasVisibleProjectionCached())
            mode.slow = false;
        return mode;
    });
    connect(engine, &OV2::SequenceDisplayerPrivate::displayedSequenceChanged, projections,
            &OV2::ProjectionManager::onDisplayedSequenceChanged, Qt::QueuedConnection);
    connect(engine, &OV2::SequenceDisplayerPrivate::displayedSequenceChanged, projections, refresh,
            Qt::QueuedConnection);
    if (OV2::SequenceManager::exists())
        connect(OV2::SequenceManager::instance(), &OV2::SequenceManager::editedSequenceChanged, projections, refresh);
    runWhenInitialized([projections] { projections->onDisplayedSequenceChanged(); });
}

void MainWindow::openRatingDialog()
{
    if (m_rateYourExperience)
        m_rateYourExperience->openDialog();
}
