/*
 * Builds the main window's menu bar and keeps its entries in step with the canvas, the outputs,
 * the undo stack and the edited sequence. The entries are named QAction children of the menu
 * object, made from a table in setupActions and by hand in createOutputActions, and the rest of
 * the code finds them again by name through action(). setupActions therefore has to run before
 * setupMenus, which places those entries in the top menus and lets Tools add its own. A click goes
 * through the entry's stored function to a collaborator held in m_host, or to one of the window's
 * commands. The Output menu is rebuilt when screens come and go, and its set-up and sharing
 * entries come to life later, through setOutputSetup and restoreSharing.
 */
#include "app/ov_mainmenu.h"

#include "app/Actions/editmenuactions.h"
#include "app/tutorial/tutorialcontroller.h"
#include "app/Actions/movetogroupsequenceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/presets/grouppresetactions.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/ov_groupcolorchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/controllersfabric.h"
#include "app/controllerstartup.h"
#include "app/exports/exportactions.h"
#include "app/outputs/destination.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audiohelper.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/netsessionaction.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequenceaudioassetfactory.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/settings.h"
#include "app/stats/ov_stats.h"
#include "src/core/glmanager.h"
#include "src/core/ndilibraryguard.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/interface/projectionmanager.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>
#include <QWidgetAction>

#include <functional>
#include <memory>

namespace {

// Shared access to the application's settings store: the recent projects list and the two sharing
// switches are read through it, and the switches are written back through it.
QSettings& store()
{
    return OV2::currentSettings().store();
}


// A key of the toolkit's platform bindings, or one written out.
struct Keys
{
    // UnknownKey together with a null text means no key, and make() then skips the slot. If both
    // were filled, the standard key would win.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    const char* text = nullptr;
};

enum class Kind { Plain, Checkable };
// How a checkable entry reports: toggled, or triggered with the new state.
enum class Signal { Triggered, Toggled };

} // namespace

// One entry of a menu: text, object name, keys, kind and what it runs.
struct OV_MainMenu::EntrySpec
{
    // A "%1" in the text is replaced by the product name in make(), after translation, so
    // translations have to keep the placeholder.
    const char* text;
    // Becomes the object name, which is the key action() searches by. Renaming an entry means
    // renaming it in every lookup that uses the string.
    const char* name;
    std::array<Keys, 2> keys;
    Kind kind;
    Signal signal;
    // Read for checkable entries alone, and applied before the entry is connected, so the starting
    // state does not run the command.
    bool checkedAtStart;
    // Not translated (used as written).
    bool literal;
    // Whether the feature is in this build; false shows the entry disabled
    // with unavailableText() as tool tip.
    bool available;
    // Called with the menu, its host and the entry's new check state; a plain entry passes false.
    std::function<void(OV_MainMenu&, const OV_MainMenu::Host&, bool)> run;
};

namespace {

// Help > Start Tutorial: the first tutorial; nothing when none is installed.
void startFirstTutorial()
{
    tutorial::Controller* tutorials = tutorial::Controller::instance();
    const QStringList titles = tutorials->tutorialTitles();
    if (!titles.isEmpty())
        tutorials->startTutorial(titles.first());
}

using Host = OV_MainMenu::Host;
using Command = OV_MainMenu::Command;

// Wraps a function on the project manager as an entry's run function. The pointer is tested at
// each activation, so an entry without a project manager does nothing when chosen.
template<class F>
auto onProjects(F f)
{
    return [f](OV_MainMenu&, const Host& host, bool) {
        if (host.projects)
            f(*host.projects);
    };
}

// As onProjects, but for the canvas, and it hands on the check state because checkable entries
// such as Show Screens need it.
template<class F>
auto onCanvas(F f)
{
    return [f](OV_MainMenu&, const Host& host, bool checked) {
        if (host.canvas)
            f(*host.canvas, checked);
    };
}

// Wraps an undo stack call; without a stack the entry does nothing.
template<class F>
auto onUndo(F f)
{
    return [f](OV_MainMenu&, const Host& host, bool) {
        if (host.undo)
            f(*host.undo);
    };
}

// One of the window's commands.
auto runs(Command command)
{
    // The command is looked up in the host when the entry is chosen, not when the table is built.
    return [command](OV_MainMenu&, const Host& host, bool) { host.run(command); };
}

// For entries handled by the menu object itself, whose slots fetch the canvas or background they
// need and cope with its absence.
template<class F>
auto onMenu(F f)
{
    return [f](OV_MainMenu& m, const Host&, bool checked) { f(m, checked); };
}

// For actions that need neither the menu nor the host.
template<class F>
auto plain(F f)
{
    return [f](OV_MainMenu&, const Host&, bool) { f(); };
}

// Fills the unused one of an entry's two key slots.
constexpr Keys none {};
// Takes the platform's own bindings for a standard action, which may be several sequences or none.
constexpr Keys std_(QKeySequence::StandardKey key)
{
    return Keys {key, nullptr};
}
// One fixed sequence, written the way QKeySequence parses it, for example "Ctrl+Shift+S".
constexpr Keys text_(const char* text)
{
    return Keys {QKeySequence::UnknownKey, text};
}

} // namespace

QString OV_MainMenu::unavailableText()
{
    return tr("Not available in this version");
}

// Indexes the host's functions by the command's value, so the enum and the table must keep the
// same order and size. A command left without a function is silently ignored.
void OV_MainMenu::Host::run(Command command) const
{
    if (const std::function<void()>& f = commands[std::size_t(command)])
        f();
}

// The QObject base is initialised before the members, so host.window is read before host is moved
// from. m_background reads m_host rather than the emptied parameter, which requires m_host to be
// declared ahead of it.
OV_MainMenu::OV_MainMenu(Host host)
    : QObject(host.window), m_host(std::move(host)), m_background(m_host.background)
{
    // The window is the one collaborator that is required; the next statement already uses its
    // menu bar. The others may be null and are tested where they are used.
    Q_ASSERT(m_host.window);
    m_host.window->menuBar()->setStyleSheet(QStringLiteral(
        "QMenu::separator { margin-top: 5px; margin-bottom: 0px; margin-left : 10px; margin-right : 10px; }"));
    // These can fire before setupMenus has run; updateProjMenu returns early while there is no
    // Output menu.
    connect(qApp, &QGuiApplication::screenAdded, this, &OV_MainMenu::updateProjMenu);
    connect(qApp, &QGuiApplication::screenRemoved, this, &OV_MainMenu::updateProjMenu);
    if (OV2::ControllersFabric::exists()) {
        // The callback may run after this object has been destroyed, so it holds a guarded pointer
        // and tests it before connecting.
        QPointer<OV_MainMenu> self(this);
        OV2::ControllersFabric::instance()->callWhenInitialized<OV2::SequenceManager>([self] {
            if (self && OV2::SequenceManager::exists())
                connect(OV2::SequenceManager::instance(), &OV2::SequenceManager::editedSequenceChanged, self,
                        &OV_MainMenu::updateOutputPreviewActionState);
        });
    }
    // Queued, so the preview entry is updated from this object's event loop after the emitting
    // call has returned, not in the middle of the engine's change of sequence.
    if (OV2::SequenceDisplayerPrivate* engine = m_host.playbackEngine)
        connect(engine, &OV2::SequenceDisplayerPrivate::displayedSequenceChanged, this,
                &OV_MainMenu::updateOutputPreviewActionState, Qt::QueuedConnection);
}

OV_MainMenu::~OV_MainMenu() = default;

// Finds an entry by object name, with the menu's own entries taking precedence over those inside
// the menus. Callers that use the result without a test rely on setupActions having made the
// entry.
QAction* OV_MainMenu::action(const QString& objectName) const
{
    // Direct children are enough here, since make() and createOutputActions parent their actions
    // to this object.
    if (auto* own = findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly))
        return own;
    // The entries the menus make themselves (exports, groups, presets...).
    for (QMenu* menu : m_menus)
        if (menu)
            if (auto* found = menu->findChild<QAction*>(objectName))
                return found;
    // No entry has this name. That is a normal answer for entries which are added by other code
    // and may be absent.
    return nullptr;
}

// Turns one table row into an action owned by this object. It is not yet in any menu; the fill
// functions and updateProjMenu place it.
QAction* OV_MainMenu::make(const EntrySpec& spec)
{
    QString text = spec.literal ? QString::fromUtf8(spec.text) : tr(spec.text);
    if (text.contains(QLatin1String("%1")))
        text = text.arg(OV2::productName());
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(spec.name));
    // Each binding once, whatever the platform's standard keys add.
    QList<QKeySequence> shortcuts;
    // Save As shows why duplicates are dropped: its first slot is Ctrl+Shift+S, and the platform's
    // SaveAs bindings in the second may contain the same sequence. The list then holds it once,
    // and the written one stays first, which is the one a menu displays.
    for (const Keys& keys : spec.keys) {
        QList<QKeySequence> some;
        if (keys.standard != QKeySequence::UnknownKey)
            some = QKeySequence::keyBindings(keys.standard);
        else if (keys.text)
            some = {QKeySequence(QString::fromLatin1(keys.text))};
        for (const QKeySequence& k : some)
            if (!k.isEmpty() && !shortcuts.contains(k))
                shortcuts.append(k);
    }
    if (!shortcuts.isEmpty()) {
        action->setShortcuts(shortcuts);
        // Also while a panel or a dock has the keyboard.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The check is set before anything is connected below, so Show Preview can start checked
    // without calling its handler.
    if (spec.kind == Kind::Checkable) {
        action->setCheckable(true);
        action->setChecked(spec.checkedAtStart);
    }
    // Returns before the connection is made, so an entry that is not available has no command
    // behind it even if something enables it later.
    if (!spec.available) {
        action->setEnabled(false);
        action->setToolTip(unavailableText());
        return action;
    }
    // A copy for the lambda to own: the table in setupActions is a local array and is gone by the
    // time the entry is chosen.
    auto run = spec.run;
    // toggled also fires when code changes the check, triggered does not. Entries whose check is
    // set from code and must act on it use Toggled; entries that merely mirror a state use
    // Triggered, so mirroring does not run the command again.
    if (spec.kind == Kind::Checkable && spec.signal == Signal::Toggled)
        connect(action, &QAction::toggled, this, [this, run](bool on) { run(*this, m_host, on); });
    else
        connect(action, &QAction::triggered, this, [this, run](bool on) { run(*this, m_host, on); });
    return action;
}

// Adds a section title as a disabled row, so it cannot be chosen. The row belongs to the menu and
// the label to the row, which lets QMenu::clear() delete both when the Output menu is rebuilt.
void OV_MainMenu::addHeader(QMenu* menu, const QString& text)
{
    auto* header = new QWidgetAction(menu);
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("padding-top: 5px; min-height: 20px; color: #80FFFFFF; font-size: 13px; "
                                        "font: bold; padding-left: 27px; padding-right: 20px;"));
    header->setDefaultWidget(label);
    header->setEnabled(false);
    menu->addAction(header);
}

// Creates the entries and their first states. setupMenus depends on this having run, because it
// fetches the entries by name.
void OV_MainMenu::setupActions()
{
    using M = OV_MainMenu;
    // Columns follow EntrySpec: text, name, two key slots, kind, signal, checked at start,
    // literal, available, run. Show Preview, for instance, is checkable, reports through toggled,
    // starts checked, is translated and is available.
    const EntrySpec specs[] = {
        // File
        {"New", "actionNewProject", {std_(QKeySequence::New), none}, Kind::Plain, Signal::Triggered, false, false,
         true, onProjects([](OV2::ProjectManager& p) { p.newProject(true); })},
        {"Open...", "actionOpenProject", {std_(QKeySequence::Open), none}, Kind::Plain, Signal::Triggered, false,
         false, true, onProjects([](OV2::ProjectManager& p) { p.openExistingProject(); })},
        {"Save", "actionSaveProject", {std_(QKeySequence::Save), none}, Kind::Plain, Signal::Triggered, false, false,
         true, onProjects([](OV2::ProjectManager& p) { p.askUserOneTimeToChooseBetweenCollectAndSaveOrSave(); })},
        {"Save As...", "actionSaveProjectAs", {text_("Ctrl+Shift+S"), std_(QKeySequence::SaveAs)}, Kind::Plain,
         Signal::Triggered, false, false, true, onProjects([](OV2::ProjectManager& p) { p.askUserOneTimeToChooseBetweenCollectAndSaveOrSaveAs(); })},
        {"Collect Media Files && Save...", "actionCollectAndSaveProject", {none, none}, Kind::Plain,
         Signal::Triggered, false, false, true,
         onProjects([](OV2::ProjectManager& p) { p.collectAndSaveProject(); })},
        {"Import Media...", "actionImportMedia", {none, none}, Kind::Plain, Signal::Triggered, false, false, true,
         runs(Command::ImportMedia)},
        {"Import Maps...", "actionImportMaps", {none, none}, Kind::Plain, Signal::Triggered, false, false, true,
         plain([] {
             // Maps are handled by a singleton that is not part of the host, so its existence is
             // tested at each click.
             if (OV2::MappingManager::exists())
                 OV2::MappingManager::instance()->openManageMapsDialog();
         })},
        {"Quit %1", "actionQuit", {text_("Ctrl+Q"), none}, Kind::Plain, Signal::Triggered, false, false, true,
         runs(Command::Quit)},
        // Edit
        {"Undo", "actionUndo", {std_(QKeySequence::Undo), none}, Kind::Plain, Signal::Triggered, false, false, true,
         onUndo([](OV2::UndoRedoStack& s) { s.undoLastDoneAction(); })},
        {"Redo", "actionRedo", {text_("Ctrl+Y"), text_("Ctrl+Shift+Z")}, Kind::Plain, Signal::Triggered, false,
         false, true, onUndo([](OV2::UndoRedoStack& s) { s.redoLastUndoneAction(); })},
        {"Preferences...", "actionPreferences", {text_("Ctrl+,"), none}, Kind::Plain, Signal::Triggered, false,
         false, true, runs(Command::Preferences)},
        // Controls
        {"Keyboard Shortcuts List...", "actionShortcutsList", {text_("Ctrl+/"), none}, Kind::Plain,
         Signal::Triggered, false, false, true, runs(Command::ShortcutsList)},
        {"Controls Settings...", "actionControlsSettings", {none, none}, Kind::Plain, Signal::Triggered, false,
         false, true, runs(Command::ControlsSettings)},
        // View
        {"Show Preview", "actionShowPreview", {none, none}, Kind::Checkable, Signal::Toggled, true, false, true,
         onMenu([](M& m, bool on) { m.onPreviewOutputInCanvasToggled(on); })},
        {"Show All Centers", "actionShowAllCenters", {none, none}, Kind::Checkable, Signal::Toggled, false, false,
         true, onMenu([](M& m, bool on) { m.onDisplayAllCentersInCanvasToggled(on); })},
        {"Show Geometry", "actionShowGeometry", {none, none}, Kind::Checkable, Signal::Toggled, false, false, true,
         onMenu([](M& m, bool on) { m.onShowGeometryInCanvasToggled(on); })},
        {"Show Screens", "actionShowScreens", {none, none}, Kind::Checkable, Signal::Toggled, false, false, true,
         onCanvas([](OV_CanvasDrawWidget& c, bool on) { c.setShowOutputs(on); })},
        {"Show Image", "actionShowImage", {none, none}, Kind::Checkable, Signal::Triggered, false, false, true,
         onMenu([](M& m, bool) { m.changeDisplayBackgroundMenu(); })},
        {"Image Settings...", "actionImageSettings", {none, none}, Kind::Plain, Signal::Triggered, false, false,
         true, runs(Command::ImageSettings)},
        {"Zoom In", "actionZoomIn", {text_("Ctrl++"), none}, Kind::Plain, Signal::Triggered, false, false, true,
         onMenu([](M& m, bool) { m.onZoomInTriggered(); })},
        {"Zoom Out", "actionZoomOut", {text_("Ctrl+-"), none}, Kind::Plain, Signal::Triggered, false, false, true,
         onMenu([](M& m, bool) { m.onZoomOutTriggered(); })},
        {"Zoom to Fit", "actionZoomToFit", {text_("Ctrl+0"), none}, Kind::Plain, Signal::Triggered, false, false,
         true, onCanvas([](OV_CanvasDrawWidget& c, bool) { c.resetView(); })},
        {"Enable Magnet Snap", "actionMagnetSnap", {text_("Ctrl+M"), none}, Kind::Checkable, Signal::Triggered,
         false, false, true, onMenu([](M& m, bool) { m.changeMagnetMode(); })},
        // Help
        {"Welcome Window...", "actionWelcomeWindow", {none, none}, Kind::Plain, Signal::Triggered, false, false,
         true, runs(Command::WelcomeWindow)},
        {"Start Tutorial", "actionStartTutorial", {none, none}, Kind::Plain, Signal::Triggered, false, true, true,
         plain(&startFirstTutorial)},
        {"Online Tutorials...", "actionOnlineTutorials", {none, none}, Kind::Plain, Signal::Triggered, false,
         false, true, onMenu([](M& m, bool) { m.openLinkTuto(); })},
        {"Online Forum...", "actionOnlineForum", {none, none}, Kind::Plain, Signal::Triggered, false, false, true,
         onMenu([](M& m, bool) { m.openLinkForum(); })},
        {"%1 Website...", "actionWebsite", {none, none}, Kind::Plain, Signal::Triggered, false, false, true,
         onMenu([](M& m, bool) { m.openLinkWebsite(); })},
        {"About %1...", "actionAbout", {none, none}, Kind::Plain, Signal::Triggered, false, false, true,
         onMenu([](M& m, bool) { m.aboutBox(); })},
        {"Check for Updates...", "actionCheckForUpdates", {none, none}, Kind::Plain, Signal::Triggered, false,
         true, true, runs(Command::CheckForUpdates)},
        {"Open Logs...", "actionOpenLogs", {none, none}, Kind::Plain, Signal::Triggered, false, false, true,
         runs(Command::OpenLogs)},
        {"Rate your Experience...", "actionRateYourExperience", {none, none}, Kind::Plain, Signal::Triggered, false,
         false, true, runs(Command::RateYourExperience)},
    };
    // The action that make() returns can be dropped: this object owns it, and it is found again by
    // name.
    for (const EntrySpec& spec : specs)
        make(spec);

    QAction* preferences = action(QStringLiteral("actionPreferences"));
    // On macOS this role makes Qt move the entry into the application menu, whatever its
    // translated text is.
    preferences->setMenuRole(QAction::PreferencesRole);
    // A web page's entry waits for its address, set in the settings store
    // (empty by default).
    for (const auto& [name, page] : {std::pair {"actionOnlineTutorials", OV2::WebLink::UserManual},
                                     std::pair {"actionOnlineForum", OV2::WebLink::Forum},
                                     std::pair {"actionWebsite", OV2::WebLink::Website}}) {
        QAction* link = action(QLatin1String(name));
        // An address of nothing but spaces counts as unset, the same test that openLink makes. The
        // entry's state is decided once here, while openLink reads the address again at each
        // click.
        const bool set = !OV2::webLinkAddress(page).trimmed().isEmpty();
        link->setEnabled(set);
        if (!set)
            link->setToolTip(tr("No address is set for this page"));
    }

    if (OV2::UndoRedoStack* stack = m_host.undo)
        connect(stack, &OV2::UndoRedoStack::stackChanged, this, &OV_MainMenu::onUndoRedoStackChanged);
    if (OV_CanvasDrawWidget* canvas = m_host.canvas) {
        QAction* centers = action(QStringLiteral("actionShowAllCenters"));
        // The entry's own toggled signal calls back to the canvas, but the exchange ends there,
        // because toggled fires only when the check really changes.
        connect(canvas, &OV_CanvasDrawWidget::displayAllCentersChanged, centers, &QAction::setChecked);
        // The canvas starts with its geometry shown.
        QAction* geometry = action(QStringLiteral("actionShowGeometry"));
        // The entry was made unchecked and is already connected, so without the blocker this first
        // synchronisation would call setShowGeometry on the canvas.
        const QSignalBlocker quiet(geometry);
        geometry->setChecked(canvas->isShowGeometry());
    }
    createOutputActions();
    // Gives Undo and Redo their first state. It looks both up without a null test, so it can run
    // only once they have been made.
    onUndoRedoStackChanged();
}

// Creates the top menus and then fills them. Each m_menus slot has to be set before its fill
// function runs.
void OV_MainMenu::setupMenus()
{
    QMenuBar* bar = m_host.window->menuBar();
    // The order here is the order on the bar; the enum value in each pair picks the slot in
    // m_menus.
    const std::pair<Menu, const char*> tops[] = {{File, "&File"},       {Edit, "&Edit"}, {Controls, "&Controls"},
                                                 {Output, "&Output"},   {View, "&View"}, {Help, "&Help"},
                                                 {Tools, "Tools"}};
    for (const auto& [which, title] : tops) {
        QMenu* menu = bar->addMenu(tr(title));
        // The dark look of the canvas's menus: the section headers are
        // half-white and read only on it; submenus inherit it. Rows keep
        // the height of the platform's menus, easy to hit during a show.
        menu->setStyleSheet(OV2::menuStyleSheet()
                            + QStringLiteral("QMenu::item { padding-top: 4px; padding-bottom: 4px; }"));
        m_menus[which] = menu;
        // Any top menu takes the keyboard away from the canvas when it opens, so each one resets
        // the canvas's held keys.
        connect(menu, &QMenu::aboutToShow, this, &OV_MainMenu::resetOpenGLKeyPressed);
    }
    m_menus[File]->setObjectName(QStringLiteral("menuFile"));
    m_menus[Edit]->setObjectName(QStringLiteral("MainMenu/Edit"));
    m_menus[Controls]->setObjectName(QStringLiteral("MainMenu/Controls"));
    m_menus[Output]->setObjectName(QStringLiteral("MainMenu/Output"));
    m_menus[View]->setObjectName(QStringLiteral("MainMenu/View"));
    m_menus[Help]->setObjectName(QStringLiteral("MainMenu/Help"));
    m_menus[Tools]->setObjectName(QStringLiteral("MainMenu/Tools"));
    fillFile();
    fillEdit();
    fillControls();
    updateProjMenu();
    // updateProjMenu empties and refills this same QMenu instead of replacing it, so one
    // connection lasts through later screen changes.
    connect(m_menus[Output], &QMenu::aboutToShow, this, &OV_MainMenu::setOutputActionsState);
    fillView();
    fillHelp();
    fillTools();
}

void OV_MainMenu::fillFile()
{
    QMenu* menu = m_menus[File];
    menu->addAction(action(QStringLiteral("actionNewProject")));
    menu->addAction(action(QStringLiteral("actionOpenProject")));
    m_menus[OpenRecent] = menu->addMenu(tr("Open Recent"));
    m_menus[OpenRecent]->setObjectName(QStringLiteral("menuOpenRecent"));
    // Rebuilding when File opens matters because an empty recent menu is disabled. A disabled
    // submenu cannot be opened, so its own aboutToShow would not get the chance to enable it
    // again.
    connect(menu, &QMenu::aboutToShow, this, &OV_MainMenu::rebuildRecentProjectsMenu);
    connect(m_menus[OpenRecent], &QMenu::aboutToShow, this, &OV_MainMenu::rebuildRecentProjectsMenu);
    // Sets the contents and the enabled state before the first opening.
    rebuildRecentProjectsMenu();
    menu->addSeparator();
    for (const char* name : {"actionSaveProject", "actionSaveProjectAs", "actionCollectAndSaveProject"})
        menu->addAction(action(QLatin1String(name)));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("actionImportMedia")));
    menu->addAction(action(QStringLiteral("actionImportMaps")));
    menu->addSeparator();
    // These entries are created inside the menu and are not children of this object, so action()
    // reaches them through its search of the menus.
    OV2::addExportActions(menu);
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("actionQuit")));
}

void OV_MainMenu::fillEdit()
{
    QMenu* menu = m_menus[Edit];
    menu->addAction(action(QStringLiteral("actionUndo")));
    menu->addAction(action(QStringLiteral("actionRedo")));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("actionPreferences")));
}

void OV_MainMenu::fillControls()
{
    QMenu* menu = m_menus[Controls];
    addHeader(menu, QStringLiteral("Default Assignments"));
    menu->addAction(action(QStringLiteral("actionShortcutsList")));
    menu->addSeparator();
    addHeader(menu, QStringLiteral("Custom Assignments"));
    // The custom assignment entries are left out when there is no bindings dialog; the settings
    // row at the end is added either way.
    if (OV2::BindingsDialog* bindings = OV2::bindingsDialog()) {
        OV2::addEditAssignmentsActions(menu, bindings);
        // The window's own entry is this menu's row below the separator.
        for (QAction* entry : menu->actions())
            if (entry->objectName() == QLatin1String("actionControlsSettings")) {
                // menu->actions() returned a copy of the list, so removing and deleting during the
                // loop is sound. The window's own entry has the same name and must be added after
                // this loop, or it would be deleted as well.
                menu->removeAction(entry);
                delete entry;
            }
    }
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("actionControlsSettings")));
}

void OV_MainMenu::fillView()
{
    QMenu* menu = m_menus[View];
    addHeader(menu, QStringLiteral("Canvas Background"));
    for (const char* name : {"actionShowPreview", "actionShowAllCenters", "actionShowGeometry", "actionShowScreens",
                             "actionShowImage", "actionImageSettings"})
        menu->addAction(action(QLatin1String(name)));
    menu->addSeparator();
    for (const char* name : {"actionZoomIn", "actionZoomOut", "actionZoomToFit"})
        menu->addAction(action(QLatin1String(name)));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("actionMagnetSnap")));
}

void OV_MainMenu::fillHelp()
{
    QMenu* menu = m_menus[Help];
    menu->addAction(action(QStringLiteral("actionWelcomeWindow")));
    menu->addSeparator();
    addHeader(menu, QStringLiteral("Resources"));
    for (const char* name : {"actionStartTutorial", "actionOnlineTutorials", "actionOnlineForum", "actionWebsite"})
        menu->addAction(action(QLatin1String(name)));
    menu->addSeparator();
    addHeader(menu, QStringLiteral("Software"));
    for (const char* name : {"actionAbout", "actionCheckForUpdates", "actionOpenLogs", "actionRateYourExperience"})
        menu->addAction(action(QLatin1String(name)));
}

// Refills the submenu from the stored list. With three stored paths of which one no longer exists,
// two entries appear and the stored list still has three.
void OV_MainMenu::rebuildRecentProjectsMenu()
{
    QMenu* recent = m_menus[OpenRecent];
    if (!recent)
        return;
    // Deletes the previous entries, which the submenu owns, together with their connections.
    recent->clear();
    const QStringList paths = store().value(QStringLiteral("recentProjects")).toStringList();
    // Guarded because an entry can outlive the project manager; choosing it then does nothing.
    QPointer<OV2::ProjectManager> projects(m_host.projects);
    for (const QString& path : paths) {
        // A project whose file is gone is not offered; the list stays.
        if (!QFileInfo(path).isFile())
            continue;
        QAction* entry = recent->addAction(QFileInfo(path).fileName());
        // Two projects in different folders can have the same file name, so the entry also carries
        // the full path.
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, this, [projects, path] {
            if (projects)
                projects->openRecentProject(path);
        });
    }
    // Follows what was really added: a list whose files are all gone disables the submenu just as
    // an empty list does.
    recent->setEnabled(!recent->isEmpty());
}

// ---- slots

void OV_MainMenu::changeDisplayBackgroundMenu()
{
    // Qt has already flipped the check when triggered arrives, so isChecked() is the state being
    // asked for.
    QAction* image = action(QStringLiteral("actionShowImage"));
    if (m_background)
        m_background->onShowImageRequested(image->isChecked() ? OV2::BackgroundController::Shown
                                                              : OV2::BackgroundController::Hidden);
    // Reads the outcome back: if the canvas still shows no background after the request, the check
    // is taken off again. The entry reports through triggered, so this does not call the slot a
    // second time.
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        image->setChecked(canvas->isBackgroundDisplayed());
}

// Mirrors a change of the background that was made elsewhere. It does not come back as a request,
// because the entry listens to triggered.
void OV_MainMenu::onDisplayBackgroundChanged(bool shouldDisplay)
{
    action(QStringLiteral("actionShowImage"))->setChecked(shouldDisplay);
}

// Receives the canvas's aimStateChanged. The cursor entry acts on triggered, so setting the check
// here does not flip the mode again.
void OV_MainMenu::changeTextCursorMode(bool state)
{
    action(QStringLiteral("actionShowCursor"))->setChecked(state);
}

void OV_MainMenu::changeTextMagnetMode(bool state)
{
    action(QStringLiteral("actionMagnetSnap"))->setChecked(state);
}

// Flips the canvas's present mode and ignores the entry's check, then copies the resulting mode to
// the entry.
void OV_MainMenu::changeCursorMode()
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        canvas->setModeAim(!canvas->isAimMode());
    // The canvas's signal sets the check; without a change it stays as it was.
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        changeTextCursorMode(canvas->isAimMode());
}

// Works from the canvas's state, not from the check. If the canvas is not magnetic, a click asks
// for magnetic, and the check then shows whatever isMagnetic() reports.
void OV_MainMenu::changeMagnetMode()
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas) {
        canvas->setModeMagnetic(!canvas->isMagnetic());
        changeTextMagnetMode(canvas->isMagnetic());
    }
}

// Runs for clicks and also when updateOutputPreviewActionState changes the check, which is how the
// preview is hidden and brought back without the operator.
void OV_MainMenu::onPreviewOutputInCanvasToggled(bool on)
{
    if (m_background)
        m_background->onShowPreviewRequested(on ? OV2::BackgroundController::Shown : OV2::BackgroundController::Hidden);
}

void OV_MainMenu::onDisplayAllCentersInCanvasToggled(bool on)
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        canvas->setDisplayAllCenters(on);
}

void OV_MainMenu::onShowGeometryInCanvasToggled(bool checked)
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        canvas->setShowGeometry(checked);
}

void OV_MainMenu::onShowGeometryInOutputToggled(bool checked)
{
    if (OV2::ProjectionManager* projections = m_host.projections)
        projections->setShowGeometryInOutput(checked);
}

void OV_MainMenu::onHighlightSelectionToggled(bool checked)
{
    if (OV2::ProjectionManager* projections = m_host.projections)
        projections->setHighlightSelection(checked);
}

void OV_MainMenu::onZoomInTriggered()
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        canvas->stepZoom(0.1);
}

void OV_MainMenu::onZoomOutTriggered()
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        canvas->stepZoom(-0.1);
}

// Common to the link slots below; a blank address opens nothing.
void OV_MainMenu::openLink(OV2::WebLink link)
{
    const QString address = OV2::webLinkAddress(link).trimmed();
    if (!address.isEmpty())
        OV2::openWebLink(address);
}

void OV_MainMenu::openLinkTuto()
{
    openLink(OV2::WebLink::UserManual);
}

void OV_MainMenu::openLinkOSC()
{
    openLink(OV2::WebLink::OscControl);
}

void OV_MainMenu::openLinkForum()
{
    openLink(OV2::WebLink::Forum);
}

void OV_MainMenu::openLinkWebsite()
{
    openLink(OV2::WebLink::Website);
}

void OV_MainMenu::openLinkResources()
{
    openLink(OV2::WebLink::Resources);
}

void OV_MainMenu::resetAllSettings() {}

void OV_MainMenu::aboutBox()
{
    m_host.run(Command::About);
}

void OV_MainMenu::changeMIDILearningState(bool checked)
{
    // This entry is not among the menu's own actions, so it is looked for inside the menus and may
    // not be there.
    if (QAction* midi = action(QStringLiteral("actionEditMidiAssignments")))
        midi->setChecked(checked);
}

// Connected to the opening of each top menu. Without the focus-out, the canvas could go on
// treating a key as pressed after its release went to the menu.
void OV_MainMenu::resetOpenGLKeyPressed()
{
    if (OV_CanvasDrawWidget* canvas = m_host.canvas) {
        // Keys held when the menu opened are released elsewhere.
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        // sendEvent delivers before it returns, so the event can live on the stack. A posted event
        // would have to be allocated on the heap.
        QCoreApplication::sendEvent(canvas, &out);
    }
}

// Runs on each stack change and once at the end of setupActions. Without a stack both entries are
// disabled.
void OV_MainMenu::onUndoRedoStackChanged()
{
    OV2::UndoRedoStack* stack = m_host.undo;
    action(QStringLiteral("actionUndo"))->setEnabled(stack && stack->canUndo());
    action(QStringLiteral("actionRedo"))->setEnabled(stack && stack->canRedo());
}

// Allows the preview only while the edited sequence is the one being displayed. Example: the entry
// is checked and another sequence is opened for editing; true is remembered, and the entry is
// disabled and unchecked. When the two match again it is enabled and checked again. A repeated
// call with the same answer enters neither branch, so the remembered value is not overwritten by
// the forced uncheck.
void OV_MainMenu::updateOutputPreviewActionState()
{
    QAction* preview = action(QStringLiteral("actionShowPreview"));
    // Without a sequence manager this is false, so the preview is disabled.
    const bool same =
        OV2::SequenceManager::exists() && OV2::SequenceManager::instance()->isEditedSequenceSameThanDisplayed();
    if (preview->isEnabled() && !same) {
        // Must be saved before the uncheck below, which would otherwise be what gets remembered.
        m_rememberedPreview = preview->isChecked();
        preview->setEnabled(false);
        // Emits toggled if the entry was checked, and that hides the preview through
        // onPreviewOutputInCanvasToggled.
        preview->setChecked(false);
    } else if (!preview->isEnabled() && same) {
        preview->setEnabled(true);
        // Shows the preview again if it was on before. If it was off, the check does not change
        // and nothing is emitted.
        preview->setChecked(m_rememberedPreview);
    }
}

// ---- Tools: the commands whose panels are not in the window

void OV_MainMenu::fillTools()
{
    QMenu* menu = m_menus[Tools];
    OV2::addControllerSettingsActions(menu, m_host.window, m_host.gl);
    menu->addSeparator();
    QMainWindow* window = m_host.window;
    QAction* analysis = menu->addAction(tr("Audio Analysis Settings..."));
    analysis->setObjectName(QStringLiteral("actionAudioAnalysisSettings"));
    // The position is worked out at the click, so it follows the window. For a 1000 by 600 window
    // whose contents start at global (0, 0), the centre is (499, 299) and the point passed is
    // (157, 184).
    connect(analysis, &QAction::triggered, this, [window, audio = m_host.audioAnalysis] {
        if (audio)
            audio->openAudioAnalysisSettingsDialog(window->mapToGlobal(window->rect().center()) - QPoint(342, 115));
    });
    menu->addSeparator();

    // Tempo, auto-pilot and the edited sequence's sound and shaders.
    if (OV2::SequenceDisplayer* displayer = m_host.sequenceDisplayer) {
        QMenu* playback = menu->addMenu(tr("Playback"));
        playback->setObjectName(QStringLiteral("MainMenu/Tools/Playback"));
        // Creates an entry in the Playback menu and ties its function to this object's lifetime.
        // The entry is a child of the submenu, not of this object.
        auto add = [this, playback](const QString& text, const char* name, std::function<void()> run) {
            QAction* a = playback->addAction(text);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, std::move(run));
            return a;
        };
        add(tr("Tap Tempo"), "actionTapTempo", [displayer] { displayer->tapTempo(); });
        add(tr("Tempo / Resync"), "actionResyncTempo", [displayer] { displayer->resetBar(); });
        OV2::AutoPilotBackend* pilot = displayer->autoPilotBackend();
        QAction* autoPilot = playback->addAction(tr("Autopilot"));
        autoPilot->setObjectName(QStringLiteral("actionAutoPilot"));
        autoPilot->setCheckable(true);
        connect(autoPilot, &QAction::toggled, pilot, &OV2::AutoPilotBackend::toggleIsActive);
        connect(pilot, &OV2::AutoPilotBackend::isActiveChanged, autoPilot, [autoPilot, pilot] {
            // The check follows a change that the auto-pilot has already made. Unblocked, toggled
            // would call toggleIsActive in reply to that change.
            const QSignalBlocker quiet(autoPilot);
            autoPilot->setChecked(pilot->isActive());
        });
        add(tr("Play Next Sequence"), "actionPlayNextSequence", [pilot] { pilot->seekNext(); });
        add(tr("Play Previous Sequence"), "actionPlayPreviousSequence", [pilot] { pilot->seekPrevious(); });
        playback->addSeparator();
        // Runs a function on the edited sequence through the manager, and does nothing when no
        // manager exists at the time of the click.
        auto onEdited = [](std::function<void(OV2::SequenceBackend&)> apply) {
            if (OV2::SequenceManager::exists())
                OV2::SequenceManager::instance()->applyOnEditedSequence(std::move(apply));
        };
        // The settings' own dialogs run before anything is changed: the
        // manager's lock is never held while they wait for the operator.
        auto editedSettings = [onEdited] {
            QPointer<OV2::SequenceSettings> settings;
            // The lambda writes to a local variable by reference, so this relies on the function
            // being called before applyOnEditedSequence returns. If it is not called, the pointer
            // stays null and the callers skip their work.
            onEdited([&settings](OV2::SequenceBackend& seq) { settings = seq.settings(); });
            return settings;
        };
        add(tr("Sequence Audio File..."), "actionSequenceAudioFile", [editedSettings] {
            // Tests the guarded pointer once the manager's call is over, since only the pointer,
            // and not the sequence, was carried out of it.
            if (QPointer<OV2::SequenceSettings> settings = editedSettings())
                settings->selectAudioFile();
        });
        // One undo step.
        add(tr("Remove Sequence Audio File"), "actionRemoveSequenceAudioFile", [onEdited] {
            onEdited([](OV2::SequenceBackend& seq) { OV2::SequenceAudioAssetFactory::chooseFile(seq.id(), QString()); });
        });
        add(tr("Sequence Transition..."), "actionSequenceTransition", [editedSettings] {
            if (QPointer<OV2::SequenceSettings> settings = editedSettings())
                settings->selectTransition();
        });
        add(tr("Remove Sequence Transition"), "actionRemoveSequenceTransition",
            [onEdited] { onEdited([](OV2::SequenceBackend& seq) { seq.settings()->removeTransition(); }); });
        add(tr("Add Sequence Shaders..."), "actionAddSequenceShaders", [onEdited] {
            onEdited([](OV2::SequenceBackend& seq) {
                if (OV2::PostshaderListBackend* list = seq.settings()->postshaderListBackend())
                    list->addNewShaders();
            });
        });
        playback->addSeparator();
        new OV2::NetSessionAction(playback, OV2::NetSynchronizer::instance()->session());
    }

    // The canvas's snake path and the edits of the selected shapes.
    if (OV_CanvasDrawWidget* canvas = m_host.canvas) {
        QMenu* shapes = menu->addMenu(tr("Canvas"));
        shapes->setObjectName(QStringLiteral("MainMenu/Tools/Canvas"));
        QAction* snake = shapes->addAction(tr("Snake Path"));
        snake->setObjectName(QStringLiteral("actionSnakePath"));
        snake->setCheckable(true);
        QAction* validate = shapes->addAction(tr("Validate Path"));
        validate->setObjectName(QStringLiteral("actionValidateSnakePath"));
        // There is no path to validate until snake mode is on.
        validate->setEnabled(false);
        // One handler both starts and finishes the path. Validate then follows the mode the canvas
        // reports, not the state that was asked for.
        connect(snake, &QAction::toggled, this, [canvas, validate](bool on) {
            if (on)
                canvas->setModeSnake(true);
            else
                canvas->finishSnakeMode();
            validate->setEnabled(canvas->isSnakeMode());
        });
        // Validating just unchecks Snake Path; the toggled handler above then finishes the path,
        // so both ways of ending it run the same code.
        connect(validate, &QAction::triggered, this, [snake] { snake->setChecked(false); });
        // Other modes end snake mode too: the entries show the canvas's state.
        connect(shapes, &QMenu::aboutToShow, this, [canvas, snake, validate] {
            // Showing the state must not change it: an unblocked setChecked would start or finish
            // a path merely because the menu was opened.
            const QSignalBlocker quiet(snake);
            snake->setChecked(canvas->isSnakeMode());
            validate->setEnabled(canvas->isSnakeMode());
        });
        shapes->addSeparator();
        OV2::addShapeEditActions(shapes, this);
    }

    // The edited sequence's groups.
    {
        QMenu* groups = menu->addMenu(tr("Groups"));
        groups->setObjectName(QStringLiteral("MainMenu/Tools/Groups"));
        using Manager = OV2::SequenceManager;
        // Takes a plain function pointer, so the functions passed cannot capture anything. The
        // manager is fetched at each click and handed in, which lets this menu be built before the
        // manager exists.
        auto add = [this, groups](const QString& text, const char* name, void (*run)(Manager&)) {
            QAction* a = groups->addAction(text);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, [run] {
                if (Manager::exists())
                    run(*Manager::instance());
            });
        };
        add(tr("Add Group"), "actionAddGroup", [](Manager& m) { m.addGroupInCurrentSeq(); });
        // Does nothing when no sequence is being edited or the sequence has no current group.
        add(tr("Delete Group"), "actionDeleteGroup", [](Manager& m) {
            if (OV2::SequenceBackend* seq = m.editedSequence())
                if (OV_GroupContent* current = seq->currentGroupContent())
                    m.deleteGroupInCurrentSeq(current->groupId);
        });
        add(tr("Select Group Above"), "actionSelectGroupAbove", [](Manager& m) { m.selectGroupAboveCurrentActive(); });
        add(tr("Select Group Below"), "actionSelectGroupBelow", [](Manager& m) { m.selectGroupBelowCurrentActive(); });
        groups->addSeparator();
        add(tr("Bring Forward"), "actionMoveSelectionForward", [](Manager& m) { m.moveSelectedFaceForward(); });
        add(tr("Send Backward"), "actionMoveSelectionBackward", [](Manager& m) { m.moveSelectedFaceBackward(); });
        add(tr("Bring to Front"), "actionMoveSelectionToFront", [](Manager& m) { m.moveSelectedFaceToFront(); });
        add(tr("Send to Back"), "actionMoveSelectionToBack", [](Manager& m) { m.moveSelectedFaceToBack(); });
        OV2::addMoveSelectionToGroupMenu(groups);
        groups->addSeparator();
        OV2::addGroupEffectsResetAction(groups, this);
        OV2::addGroupColourAction(groups, window);
    }

    QMenu* presets = menu->addMenu(tr("Presets"));
    presets->setObjectName(QStringLiteral("MainMenu/Tools/Presets"));
    OV2::addGroupEffectsPresetActions(presets, window);
}

// ---- Output

void OV_MainMenu::createOutputActions()
{
    auto checkable = [this](const QString& text, const char* name) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        return a;
    };
    auto* close = new QAction(tr("Close"), this);
    close->setObjectName(QStringLiteral("actionCloseOutput"));
    // A separator with a name, so that it can be hidden together with Close; otherwise a line
    // would stay at the top of the menu.
    auto* closeSeparator = new QAction(this);
    closeSeparator->setObjectName(QStringLiteral("actionCloseOutputSeparator"));
    closeSeparator->setSeparator(true);
    QAction* windowed = checkable(tr("Windowed"), "actionOutputWindowed");
    QAction* setup = checkable(tr("Setup..."), "actionOutputSetup");
    // By default Qt guesses roles from the text on macOS, and an entry starting with "Setup" would
    // be moved to the application menu as the preferences.
    setup->setMenuRole(QAction::NoRole);
    QAction* identify = checkable(tr("Identify displays"), "actionIdentifyDisplays");
    QAction* spout = checkable(tr("Enable Spout"), "actionEnableSpout");
    QAction* ndi = checkable(tr("Enable NDI"), "actionEnableNdi");
    QAction* cursor = checkable(tr("Show Cursor"), "actionShowCursor");
    QAction* testCard = checkable(tr("Show Test Card"), "actionShowTestCard");
    QAction* geometry = checkable(tr("Show Canvas Geometry"), "actionShowCanvasGeometry");
    QAction* highlight = checkable(tr("Show Selection Highlight"), "actionShowSelectionHighlight");

    // Reaching the output set-up waits for it (it comes with OpenGL).
    for (QAction* a : {setup, identify}) {
        a->setEnabled(false);
        a->setToolTip(tr("Available once the outputs are ready"));
    }
    // The senders: Spout is a Windows facility; NDI needs its runtime.
    spout->setEnabled(false);
    spout->setToolTip(tr("Spout is not available on this system"));
    if (!OV2::NdiLibraryGuard::isAvailable()) {
        ndi->setEnabled(false);
        ndi->setToolTip(tr("NDI output needs the NDI runtime, which is not installed"));
    }

    OV2::ProjectionManager* projections = m_host.projections;
    if (projections) {
        connect(close, &QAction::triggered, projections, &OV2::ProjectionManager::closeAllProjectionWindows);
        // True while at least one present screen has a fullscreen projection. Close is offered for
        // that case, and a windowed output alone does not bring it up.
        auto fullscreenShown = [projections] {
            for (QScreen* screen : QGuiApplication::screens())
                if (projections->hasFullscreenProjectionOnScreen(screen))
                    return true;
            return false;
        };
        connect(projections, &OV2::ProjectionManager::projectionOpennedOrClosed, this,
                [this, fullscreenShown] { setCloseOutputVisible(fullscreenShown()); });
        // The signal reports later changes only, so the state at start is set here. The two
        // actions it changes were created above.
        setCloseOutputVisible(fullscreenShown());
        QMainWindow* window = m_host.window;
        // Listens to toggled, so any unblocked change of the check opens or closes the windowed
        // output. The window's screen is read at the click and is therefore the one it is on at
        // that moment.
        connect(windowed, &QAction::toggled, projections, [projections, window](bool on) {
            if (!on) {
                projections->closeSingleOutputProjection();
                return;
            }
            projections->toggleProjectionWindowed(window->screen());
        });
        connect(testCard, &QAction::triggered, this, &OV_MainMenu::showTestCard);
        connect(projections, &OV2::ProjectionManager::showTestCardChanged, testCard, [testCard](bool show) {
            const QSignalBlocker quiet(testCard);
            testCard->setChecked(show);
        });
        connect(geometry, &QAction::toggled, this, &OV_MainMenu::onShowGeometryInOutputToggled);
        connect(highlight, &QAction::toggled, this, &OV_MainMenu::onHighlightSelectionToggled);
    } else {
        // Nothing can be projected, so Close and its separator stay hidden; the projection entries
        // keep no handler.
        setCloseOutputVisible(false);
    }
    // The click flips the check by itself; setOutputActionsState corrects it the next time the
    // menu opens.
    connect(setup, &QAction::triggered, this, [this] {
        if (m_setup)
            m_host.run(Command::OutputSetup);
    });
    connect(cursor, &QAction::triggered, this, &OV_MainMenu::changeCursorMode);
    if (OV_CanvasDrawWidget* canvas = m_host.canvas)
        connect(canvas, &OV_CanvasDrawWidget::aimStateChanged, this, &OV_MainMenu::changeTextCursorMode);
    if (OV2::GLManager* gl = m_host.gl) {
        // Covers both orders: if OpenGL is ready already, the call below does the work, and the
        // flag in restoreSharing turns a later signal into a no-op.
        connect(gl, &OV2::GLManager::glInitialized, this, &OV_MainMenu::restoreSharing);
        if (gl->isGLInitialized())
            restoreSharing();
    }
}

// Hands over the output set-up once it exists. A null set-up disables its two entries again and
// makes no connections.
void OV_MainMenu::setOutputSetup(OV2::OutputSetupBackend* setup)
{
    m_setup = setup;
    QAction* setupAction = action(QStringLiteral("actionOutputSetup"));
    QAction* identify = action(QStringLiteral("actionIdentifyDisplays"));
    for (QAction* a : {setupAction, identify}) {
        a->setEnabled(setup != nullptr);
        a->setToolTip(QString());
    }
    if (!setup)
        return;
    // Done before the connection below, and that one listens to triggered, so showing the present
    // state sends nothing to the set-up.
    identify->setChecked(setup->screensIdentificatorShowed());
    connect(identify, &QAction::triggered, setup, &OV2::OutputSetupBackend::setScreensIdentificatorShowed);
    connect(setup, &OV2::OutputSetupBackend::screensIdentificatorShowedChanged, identify, &QAction::setChecked);
    connect(setup, &OV2::OutputSetupBackend::destinationsChanged, this, [this] {
        // An open menu has to be refreshed at once; a closed one is rebuilt by its aboutToShow.
        if (m_menus[Fullscreen] && m_menus[Fullscreen]->isVisible())
            rebuildFullscreenMenu();
    });
    // updateProjMenu may have left the submenu empty and disabled because there was no set-up yet.
    // It could not be opened in that state, so it has to be filled here.
    rebuildFullscreenMenu();
}

// Switches the senders on from the stored settings once OpenGL is ready, and connects their
// entries at the same time.
void OV_MainMenu::restoreSharing()
{
    // A second run would connect the handlers twice and override what the operator has switched
    // since.
    if (m_sharingRestored)
        return;
    m_sharingRestored = true;
    QAction* spout = action(QStringLiteral("actionEnableSpout"));
    QAction* ndi = action(QStringLiteral("actionEnableNdi"));
    // Connected before the checks are restored: a stored true then emits toggled and the handler
    // starts the sender. A stored false leaves the check as it was and emits nothing.
    connect(spout, &QAction::toggled, this, &OV_MainMenu::onSpoutSyphonOutputToggled);
    connect(ndi, &QAction::toggled, this, &OV_MainMenu::onNdiOutputToggled);
    // A sender that cannot run here is not switched on by an old setting.
    if (spout->isEnabled())
        spout->setChecked(store().value(QStringLiteral("SpoutSyphonEnabled"), false).toBool());
    if (ndi->isEnabled())
        ndi->setChecked(store().value(QStringLiteral("ndi/enabled"), false).toBool());
}

// Stores the choice for the next start and passes it to OpenGL. The statistics flag records that
// the sender was used, so switching off does not clear it.
void OV_MainMenu::onSpoutSyphonOutputToggled(bool checked)
{
    if (checked && m_host.stats)
        m_host.stats->values().spoutSyphonActivated = true;
    store().setValue(QStringLiteral("SpoutSyphonEnabled"), checked);
    if (OV2::GLManager* gl = m_host.gl)
        gl->setSpoutOutputEnabled(checked);
}

// Same path as the Spout handler, with its own setting and statistics flag.
void OV_MainMenu::onNdiOutputToggled(bool checked)
{
    if (checked && m_host.stats)
        m_host.stats->values().NDIoutput = true;
    store().setValue(QStringLiteral("ndi/enabled"), checked);
    if (OV2::GLManager* gl = m_host.gl)
        gl->setNdiOutputEnabled(checked);
}

// Changes both together. They stay in the menu while hidden, so their place is kept.
void OV_MainMenu::setCloseOutputVisible(bool visible)
{
    action(QStringLiteral("actionCloseOutput"))->setVisible(visible);
    action(QStringLiteral("actionCloseOutputSeparator"))->setVisible(visible);
}

// Runs each time the Output menu opens, because projections can be opened or closed without these
// entries.
void OV_MainMenu::setOutputActionsState()
{
    OV2::ProjectionManager* projections = m_host.projections;
    if (!projections)
        return;
    QAction* windowed = action(QStringLiteral("actionOutputWindowed"));
    QAction* setup = action(QStringLiteral("actionOutputSetup"));
    // The Windowed entry acts on toggled. If the output was closed by other means, correcting its
    // check without a blocker would call the projection manager just because the menu was opened.
    const QSignalBlocker quietWindowed(windowed);
    const QSignalBlocker quietSetup(setup);
    windowed->setChecked(projections->isSingleOutputWindowed());
    setup->setChecked(projections->hasVisibleProjectionOtherThanSingleOutput());
}

void OV_MainMenu::showTestCard(bool show)
{
    if (OV2::ProjectionManager* projections = m_host.projections)
        projections->setShowTestCard(show);
}

// Rebuilds the Output menu in place, at set-up and whenever a screen is added or removed.
void OV_MainMenu::updateProjMenu()
{
    QMenu* menu = m_menus[Output];
    // Screen signals are connected in the constructor, so one may arrive before setupMenus has
    // made the menu.
    if (!menu)
        return;
    // Deletes the headers and separators, which the menu owns. The named entries belong to this
    // object and are only taken out, so they can be added again below.
    menu->clear();
    menu->addAction(action(QStringLiteral("actionCloseOutput")));
    menu->addAction(action(QStringLiteral("actionCloseOutputSeparator")));
    addHeader(menu, QStringLiteral("Display"));
    // clear() removes the submenu's row but does not delete the submenu itself. On the first pass
    // the pointer is null and the delete does nothing.
    delete m_menus[Fullscreen];
    m_menus[Fullscreen] = menu->addMenu(tr("Fullscreen"));
    m_menus[Fullscreen]->setObjectName(QStringLiteral("MainMenu/Output/Fullscreen"));
    // Connected anew each time, because the earlier connection went with the deleted submenu.
    connect(m_menus[Fullscreen], &QMenu::aboutToShow, this, &OV_MainMenu::rebuildFullscreenMenu);
    menu->addAction(action(QStringLiteral("actionOutputWindowed")));
    menu->addAction(action(QStringLiteral("actionOutputSetup")));
    menu->addSeparator();
    menu->addAction(action(QStringLiteral("actionIdentifyDisplays")));
    menu->addSeparator();
    addHeader(menu, QStringLiteral("Sharing"));
    menu->addAction(action(QStringLiteral("actionEnableSpout")));
    menu->addAction(action(QStringLiteral("actionEnableNdi")));
    menu->addSeparator();
    addHeader(menu, QStringLiteral("Overlay"));
    for (const char* name :
         {"actionShowCursor", "actionShowTestCard", "actionShowCanvasGeometry", "actionShowSelectionHighlight"})
        menu->addAction(action(QLatin1String(name)));
    menu->addSeparator();
    // Needed for the enabled state as well as the entries: a new submenu with nothing to offer has
    // to be disabled straight away.
    rebuildFullscreenMenu();
}

// Lists the destinations the single output can go to: ordinary screens and DeckLink outputs. Other
// destination types are skipped. Each entry is checked when the output is on that destination at
// present.
void OV_MainMenu::rebuildFullscreenMenu()
{
    QMenu* fullscreen = m_menus[Fullscreen];
    if (!fullscreen)
        return;
    fullscreen->clear();
    const QPointer<OV2::ProjectionManager> projections(m_host.projections);
    const QPointer<OV2::OutputSetupBackend> setup = m_setup;
    // With either one absent the menu stays empty and is disabled at the end.
    if (setup && projections) {
        for (const auto& [type, list] : setup->availableDestinationsByType()) {
            if (type != OV2::Destination::normalType && type != OV2::Destination::deckLinkType)
                continue;
            for (const OV2::Destination& destination : list) {
                QAction* entry = fullscreen->addAction(setup->destinationLabel(destination));
                entry->setCheckable(true);
                // Copied by value for the handlers, which run long after the loop's destination
                // has gone.
                const QString id = destination.id;
                if (type == OV2::Destination::normalType) {
                    // A destination can be listed while no screen matches its name; the entry is
                    // then shown unchecked.
                    QScreen* screen = setup->screenForUniqueName(id);
                    entry->setChecked(screen && projections->isSingleOutputFullscreenOnScreen(screen));
                    // The argument is the state after the click. Choosing the entry that is
                    // already checked gives false and closes the output; choosing an unchecked one
                    // gives true and goes fullscreen there.
                    connect(entry, &QAction::triggered, this, [projections, setup, id](bool checked) {
                        if (!projections || !setup)
                            return;
                        if (!checked) {
                            projections->closeSingleOutputProjection();
                            return;
                        }
                        // Resolved now: the screen may have gone since the menu opened.
                        if (QScreen* target = setup->screenForUniqueName(id))
                            projections->toggleWindowProjectionFullscreen(target);
                    });
                } else {
                    // A DeckLink destination is addressed by its id alone, so there is no screen
                    // to resolve here or in the handler.
                    entry->setChecked(projections->isSingleOutputDeckLinkOn(id));
                    connect(entry, &QAction::triggered, this, [projections, id](bool checked) {
                        if (!projections)
                            return;
                        if (checked)
                            projections->toggleDeckLinkProjection(id);
                        else
                            projections->closeSingleOutputProjection();
                    });
                }
            }
        }
    }
    // Decided after filling, so destinations of skipped types alone still leave the submenu
    // disabled.
    fullscreen->setEnabled(!fullscreen->isEmpty());
    if (fullscreen->isEmpty())
        fullscreen->menuAction()->setToolTip(tr("Available once the outputs are ready"));
}
