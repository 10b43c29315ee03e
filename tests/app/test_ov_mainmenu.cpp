// The main menu bar in a real main window: the six menus and "Tools" in
// their order, every entry with its text and keys, each reaching what it
// drives, checked states following the objects they mirror, and entries
// whose feature is missing shown disabled with a reason. On a bare window
// that records the commands it is asked for: each entry runs its own
// command of the window, once.

#include "app/ov_mainmenu.h"
#include "support/urlrecorder.h"

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/mainwindowdialogs.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/Help/ov_about.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/stats/rateyourexperiencecontroller.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/updatechecker.h"
#include "src/interface/projectionmanager.h"
#include "src/ressource/learnmodeswitch.h"
#include "support_dialogs.h"
#include "support_mainwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QWidgetAction>

namespace test_ov_mainmenu {

using OV2::test::spinUntil;
using OV2::test::store;
using Command = OV_MainMenu::Command;

// The entries that run a command of the window, each with its command.
struct CommandEntry
{
    const char* action;
    Command command;
};
const CommandEntry kCommandEntries[] = {
    {"actionImportMedia", Command::ImportMedia},
    {"actionQuit", Command::Quit},
    {"actionPreferences", Command::Preferences},
    {"actionShortcutsList", Command::ShortcutsList},
    {"actionControlsSettings", Command::ControlsSettings},
    {"actionImageSettings", Command::ImageSettings},
    {"actionWelcomeWindow", Command::WelcomeWindow},
    {"actionAbout", Command::About},
    {"actionCheckForUpdates", Command::CheckForUpdates},
    {"actionOpenLogs", Command::OpenLogs},
    {"actionRateYourExperience", Command::RateYourExperience},
    {"actionOutputSetup", Command::OutputSetup},
};

// A menu on a plain window that has none of the objects the entries drive;
// every command the window offers records that it ran.
class MainMenuCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OV_MainMenu::Host host;
        host.window = &window;
        for (int c = 0; c < int(Command::Count); ++c)
            host.set(Command(c), [this, c] { ran.push_back(c); });
        menus = new OV_MainMenu(std::move(host));
        menus->setupActions();
        menus->setupMenus();
    }

    // The commands run, by their numbers.
    std::vector<int> ran;
    QMainWindow window;
    OV_MainMenu* menus = nullptr;
};

TEST_F(MainMenuCommandsTest, EachEntryRunsItsOwnCommandOnce)
{
    // "Setup..." waits for the output set-up; until then it runs nothing.
    QAction* setup = menus->action(QStringLiteral("actionOutputSetup"));
    ASSERT_NE(setup, nullptr);
    setup->trigger();
    EXPECT_TRUE(ran.empty());
    OV2::OutputSetupBackend outputs(nullptr, 16384);
    menus->setOutputSetup(&outputs);

    std::set<Command> reached;
    for (const CommandEntry& entry : kCommandEntries) {
        SCOPED_TRACE(entry.action);
        QAction* a = menus->action(QString::fromLatin1(entry.action));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        ran.clear();
        a->trigger();
        EXPECT_EQ(ran, std::vector<int> {int(entry.command)});
        reached.insert(entry.command);
    }
    EXPECT_EQ(reached.size(), std::size_t(Command::Count)) << "a command that no entry runs";

    // The about box's slot runs the same command as its entry.
    ran.clear();
    QMetaObject::invokeMethod(menus, "aboutBox");
    EXPECT_EQ(ran, std::vector<int> {int(Command::About)});
}

// One undoable step: adds one to a counter, takes it back on undo.
class Step : public OV2::UndoRedoAction
{
public:
    explicit Step(int& value) : m_value(value) {}
    void redo(const Completion& done) override
    {
        ++m_value;
        done();
    }
    void undo(const Completion& done) override
    {
        --m_value;
        done();
    }

private:
    int& m_value;
};

class MainMenuTest : public OV2::test::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        store().remove(OV2::UpdateChecker::feedKey);
        OV2::installControllersFabric();
        OV2::installMainWindow(makeWindow().release());
        window = OV2::installedMainWindow();
        ASSERT_TRUE(showAndInitialize(*window));
        menus = window->mainMenu();
        ASSERT_NE(menus, nullptr);
    }
    void TearDown() override
    {
        if (window)
            window->setForceClose(true);
        OV2::applicationPostRoutine();
        controllersFabricInstance.reset();
    }

    QAction* action(const char* name) const
    {
        QAction* a = menus->action(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // A menu's lines as shown: entries' texts, "-" for a separator, "#" and
    // the text for a header, ">" and the title for a submenu.
    static QStringList lines(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible())
                continue;
            if (a->isSeparator())
                out << QStringLiteral("-");
            else if (auto* header = qobject_cast<QWidgetAction*>(a))
                out << QStringLiteral("#") + qobject_cast<QLabel*>(header->defaultWidget())->text();
            else if (a->menu())
                out << QStringLiteral(">") + a->text();
            else
                out << QString(a->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
        return out;
    }

    MainWindow* window = nullptr;
    OV_MainMenu* menus = nullptr;
};

TEST_F(MainMenuTest, SixMenusAndToolsWithTheirEntriesInOrder)
{
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList {"&File", "&Edit", "&Controls", "&Output", "&View", "&Help", "Tools"}));
    EXPECT_EQ(menus->menu(OV_MainMenu::Output)->objectName(), QStringLiteral("MainMenu/Output"));

    const std::pair<OV_MainMenu::Menu, QStringList> expected[] = {
        {OV_MainMenu::File,
         {"New", "Open...", ">Open Recent", "-", "Save", "Save As...", "Collect Media Files & Save...", "-",
          "Import Media...", "Import Maps...", "-", "Export As Video...", "Export As Image...", "-", "Quit Orvane"}},
        {OV_MainMenu::Edit, {"Undo", "Redo", "-", "Preferences..."}},
        {OV_MainMenu::Controls,
         {"#Default Assignments", "Keyboard Shortcuts List...", "-", "#Custom Assignments",
          "Edit Keyboard Assignments", "Edit MIDI Assignments", "Edit OSC Assignments", "Edit DMX Assignments", "-",
          "Controls Settings..."}},
        {OV_MainMenu::Output,
         {"#Display", ">Fullscreen", "Windowed", "Setup...", "-", "Identify displays", "-", "#Sharing",
          "Enable Spout", "Enable NDI", "-", "#Overlay", "Show Cursor", "Show Test Card", "Show Canvas Geometry",
          "Show Selection Highlight", "-"}},
        {OV_MainMenu::View,
         {"#Canvas Background", "Show Preview", "Show All Centers", "Show Geometry", "Show Screens", "Show Image",
          "Image Settings...", "-", "Zoom In", "Zoom Out", "Zoom to Fit", "-", "Enable Magnet Snap"}},
        {OV_MainMenu::Help,
         {"Welcome Window...", "-", "#Resources", "Start Tutorial", "Online Tutorials...", "Online Forum...",
          "Orvane Website...", "-", "#Software", "About Orvane...", "Check for Updates...", "Open Logs...",
          "Rate your Experience..."}},
        {OV_MainMenu::Tools,
         {"MIDI Settings...", "OSC Settings...", "Art-Net Input Settings...", "-", "Audio Analysis Settings...", "-",
          ">Playback", ">Canvas", ">Groups", ">Presets"}},
    };
    for (const auto& [which, entries] : expected)
        EXPECT_EQ(lines(menus->menu(which)), entries) << menus->menu(which)->title().toStdString();
}

TEST_F(MainMenuTest, KeysAreTheMenusAndEachIsBoundOnce)
{
    const std::pair<const char*, QList<QKeySequence>> keys[] = {
        {"actionNewProject", QKeySequence::keyBindings(QKeySequence::New)},
        {"actionOpenProject", QKeySequence::keyBindings(QKeySequence::Open)},
        {"actionSaveProject", QKeySequence::keyBindings(QKeySequence::Save)},
        {"actionQuit", {QKeySequence(QStringLiteral("Ctrl+Q"))}},
        {"actionRedo", {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
        {"actionPreferences", {QKeySequence(QStringLiteral("Ctrl+,"))}},
        {"actionShortcutsList", {QKeySequence(QStringLiteral("Ctrl+/"))}},
        {"actionZoomIn", {QKeySequence(QStringLiteral("Ctrl++"))}},
        {"actionZoomOut", {QKeySequence(QStringLiteral("Ctrl+-"))}},
        {"actionZoomToFit", {QKeySequence(QStringLiteral("Ctrl+0"))}},
        {"actionMagnetSnap", {QKeySequence(QStringLiteral("Ctrl+M"))}},
        {"actionExportAsImage", {QKeySequence(QStringLiteral("Ctrl+Shift+P"))}},
    };
    for (const auto& [name, sequence] : keys)
        if (QAction* a = action(name))
            EXPECT_EQ(a->shortcuts(), sequence) << name;
    EXPECT_EQ(action("actionSaveProjectAs")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));

    // No key of the menus reaches a second action of the window (Qt would
    // run neither).
    QMap<QString, QString> owner;
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            for (const QKeySequence& k : a->shortcuts()) {
                const QString text = k.toString();
                EXPECT_FALSE(owner.contains(text) && owner.value(text) != a->objectName())
                    << text.toStdString() << " in " << a->objectName().toStdString() << " and "
                    << owner.value(text).toStdString();
                owner.insert(text, a->objectName());
            }
    EXPECT_TRUE(owner.contains(QStringLiteral("Ctrl+Shift+S")));
    for (QAction* a : window->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            EXPECT_TRUE(!owner.contains(k.toString()) || owner.value(k.toString()) == a->objectName())
                << k.toString().toStdString() << " also in " << a->objectName().toStdString() << " / "
                << a->text().toStdString();
}

TEST_F(MainMenuTest, EntriesWithoutTheirFeatureAreDisabledWithAReason)
{
    for (const char* name : {"actionOnlineTutorials", "actionOnlineForum", "actionWebsite", "actionEnableSpout"}) {
        QAction* a = action(name);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_FALSE(a->toolTip().isEmpty() || a->toolTip() == a->text()) << name;
    }
    // What works now is enabled; the output set-up once it exists, the
    // preview once the first sequence is both edited and displayed.
    for (const char* name : {"actionNewProject", "actionSaveProject", "actionImportMedia", "actionCheckForUpdates",
                             "actionOpenLogs", "actionShowPreview", "actionOutputSetup", "actionShowTestCard",
                             "actionRateYourExperience", "actionStartTutorial"}) {
        QAction* a = action(name);
        EXPECT_TRUE(spinUntil([a] { return a->isEnabled(); })) << name;
    }
}

// The section headers are half-white text: each must stand out from the
// menu it is shown on, in every menu that holds one.
TEST_F(MainMenuTest, SectionHeadersReadOnTheirMenus)
{
    const auto luminance = [](QRgb p) { return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p); };
    int headers = 0;
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) {
        QList<QLabel*> labels;
        for (QAction* a : menu->actions())
            if (auto* header = qobject_cast<QWidgetAction*>(a))
                if (auto* label = qobject_cast<QLabel*>(header->defaultWidget()); label && a->isVisible())
                    labels << label;
        if (labels.isEmpty())
            continue;
        menu->popup(window->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(spinUntil([menu, &labels] { return menu->isVisible() && labels.front()->isVisible(); }))
            << menu->objectName().toStdString();
        const QImage shot = menu->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        for (QLabel* label : labels) {
            // The label spans the menu's width: its frame lines stay out.
            const QRect area = QRect(QPointF(label->mapTo(menu, QPoint(0, 0))).toPoint() * ratio, label->size() * ratio)
                                   .adjusted(4, 0, -4, 0)
                                   .intersected(shot.rect().adjusted(4, 4, -4, -4));
            const double background = luminance(shot.pixel(area.topLeft()));
            double contrast = 0.0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    contrast = std::max(contrast, std::abs(luminance(shot.pixel(x, y)) - background));
            EXPECT_GT(contrast, 60.0) << menu->title().toStdString() << " / " << label->text().toStdString();
            ++headers;
        }
        menu->hide();
    }
    EXPECT_GE(headers, 5);
}

TEST_F(MainMenuTest, ViewAndOutputEntriesReachTheCanvasAndTheOutputs)
{
    OV_CanvasDrawWidget* canvas = window->canvas();
    OV2::ProjectionManager* projections = window->projectionManager();
    struct Toggle
    {
        const char* name;
        std::function<bool()> state;
    };
    const Toggle toggles[] = {
        {"actionShowAllCenters", [canvas] { return canvas->isDisplayAllCenters(); }},
        {"actionShowGeometry", [canvas] { return canvas->isShowGeometry(); }},
        {"actionShowScreens", [canvas] { return canvas->isShowOutputs(); }},
        {"actionMagnetSnap", [canvas] { return canvas->isMagnetic(); }},
        {"actionShowCursor", [canvas] { return canvas->isAimMode(); }},
        {"actionShowTestCard", [projections] { return projections->showTestCard(); }},
        {"actionShowSelectionHighlight", [projections] { return projections->highlightSelection(); }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        QAction* a = action(t.name);
        const bool before = t.state();
        EXPECT_EQ(a->isChecked(), before);
        a->trigger();
        EXPECT_EQ(t.state(), !before);
        EXPECT_EQ(a->isChecked(), !before);
        a->trigger();
        EXPECT_EQ(t.state(), before);
        EXPECT_EQ(a->isChecked(), before);
    }

    // Checks follow the objects, whoever changes them.
    canvas->setModeMagnetic(true);
    EXPECT_TRUE(action("actionMagnetSnap")->isChecked());
    canvas->setModeAim(true);
    EXPECT_TRUE(action("actionShowCursor")->isChecked());
    canvas->setDisplayAllCenters(true);
    EXPECT_TRUE(action("actionShowAllCenters")->isChecked());
    projections->setShowTestCard(true);
    EXPECT_TRUE(action("actionShowTestCard")->isChecked());
    projections->setShowTestCard(false);

    // Each zoom step is a tenth of the current zoom.
    canvas->setZoom(1.0);
    action("actionZoomIn")->trigger();
    EXPECT_NEAR(canvas->zoom(), 1.1, 1e-9);
    action("actionZoomOut")->trigger();
    EXPECT_NEAR(canvas->zoom(), 1.1 * 0.9, 1e-9);
    action("actionZoomToFit")->trigger();
    EXPECT_NEAR(canvas->zoom(), 0.6, 1e-9);
}

TEST_F(MainMenuTest, UndoAndRedoFollowTheHistoryAndTheLearnPagesTheirEntries)
{
    OV2::UndoRedoStack* stack = window->undoRedoStack();
    stack->clear();
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    EXPECT_FALSE(action("actionRedo")->isEnabled());
    int value = 0;
    stack->pushAction(std::make_unique<Step>(value));
    ASSERT_TRUE(spinUntil([&] { return stack->canUndo() && value == 1; }));
    EXPECT_TRUE(action("actionUndo")->isEnabled());
    action("actionUndo")->trigger();
    ASSERT_TRUE(spinUntil([&] { return stack->canRedo() && value == 0; }));
    EXPECT_TRUE(action("actionRedo")->isEnabled());
    action("actionRedo")->trigger();
    ASSERT_TRUE(spinUntil([&] { return stack->canUndo() && !stack->canRedo() && value == 1; }));
    EXPECT_FALSE(action("actionRedo")->isEnabled());

    // Learn mode switched on the bindings dialog itself checks its entry.
    OV2::BindingsDialog* bindings = OV2::bindingsDialog();
    ASSERT_NE(bindings, nullptr);
    bindings->editAssignments(OV2::LearnProtocol::OSC, true);
    EXPECT_TRUE(action("actionEditOscAssignments")->isChecked());
    EXPECT_FALSE(action("actionEditMidiAssignments")->isChecked());
    bindings->editAssignments(OV2::LearnProtocol::OSC, false);
    EXPECT_FALSE(action("actionEditOscAssignments")->isChecked());
}

TEST_F(MainMenuTest, MidiLearnStateChecksItsEntryOnly)
{
    QAction* midi = action("actionEditMidiAssignments");
    QSignalSpy toggled(midi, &QAction::toggled);
    QMetaObject::invokeMethod(menus, "changeMIDILearningState", Q_ARG(bool, true));
    EXPECT_TRUE(midi->isChecked());
    EXPECT_FALSE(action("actionEditOscAssignments")->isChecked());
    EXPECT_FALSE(action("actionEditKeyboardAssignments")->isChecked());
    QMetaObject::invokeMethod(menus, "changeMIDILearningState", Q_ARG(bool, false));
    EXPECT_FALSE(midi->isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

TEST_F(MainMenuTest, HelpPagesOpenTheirAddressesAndTheTutorialAndForumAreTheHomePages)
{
    struct Case
    {
        const char* slot;
        OV2::WebLink page;
        const char* address;
    };
    const Case cases[] = {
        {"openLinkTuto", OV2::WebLink::UserManual, "https://help.norvik.example/start"},
        {"openLinkOSC", OV2::WebLink::OscControl, "https://help.norvik.example/osc"},
        {"openLinkForum", OV2::WebLink::Forum, "https://help.norvik.example/community"},
        {"openLinkWebsite", OV2::WebLink::Website, "https://norvik.example"},
        {"openLinkResources", OV2::WebLink::Resources, "https://norvik.example/resources"},
    };
    OV2::test::UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    for (const Case& c : cases) {
        store().remove(OV2::webLinkKey(c.page));
        QMetaObject::invokeMethod(menus, c.slot);
        EXPECT_TRUE(browser.urls.isEmpty()) << c.slot << ": opened a page without an address";
        browser.urls.clear();
        store().setValue(OV2::webLinkKey(c.page), QString::fromLatin1(c.address) + QLatin1Char(' '));
        QMetaObject::invokeMethod(menus, c.slot);
        EXPECT_EQ(browser.urls, QList<QUrl> {QUrl(QString::fromLatin1(c.address))}) << c.slot;
        browser.urls.clear();
        store().remove(OV2::webLinkKey(c.page));
    }
    // The menu's tutorial and forum entries reach the home page's pages.
    store().setValue(OV2::webLinkKey(OV2::WebLink::UserManual), QStringLiteral("https://help.norvik.example/start"));
    store().setValue(OV2::webLinkKey(OV2::WebLink::Forum), QStringLiteral("https://help.norvik.example/community"));
    action("actionOnlineTutorials")->trigger();
    action("actionOnlineForum")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    store().remove(OV2::webLinkKey(OV2::WebLink::UserManual));
    store().remove(OV2::webLinkKey(OV2::WebLink::Forum));
    EXPECT_EQ(browser.urls, (QList<QUrl> {QUrl(QStringLiteral("https://help.norvik.example/start")),
                                          QUrl(QStringLiteral("https://help.norvik.example/community"))}));
}

TEST_F(MainMenuTest, AboutShowsOneBoxAtATimeAndResettingAllSettingsChangesNothing)
{
    action("actionAbout")->trigger();
    QPointer<OV_About> first = window->dialogs()->aboutDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), window);
    QMetaObject::invokeMethod(menus, "aboutBox");
    OV_About* second = window->dialogs()->aboutDialog();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());

    store().setValue(QStringLiteral("askConfirmationBeforeQuitting"), false);
    QVariantMap before;
    for (const QString& key : store().allKeys())
        before.insert(key, store().value(key));
    QMetaObject::invokeMethod(menus, "resetAllSettings");
    QVariantMap after;
    for (const QString& key : store().allKeys())
        after.insert(key, store().value(key));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(store().value(QStringLiteral("askConfirmationBeforeQuitting")).toBool());
}

TEST_F(MainMenuTest, QuitAsksAndCheckForUpdatesSaysNoFeedIsSet)
{
    OV2::test::DialogRecorder dialogs;
    action("actionCheckForUpdates")->trigger();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests.back().title, QStringLiteral("Check for Updates"));
    EXPECT_TRUE(dialogs.requests.back().text.startsWith(QStringLiteral("No update feed is set")));

    // Quit asks through the exit question; unsaved work offers to save, and
    // a save that does not happen leaves the window open.
    window->projectManager()->setModified(false);
    action("actionQuit")->trigger();
    OV_Exit* question = window->dialogs()->exitDialog();
    ASSERT_TRUE(window->isQuitConfirmationShown());
    EXPECT_EQ(question->questionLabel()->text(), QStringLiteral("Are you sure you want to quit?"));
    question->cancelButton()->click();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(spinUntil([&] {
        window->projectManager()->markModified();
        return window->projectManager()->isModified();
    }));
    action("actionQuit")->trigger();
    ASSERT_TRUE(window->isQuitConfirmationShown());
    EXPECT_EQ(question->questionLabel()->text(), QStringLiteral("Do you want to save before quitting?"));
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [](const QString&, const QString&, const QString&) { return QString(); };
    window->projectManager()->setServices(services);
    question->saveButton()->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isClosing());
}

// The window's commands behind "Open Logs...", "Rate your Experience..." and
// "Import Media...", each reached by its own entry.
TEST_F(MainMenuTest, LogsSurveyAndImportEntriesReachTheirWindowCommands)
{
    // A file chooser, whichever entry opens it, is answered with none.
    QStringList asked;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            asked << chooser->windowTitle();
            chooser->reject();
        }
    });
    answer.start();

    // The log folder, in the file manager.
    OV2::test::UrlRecorder files;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
    action("actionOpenLogs")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(files.urls, QList<QUrl> {QUrl::fromLocalFile(OV2::logFolderPath())});

    // The survey, over the window.
    const QUrl survey(QString::fromLatin1(OV2::RateYourExperienceController::source));
    const auto surveyShown = [this, &survey] {
        for (QDialog* dialog : window->findChildren<QDialog*>())
            for (QQuickWidget* view : dialog->findChildren<QQuickWidget*>())
                if (dialog->isVisible() && view->source() == survey)
                    return dialog;
        return static_cast<QDialog*>(nullptr);
    };
    ASSERT_EQ(surveyShown(), nullptr);
    action("actionRateYourExperience")->trigger();
    ASSERT_TRUE(spinUntil([&] { return surveyShown() != nullptr; }));
    surveyShown()->close();

    // The media files asked for (the answer: none), then the sources bin.
    OV_SourcesBinPanel* bin = window->sourcesPanel();
    ASSERT_NE(bin, nullptr);
    ASSERT_FALSE(bin->isVisible());
    EXPECT_TRUE(asked.isEmpty());
    action("actionImportMedia")->trigger();
    EXPECT_EQ(asked, QStringList {QStringLiteral("Add media")});
    EXPECT_TRUE(spinUntil([bin] { return bin->isVisible(); }));
}

TEST_F(MainMenuTest, TheTitleNamesTheVersionAndTheProject)
{
    QTemporaryDir dir;
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Show1"));
    };
    window->projectManager()->setServices(services);
    action("actionSaveProject")->trigger();
    ASSERT_TRUE(spinUntil([&] { return !window->projectManager()->isWriting(); }));
    ASSERT_TRUE(spinUntil([&] { return !window->isWindowModified(); }));
    ASSERT_TRUE(spinUntil([&] {
        window->projectManager()->markModified();
        return window->isWindowModified();
    }));
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Orvane - v2.12.8 - Show1 *"));
}

} // namespace test_ov_mainmenu

