// The main window's File menu and the project's life in a real window: the
// questions before unsaved work goes, the title's mark, bad files ending in
// an empty project with its default content, a save read back.

#include "app/ov_mainmenu.h"

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/SaveLoad/assetdialog.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/qml/importmapsdialog.h"
#include "app/qml/managemapsdialog.h"
#include "app/qml/spinner.h"
#include "app/Actions/undoredostack.h"
#include "app/media/mediacontroller.h"
#include "app/startup.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/media/support_video.h"
#include "support/quickitems.h"
#include "support/xstacking.h"
#include "support_mainwindowfixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

namespace test_filemenu {

using OV2::test::spinUntil;

// Answers the questions with one button and records every dialog.
class Answers
{
public:
    explicit Answers(bool confirm)
    {
        OV2::setDialogChoiceInterceptor([this, confirm](const OV2::DialogChoiceParameters& p) {
            asked.push_back(p);
            if (confirm && p.onMiddle)
                p.onMiddle();
            else if (!confirm && p.onLeft)
                p.onLeft();
            return false;
        });
    }
    ~Answers() { OV2::setDialogChoiceInterceptor({}); }
    int count(const QString& title) const
    {
        int n = 0;
        for (const auto& p : asked)
            n += p.title == title;
        return n;
    }
    std::vector<OV2::DialogChoiceParameters> asked;
};

class FileMenuTest : public OV2::test::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OV2::test::store().remove("recentProjects");
        OV2::test::store().remove("savedDir");
        // With the controllers' fabric, as main() makes it: the sequences
        // and the layers exist.
        OV2::installControllersFabric();
        OV2::installMainWindow(makeWindow().release());
        window = OV2::installedMainWindow();
        ASSERT_TRUE(showAndInitialize(*window));
        projects = window->projectManager();
        // The start-up's own first sequence is in place.
        ASSERT_TRUE(spinUntil([] { return OV2::SequenceManager::instance()->sequenceIds().size() == 1; }));
    }
    void TearDown() override
    {
        if (window)
            window->setForceClose(true);
        OV2::applicationPostRoutine();
        controllersFabricInstance.reset();
    }

    QMenu* fileMenu() const
    {
        QAction* first = window->menuBar()->actions().value(0);
        return first ? first->menu() : nullptr;
    }
    QAction* command(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }

    // The project is the default one: one grid, one sequence, one map.
    static bool isDefaultProject()
    {
        OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
        return sequences->grids().size() == 1 && sequences->sequenceIds().size() == 1
            && OV2::MappingManager::instance()->mappingCount() == 1;
    }

    MainWindow* window = nullptr;
    OV2::ProjectManager* projects = nullptr;
};

TEST_F(FileMenuTest, IsFirstInTheMenuBarWithTheProjectCommands)
{
    QMenu* menu = fileMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&File"));
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            // As the menu shows it: a written "&" is doubled, never an underlined key.
            EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
            texts.append(QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
    EXPECT_TRUE(texts.startsWith(QStringLiteral("New")));
    for (const char* text : {"New", "Open...", "Open Recent", "Save", "Save As...", "Collect Media Files & Save...",
                             "Export As Video...", "Export As Image..."})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"actionNewProject", QKeySequence(Qt::CTRL + Qt::Key_N)},
        {"actionOpenProject", QKeySequence(Qt::CTRL + Qt::Key_O)},
        {"actionSaveProject", QKeySequence(Qt::CTRL + Qt::Key_S)},
        {"actionSaveProjectAs", QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S)},
    };
    for (const auto& [name, keys] : shortcuts) {
        QAction* action = command(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), keys) << name;
    }
}

TEST_F(FileMenuTest, TheTitleShowsUnsavedChangesAndTheProjectsFile)
{
    const QString base = OV2::productName() + QStringLiteral(" - v") + OV2::versionString() + QStringLiteral(" - ");
    EXPECT_EQ(window->windowTitle(), base + QStringLiteral(" [*]"));
    // The start-up's own settling may clear a mark made before it ends:
    // marked again until the title shows it.
    ASSERT_TRUE(spinUntil([&] {
        projects->markModified();
        return window->isWindowModified();
    }));
    EXPECT_EQ(window->windowHandle()->title(), base + QStringLiteral(" *"));
    // Marked again while marked (an edit of many shapes marks it often): the
    // title is not set again, each setting being a round trip to the display
    // server.
    struct ModifiedChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::ModifiedChange;
            return false;
        }
    } changes;
    window->installEventFilter(&changes);
    for (int i = 0; i < 20; ++i)
        projects->markModified();
    // Queued after the marks, so run after them.
    bool marksRan = false;
    QMetaObject::invokeMethod(projects, [&] { marksRan = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return marksRan; }));
    window->removeEventFilter(&changes);
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(window->isWindowModified());

    QTemporaryDir dir;
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Gala"));
    };
    projects->setServices(services);
    QSignalSpy saved(projects, &OV2::ProjectManager::projectSaved);
    command("actionSaveProject")->trigger();
    // The file is written on the writer thread; the mark clears once it is.
    ASSERT_TRUE(spinUntil([&] { return saved.count() == 1; }));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowHandle()->title(), base + QStringLiteral("Gala "));
}

TEST_F(FileMenuTest, NewOpenAndOpenRecentAskBeforeUnsavedWorkGoes)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("Gala/Gala.ov"));
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Gala"));
    };
    int openDialogs = 0;
    services.chooseFileToOpen = [&](const QString&, const QString&, const QString&) {
        ++openDialogs;
        return saved;
    };
    projects->setServices(services);
    command("actionSaveProject")->trigger();
    ASSERT_TRUE(spinUntil([&] { return !projects->isWriting(); }));
    ASSERT_TRUE(QFileInfo(saved).isFile());
    ASSERT_TRUE(spinUntil([&] { return !projects->isModified(); }));

    // A second sequence: unsaved work.
    OV2::SequenceManager::instance()->createFirstSequence();
    ASSERT_TRUE(spinUntil([] { return OV2::SequenceManager::instance()->sequenceIds().size() == 2; }));
    projects->markModified();
    ASSERT_TRUE(spinUntil([&] { return projects->isModified(); }));
    QSignalSpy started(projects, &OV2::ProjectManager::projectLoadingStarted);
    {
        Answers cancel(false);
        command("actionNewProject")->trigger();
        command("actionOpenProject")->trigger();
        projects->openRecentProject(saved);
        EXPECT_EQ(cancel.count(QStringLiteral("New Project")), 1);
        EXPECT_EQ(cancel.count(QStringLiteral("Open File")), 1);
        EXPECT_EQ(cancel.count(QStringLiteral("Open Recent")), 1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(openDialogs, 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(OV2::SequenceManager::instance()->sequenceIds().size(), 2u);
    EXPECT_TRUE(window->isWindowModified());

    // The Open Recent menu lists the saved project; confirming opens it.
    QMenu* recent = window->findChild<QMenu*>(QStringLiteral("menuOpenRecent"));
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    // The file's name; its folder is the entry's tool tip.
    EXPECT_EQ(recent->actions().front()->text(), QFileInfo(saved).fileName());
    Answers confirm(true);
    QSignalSpy loaded(projects, &OV2::ProjectManager::projectLoaded);
    recent->actions().front()->trigger();
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(confirm.count(QStringLiteral("Open Recent")), 1);
    EXPECT_EQ(confirm.count(QStringLiteral("Project loading error")), 0);
    EXPECT_EQ(projects->currentProjectPath(), saved);
    // As saved: one sequence.
    EXPECT_EQ(OV2::SequenceManager::instance()->sequenceIds().size(), 1u);
    EXPECT_FALSE(window->isWindowModified());

    projects->markModified();
    ASSERT_TRUE(spinUntil([&] { return projects->isModified(); }));
    command("actionNewProject")->trigger();
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(confirm.count(QStringLiteral("New Project")), 1);
    EXPECT_TRUE(projects->currentProjectPath().isEmpty());
    EXPECT_TRUE(isDefaultProject());
}

// A file that is not a project is refused before anything of the open
// project goes: the error says so once, and the project stays, unsaved
// changes included.
TEST_F(FileMenuTest, BadFilesShowOneErrorAndKeepTheOpenProject)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Gala/Gala.ov"));
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Gala"));
    };
    projects->setServices(services);
    command("actionSaveProject")->trigger();
    ASSERT_TRUE(spinUntil([&] { return !projects->isWriting(); }));
    const QByteArray sample = OV2::test::readAll(good);
    ASSERT_FALSE(sample.isEmpty());
    const QString openPath = projects->currentProjectPath();
    // An edit not saved yet: a second sequence.
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    sequences->addSequenceAt(sequences->grids().front()->id(), QPoint(1, 0), false);
    ASSERT_TRUE(spinUntil([&] { return sequences->sequenceIds().size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return projects->isModified(); }));

    QByteArray preset = sample;
    preset.replace("Orvane2-project-file", "Orvane2-preset-file");
    QByteArray noSequences = sample;
    const int from = noSequences.indexOf("<sequences>");
    const int to = noSequences.indexOf("</sequences>");
    ASSERT_TRUE(from >= 0 && to > from);
    noSequences.remove(from, to + int(strlen("</sequences>")) - from);
    std::vector<std::pair<QString, QByteArray>> files = {
        {"not XML", "not XML at all"},
        {"a preset", preset},
        {"without sequences", noSequences},
    };
    for (int n : {1, 10, sample.size() / 3, sample.size() / 2, sample.size() - 20})
        files.emplace_back(QStringLiteral("truncated at %1").arg(n), sample.left(n));
    // A tag's closing '>' made '<': the document is never well formed,
    // wherever the saved paths put the bytes.
    for (int from : {5, sample.size() / 4, sample.size() / 2}) {
        const int at = sample.indexOf('>', from);
        ASSERT_GE(at, 0);
        files.emplace_back(QStringLiteral("byte %1 flipped").arg(at), QByteArray(sample).replace(at, 1, "<"));
    }
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what.toStdString());
        const QString path = dir.filePath(QStringLiteral("bad.ov"));
        OV2::test::writeAll(path, bytes);
        Answers answers(true);
        QSignalSpy failed(projects->notifier(), &OV2::ProjectNotifier::projectLoadingFailed);
        projects->openProject(path, {});
        ASSERT_TRUE(spinUntil([&] { return failed.count() == 1 && !projects->isLoading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.count(QStringLiteral("Project loading error")), 1);
        EXPECT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(projects->currentProjectPath(), openPath);
        EXPECT_EQ(sequences->sequenceIds().size(), 2u);
        EXPECT_TRUE(projects->isModified());
    }
    // The reason names the program with its article.
    {
        Answers answers(true);
        const QString path = dir.filePath(QStringLiteral("bad.ov"));
        OV2::test::writeAll(path, preset);
        QSignalSpy failed(projects->notifier(), &OV2::ProjectNotifier::projectLoadingFailed);
        projects->openProject(path, {});
        ASSERT_TRUE(spinUntil([&] { return failed.count() == 1; }));
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_TRUE(answers.asked[0].text.contains(QStringLiteral("Not an Orvane project file")))
            << answers.asked[0].text.toStdString();
    }
    // The map import reads the maps of a project file, and refuses the others.
    {
        Answers answers(true);
        EXPECT_EQ(projects->readMapsFromProjectFile(good).size(), 1u);
        EXPECT_TRUE(projects->readMapsFromProjectFile(dir.filePath(QStringLiteral("bad.ov"))).empty());
        EXPECT_EQ(answers.count(QStringLiteral("Project loading error")), 1);
    }
    // The good one still loads after them all.
    QSignalSpy loaded(projects, &OV2::ProjectManager::projectLoaded);
    projects->openProject(good, {});
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
}

// Two clips of one name in different folders, collected into a new
// project's folder: the saved file names each copy, and the project moved
// without the originals opens each source on its own copy.
TEST_F(FileMenuTest, CollectAndSaveWritesEachSourceAsItsOwnCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("b"))));
    const QString red = OV2::test::makeClip(dir.filePath(QStringLiteral("a")), QStringLiteral("clip.mp4"),
                                            {"-f", "lavfi", "-i", "color=c=red:s=32x24:r=25:d=0.4", "-c:v", "libx264",
                                             "-pix_fmt", "yuv420p"});
    const QString blue = OV2::test::makeClip(dir.filePath(QStringLiteral("b")), QStringLiteral("clip.mp4"),
                                             {"-f", "lavfi", "-i", "color=c=blue:s=32x24:r=25:d=0.8", "-c:v", "libx264",
                                              "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(red.isEmpty() || blue.isEmpty()) << "ffmpeg could not make the clips";
    OV2::MediaController* media = OV2::MediaController::instance();
    ASSERT_NE(media, nullptr);
    for (const QString& clip : {red, blue}) {
        OV2::MediaID made;
        media->addVideoSource(clip, [&](OV2::MediaID id) { made = id; }, OV2::MediaID(), OV2::MediaID());
        ASSERT_TRUE(spinUntil([&] { return !made.isNull(); }));
    }
    ASSERT_TRUE(OV2::AssetManager::exists());
    ASSERT_TRUE(spinUntil([] { return OV2::AssetManager::instance()->countCollectableAssets() >= 2; }));

    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Gala"));
    };
    projects->setServices(services);
    QSignalSpy saved(projects, &OV2::ProjectManager::projectSaved);
    {
        std::vector<OV2::DialogChoiceParameters> asked;
        OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters& p) {
            asked.push_back(p);
            return false;
        });
        command("actionCollectAndSaveProject")->trigger();
        OV2::setDialogChoiceInterceptor({});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, QStringLiteral("Collect Media Files & Save..."));
        ASSERT_TRUE(asked[0].onRight);
        asked[0].onRight();
    }
    ASSERT_TRUE(spinUntil([&] { return saved.count() == 1; }, 30000));
    const QString project = dir.filePath(QStringLiteral("Gala/Gala.ov"));
    EXPECT_EQ(projects->currentProjectPath(), QFileInfo(project).absoluteFilePath());
    const QString folder = QFileInfo(dir.filePath(QStringLiteral("Gala/MediaFiles"))).absoluteFilePath();
    const QByteArray written = OV2::test::readAll(project);
    EXPECT_TRUE(written.contains((folder + QStringLiteral("/clip.mp4")).toUtf8()));
    EXPECT_TRUE(written.contains((folder + QStringLiteral("/clip (1).mp4")).toUtf8()));
    EXPECT_FALSE(written.contains(red.toUtf8()));
    EXPECT_FALSE(written.contains(blue.toUtf8()));
    const QByteArray redBytes = OV2::test::readAll(red);
    const QByteArray blueBytes = OV2::test::readAll(blue);

    // Moved elsewhere, the originals gone.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("a"))).removeRecursively());
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("b"))).removeRecursively());
    const QString moved = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("Gala")), moved));
    Answers answers(true);
    QSignalSpy loaded(projects, &OV2::ProjectManager::projectLoaded);
    projects->openProject(moved + QStringLiteral("/Gala.ov"), {});
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }, 30000));
    EXPECT_EQ(answers.count(QStringLiteral("Project loading error")), 0);
    QStringList files;
    for (const OV_Source* source : media->sources())
        if (!source->filePath().isEmpty())
            files << source->filePath();
    ASSERT_EQ(files.size(), 2) << files.join(QStringLiteral(", ")).toStdString();
    QList<QByteArray> contents;
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith(QFileInfo(moved).absoluteFilePath() + QStringLiteral("/MediaFiles/")))
            << file.toStdString();
        contents << OV2::test::readAll(file);
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_TRUE(contents.contains(redBytes));
    EXPECT_TRUE(contents.contains(blueBytes));
    EXPECT_TRUE(OV2::existingAssetDialog() == nullptr || !OV2::existingAssetDialog()->isVisible());
}

} // namespace test_filemenu

namespace test_filemenu {

// "Import Maps..." opens "Manage Maps"; "Import from Project" chooses a
// saved project, the chooser its maps, all by a person's clicks and keys;
// the maps come in under names of their own, and one undo takes them all
// back.
TEST_F(FileMenuTest, ImportMapsBringsTheChosenMapsOfASavedProjectAsOneStep)
{
    using namespace OV2::test;
    OV2::MappingManager* maps = OV2::MappingManager::instance();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A saved project with two maps, "Map 1" and "Stage Left".
    const OV2::MappingID extra = maps->addNewMapping();
    maps->renameMapping(extra, QStringLiteral("Stage Left"));
    const QString saved = dir.filePath(QStringLiteral("Stage.ov"));
    ASSERT_TRUE(projects->writeProjectFile(saved));
    maps->removeMapping(extra);
    ASSERT_EQ(maps->mappingCount(), 1);

    QAction* import = command("actionImportMaps");
    ASSERT_NE(import, nullptr);
    // Whichever step fails, no dialog of this case stays open for the next
    // to click into.
    struct CloseDialogs
    {
        ~CloseDialogs()
        {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
        }
    } closeDialogs;
    const int spinnerShowsBefore = OV2::spinnerShows();
    import->trigger();
    OV2::ManageMapsDialog* manage = OV2::ManageMapsDialog::existing();
    ASSERT_NE(manage, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manage, 30000));
    QQuickItem* manageRoot = manage->qmlWidget()->root();
    ASSERT_NE(manageRoot, nullptr);
    EXPECT_EQ(manageRoot->property("title").toString(), QStringLiteral("Manage Maps"));

    // The chooser runs its own event loop: its clicks come from a timer.
    bool chose = false;
    QTimer chooser;
    chooser.setInterval(50);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        OV2::ImportMapsDialog* dialog = manage->importMapsDialog();
        if (chose || !dialog || !dialog->isVisible())
            return;
        chose = true;
        chooser.stop();
        // A step that fails, returning before the last, ends the chooser's
        // own event loop, so that the test goes on to report it.
        struct EndOnFailure
        {
            QDialog* dialog;
            bool reachedEnd = false;
            ~EndOnFailure()
            {
                if (!reachedEnd && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            }
        } endOnFailure{dialog};
        QQuickItem* root = dialog->qmlWidget()->root();
        std::vector<QQuickItem*> boxes;
        ASSERT_TRUE(spinUntil([&] {
            boxes.clear();
            if (QQuickItem* list = findItem(root, QStringLiteral("projectMapsList")))
                for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems())
                    if (QQuickItem* box = findItem(row, QStringLiteral("mapCheckBox")))
                        boxes.push_back(box);
            return boxes.size() == 2 && QTest::qWaitForWindowExposed(dialog, 30000);
        }));
        // Over the main window and "Manage Maps", as the X server stacks them.
        const std::vector<const QWidget*> under{window, manage};
        for (QQuickItem* box : boxes) {
            ASSERT_TRUE(clickItemAbove(under, dialog->view(), box));
            ASSERT_TRUE(spinUntil([&] { return box->property("checked").toBool(); }));
        }
        ASSERT_TRUE(clickItemAbove(under, dialog->view(), findItem(root, QStringLiteral("importButton"))));
        endOnFailure.reachedEnd = true;
    });
    chooser.start();

    ASSERT_TRUE(
        clickItemAbove({window}, manage->view(), findItem(manageRoot, QStringLiteral("importFromProjectButton"))));
    QFileDialog* files = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                files = d;
        return files != nullptr;
    }));
    files->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return files->isActiveWindow(); }));
    ASSERT_TRUE(typeText(saved));
    ASSERT_TRUE(pressKey(QStringLiteral("Return")));

    ASSERT_TRUE(spinUntil([&] { return chose && maps->mappingCount() == 3; }));
    QStringList names;
    for (const QVariant& map : maps->maps())
        names << map.toMap().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{"Map 1", "Map 1 (1)", "Stage Left"}));
    // Busy while the maps came in, gone once they are there.
    EXPECT_GT(OV2::spinnerShows(), spinnerShowsBefore);
    EXPECT_EQ(OV2::spinnerDialog(), nullptr);
    // "Manage Maps" is open again, listing them.
    ASSERT_TRUE(spinUntil([&] { return manage->isVisible(); }));

    // One undo, the keys typed into the dialog, takes both away.
    manage->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return manage->isActiveWindow(); }));
    ASSERT_TRUE(pressKey(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(spinUntil([&] { return maps->mappingCount() == 1; }));
    OV2::UndoRedoStack::instance()->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return maps->mappingCount() == 3; }));
    manage->close();
}

} // namespace test_filemenu

namespace test_filemenu {

// The first Save of the session asks whether to collect the media files:
// "Save only" saves, the next Save asks nothing; "Collect && Save" goes on
// to the collect question; a ticked "Don't show this again" asks nothing.
TEST_F(FileMenuTest, TheFirstSaveAsksOnceWhetherToCollectTheMedia)
{
    QTemporaryDir dir;
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("Gala"));
    };
    projects->setServices(services);
    struct Case
    {
        const char* name;
        bool dontShowAgain;
        bool collect;
        int questions;
        int collectQuestions;
    };
    const Case cases[] = {
        {"collect and save", false, true, 1, 1},
        {"save only", false, false, 1, 0},
        {"not shown again", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            // A new session: the question has not been asked yet.
            TearDown();
            SetUp();
            ASSERT_TRUE(spinUntil([&] { return !projects->isLoading(); }));
            projects->setServices(services);
        }
        OV2::test::store().setValue("askedForCollectAndSaved", c.dontShowAgain);

        std::vector<OV2::DialogChoiceParameters> asked;
        OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters& p) {
            asked.push_back(p);
            // "Collect && Save" when the case says so; otherwise the left
            // button ("Save only", or the collect question's "Cancel").
            if (p.title == QStringLiteral("Save Project") && c.collect && p.onRight)
                p.onRight();
            else if (p.onLeft)
                p.onLeft();
            return false;
        });
        const auto count = [&](const char* title) {
            return int(std::count_if(asked.begin(), asked.end(),
                                     [&](const auto& p) { return p.title == QLatin1String(title); }));
        };
        QSignalSpy saved(projects, &OV2::ProjectManager::projectSaved);
        command("actionSaveProject")->trigger();
        EXPECT_EQ(count("Save Project"), c.questions);
        EXPECT_EQ(count("Collect Media Files & Save..."), c.collectQuestions);
        if (c.questions) {
            const OV2::DialogChoiceParameters& q = asked.front();
            EXPECT_EQ(q.leftButtonText, QStringLiteral("Save only"));
            EXPECT_TRUE(q.middleButtonText.isEmpty());
            EXPECT_EQ(q.rightButtonText, QStringLiteral("Collect && Save"));
            EXPECT_TRUE(q.text.contains(QStringLiteral("<b>File -> Collect Media Files & Save...</b>")));
            EXPECT_TRUE(q.useDontShowAgain);
            EXPECT_EQ(q.dontShowAgainKey, int(OV2::Settings::CollectAndSaveAsked));
        }
        // The file is written on the writer thread: this case's save, not
        // an earlier case's file in the same folder.
        const QString file = QFileInfo(dir.filePath(QStringLiteral("Gala/Gala.ov"))).absoluteFilePath();
        if (!c.collect) {
            EXPECT_TRUE(spinUntil([&] { return saved.count() == 1; })) << "the save never ended";
            EXPECT_EQ(projects->currentProjectPath(), file);
            EXPECT_TRUE(QFileInfo(file).isFile());
        }
        // Asked once a session.
        asked.clear();
        projects->markModified();
        command("actionSaveProject")->trigger();
        EXPECT_EQ(count("Save Project"), 0);
        // Every save of the session ends before it does: a write still on
        // its way when the test's folder is removed would land in it and
        // leave it behind.
        EXPECT_TRUE(spinUntil([&] { return !projects->isWriting(); }));
        EXPECT_EQ(saved.count(), c.collect ? 1 : 2);
        EXPECT_TRUE(QFileInfo(file).isFile());
        OV2::setDialogChoiceInterceptor({});
    }
}

// Save As asks the same question the first time, then shows the Save As
// dialog each time; the question comes once a session for both commands.
TEST_F(FileMenuTest, SaveAsAsksTheCollectQuestionOnceThenTheDialog)
{
    QTemporaryDir dir;
    int dialogs = 0;
    OV2::ProjectManager::Services services;
    services.chooseFileToSave = [&](const QString&, const QString&, const QString&) {
        ++dialogs;
        return dir.filePath(QStringLiteral("Gala%1").arg(dialogs));
    };
    projects->setServices(services);
    OV2::test::store().setValue("askedForCollectAndSaved", false);
    int questions = 0;
    OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters& p) {
        if (p.title == QStringLiteral("Save Project"))
            ++questions;
        if (p.onLeft)
            p.onLeft();
        return false;
    });
    command("actionSaveProjectAs")->trigger();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(spinUntil([&] { return QFileInfo(dir.filePath(QStringLiteral("Gala1/Gala1.ov"))).isFile(); }));
    projects->markModified();
    command("actionSaveProjectAs")->trigger();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(spinUntil([&] { return QFileInfo(dir.filePath(QStringLiteral("Gala2/Gala2.ov"))).isFile(); }));
    OV2::setDialogChoiceInterceptor({});
}

} // namespace test_filemenu
