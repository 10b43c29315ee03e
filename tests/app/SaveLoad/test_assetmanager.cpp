// The asset manager: names, what a collection takes and where it
// puts it, the paths a saved project stores, reopening a moved project,
// relocation and the missing files of a load.
#include "app/SaveLoad/collectmedia.h"
#include "app/SaveLoad/filecopier.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "support_assetfixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QThread>

#include <set>

using namespace OV2;
using namespace OV2::test;

namespace {

// Exercises the asset manager with real files written under the fixture's folder. Asset objects
// register with the manager while they live, and a collection copies their files into the
// project's media folder and remembers a copy for each source, which pathToSave then returns.
// Controllers take requests for files, build through a recording factory when a file is found and
// keep the path as missing when it is not. Relocation swaps the path in those requests. Copies run
// on a worker thread, so tests spin the event loop until a callback arrives, while refusals and
// relocations answer before the call returns.
class AssetManagerTest : public AssetFixture
{
protected:
    // Lists plain files without subfolders. The explicit sort compares character codes, so
    // expected lists can be written down: "clip (1).mp4" comes before "clip.mp4" because a space
    // sorts before a dot.
    QStringList mediaFiles(const QString& projectFolder) const
    {
        QStringList names = QDir(mediaFilesFolderPath(projectFolder)).entryList(QDir::Files);
        names.sort();
        return names;
    }
};

// The number is chosen by trying candidates against the taken names with the extension added. A
// trailing number already in the base is dropped first, so "clip (2)" goes back to plain "clip"
// when that name is free instead of becoming "clip (3)" or "clip (2) (1)".
TEST_F(AssetManagerTest, UniqueNamesNumberTakenNames)
{
    const QStringList names = {"clip.mp4", "clip (1).mp4", "other.png"};
    EXPECT_EQ(uniqueBaseName("new", names, "mp4", " (%1)"), "new");
    // Both "clip.mp4" and "clip (1).mp4" are taken, so counting goes on to 2.
    EXPECT_EQ(uniqueBaseName("clip", names, "mp4", " (%1)"), "clip (2)");
    EXPECT_EQ(uniqueBaseName("clip", {"clip.mp4"}, "mp4", " (%1)"), "clip (1)");
    EXPECT_EQ(uniqueBaseName("clip (2)", {"clip (2).mp4"}, "mp4", " (%1)"), "clip");
    // "other.PNG" and "other.png" differ in case, so the name counts as free and stays unnumbered.
    EXPECT_EQ(uniqueBaseName("other", names, "PNG", " (%1)"), "other") << "names compare exactly";
}

// The program's folder is a folder, not a prefix of letters.
TEST_F(AssetManagerTest, OnlyFilesUnderTheProgramFolderAreTheProgramsOwn)
{
    const QString app = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(FileAsset(app + "/data/Shaders/x.fs", ShaderAssetKind).isInApplicationFolder());
    // A path into the Qt resources starts with ":/" and has no place on disk, yet it belongs to
    // the program just as its data folder does.
    EXPECT_TRUE(FileAsset(":/icones/misc/texture.jpg", ImageAssetKind).isInApplicationFolder());
    // These two folders begin with the same letters as the program's folder but are its siblings.
    // A plain startsWith on the path would take them for the program's own, and their media would
    // be left out of a collection.
    EXPECT_FALSE(FileAsset(app + "-shows/clip.mp4", VideoAssetKind).isInApplicationFolder());
    EXPECT_FALSE(FileAsset(app + "shows/clip.mp4", VideoAssetKind).isInApplicationFolder());
    EXPECT_FALSE(FileAsset(dir.filePath("clip.mp4"), VideoAssetKind).isInApplicationFolder());
    // The path leaves the folder through ".." and comes back by name, so it has to be resolved
    // before the comparison.
    EXPECT_TRUE(isPathInside(app + "/../" + QFileInfo(app).fileName() + "/x.png", app));
}

// The manager is the registry the assets and controllers are listed with
// from its construction to its end: an asset made meanwhile is collected and
// a controller's requests are relocated; once it is gone nothing is listed.
TEST_F(AssetManagerTest, TheManagerListsTheAssetsAndControllersMadeWhileItLives)
{
    EXPECT_EQ(AssetRegistry::installed(), manager.get());
    const QString clip = file("shows/clip.mp4", 1000);
    auto asset = std::make_unique<FileAsset>(clip, VideoAssetKind);
    // A non-null id is the sign that the asset was registered; without an installed registry the
    // id stays null, as the end of this test shows.
    EXPECT_FALSE(asset->assetId().isNull());
    EXPECT_EQ(manager->collectableAssetPaths(), std::set<QString>{clip});
    asset.reset();
    EXPECT_TRUE(manager->collectableAssetPaths().empty()) << "an asset leaves the list when it goes";

    auto controller = std::make_unique<AssetController>();
    auto factory = std::make_shared<RecordingFactory>(VideoAssetKind);
    controller->createAssetFromFile(clip, factory, {});
    const QString moved = file("moved/clip.mp4", 1000);
    bool relocated = false;
    // The flag is read on the next line with no event loop in between, so the completion callback
    // has to run inside relocateAsset.
    manager->relocateAsset(clip, moved, [&] { relocated = true; });
    EXPECT_TRUE(relocated);
    // The factory is asked twice for one request: first for the original path, then for the
    // relocated one.
    EXPECT_EQ(factory->created, (QStringList{clip, moved}));
    // The asset and the controller are released before the manager, so neither is left holding a
    // registration when the registry goes.
    controller.reset();

    manager.reset();
    EXPECT_EQ(AssetRegistry::installed(), nullptr);
    EXPECT_TRUE(FileAsset(clip, VideoAssetKind).assetId().isNull());
    EXPECT_TRUE(AssetController().controllerId().isNull());
}

// Follows one set of media through its whole life: registered, offered in the question, copied,
// stored under the copy's path, changed and copied again, then opened from a moved folder. The
// steps depend on each other, since later checks use the copies and paths that earlier ones
// produced.
TEST_F(AssetManagerTest, CollectingCopiesTheProjectsMediaUnderUniqueNamesAndTheWriterStoresEachCopy)
{
    // The sizes are picked to add up evenly: 1 + 1 + 0.25 + 0.25 + 0.5 MiB gives the 3.00 MB of
    // the question.
    const qint64 mib = 1 << 20;
    const QString clipA = file("shows/a/clip.mp4", mib);
    const QString clipB = file("shows/b/clip.mp4", mib);
    const QString shader = file("shows/s.fs", mib / 4);
    const QString audio = file("shows/song.wav", mib / 4);
    const QString background = file("shows/back.png", mib / 2);
    FileAsset a(clipA, VideoAssetKind), b(clipB, VideoAssetKind), s(shader, ShaderAssetKind),
        w(audio, AudioAssetKind), bg(background, ImageAssetKind);
    // A second asset on the same file must not raise the count or the size: the list is a set of
    // paths, so clipA is offered and copied once.
    FileAsset twice(clipA, VideoAssetKind);
    // The program's own data, a missing file, and files a received project
    // names that did not load as media of their kind.
    const QString dataFolder = QCoreApplication::applicationDirPath() + "/data";
    QDir().mkpath(dataFolder);
    // This file lies in the real program folder, outside the test's own directory. The process id
    // in its name keeps test runs side by side from touching each other's file.
    const QString programFile = dataFolder + "/asset-test-" + QString::number(QCoreApplication::applicationPid()) + ".png";
    writeAll(programFile, "program data");
    FileAsset own(programFile, ImageAssetKind);
    FileAsset missing(dir.filePath("shows/gone.mp4"), VideoAssetKind);
    const QString key = file("home/.ssh/id_rsa", 400);
    FileAsset secret(key, ImageAssetKind);
    // Here the extension fits the image kind, so the false passed as third argument is what keeps
    // the file out of the collection.
    FileAsset renamedKey(file("home/.ssh/id_rsa.png", 400), ImageAssetKind, false);
    // The opposite case: no flag is given, but ".mp4" does not fit the image kind the asset
    // claims.
    FileAsset wrongKind(file("home/notes.mp4", 400), ImageAssetKind);

    const QString projectFolder = dir.filePath("project");
    const QString projectFile = projectFolder + "/show.ov";
    const std::set<QString> expected = {clipA, clipB, shader, audio, background};
    EXPECT_EQ(manager->collectableAssetPaths(), expected);

    // The question names the files and their size.
    std::vector<DialogChoiceParameters> asked;
    // The interceptor keeps a copy of the question instead of answering it, so the text can be
    // checked first and the button pressed later through onRight. It is taken out again right
    // after the call, so that it catches no other question.
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
        asked.push_back(p);
        return false;
    });
    QStringList saved;
    collectMediaFilesAndSave(projectFile, {}, [&](const QString& path) { saved << path; });
    setDialogChoiceInterceptor({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Collect Media Files & Save...");
    EXPECT_TRUE(asked[0].text.startsWith("Copy 5 media files (3.00 MB) into the project folder?")) << asked[0].text.toStdString();
    // The question is rich text, so each path is looked for in its escaped form; a path with "&"
    // or "<" would not be found as it stands.
    for (const QString& p : expected)
        EXPECT_TRUE(asked[0].text.contains(p.toHtmlEscaped())) << p.toStdString();
    EXPECT_FALSE(asked[0].text.contains("id_rsa"));
    EXPECT_FALSE(asked[0].text.contains("notes.mp4"));
    EXPECT_EQ(asked[0].leftButtonText, "Cancel");
    EXPECT_EQ(asked[0].rightButtonText, "Collect && Save");
    EXPECT_EQ(manager->countCollectableAssets(), 5);
    EXPECT_EQ(manager->sizeOfCollectableAssets(), 3 * mib);

    // "Collect && Save": the copy runs off the GUI thread, then the save.
    QThread* copyThread = nullptr;
    // A direct connection runs the lambda on the thread that emits the signal, which is how the
    // copying thread is learned. A queued one would run on the manager's thread and report the GUI
    // thread.
    QObject::connect(manager->fileCopier(), &FileCopier::fileCopyStarted, manager.get(),
                     [&] { copyThread = QThread::currentThread(); }, Qt::DirectConnection);
    asked[0].onRight();
    // The save callback is the last step, so once it has run the copies are complete and can be
    // read without further waiting.
    ASSERT_TRUE(spinUntil([&] { return saved.size() == 1; }));
    EXPECT_EQ(saved.first(), projectFile);
    EXPECT_NE(copyThread, QCoreApplication::instance()->thread());
    // Two sources are named "clip.mp4", so one copy gets a number. Which of them keeps the plain
    // name is left open here; the checks below compare contents instead.
    EXPECT_EQ(mediaFiles(projectFolder), (QStringList{"back.png", "clip (1).mp4", "clip.mp4", "s.fs", "song.wav"}));

    // Each source is written as its own copy.
    const QString savedA = AssetManager::pathToSave(clipA);
    const QString savedB = AssetManager::pathToSave(clipB);
    EXPECT_NE(savedA, savedB);
    EXPECT_EQ(readAll(savedA), readAll(clipA));
    EXPECT_EQ(readAll(savedB), readAll(clipB));
    EXPECT_EQ(AssetManager::pathToSave(key), key) << "what was not collected keeps its path";
    EXPECT_EQ(QFileInfo(savedA).absolutePath(), QFileInfo(mediaFilesFolderPath(projectFolder)).absoluteFilePath());
    // Removed by hand, because the program folder outlives the test.
    QFile::remove(programFile);

    // A second collection copies only what changed, into the same copy.
    EXPECT_EQ(manager->countFilesToCollect(projectFile), 0);
    // Clip b shrinks from 1 MiB to 131072 bytes. Its copy no longer matches in size, which makes
    // it the one file to collect again.
    writeAll(clipB, QByteArray(int(mib / 8), 'z'));
    EXPECT_EQ(manager->countFilesToCollect(projectFile), 1);
    EXPECT_EQ(manager->sizeOfFilesToCollect(projectFile), mib / 8);
    QSignalSpy started(manager->fileCopier(), &FileCopier::fileCopyStarted);
    ASSERT_TRUE(collect(projectFile));
    ASSERT_EQ(started.count(), 1);
    // The signal's first argument is the source path, and the single emission shows that the four
    // unchanged files were not copied again.
    EXPECT_EQ(started.at(0).at(0).toString(), clipB);
    // The changed source goes back into the copy it already had. A fresh name would leave the old
    // copy behind and make six files in the folder.
    EXPECT_EQ(AssetManager::pathToSave(clipB), savedB);
    EXPECT_EQ(readAll(savedB), readAll(clipB));
    EXPECT_EQ(mediaFiles(projectFolder).size(), 5);

    // The project moves to another computer without the originals: it opens
    // with every file found, each source on its own copy.
    const QStringList stored = {AssetManager::pathToSave(clipA), AssetManager::pathToSave(clipB),
                                AssetManager::pathToSave(shader), AssetManager::pathToSave(audio),
                                AssetManager::pathToSave(background)};
    // Read before the originals are deleted, as the reopened copies are compared with these bytes
    // at the end.
    const QByteArray bytesA = readAll(clipA), bytesB = readAll(clipB);
    // With the sources gone and the project folder renamed, neither the original paths nor the
    // stored ones exist any more, so a request can succeed only by being found at the project's
    // new place.
    ASSERT_TRUE(QDir(dir.filePath("shows")).removeRecursively());
    const QString moved = dir.filePath("elsewhere/show");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(QDir().rename(projectFolder, moved));
    // The save callback above just noted the path and wrote nothing, so a project file has to be
    // made for the load to open.
    writeAll(moved + "/show.ov", "<Orvane2-project-file/>");

    AssetController controller;
    std::vector<std::shared_ptr<RecordingFactory>> factories;
    // In the same order as the stored paths, since the loop pairs the two lists by index.
    const AssetKind kinds[] = {VideoAssetKind, VideoAssetKind, ShaderAssetKind, AudioAssetKind, ImageAssetKind};
    ASSERT_TRUE(openProject(moved + "/show.ov", [&] {
        for (int i = 0; i < stored.size(); ++i) {
            factories.push_back(std::make_shared<RecordingFactory>(kinds[i]));
            controller.createAssetFromFile(stored[i], factories.back(), {});
        }
    }));
    EXPECT_TRUE(controller.missingAssets().empty());
    ASSERT_EQ(factories.size(), 5u);
    for (const auto& f : factories) {
        ASSERT_EQ(f->created.size(), 1);
        EXPECT_TRUE(f->created.first().startsWith(QFileInfo(moved).absoluteFilePath() + "/MediaFiles/"))
            << f->created.first().toStdString();
    }
    // Clips a and b shared a file name, so a lookup by original name alone could swap them; the
    // contents prove that each request reached its own copy.
    EXPECT_EQ(readAll(factories[0]->created.first()), bytesA);
    EXPECT_EQ(readAll(factories[1]->created.first()), bytesB);
    // The dialog may never have been made or may exist hidden; both mean that no missing file was
    // reported.
    EXPECT_TRUE(existingAssetDialog() == nullptr || !existingAssetDialog()->isVisible());
    // After a load the copies are no longer this run's collection.
    EXPECT_EQ(AssetManager::pathToSave(clipA), clipA);
}

// A copy cut short (its time new, its size not the source's) is copied again.
TEST_F(AssetManagerTest, ACopyIsUpToDateOnlyWithTheSourcesSizeAndNoOlderTime)
{
    const QString clip = file("media/clip.mp4", 5000);
    FileAsset asset(clip, VideoAssetKind);
    const QString projectFile = dir.filePath("project/show.ov");
    // 100 bytes against the source's 5000, and written after it, so the time alone would make this
    // look like a finished copy. The size is what gives it away.
    writeAll(dir.filePath("project/MediaFiles/clip.mp4"), QByteArray(100, 'x'));
    EXPECT_EQ(manager->countFilesToCollect(projectFile), 1);
    ASSERT_TRUE(collect(projectFile));
    EXPECT_EQ(AssetManager::pathToSave(clip), dir.filePath("project/MediaFiles/clip (1).mp4"))
        << "the cut file holds the name; the copy takes the next one";
    // The copy is recognised under its numbered name; looking just for "clip.mp4" would find the
    // cut file and copy once more on each collection.
    EXPECT_EQ(manager->countFilesToCollect(projectFile), 0);

    // A file already inside the folder is not copied.
    FileAsset inside(dir.filePath("project/MediaFiles/clip.mp4"), VideoAssetKind);
    EXPECT_EQ(manager->countFilesToCollect(projectFile), 0);
}

TEST_F(AssetManagerTest, ACollectionOfNothingStartsAndEndsAndAFolderThatCannotBeMadeFails)
{
    QSignalSpy started(manager.get(), &AssetManager::collectStarted);
    QSignalSpy ended(manager.get(), &AssetManager::collectEnded);
    // An empty collection still counts as a success and announces itself with a start and an end,
    // so an interface that waits for the end signal is not left waiting.
    ASSERT_TRUE(collect(dir.filePath("project/show.ov")));
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(ended.count(), 1);

    // A plain file stands where the project folder should be, so creating anything below it fails
    // whatever rights the test runs with.
    writeAll(dir.filePath("blocked"), "a file where the folder would go");
    MessageCapture capture;
    // Starts as true, so that the false checked below must have come from the callback.
    bool result = true;
    bool called = false;
    manager->collectAssets(dir.filePath("blocked/show.ov"), [&](bool ok) {
        called = true;
        result = ok;
    });
    // Checked without spinning: a folder that cannot be made is reported before collectAssets
    // returns, and no worker is awaited.
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
    EXPECT_EQ(capture.messages().filter("Collect assets error:").size(), 1);
    // This call takes the project folder, while collectAssets takes the project file inside it.
    EXPECT_FALSE(manager->createMediaFilesFolder(dir.filePath("blocked")));
    EXPECT_TRUE(manager->createMediaFilesFolder(dir.filePath("fresh")));
    EXPECT_TRUE(QFileInfo(dir.filePath("fresh/MediaFiles")).isDir());
}

// The refusal must reach the second caller at once and must leave the first collection
// undisturbed, with its callback run a single time.
TEST_F(AssetManagerTest, ASecondCollectionWhileOneRunsIsRefused)
{
    file("media/clip.mp4", 1000);
    FileAsset clip(dir.filePath("media/clip.mp4"), VideoAssetKind);
    int firstDone = 0;
    bool first = false;
    manager->collectAssets(dir.filePath("project/show.ov"), [&](bool ok) {
        ++firstDone;
        first = ok;
    });
    EXPECT_TRUE(manager->isCollecting());
    // Optional, so that a callback that was never called differs from one called with false.
    std::optional<bool> second;
    manager->collectAssets(dir.filePath("other/show.ov"), [&](bool ok) { second = ok; });
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(*second);
    ASSERT_TRUE(spinUntil([&] { return firstDone == 1; }));
    EXPECT_TRUE(first);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other/MediaFiles/clip.mp4")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("project/MediaFiles/clip.mp4")));
}

TEST_F(AssetManagerTest, CancellingACollectionSavesNothing)
{
    // Four copy buffers each, so a single file takes several steps to copy.
    for (int i = 1; i <= 5; ++i)
        file(QStringLiteral("media/clip%1.mp4").arg(i), FileCopier::BufferSize * 4);
    std::vector<std::unique_ptr<FileAsset>> assets;
    for (int i = 1; i <= 5; ++i)
        assets.push_back(std::make_unique<FileAsset>(dir.filePath(QStringLiteral("media/clip%1.mp4").arg(i)), VideoAssetKind));
    // Atomic because the lambda that counts runs on the copying thread.
    std::atomic<int> count{0};
    // The direct connection matters here: currentThread has to be the copying thread, or the
    // interruption would be requested of the GUI thread and the copy would run to its end.
    QObject::connect(manager->fileCopier(), &FileCopier::fileCopyStarted, manager.get(), [&] {
        if (++count == 3)
            QThread::currentThread()->requestInterruption();
    }, Qt::DirectConnection);
    bool finished = false, result = true;
    manager->collectAssets(dir.filePath("project/show.ov"), [&](bool ok) {
        finished = true;
        result = ok;
    });
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_FALSE(result);
    EXPECT_FALSE(manager->isCollecting());
    // The interruption comes as the third file starts. The two before it are complete and stay,
    // while the third leaves no partial file behind.
    EXPECT_EQ(QDir(dir.filePath("project/MediaFiles")).entryList(QDir::Files).size(), 2);
    int collected = 0;
    // Each comparison adds 1 when a source is stored under another path than its own. The two
    // finished copies stay recorded although the collection as a whole failed.
    for (const auto& a : assets)
        collected += AssetManager::pathToSave(a->path()) != a->path();
    EXPECT_EQ(collected, 2);
}

// Two controllers ask for the same missing path, so one relocation has to reach both, clear the
// path from each missing table and store the new path as the request.
TEST_F(AssetManagerTest, RelocatingMovesEveryRequestOfThePathAndMarksTheProjectModified)
{
    AssetController first, second;
    auto f1 = std::make_shared<RecordingFactory>(ImageAssetKind);
    auto f2 = std::make_shared<RecordingFactory>(ImageAssetKind);
    const QString gone = dir.filePath("gone/IMG.JPG");
    std::optional<bool> found;
    first.createAssetFromFile(gone, f1, [&](bool f) { found = f; });
    second.createAssetFromFile(gone, f2, {});
    // The callback has already run when createAssetFromFile returns, and reports false for a file
    // that is not there.
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(*found);
    EXPECT_EQ(f1->missing, QStringList{gone});
    ASSERT_EQ(first.missingAssets().count(gone), 1u);
    EXPECT_EQ(first.missingAssets().at(gone).kind, ImageAssetKind);

    const QString here = file("here/IMG.JPG", 100);
    QSignalSpy modified(projects.notifier(), &ProjectNotifier::modifiedChanged);
    bool done = false;
    manager->relocateAsset(gone, here, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(f1->created, QStringList{here});
    EXPECT_EQ(f2->created, QStringList{here});
    EXPECT_TRUE(first.missingAssets().empty());
    EXPECT_TRUE(second.missingAssets().empty());
    EXPECT_TRUE(first.hasRequested(here));
    // The folder of the chosen file becomes the start for the next dialog, since files that moved
    // together are often found together.
    EXPECT_EQ(manager->relocateDefaultDir(), QFileInfo(here).absolutePath());
    ASSERT_TRUE(spinUntil([&] { return projects.isModified(); }));

    // A path nobody asked for still completes and moves the folder.
    projects.setModified(false);
    bool unknownDone = false;
    // Neither file exists; the start folder comes from the path's text alone.
    manager->relocateAsset(dir.filePath("nobody.png"), dir.filePath("x/y.png"), [&] { unknownDone = true; });
    EXPECT_TRUE(unknownDone);
    EXPECT_EQ(manager->relocateDefaultDir(), dir.filePath("x"));
    // QML's relocation dialogs open there too.
    EXPECT_EQ(constants.relocateDefaultDir(), QUrl::fromLocalFile(dir.filePath("x")));
    ASSERT_TRUE(spinUntil([&] { return projects.isModified(); }));
}

TEST_F(AssetManagerTest, RelocationFolderOfQmlIsTheHomeFolderWithoutTheManager)
{
    manager->relocateAsset(dir.filePath("nobody.png"), dir.filePath("x/y.png"), {});
    // Shows a folder other than home first, so that the answer after the reset is a real change.
    ASSERT_EQ(constants.relocateDefaultDir(), QUrl::fromLocalFile(dir.filePath("x")));
    manager.reset();
    EXPECT_EQ(constants.relocateDefaultDir(), QUrl::fromLocalFile(QDir::homePath()));
}

// The sources panel's locate: a file dialog for the file's kind, whose
// choice relocates every request of the path; a cancel changes nothing.
TEST_F(AssetManagerTest, LocatingAMissingFileAsksForAFileOfItsKind)
{
    AssetController controller;
    auto factory = std::make_shared<RecordingFactory>(ImageAssetKind);
    const QString gone = dir.filePath("camera/IMG.JPG");
    controller.createAssetFromFile(gone, factory, {});
    const QString found = file("card/IMG.JPG", 64);
    // No request has this path. The call just sets the folder in which the dialog will open, next
    // to the file to be found.
    manager->relocateAsset("/nowhere/x.png", dir.filePath("card/x.png"), {});

    QString title;
    QStringList filters;
    auto answer = [&](bool accept) {
        // locateMissingFile blocks in the modal dialog's own event loop, so the answer has to be
        // queued before the call. The timer then fires inside that loop, when the dialog is the
        // active modal widget. The accept flag is captured by value because it is gone by then;
        // the rest outlives both calls.
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            if (!accept) {
                dialog->reject();
                return;
            }
            // The object name of the name field in Qt's own file dialog, which a native dialog
            // would not have.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(found);
            // Called by name because QFileDialog declares accept as protected, and queued so that
            // the timer's function has returned before the dialog closes.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
    };
    answer(false);
    manager->locateMissingFile(gone);
    EXPECT_EQ(title, "Locate IMG.JPG");
    EXPECT_EQ(filters, QStringList{"Image (*.jpeg *.jpg *.png *.tif *.tiff)"});
    // After a cancel the request is still missing, which is why the second round can locate the
    // same path.
    EXPECT_TRUE(factory->created.isEmpty());

    answer(true);
    manager->locateMissingFile(gone);
    EXPECT_EQ(factory->created, QStringList{found});
    EXPECT_TRUE(controller.missingAssets().empty());
}

// A file that a load does not find shows in "Media Loading Error" once the
// load ends; a load that finds everything leaves the dialog hidden.
TEST_F(AssetManagerTest, MissingFilesShowAfterALoad)
{
    writeAll(dir.filePath("p/show.ov"), "<Orvane2-project-file/>");
    AssetController controller;
    // "#" and "?" would start a fragment or a query in a URL, so the name tells whether the path
    // was treated as one on its way to the table.
    QStringList requests = {dir.filePath("old/clip #1?.mp4"), file("p/found.png", 10)};
    // Reads the list by reference, so giving the list new contents changes what the next load asks
    // for.
    auto request = [&] {
        for (const QString& r : requests)
            controller.createAssetFromFile(r, std::make_shared<RecordingFactory>(assetKindFromPath(r)), {});
    };
    ASSERT_TRUE(openProject(dir.filePath("p/show.ov"), request));
    AssetDialog* dialog = existingAssetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(dialog->backend(), nullptr);
    ASSERT_EQ(dialog->backend()->rowCount(), 1);
    EXPECT_EQ(dialog->backend()->rows()[0].fileName, "clip #1?.mp4");
    // Closed here so that a visible dialog at the end could only have been opened by the second
    // load.
    dialog->close();

    requests = QStringList{file("p/found.png", 10)};
    ASSERT_TRUE(openProject(dir.filePath("p/show.ov"), request));
    // The same dialog as before: a load that finds everything empties the rows of the previous
    // one.
    EXPECT_EQ(dialog->backend()->rowCount(), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AssetManagerTest, WithoutDialogsAMissingFileLeavesALogLineAndOpensNothing)
{
    // With no dialogs set, the load has nothing to open and the log is the only report left. The
    // controller must still keep the path as missing, so that it can be relocated later.
    manager->setDialogs({});
    writeAll(dir.filePath("p/bare.ov"), "<Orvane2-project-file/>");
    AssetController controller;
    const QString gone = dir.filePath("old/gone.mp4");
    MessageCapture capture;
    ASSERT_TRUE(openProject(dir.filePath("p/bare.ov"), [&] {
        controller.createAssetFromFile(gone, std::make_shared<RecordingFactory>(VideoAssetKind), {});
    }));
    EXPECT_EQ(controller.missingAssets().size(), 1u);
    EXPECT_EQ(existingAssetDialog(), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("files the project did not find")));
}

} // namespace
