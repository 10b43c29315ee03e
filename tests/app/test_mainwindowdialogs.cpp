// The main window's dialogs on a real main window: the menu entries that
// reach them with their keys, one about box at a time, the quit question's
// save face that quits only once the project is written, and what the
// preferences push reaching the renderer and the layers panel; the home
// page's project commands reaching the window's project manager and the
// preferences' reload schedule the auto-reloader's; every page of the
// preferences, unfolded, fits the dialog in the window's look; a new project
// asks the render side only for scenes it holds.
#include "app/mainwindowdialogs.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_about.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_homepage.h"
#include "app/Help/ov_preferences.h"
#include "app/Help/ov_shortcutswindow.h"
#include "app/Interface/ov_widgets/ov_widgetrecentfile.h"
#include "app/SaveLoad/autoreloader.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/layers/sceneviewcontroller.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "tests/app/support_dialogs.h"
#include "tests/app/support_mainwindowfixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

using OV2::test::MainWindowTest;
using OV2::test::StartedMainWindowTest;
using OV2::test::store;

QAction* action(MainWindow& window, const char* name)
{
    auto* found = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

TEST_F(MainWindowTest, MenuEntriesReachTheDialogs)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::MainWindowDialogs* dialogs = window->dialogs();
    const struct { const char* name; const char* text; QKeySequence keys; } entries[] = {
        {"actionPreferences", "Preferences...", QKeySequence("Ctrl+,")},
        {"actionQuit", "Quit Orvane", QKeySequence("Ctrl+Q")},
        {"actionWelcomeWindow", "Welcome Window...", QKeySequence()},
        {"actionShortcutsList", "Keyboard Shortcuts List...", QKeySequence("Ctrl+/")},
        {"actionAbout", "About Orvane...", QKeySequence()},
    };
    for (const auto& e : entries) {
        QAction* a = action(*window, e.name);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), e.text);
        EXPECT_EQ(a->shortcut(), e.keys) << e.name;
    }

    EXPECT_EQ(dialogs->shortcutsWindow(), nullptr) << "built at its first opening";
    action(*window, "actionShortcutsList")->trigger();
    ASSERT_NE(dialogs->shortcutsWindow(), nullptr);
    EXPECT_TRUE(dialogs->shortcutsWindow()->isVisible());
    OV_ShortcutsWindow* const shortcuts = dialogs->shortcutsWindow();
    dialogs->shortcutsWindow()->hideWindow();
    action(*window, "actionShortcutsList")->trigger();
    EXPECT_EQ(dialogs->shortcutsWindow(), shortcuts) << "the same window opens again";
    EXPECT_TRUE(shortcuts->isVisible());
    shortcuts->hideWindow();

    EXPECT_EQ(dialogs->homePage(), nullptr) << "built at its first opening";
    EXPECT_FALSE(window->isHomePageVisible());
    window->closeHomePage();
    action(*window, "actionWelcomeWindow")->trigger();
    ASSERT_NE(dialogs->homePage(), nullptr);
    EXPECT_TRUE(window->isHomePageVisible());
    const QPoint centre = dialogs->homePage()->geometry().center();
    EXPECT_LE(std::abs(centre.x() - window->geometry().center().x()), 2);
    OV_HomePage* const homePage = dialogs->homePage();
    window->closeHomePage();
    EXPECT_FALSE(window->isHomePageVisible());
    action(*window, "actionWelcomeWindow")->trigger();
    EXPECT_EQ(dialogs->homePage(), homePage) << "the same page opens again";
    EXPECT_TRUE(window->isHomePageVisible());
    dialogs->homePage()->close();

    action(*window, "actionAbout")->trigger();
    action(*window, "actionAbout")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChildren<OV_About*>().size(), 1);
    EXPECT_TRUE(dialogs->aboutDialog()->isVisible());
    dialogs->aboutDialog()->close();

    action(*window, "actionPreferences")->trigger();
    EXPECT_TRUE(dialogs->preferences()->isVisible());
    dialogs->preferences()->close();

    action(*window, "actionQuit")->trigger();
    EXPECT_TRUE(window->isQuitConfirmationShown());
    dialogs->exitDialog()->cancelButton()->click();
    window->setForceClose(true);
}

TEST_F(MainWindowTest, SaveInTheQuitQuestionQuitsOnlyOnceTheProjectIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::ProjectManager* projects = window->projectManager();
    QString answer; // the Save As dialog's answer
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&answer](const QString&, const QString&, const QString&) { return answer; };
    projects->setServices(services);
    projects->setModified(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return window->isWindowModified(); }));

    OV_Exit* question = window->dialogs()->exitDialog();
    window->close();
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->questionLabel()->text(), "Do you want to save before quitting?");
    EXPECT_FALSE(question->saveButton()->isHidden());

    // The Save As dialog cancelled: nothing written, the program stays.
    question->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isClosing());

    answer = dir.filePath("quit.ov");
    question->saveButton()->click();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(window->isClosing());
    EXPECT_FALSE(projects->isModified());
}

TEST_F(MainWindowTest, EveryPreferencesPageFitsTheDialogUnfolded)
{
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV_Preferences* dialog = window->dialogs()->preferences();
    // A larger font than the platform's: texts take more lines.
    QFont font = dialog->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    dialog->setFont(font);
    action(*window, "actionPreferences")->trigger();
    ASSERT_TRUE(dialog->isVisible());
    auto* pages = dialog->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    auto* settings = dialog->findChild<QWidget*>(QStringLiteral("frame_settings"));
    ASSERT_TRUE(pages && settings);
    const char* const tabs[] = {"pb_generalTab", "pb_startupTab", "pb_outputTab", "pb_defaultsTab", "pb_graphicsTab"};
    for (int page = 0; page < OV_Preferences::PageCount; ++page) {
        auto* tab = dialog->findChild<QPushButton*>(QString::fromLatin1(tabs[page]));
        ASSERT_TRUE(tab) << tabs[page];
        tab->click();
        QWidget* shown = dialog->page(OV_Preferences::Page(page));
        ASSERT_EQ(pages->currentWidget(), shown);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return shown->isVisible() && shown->height() > 0; }));
        QCoreApplication::processEvents();
        const QRect visible = QRect(pages->mapTo(dialog, QPoint(0, 0)), pages->size())
                                  .intersected(QRect(settings->mapTo(dialog, QPoint(0, 0)), settings->size()))
                                  .intersected(dialog->rect());
        for (const QWidget* w : shown->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->objectName().isEmpty())
                continue;
            const QRect at(w->mapTo(dialog, QPoint(0, 0)), w->size());
            EXPECT_TRUE(visible.contains(at)) << tabs[page] << ": " << w->objectName().toStdString()
                                              << " is cut off, at " << at.top() << " to " << at.bottom() << " of "
                                              << visible.top() << " to " << visible.bottom();
            // Squeezed, a wrapped text overlaps the rows beside it.
            if (auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << tabs[page] << ": " << w->objectName().toStdString() << " is squeezed";
        }
    }
    dialog->close();
    window->setForceClose(true);
}

TEST_F(MainWindowTest, WhatThePreferencesPushReachesTheRendererAndTheLayersPanel)
{
    store().setValue("msaa", false);
    store().setValue("fxaa", false);
    store().setValue("SubgroupsShown", true);
    // The window's fabric makes the layers panel's controller in the
    // program; here it is made beside the window.
    std::unique_ptr<OV2::SceneViewController> layers;
    if (!OV2::SceneViewController::exists())
        layers = std::make_unique<OV2::SceneViewController>();
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::GLManager* gl = window->glManager();
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bool set = false;
        gl->post(
            [&] {
                const OV2::GLRenderer* r = gl->renderer();
                set = r && !r->multisampling() && !r->fxaaEnabled();
            },
            true);
        return set;
    }));
    ASSERT_TRUE(OV2::SceneViewController::exists());
    EXPECT_TRUE(OV2::SceneViewController::instance()->showSubLists());
    store().remove("msaa");
    store().remove("fxaa");
    store().remove("SubgroupsShown");
    window->setForceClose(true);
}

TEST_F(MainWindowTest, TheHomePageAndThePreferencesReachTheProjectAndTheReloader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString recent = dir.filePath(QStringLiteral("show.ov"));
    {
        QFile file(recent);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    store().setValue("recentProjects", QStringList{recent});
    auto window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV2::MainWindowDialogs* dialogs = window->dialogs();
    OV2::ProjectManager* projects = window->projectManager();

    // Each project button of the home page asks the window's project
    // manager, whose question about the unsaved changes comes first; the
    // recorder answers none of them, so nothing opens.
    const struct { const char* button; const char* question; } commands[] = {
        {"pb_openSelectedProject", "Open Recent"},
        {"pb_openExistingProject", "Open File"},
        {"pb_createProject", "New Project"},
    };
    projects->setModified(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return projects->isModified(); }));
    for (const auto& c : commands) {
        OV2::test::DialogRecorder questions;
        window->openHomePage();
        ASSERT_EQ(dialogs->homePage()->recentProjectWidgets().size(), 1u);
        auto* button = dialogs->homePage()->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button) << c.button;
        button->click();
        EXPECT_FALSE(dialogs->homePage()->isVisible()) << c.button;
        ASSERT_EQ(questions.requests.size(), 1u) << c.button;
        EXPECT_EQ(questions.requests[0].title, c.question);
    }
    EXPECT_NE(projects->currentProjectPath(), recent);
    projects->setModified(false);

    // The Startup page's reload box edits the auto-reloader's schedule, and
    // the reloader's own changes show in it.
    OV2::AutoReloader* reloader = OV2::AutoReloader::instance();
    reloader->setAutoReloadToggled(false);
    auto* box = dialogs->preferences()->page(OV_Preferences::StartupPage)->findChild<QCheckBox*>("cb_autoreload");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    EXPECT_TRUE(reloader->isAutoReloadToggled());
    reloader->setAutoReloadToggled(false);
    EXPECT_FALSE(box->isChecked());

    store().remove("recentProjects");
    store().remove("autoreload");
    window->setForceClose(true);
}

// A new project over a drawn shape, asked for with the menu's command once
// the home page was shown and closed, or from the home page's button: the
// new sequence is edited while the render thread is still making its scene,
// and the panels that follow it (the group's blend mode and flags) ask the
// render side for no scene it does not hold.
TEST_F(StartedMainWindowTest, ANewProjectAsksOnlyForScenesTheRenderSideHolds)
{
    const struct
    {
        const char* way;
        std::function<void(MainWindow&)> ask;
    } ways[] = {
        {"menu command after the home page",
         [](MainWindow& w) {
             w.openHomePage();
             w.closeHomePage();
             action(w, "actionNewProject")->trigger();
         }},
        {"home page button",
         [](MainWindow& w) {
             w.openHomePage();
             auto* create = w.dialogs()->homePage()->findChild<QPushButton*>(QStringLiteral("pb_createProject"));
             ASSERT_TRUE(create);
             create->click();
         }},
    };
    OV2::ProjectManager* projects = window->projectManager();
    QSignalSpy loaded(projects, &OV2::ProjectManager::projectLoaded);
    for (const auto& w : ways) {
        ASSERT_FALSE(addFace(edited().currentGroupContent()->groupId, -0.5f, -0.5f, 0.4f).isNull()) << w.way;
        ASSERT_TRUE(OV2::test::spinUntil([&] { return projects->isModified(); })) << w.way;
        const OV2::SceneID old = edited().id();
        const int before = loaded.count();
        OV2::test::MessageCapture messages;
        {
            // "Confirm" on the unsaved-changes question.
            OV2::test::DialogRecorder questions;
            OV2::setDialogChoiceInterceptor([&questions](const OV2::DialogChoiceParameters& p) {
                questions.requests.push_back(p);
                if (p.onMiddle)
                    p.onMiddle();
                return false;
            });
            w.ask(*window);
            ASSERT_EQ(questions.requests.size(), 1u) << w.way;
            EXPECT_EQ(questions.requests[0].title, QStringLiteral("New Project")) << w.way;
            ASSERT_TRUE(OV2::test::spinUntil([&] { return loaded.count() == before + 1; })) << w.way;
        }
        ASSERT_TRUE(settle()) << w.way;
        EXPECT_FALSE(window->dialogs()->homePage()->isVisible()) << w.way;
        EXPECT_NE(edited().id(), old) << w.way;
        EXPECT_TRUE(edited().currentGroupContent()) << w.way;
        EXPECT_EQ(messages.count(QStringLiteral("No scene with given id")), 0) << w.way << ", old scene " << old.value() << ", new " << edited().id().value() << "\n"
                                                                              << messages.messages().join('\n').toStdString();
    }
    window->setForceClose(true);
}

} // namespace
