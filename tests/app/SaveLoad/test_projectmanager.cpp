// The project manager over a table of blocks of the test's own: the staged
// load, its failures, the questions before work is lost, the project file
// it writes and the project folders.

#include "app/SaveLoad/projectmanager.h"

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/SaveLoad/legacydecrypt.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/settings.h"
#include "src/ressource/qxmlputget.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <optional>
#include <stdexcept>

namespace test_projectmanager {

using OV2::ProjectBlock;
using OV2::ProjectManager;
using OV2::test::spinUntil;

// The settings store that the manager and the tests share. A value set here outlives the test that
// set it, so a test that uses a key SetUp() does not remove has to remove it itself.
QSettings& store()
{
    return OV2::currentSettings().store();
}

// How a block's reader behaves.
enum class Reader { Reads, Refuses, Throws, NeverFinishes, FinishesLater };

// A project of four blocks, each a "value" text. Loading records the order
// of the stages and the values read; saving writes the values.
class Blocks
{
public:
    // Fills the table with closures that capture this object. It must therefore stay at one
    // address and outlive the manager that calls them. Of the four blocks just "grids" is
    // optional, so a project file may lack it and still load.
    Blocks()
    {
        for (const auto& [element, required] : {std::pair<QString, bool>{"mappings", true}, {"grids", false},
                                               {"sequences", true}, {"sources", true}}) {
            values[element] = element + QStringLiteral(" content");
            ProjectBlock block;
            block.element = element;
            block.required = required;
            // The closures need a copy of their own: "element" is a reference into the loop's
            // list, which is gone once the constructor ends.
            const QString name = element;
            block.load = [this, name](const std::shared_ptr<QXmlGet>& reader, std::function<void(bool)> done) {
                // Noted before the reader does anything, so a stage that refuses, throws or hangs
                // still shows in "loaded". The tests rely on that to see at which stage a load
                // stopped.
                loaded.append(name);
                for (const QString& record : leftOut[name])
                    OV2::projectLoadingRegistry().addLeftOut(record);
                const Reader mode = modes.count(name) ? modes.at(name) : Reader::Reads;
                switch (mode) {
                case Reader::Refuses:
                    done(false);
                    return;
                case Reader::Throws:
                    // The exception leaves the loader before "done" is called, so the manager
                    // hears of this failure by the exception alone.
                    reader->findOrThrow(QStringLiteral("no such element"));
                    return;
                case Reader::NeverFinishes:
                    // The callback is parked instead of called. The stage then stays open until a
                    // test calls "late" or the manager's stage timeout ends it, and "late" can
                    // still be called after that.
                    late = std::move(done);
                    return;
                case Reader::FinishesLater:
                    late = std::move(done);
                    QTimer::singleShot(20, [this] { late(true); });
                    return;
                case Reader::Reads:
                    break;
                }
                // A block the file lacks is no error here: nothing is put in "read" and the stage
                // still reports success. When the element is there, rise() undoes the descent, so
                // the reader is handed back at the level it came in.
                if (reader->findAndDescend(name)) {
                    if (reader->find(QStringLiteral("value")))
                        read[name] = reader->getString();
                    reader->rise();
                }
                done(true);
            };
            block.write = [this, name](QXmlPut& put) {
                // Thrown before anything of this block is put, in the middle of building the
                // document and thus before there is a whole file to write.
                if (throwOnWrite)
                    throw std::runtime_error("disk of the test is full");
                put.descend(name);
                put.putString(QStringLiteral("value"), values[name]);
                put.rise();
            };
            table.push_back(std::move(block));
        }
    }

    // Its order is the order in which the tests expect the blocks to be loaded and to stand in the
    // written file.
    std::vector<ProjectBlock> table;
    // What saving writes. Loading does not touch it: the values a file held go to "read", so a
    // test can compare the two after a round trip.
    std::map<QString, QString> values;
    std::map<QString, QString> read;
    // A block without an entry reads normally. Tests assign the whole map, which also puts the
    // blocks of an earlier case back to normal.
    std::map<QString, Reader> modes;
    // The records each block's reader refuses and leaves out.
    std::map<QString, QStringList> leftOut;
    QStringList loaded;
    // The parked "done" of a stage that did not answer at once. It is not emptied after use, so a
    // test that looks at it in a loop must reset it itself.
    std::function<void(bool)> late;
    bool throwOnWrite = false;
};

// A whole project without the optional "grids", so a load of it also covers a block that is
// missing from the file. The version goes in as plain text, and each value names its block, so
// that a value read into the wrong block would show.
QByteArray sampleProject(const QString& version = QStringLiteral("2.11.3"))
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Orvane2-project-file>\n"
           "<infos><version>"
        + version.toUtf8()
        + "</version></infos>\n"
          "<mappings><value>maps of the sample</value></mappings>\n"
          "<sequences><value>sequences of the sample</value></sequences>\n"
          "<sources><value>sources of the sample</value></sources>\n"
          "</Orvane2-project-file>\n";
}

// Answers the program's questions as the test says and counts the messages.
class Operator
{
public:
    // Installs itself as the program's one dialog interceptor. An Operator made while another is
    // alive takes over from it, and from then on the questions are recorded in the newer one
    // alone.
    Operator()
    {
        OV2::setDialogChoiceInterceptor([this](const OV2::DialogChoiceParameters& p) {
            // Recorded before it is answered, so a question that is closed counts too. The
            // callbacks run inside the question itself: what "Confirm" starts has begun by the
            // time the asking method returns.
            asked.push_back(p);
            if (answer == Answer::Middle && p.onMiddle)
                p.onMiddle();
            if (answer == Answer::Left && p.onLeft)
                p.onLeft();
            return false;
        });
    }
    // Clears the interceptor and does not put an earlier one back. When an inner Operator ends, an
    // outer one therefore gets no more questions.
    ~Operator() { OV2::setDialogChoiceInterceptor({}); }
    int count(const QString& title) const
    {
        int n = 0;
        for (const auto& p : asked)
            n += p.title == title;
        return n;
    }
    // The answers are button positions, whose meaning depends on the dialog: Middle is "Confirm"
    // for unsaved changes, "Move && Save" for a loose file and "Recover" for a recovery copy.
    // Close runs neither callback, like a dialog shut without a choice.
    enum class Answer { Left, Middle, Close };
    Answer answer = Answer::Close;
    std::vector<OV2::DialogChoiceParameters> asked;
};

// Puts a manager over the test's blocks and replaces its services with recorders, so no window or
// file dialog opens. The recorders add up over a whole test; a test that checks a later step alone
// clears them first.
class ProjectManagerTest : public ::testing::Test
{
protected:
    // The recovery tests call this again within one test to stand for the program's next run. It
    // makes a new manager and clears the settings below, but leaves the blocks, the recorders and
    // the folder as they are.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These keys stay in the shared store after a test. Without the removal, the recent
        // projects or the save folder of one test would show up in the checks of the next.
        store().remove("savedDir");
        store().remove("startupProjectPath");
        store().remove("recentProjects");
        manager = std::make_unique<ProjectManager>(blocks.table);
        ProjectManager::Services services;
        services.clearProject = [this](bool withDefault, std::function<void()> done) {
            clears.append(withDefault);
            // Answers inside the call, so emptying the project never holds a load up. "clears"
            // keeps for each call whether the default content was asked for.
            done();
        };
        services.setRenderingEnabled = [this](bool on) { rendering.append(on); };
        services.showBusy = [this](bool busy) { busyShown.append(busy); };
        // Connected before the heap service is set, so that service can tell by "loadedCount"
        // whether projectLoaded has been emitted yet. A release that came before the signal of the
        // first load would be recorded as 0 instead of 1.
        QObject::connect(manager.get(), &ProjectManager::projectLoaded, [this] { ++loadedCount; });
        services.releaseFreedHeap = [this] { heapReleases.append(loadedCount); };
        // Returns "saveAnswer" at once in place of a person's choice and keeps the folder and name
        // the manager proposed, which the save test checks.
        services.chooseFileToSave = [this](const QString& caption, const QString& folder, const QString& name) {
            saveDialogs.append({caption, folder, name});
            return saveAnswer;
        };
        services.chooseFileToOpen = [this](const QString& caption, const QString&, const QString& filter) {
            openDialogs.append({caption, filter});
            return openAnswer;
        };
        manager->setServices(std::move(services));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        OV2::test::writeAll(path, bytes);
        return path;
    }

    // Marks the project modified and waits for the mark (it is set on the
    // GUI thread's next turn).
    void modify()
    {
        manager->markModified();
        // A fatal assertion in a helper ends the helper, not the test: when the mark never comes,
        // the failure is recorded and the calling test goes on.
        ASSERT_TRUE(spinUntil([&] { return manager->isModified(); }));
    }

    // Runs a save command and waits for its outcome: the file is written on
    // the writer thread and the outcome told on a later turn of the loop.
    bool save(void (ProjectManager::*command)(std::function<void(bool)>))
    {
        // Empty means that no outcome was told, which is not the same as a save that told false.
        // After the failed wait both would return false, but just the first one adds a failure
        // here.
        std::optional<bool> outcome;
        (manager.get()->*command)([&outcome](bool ok) { outcome = ok; });
        EXPECT_TRUE(spinUntil([&] { return outcome.has_value(); })) << "the save never told its outcome";
        return outcome.value_or(false);
    }

    // Loads and waits for the end, whichever it is.
    bool load(const QString& path, int* completions = nullptr)
    {
        // The spies are made anew for each call and before the load is asked for: a file that is
        // refused may fail inside loadProject() itself, and loads earlier in the test must not
        // count.
        QSignalSpy loadedSpy(manager.get(), &ProjectManager::projectLoaded);
        QSignalSpy failed(manager->notifier(), &ProjectNotifier::projectLoadingFailed);
        manager->loadProject(path, true, [completions] {
            if (completions)
                ++*completions;
        });
        // Waits for both the signal and the end of isLoading(), since a signal alone may come
        // while the manager is still winding the load up, and the next load would then be ignored.
        EXPECT_TRUE(spinUntil([&] { return !manager->isLoading() && (loadedSpy.count() || failed.count()); }));
        // Runs what is still queued, so a completion or a message that comes late, or twice, is in
        // the counters before the caller checks them.
        QCoreApplication::processEvents();
        // Exactly one: a load that announced itself twice is reported as a failure.
        return loadedSpy.count() == 1;
    }

    QTemporaryDir dir;
    // Declared before the manager and so destroyed after it, because the manager's table calls
    // back into this object.
    Blocks blocks;
    std::unique_ptr<ProjectManager> manager;
    QList<bool> clears;
    QList<bool> rendering;
    QList<bool> busyShown;
    int loadedCount = 0;
    // For each release of the freed heap, how many loads had ended by then.
    QList<int> heapReleases;
    QList<QStringList> saveDialogs;
    QList<QStringList> openDialogs;
    QString saveAnswer;
    QString openAnswer;
};

TEST_F(ProjectManagerTest, LoadsEveryBlockInTableOrderAfterEmptyingTheProject)
{
    const QString path = write(QStringLiteral("show.ov"), sampleProject());
    QSignalSpy started(manager.get(), &ProjectManager::projectLoadingStarted);
    // loadProject() itself does not ask about unsaved changes; the methods behind the menu do. The
    // load goes through without a question although the project is modified, and clears the mark
    // at its end.
    modify();
    int completions = 0;
    Operator op;
    ASSERT_TRUE(load(path, &completions));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(op.asked.empty());
    // One clearing, without default content, since the file's own blocks fill the project. Compare
    // the failed load further down, which clears a second time with the default content.
    EXPECT_EQ(clears, QList<bool>{false});
    EXPECT_EQ(rendering, (QList<bool>{false, true}));
    // Every block, the optional one the file does not hold too.
    EXPECT_EQ(blocks.loaded, (QStringList{"mappings", "grids", "sequences", "sources"}));
    EXPECT_EQ(blocks.read["sources"], QStringLiteral("sources of the sample"));
    EXPECT_EQ(manager->version(), OV2::Version(2, 11, 3));
    EXPECT_EQ(manager->currentProjectPath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(manager->projectName(), QStringLiteral("show"));
    EXPECT_EQ(manager->projectFileName(), QStringLiteral("show.ov"));
    EXPECT_FALSE(manager->isModified());
    EXPECT_EQ(store().value("recentProjects").toStringList().value(0), QFileInfo(path).absoluteFilePath());

    // Without "infos" the file predates versions: 0.0.0, not the last one.
    QByteArray noInfos = sampleProject();
    // The load before left 2.11.3 in the manager, so an empty version here can come just from a
    // reset, not from a value that was never set.
    noInfos.replace("<infos><version>2.11.3</version></infos>", "");
    ASSERT_TRUE(load(write(QStringLiteral("old.ov"), noInfos)));
    EXPECT_EQ(manager->version(), OV2::Version());
}

TEST_F(ProjectManagerTest, TheHeapABuildFreedIsReleasedOnceTheProjectIsThere)
{
    Operator op;
    ASSERT_TRUE(load(write(QStringLiteral("show.ov"), sampleProject())));
    // The 1 is the number of finished loads at the moment of the release, so this checks both that
    // there was one release and that it followed projectLoaded.
    EXPECT_EQ(heapReleases, QList<int>{1});
    // A refused file builds nothing.
    EXPECT_FALSE(load(write(QStringLiteral("bad.ov"), "this is not XML")));
    EXPECT_EQ(heapReleases, QList<int>{1});
    QSignalSpy loaded(manager.get(), &ProjectManager::projectLoaded);
    // A new project announces its end with projectLoaded as well, which is why the release after
    // it finds a count of 2.
    manager->newProject(false);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(heapReleases, (QList<int>{1, 2}));
}

TEST_F(ProjectManagerTest, RefusesBadFilesBeforeEmptyingAnything)
{
    // The truncation loop below rests on the sample's end, which is ">" and a newline. Cutting the
    // newline alone would leave a document that still parses, so the loop stops short of it: its
    // longest cut has size - 3 bytes and lacks the end of the closing tag.
    const QByteArray sample = sampleProject();
    QByteArray missing = sample;
    missing.replace("<sequences><value>sequences of the sample</value></sequences>", "");
    QByteArray preset = sample;
    // Replaces the name in the opening and in the closing tag, so the document stays well-formed
    // and is refused for its root alone.
    preset.replace("Orvane2-project-file", "Orvane2-preset-file");
    std::vector<std::pair<const char*, QByteArray>> files = {
        {"empty", {}},
        {"not XML", "this is not XML"},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5)},
        {"a preset", preset},
        {"a missing required block", missing},
        {"an endless legacy length", QByteArray(64, '\x7f')},
    };
    // Every truncation of the sample; none is a whole document.
    for (int n = 1; n < sample.size() - 2; ++n)
        files.emplace_back("truncated", sample.left(n));
    // Gives the failures something to lose: the mark must still be set after the last of the
    // files.
    modify();
    QSignalSpy started(manager.get(), &ProjectManager::projectLoadingStarted);
    int completions = 0;
    for (const auto& [what, bytes] : files) {
        // A new one for each file, so the counts below are of this file's messages alone.
        Operator op;
        EXPECT_FALSE(load(write(QStringLiteral("bad.ov"), bytes), &completions)) << what;
        EXPECT_EQ(op.count(QStringLiteral("Project loading error")), 1) << what;
        EXPECT_EQ(op.asked.size(), 1u) << what;
        // Fatal, because a manager that still loads would ignore the next file, and the cases
        // after this one would fail for the wrong reason.
        ASSERT_FALSE(manager->isLoading()) << what;
    }
    // Nothing of the current project was touched, nothing completed.
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(clears.isEmpty());
    EXPECT_TRUE(blocks.loaded.isEmpty());
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(manager->isModified());
    // A missing file too.
    Operator op;
    EXPECT_FALSE(load(dir.filePath(QStringLiteral("absent.ov"))));
    EXPECT_EQ(op.count(QStringLiteral("Project loading error")), 1);

    // Nested past the limit: the message names the limit and its place once.
    QByteArray deep = "<Orvane2-project-file>\n";
    for (int level = 0; level < 300; ++level)
        deep += "<a>\n";
    Operator nested;
    EXPECT_FALSE(load(write(QStringLiteral("deep.ov"), deep)));
    ASSERT_EQ(nested.asked.size(), 1u);
    const QString text = nested.asked[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("nested deeper than 256 at line 257, column"))) << text.toStdString();
    // The parser's place must appear once in the message and not be added again by the code that
    // passes the error on.
    EXPECT_EQ(text.count(QStringLiteral("at line")), 1) << text.toStdString();
}

TEST_F(ProjectManagerTest, RecordsLeftOutByTheReadersAreToldOnceTheProjectIsOpen)
{
    const QString file = write(QStringLiteral("sample.ov"), sampleProject());
    blocks.leftOut["mappings"] = QStringList{QStringLiteral("The grid \"Show\" has an invalid \"size\"")};
    // Eleven records here and one from "mappings" make twelve. The message lists the first ten in
    // the order of the stages: the grid and "S0" to "S8". "S9" and "S10" are left for "and 2
    // more".
    for (int i = 0; i < 11; ++i)
        blocks.leftOut["sequences"].append(QStringLiteral("The sequence \"S%1\": outside its grid").arg(i));
    Operator op;
    ASSERT_TRUE(load(file));
    EXPECT_EQ(manager->currentProjectPath(), QFileInfo(file).absoluteFilePath());
    // One message for all twelve records, shown for a load that still counts as successful.
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].title, QStringLiteral("Project opened with errors"));
    const QString text = op.asked[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("\n- The grid \"Show\" has an invalid \"size\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"S8\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("\"S9\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("and 2 more (see the log)")));
    // The next load starts with nothing to tell.
    blocks.leftOut.clear();
    // Takes the questions over from "op", so an empty list here belongs to the second load alone.
    // It shows that the records of the first load were dropped before this one began.
    Operator again;
    ASSERT_TRUE(load(file));
    EXPECT_TRUE(again.asked.empty());
}

TEST_F(ProjectManagerTest, ByteFlipsEitherLoadOrFailOnce)
{
    const QByteArray sample = sampleProject();
    // A fixed seed gives the same 200 files on each run, so a failure can be repeated.
    QRandomGenerator random(37);
    int loadedCount = 0;
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = sample;
        const int at = int(random.bounded(bytes.size()));
        // The new byte may equal the old one, and many changes fall in the text of a value, where
        // the document stays well-formed. Such files load; a broken tag does not.
        bytes[at] = char(random.bounded(256));
        Operator op;
        const bool ok = load(write(QStringLiteral("flipped.ov"), bytes));
        ASSERT_FALSE(manager->isLoading());
        // The rule for damaged input: a load succeeds without an error message or fails with
        // exactly one. The bytes are printed on failure because the file is overwritten in the
        // next round.
        EXPECT_EQ(op.count(QStringLiteral("Project loading error")), ok ? 0 : 1) << bytes.toStdString();
        ok ? ++loadedCount : ++refused;
    }
    // Both outcomes have to occur, or the loop would have tested just one side of the rule above.
    EXPECT_GT(loadedCount, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(ProjectManagerTest, AStageThatCannotFinishFailsTheLoadAndTurnsRenderingBackOn)
{
    const QString path = write(QStringLiteral("show.ov"), sampleProject());
    // Short, so that the reader that never answers fails soon instead of holding up the test for
    // the manager's usual time.
    manager->setStageTimeout(300);
    for (Reader mode : {Reader::Refuses, Reader::Throws, Reader::NeverFinishes}) {
        SCOPED_TRACE(int(mode));
        // The third of four stages, so there are stages before it that have already changed the
        // project and one after it, "sources", that must not run.
        blocks.modes = {{"sequences", mode}};
        blocks.loaded.clear();
        clears.clear();
        rendering.clear();
        Operator op;
        int completions = 0;
        QSignalSpy loadedSpy(manager.get(), &ProjectManager::projectLoaded);
        EXPECT_FALSE(load(path, &completions));
        EXPECT_EQ(op.count(QStringLiteral("Project loading error")), 1);
        EXPECT_TRUE(op.asked.front().text.contains(QStringLiteral("\"sequences\""))) << op.asked.front().text.toStdString();
        // The stages after it do not run; what ran is replaced by an empty
        // project with its default content.
        EXPECT_EQ(blocks.loaded, (QStringList{"mappings", "grids", "sequences"}));
        // The first clearing made room for the file. The second, with default content, removes
        // what "mappings" and "grids" had already loaded, so no half of a project stays open.
        EXPECT_EQ(clears, (QList<bool>{false, true}));
        // Rendering was turned off for the load. If the failure path did not turn it on again, the
        // program would stay dark until the next load that succeeds.
        EXPECT_EQ(rendering.last(), true);
        EXPECT_FALSE(manager->isLoading());
        // The path is emptied as well: the project on screen is no longer the one from the file,
        // and a save must not go over it.
        EXPECT_TRUE(manager->currentProjectPath().isEmpty());
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(loadedSpy.count(), 0);
        // A service answering after the failure changes nothing.
        if (blocks.late) {
            // If the manager still took this answer, the load it has given up would go on to
            // "sources" and might announce a project. An answer has to be matched with the load
            // that asked for it.
            blocks.late(true);
            QCoreApplication::processEvents();
            EXPECT_TRUE(blocks.loaded.endsWith(QStringLiteral("sequences")));
            EXPECT_EQ(loadedSpy.count(), 0);
            blocks.late = {};
        }
    }
    // The next load goes ahead.
    blocks.modes.clear();
    // Shows that none of the three failures left the manager marked as loading or tied to the old
    // load.
    EXPECT_TRUE(load(path));
}

// The busy spinner turns from the start of a load to its end, goes before a
// failed load's message (a modal spinner would stand over it), and turns
// while a new project is made.
TEST_F(ProjectManagerTest, TheBusySpinnerTurnsWhileAProjectOpens)
{
    const QString path = write(QStringLiteral("show.ov"), sampleProject());
    blocks.modes = {{"sequences", Reader::NeverFinishes}};
    bool done = false;
    // Not through load(), which waits for the end: the state has to be seen while the third stage
    // is still open.
    manager->loadProject(path, true, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return blocks.loaded.contains(QStringLiteral("sequences")); }));
    EXPECT_EQ(busyShown, QList<bool>{true});
    // Stands for the service's answer. The remaining stages run from here, and just then is the
    // spinner put away.
    blocks.late(true);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(busyShown, (QList<bool>{true, false}));

    busyShown.clear();
    blocks.modes = {{"sequences", Reader::Refuses}};
    // A copy of the recorder taken while the message is being shown. Checking "busyShown" after
    // the load would not tell whether the spinner went before the message or after it.
    QList<bool> busyAtMessage;
    OV2::setDialogChoiceInterceptor([&](const OV2::DialogChoiceParameters&) {
        busyAtMessage = busyShown;
        return false;
    });
    EXPECT_FALSE(load(path));
    // No Operator is in charge here, so the interceptor is removed by hand. It refers to a local
    // of this test and must not stay installed after it.
    OV2::setDialogChoiceInterceptor({});
    EXPECT_EQ(busyAtMessage, (QList<bool>{true, false}));
    EXPECT_EQ(busyShown, (QList<bool>{true, false}));

    // A file refused before anything started shows no spinner.
    busyShown.clear();
    Operator op;
    EXPECT_FALSE(load(dir.filePath(QStringLiteral("absent.ov"))));
    EXPECT_TRUE(busyShown.isEmpty());

    QSignalSpy loaded(manager.get(), &ProjectManager::projectLoaded);
    manager->newProject(false);
    // Checked without turning the event loop, so the spinner has to be shown inside newProject()
    // itself, before the work that follows.
    EXPECT_EQ(busyShown, QList<bool>{true});
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(busyShown, (QList<bool>{true, false}));
}

TEST_F(ProjectManagerTest, ALoadAskedForWhileOneRunsIsIgnored)
{
    const QString first = write(QStringLiteral("first.ov"), sampleProject());
    const QString second = write(QStringLiteral("second.ov"), sampleProject());
    // Keeps the first stage open until a timer fires, so the first load is certainly still running
    // when the second is asked for. Turning the loop then finishes it without help from the test.
    blocks.modes = {{"mappings", Reader::FinishesLater}};
    QSignalSpy loadedSpy(manager.get(), &ProjectManager::projectLoaded);
    int firstDone = 0;
    int secondDone = 0;
    manager->loadProject(first, false, [&] { ++firstDone; });
    ASSERT_TRUE(manager->isLoading());
    OV2::test::MessageCapture messages;
    // The second request is dropped, not queued: it leaves a message in the log, and its
    // completion callback is not called, then or later.
    manager->loadProject(second, false, [&] { ++secondDone; });
    EXPECT_TRUE(messages.contains(QStringLiteral("A project is already being opened")));
    ASSERT_TRUE(spinUntil([&] { return loadedSpy.count() == 1 && !manager->isLoading(); }));
    // Another turn of the loop, to catch a second load or a completion that was merely put off.
    QCoreApplication::processEvents();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 0);
    EXPECT_EQ(manager->currentProjectPath(), QFileInfo(first).absoluteFilePath());
    // Not started with addToRecentProjects.
    EXPECT_TRUE(store().value("recentProjects").toStringList().isEmpty());
}

TEST_F(ProjectManagerTest, LegacyFilesMadeByOpensslLoadLikeThePlainOne)
{
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray iv = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");
    // Kept in the settings as hexadecimal text. SetUp() does not know these two keys, so the end
    // of this test removes them.
    store().setValue(OV2::LegacyCipher::keySetting, QString::fromLatin1(key.toHex()));
    store().setValue(OV2::LegacyCipher::ivSetting, QString::fromLatin1(iv.toHex()));
    // Enciphers with the openssl program, which must be installed where the test runs. The files
    // thus come from an independent implementation and not from the code that deciphers them.
    auto encipher = [&](const QByteArray& plain) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"),
                       QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())});
        EXPECT_TRUE(openssl.waitForStarted(30000));
        openssl.write(plain);
        // Tells openssl that the input has ended. Without it the program would go on waiting for
        // bytes, and the wait below would run out.
        openssl.closeWriteChannel();
        EXPECT_TRUE(openssl.waitForFinished(30000));
        return openssl.readAllStandardOutput();
    };

    // The plain file gives the values to compare with. "read" is emptied afterwards, so values
    // left from this load cannot pass for those of the legacy file.
    ASSERT_TRUE(load(write(QStringLiteral("plain.ov"), sampleProject(QStringLiteral("2.9.4")))));
    const std::map<QString, QString> plainRead = blocks.read;
    blocks.read.clear();
    const QByteArray legacy = encipher(qCompress(sampleProject(QStringLiteral("2.9.4"))));
    ASSERT_FALSE(legacy.isEmpty());
    // A first byte of '<' would make the enciphered file look like XML, and the test would then
    // not reach the legacy path.
    ASSERT_NE(legacy.at(0), '<');
    manager->setModified(false);
    ASSERT_TRUE(load(write(QStringLiteral("legacy.ov"), legacy)));
    EXPECT_EQ(blocks.read, plainRead);
    EXPECT_EQ(manager->version(), OV2::Version(2, 9, 4));

    // A declared size past the cap is refused before anything is allocated.
    QByteArray bomb = qCompress(QByteArray(1000, 'a'));
    // qCompress() puts the plain size in front as four bytes, highest first: 1000 is 00 00 03 e8.
    // With 7f as the first byte the header declares 7f0003e8, about two thousand million bytes,
    // while the data behind it still holds 1000.
    bomb[0] = '\x7f';
    Operator op;
    EXPECT_FALSE(load(write(QStringLiteral("bomb.ov"), encipher(bomb))));
    EXPECT_EQ(op.count(QStringLiteral("Project loading error")), 1);
    EXPECT_TRUE(op.asked.front().text.contains(QStringLiteral("declares"))) << op.asked.front().text.toStdString();
    // Without the deployment's key, a legacy file is refused like any other.
    store().remove(OV2::LegacyCipher::keySetting);
    // The same bytes loaded above, so the missing key is the one thing that differs. "op" is still
    // the one from the oversized file, hence a count of 2 below.
    EXPECT_FALSE(load(write(QStringLiteral("legacy.ov"), legacy)));
    EXPECT_EQ(op.count(QStringLiteral("Project loading error")), 2);
    store().remove(OV2::LegacyCipher::ivSetting);
}

TEST_F(ProjectManagerTest, UnsavedChangesAreAskedForAndCancelChangesNothing)
{
    const QString path = write(QStringLiteral("show.ov"), sampleProject());
    QSignalSpy started(manager.get(), &ProjectManager::projectLoadingStarted);
    QSignalSpy loadedSpy(manager.get(), &ProjectManager::projectLoaded);
    // Set although the first round cancels: if a cancelled question went on to the file dialog all
    // the same, a load would start and show in the checks.
    openAnswer = path;
    modify();
    {
        Operator op;
        op.answer = Operator::Answer::Left; // "Cancel"
        manager->newProject(true);
        manager->openExistingProject();
        manager->openRecentProject(path);
        // Each of the three commands asks once and, when cancelled, ends there, so the second and
        // third find the project still modified and ask again.
        ASSERT_EQ(op.asked.size(), 3u);
        EXPECT_EQ(op.asked[0].title, QStringLiteral("New Project"));
        EXPECT_EQ(op.asked[1].title, QStringLiteral("Open File"));
        EXPECT_EQ(op.asked[2].title, QStringLiteral("Open Recent"));
        EXPECT_EQ(op.asked[0].leftButtonText, QStringLiteral("Cancel"));
        EXPECT_EQ(op.asked[0].middleButtonText, QStringLiteral("Confirm"));
        EXPECT_TRUE(op.asked[0].text.startsWith(QStringLiteral("Some modifications are not saved.")));
        EXPECT_TRUE(op.asked[0].modal);
    }
    // Gives an action that was wrongly queued in spite of "Cancel" the chance to run before the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(openDialogs.isEmpty());
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(clears.isEmpty());
    EXPECT_TRUE(manager->isModified());

    {
        Operator op;
        op.answer = Operator::Answer::Middle; // "Confirm"
        manager->openRecentProject(path);
        ASSERT_TRUE(spinUntil([&] { return loadedSpy.count() == 1; }));
        EXPECT_EQ(op.count(QStringLiteral("Open Recent")), 1);
        // The load has just cleared the mark, and without a new edit newProject() would not ask.
        modify();
        manager->newProject(true);
        ASSERT_TRUE(spinUntil([&] { return loadedSpy.count() == 2; }));
        EXPECT_EQ(op.count(QStringLiteral("New Project")), 1);
    }
    EXPECT_EQ(started.count(), 2);
    // The opened file clears without default content, because it brings its own. The new project
    // clears with it.
    EXPECT_EQ(clears, (QList<bool>{false, true}));
    EXPECT_FALSE(manager->isModified());
    EXPECT_TRUE(manager->currentProjectPath().isEmpty());

    // Nothing to lose: no question.
    Operator op;
    // The project is unmodified after newProject(), so the file dialog is opened within this call.
    manager->openExistingProject();
    EXPECT_TRUE(op.asked.empty());
    ASSERT_EQ(openDialogs.size(), 1);
    EXPECT_EQ(openDialogs.front(), (QStringList{"Open File", "(*.ov)"}));
    ASSERT_TRUE(spinUntil([&] { return loadedSpy.count() == 3; }));
}

TEST_F(ProjectManagerTest, TheTutorialOpensItsTemplateOrANewProjectAfterTheQuestion)
{
    // The folder beside the test's own executable, where openTutorialProject() looks for a
    // template by its name. It is not temporary, so the test has to clean up after itself.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/data/Tutorials");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The process id keeps test programs that run at the same time from writing and removing each
    // other's template.
    const QString name = QStringLiteral("projectmanager-%1.ov").arg(QCoreApplication::applicationPid());
    const QString path = QFileInfo(folder + QLatin1Char('/') + name).absoluteFilePath();
    OV2::test::writeAll(path, sampleProject());
    // Removes the template on leaving the test, also when a fatal assertion returns early.
    struct Removal
    {
        QString path;
        ~Removal() { QFile::remove(path); }
    } removal{path};
    const QString title = QStringLiteral("Get Started with Orvane");

    // Unsaved changes: "Cancel" changes nothing.
    modify();
    {
        Operator op;
        op.answer = Operator::Answer::Left;
        // False means that nothing was opened, for the caller to know that the person held on to
        // the project.
        EXPECT_FALSE(manager->openTutorialProject(name));
        EXPECT_EQ(op.count(title), 1);
        EXPECT_EQ(op.asked.size(), 1u);
        EXPECT_TRUE(manager->isModified());
        EXPECT_TRUE(blocks.loaded.isEmpty());
    }
    // Confirmed: the template loads and stays out of the recent projects.
    {
        Operator op;
        op.answer = Operator::Answer::Middle;
        QSignalSpy loaded(manager.get(), &ProjectManager::projectLoaded);
        EXPECT_TRUE(manager->openTutorialProject(name));
        ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1 && !manager->isLoading(); }));
        EXPECT_EQ(op.count(title), 1);
        EXPECT_EQ(manager->currentProjectPath(), path);
        EXPECT_EQ(blocks.read["mappings"], QStringLiteral("maps of the sample"));
        EXPECT_TRUE(store().value("recentProjects").toStringList().isEmpty());
    }
    // The template's own changes are not asked about; a template that is
    // not installed gives a new project.
    modify();
    {
        Operator op;
        QSignalSpy loaded(manager.get(), &ProjectManager::projectLoaded);
        clears.clear();
        // A missing template still returns true, since a project does open. The clearing with
        // default content and the empty path show that it is a new one and not the earlier
        // template.
        EXPECT_TRUE(manager->openTutorialProject(QStringLiteral("not installed.ov")));
        ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
        EXPECT_TRUE(op.asked.empty());
        EXPECT_EQ(clears, QList<bool>{true});
        EXPECT_TRUE(manager->currentProjectPath().isEmpty());
        EXPECT_FALSE(manager->isModified());
    }
}

TEST_F(ProjectManagerTest, SavingWritesEveryBlockAndReadsBackTheSame)
{
    store().setValue("savedDir", dir.path());
    // Takes the name that would be proposed first, so the dialog has to offer "New Project - 1".
    QDir(dir.path()).mkdir(QStringLiteral("New Project"));
    saveAnswer = dir.filePath(QStringLiteral("Gala"));
    modify();
    QSignalSpy saved(manager.get(), &ProjectManager::projectSaved);
    ASSERT_TRUE(save(&ProjectManager::saveProject));
    // The dialog offered the first free name of the folder.
    ASSERT_EQ(saveDialogs.size(), 1);
    EXPECT_EQ(saveDialogs.front(),
              (QStringList{"Save Project As...", QDir(dir.path()).absolutePath(), "New Project - 1"}));
    const QString folder = dir.filePath(QStringLiteral("Gala"));
    // The chosen name is used twice, as the folder and as the file within it, so the answer "Gala"
    // becomes Gala/Gala.ov.
    const QString file = folder + QStringLiteral("/Gala.ov");
    EXPECT_EQ(manager->currentProjectPath(), file);
    EXPECT_FALSE(manager->isModified());
    EXPECT_EQ(saved.count(), 1);
    // The marker holds the project's name as its whole content, and isInProjectFolder() depends on
    // it matching.
    EXPECT_EQ(OV2::test::readAll(folder + QStringLiteral("/.ovproject")), QByteArray("Gala"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/MediaFiles")).isDir());
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/orvane_project.ico")).size(), 0);
    EXPECT_TRUE(ProjectManager::isInProjectFolder(file));

    // The file: the root, "infos" with this version, then the blocks in
    // the table's order.
    const QByteArray bytes = OV2::test::readAll(file);
    QXmlGet reader;
    ASSERT_TRUE(reader.fromBytes(bytes));
    EXPECT_EQ(reader.tagName(), QStringLiteral("Orvane2-project-file"));
    QStringList order;
    for (const OV2::XmlElement& child : reader.top()->children)
        order.append(child.name);
    // "grids" is written although it is optional and the sample lacks it: optional concerns what a
    // file may leave out, not what a save writes.
    EXPECT_EQ(order, (QStringList{"infos", "mappings", "grids", "sequences", "sources"}));
    ASSERT_TRUE(load(file));
    EXPECT_EQ(manager->version(), OV2::Version::current());
    for (const auto& [element, value] : blocks.values)
        EXPECT_EQ(blocks.read[element], value) << element.toStdString();
    // A second save, now straight into the file, gives the same bytes.
    modify();
    EXPECT_TRUE(save(&ProjectManager::saveProject));
    EXPECT_EQ(saveDialogs.size(), 1);
    // No second dialog, because the file already lies in its project folder. Equal bytes mean that
    // the document depends on the content alone, so nothing that changes between saves, such as a
    // time, may be put in it.
    EXPECT_EQ(OV2::test::readAll(file), bytes);
}

TEST_F(ProjectManagerTest, AFailedSaveIsShownAndTheProjectStaysModified)
{
    saveAnswer = dir.filePath(QStringLiteral("Gala"));
    // The writers throw while the document is being made, before the file is written. The text of
    // the exception has to reach the message, and a file must not appear.
    blocks.throwOnWrite = true;
    modify();
    QSignalSpy saved(manager.get(), &ProjectManager::projectSaved);
    Operator op;
    EXPECT_FALSE(save(&ProjectManager::saveProject));
    ASSERT_EQ(op.count(QStringLiteral("Project saving error")), 1);
    EXPECT_TRUE(op.asked.front().text.contains(QStringLiteral("disk of the test is full")));
    EXPECT_TRUE(manager->isModified());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Gala/Gala.ov"))));

    // A folder that cannot be made is shown too.
    blocks.throwOnWrite = false;
    // The kernel lets nobody make folders under /proc, so this fails even when the tests run as
    // the superuser, for whom ordinary permissions would not be an obstacle.
    saveAnswer = QStringLiteral("/proc/orvane-test/Gala");
    EXPECT_FALSE(save(&ProjectManager::saveProjectAs));
    EXPECT_EQ(op.count(QStringLiteral("Project saving error")), 2);
    EXPECT_TRUE(manager->isModified());
}

// The file is written on the writer thread: the mark clears only for the
// edits the written document holds, a failure changes nothing, and what
// comes next (a question about unsaved changes, a load of the file, a new
// project) comes after the outcome.
TEST_F(ProjectManagerTest, ASaveOnItsWayClearsTheMarkOnlyForTheEditsItHolds)
{
    // With the marker in place the file counts as being in its project folder, so it can be saved
    // where it is without a question.
    ASSERT_TRUE(ProjectManager::createProjectFolder(dir.filePath(QStringLiteral("Gala")), QStringLiteral("Gala")));
    const QString file = write(QStringLiteral("Gala/Gala.ov"), sampleProject());
    ASSERT_TRUE(load(file));
    QSignalSpy saved(manager.get(), &ProjectManager::projectSaved);
    std::vector<std::pair<bool, QString>> told;
    auto tell = [&told](bool ok, const QString& error) { told.emplace_back(ok, error); };

    // An edit made after the document was taken is not in the file: the
    // project stays modified.
    blocks.values["sequences"] = QStringLiteral("first edit");
    modify();
    // The document is made inside this call and just the writing is left to the other thread. That
    // is why the value changed two lines further down is not in the file.
    manager->writeProjectFileLater(file, tell);
    EXPECT_TRUE(manager->isWriting());
    blocks.values["sequences"] = QStringLiteral("second edit");
    // Not modify(): the mark is still set from the first edit, so waiting for it would prove
    // nothing. What counts is that this edit comes after the document was taken.
    manager->markModified();
    ASSERT_TRUE(spinUntil([&] { return told.size() == 1; }));
    EXPECT_TRUE(told[0].first) << told[0].second.toStdString();
    EXPECT_FALSE(manager->isWriting());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(OV2::test::readAll(file).contains("first edit"));
    // The mark is set on a later turn of the loop, so the queued one has to be through before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->isModified());

    // A write that fails leaves the project modified, its file and its
    // path as they were, and tells why.
    const QByteArray before = OV2::test::readAll(file);
    write(QStringLiteral("plain"), "not a folder");
    // The parent of this path is a regular file, so the write cannot succeed. The failed target
    // must not become the current path either, or the next save would go there.
    manager->writeProjectFileLater(dir.filePath(QStringLiteral("plain/Gala.ov")), tell);
    ASSERT_TRUE(spinUntil([&] { return told.size() == 2; }));
    EXPECT_FALSE(told[1].first);
    EXPECT_FALSE(told[1].second.isEmpty());
    EXPECT_TRUE(manager->isModified());
    EXPECT_EQ(manager->currentProjectPath(), file);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(OV2::test::readAll(file), before);

    // The question about unsaved changes waits for the save on its way,
    // which leaves nothing to lose: nothing is asked.
    Operator op;
    manager->writeProjectFileLater(file, tell);
    // Does not return until the write is done and told: "told" has its third entry on the next
    // line although the test did not turn the loop. Asking sooner would warn about changes that
    // are about to be saved.
    EXPECT_TRUE(manager->confirmUnsavedModifications(QStringLiteral("Open File")));
    EXPECT_EQ(told.size(), 3u);
    EXPECT_TRUE(op.asked.empty());
    EXPECT_FALSE(manager->isModified());

    // A load of the file being written reads the new file, told first.
    blocks.values["sequences"] = QStringLiteral("third edit");
    modify();
    QStringList order;
    manager->writeProjectFileLater(file, [&](bool ok, const QString&) {
        order << (ok ? QStringLiteral("written") : QStringLiteral("failed"));
    });
    const QMetaObject::Connection started = QObject::connect(manager.get(), &ProjectManager::projectLoadingStarted,
                                                             [&order] { order << QStringLiteral("load"); });
    // Asked for while the write may still be running. Without the wait the load could read the
    // file from before the third edit, or be followed by an outcome that belongs to the earlier
    // project.
    ASSERT_TRUE(load(file));
    // The slot refers to the local "order", and the manager lives on until the fixture is torn
    // down, so the connection has to go first.
    QObject::disconnect(started);
    EXPECT_EQ(order, (QStringList{"written", "load"}));
    EXPECT_EQ(blocks.read["sequences"], QStringLiteral("third edit"));
    EXPECT_FALSE(manager->isModified());
}

TEST_F(ProjectManagerTest, MoveAndSaveMakesAProjectFolderBesideTheFile)
{
    const QString loose = write(QStringLiteral("Tour.ov"), sampleProject());
    QDir(dir.path()).mkdir(QStringLiteral("Tour"));
    // Points at the file that is about to move. The setting has to follow it, or the program would
    // look for its startup project at a path that is gone.
    store().setValue("startupProjectPath", loose);
    ASSERT_TRUE(load(loose));
    ASSERT_FALSE(ProjectManager::isInProjectFolder(loose));
    // The move is offered as part of saving a file that lies outside a project folder, so the
    // question below is about the folder and not about unsaved changes.
    modify();
    Operator op;
    op.answer = Operator::Answer::Middle;
    EXPECT_TRUE(save(&ProjectManager::saveProject));
    ASSERT_EQ(op.count(QStringLiteral("Save Project")), 1);
    EXPECT_EQ(op.asked.front().middleButtonText, QStringLiteral("Move && Save"));
    // "Tour" is taken: "Tour - 1".
    const QString moved = dir.filePath(QStringLiteral("Tour - 1/Tour.ov"));
    EXPECT_EQ(manager->currentProjectPath(), moved);
    EXPECT_FALSE(QFileInfo::exists(loose));
    // The folder is "Tour - 1" and the project "Tour", so a project folder need not have the
    // project's name. The marker inside it is what has to agree, as the renamed one below shows.
    EXPECT_TRUE(ProjectManager::isInProjectFolder(moved));
    EXPECT_EQ(store().value("startupProjectPath").toString(), moved);
    EXPECT_FALSE(manager->isModified());

    // A marker that names another project leaves the file outside.
    OV2::test::writeAll(dir.filePath(QStringLiteral("Tour - 1/.ovproject")), "Renamed");
    EXPECT_FALSE(ProjectManager::isInProjectFolder(moved));
    // Closing the question moves nothing and saves nothing.
    Operator closing;
    EXPECT_FALSE(save(&ProjectManager::saveProject));
    EXPECT_EQ(manager->currentProjectPath(), moved);
}

TEST_F(ProjectManagerTest, SaveAsNeverNestsProjectFolders)
{
    // The marker is what makes "Gala" a project folder; a plain folder of that name would not test
    // the first two cases.
    ASSERT_TRUE(ProjectManager::createProjectFolder(dir.filePath(QStringLiteral("Gala")), QStringLiteral("Gala")));
    struct Case
    {
        QString selection;
        QString folder;
        QString name;
    };
    OV2::test::writeAll(dir.filePath(QStringLiteral("Gala/Gala.ov")), sampleProject());
    OV2::test::writeAll(dir.filePath(QStringLiteral("loose.ov")), sampleProject());
    // A new name chosen inside a project folder moves up beside it: Gala/Encore gives the folder
    // Encore next to Gala. Choosing the project's own file keeps its folder. A loose file and an
    // unused name both get a folder named after them, with the ending ".ov" dropped.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("Gala/Encore")), dir.filePath(QStringLiteral("Encore")), "Encore"},
        {dir.filePath(QStringLiteral("Gala/Gala.ov")), dir.filePath(QStringLiteral("Gala")), "Gala"},
        {dir.filePath(QStringLiteral("loose.ov")), dir.filePath(QStringLiteral("loose")), "loose"},
        {dir.filePath(QStringLiteral("Fresh")), dir.filePath(QStringLiteral("Fresh")), "Fresh"},
    };
    for (const Case& c : cases) {
        QString folder;
        QString name;
        ProjectManager::resolveSaveAsSelection(c.selection, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.selection.toStdString();
        EXPECT_EQ(name, c.name) << c.selection.toStdString();
    }
}

TEST(UniqueNameInList, TakesTheFirstFreeSuffixOfTheStem)
{
    const QStringList names = {"New Project", "New Project - 1", "Other"};
    // The plain name and " - 1" are both taken, so the count goes on to 2.
    EXPECT_EQ(OV2::uniqueNameInList(names, "New Project", " - %1"), QStringLiteral("New Project - 2"));
    // A suffix the name already has is taken off before counting, which gives "New Project - 2"
    // and not "New Project - 1 - 1".
    EXPECT_EQ(OV2::uniqueNameInList(names, "New Project - 1", " - %1"), QStringLiteral("New Project - 2"));
    EXPECT_EQ(OV2::uniqueNameInList(names, "Fresh", " - %1"), QStringLiteral("Fresh"));
    // Names that differ in case alone do not clash, so the name comes back unchanged.
    EXPECT_EQ(OV2::uniqueNameInList({"new project"}, "New Project", " - %1"), QStringLiteral("New Project"));
    EXPECT_EQ(OV2::uniqueNameInList({"A (1)", "A"}, "A", " (%1)"), QStringLiteral("A (2)"));
}

// The child of the next test: saves the project again and again until it is
// killed, each time with other content.
TEST_F(ProjectManagerTest, SaveLoopOfTheKilledChild)
{
    // Set by the parent test for its child process. In an ordinary run it is empty, and the
    // endless loop below must not be entered.
    const QByteArray target = qgetenv("ORVANE_TEST_SAVE_LOOP");
    if (target.isEmpty())
        GTEST_SKIP() << "the child of KillingASaveLeavesTheOldFileWhole";
    const QString path = QString::fromLocal8Bit(target);
    for (int round = 0;; ++round) {
        // The length runs through 200000 to 206000 and the letter from a to z, so neighbouring
        // saves differ in both. A file mixed from two saves could then not pass for a whole one,
        // and its size gives the kill some time to land inside a write.
        blocks.values["sources"] = QString(200000 + round % 7 * 1000, QLatin1Char('a' + round % 26));
        ASSERT_TRUE(manager->writeProjectFile(path));
        // Told after the first save has ended, not before it, so the parent finds a complete
        // project file however early in the next save it kills.
        if (round == 0)
            OV2::test::writeAll(path + QStringLiteral(".ready"), "1");
    }
}

TEST_F(ProjectManagerTest, KillingASaveLeavesTheOldFileWhole)
{
    const QString path = dir.filePath(QStringLiteral("Gala.ov"));
    // Fixed, so the chosen delays repeat. Where in a save the kill lands still depends on the
    // machine, which is why there are twelve runs.
    QRandomGenerator random(8);
    for (int run = 0; run < 12; ++run) {
        // The mark of the run before would end the wait at once, and the child could be killed
        // before it had begun to save.
        QFile::remove(path + QStringLiteral(".ready"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANE_TEST_SAVE_LOOP"), path);
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        // Starts this same test program again, limited to the one test with the save loop.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ProjectManagerTest.SaveLoopOfTheKilledChild")});
        ASSERT_TRUE(child.waitForStarted(30000));
        ASSERT_TRUE(OV2::test::waitFor([&] { return QFileInfo::exists(path + QStringLiteral(".ready")); }, 60000));
        // Somewhere inside one of the next saves.
        QThread::usleep(1000 + random.bounded(40000));
        ::kill(pid_t(child.processId()), SIGKILL);
        // The child has to be gone before the file is opened; until then it could still be
        // replacing it. The random delay before the kill is between 1 and 41 milliseconds.
        ASSERT_TRUE(child.waitForFinished(30000));
        // Shows that the child was ended by the signal. A child that skipped its test or failed an
        // assertion would exit normally, and the run would have tested nothing.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        // Whole: it parses and holds every block.
        QString error;
        // Opens and checks the file without loading it, so the manager's own project is left alone
        // in all twelve runs.
        const std::shared_ptr<QXmlGet> reader = manager->openProjectFile(path, &error);
        ASSERT_TRUE(reader) << run << ": " << error.toStdString();
        EXPECT_TRUE(reader->find(QStringLiteral("sources"))) << run;
    }
    // No temporary file is left beside it but those of the killed saves,
    // which never replace the project file.
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(ProjectManagerTest, UnsavedChangesOutliveTheRunInARecoveryCopyThatASaveRemoves)
{
    const QString root = dir.filePath(QStringLiteral("Recovery"));
    // The manager's own bytes, so the file holds the four blocks with the values they have now,
    // and the later edits are what sets the copy apart from it.
    const QString file = write(QStringLiteral("Gala/Gala.ov"), manager->projectFileBytes());
    ASSERT_TRUE(ProjectManager::createProjectFolder(dir.filePath(QStringLiteral("Gala")), QStringLiteral("Gala")));
    ASSERT_TRUE(load(file));
    const QByteArray original = OV2::test::readAll(file);
    manager->enableRecoveryCopy(root);
    OV2::RecoveryCopy* copy = manager->recoveryCopy();
    // A short delay between an edit and its copy, so the test does not have to wait for the usual
    // one.
    copy->setDelay(20);

    // An edit reaches the copy by itself; the operator's file stays as it was.
    blocks.values["sequences"] = QStringLiteral("edited once");
    modify();
    ASSERT_TRUE(spinUntil([&] { return OV2::test::readAll(copy->projectFile()).contains("edited once"); }));
    EXPECT_EQ(OV2::test::readAll(file), original);
    // A running run's copy is not one left behind.
    EXPECT_TRUE(OV2::RecoveryCopy::findLeftBehind(root).empty());

    // The run ends without a save: the latest change is kept.
    blocks.values["sequences"] = QStringLiteral("edited twice");
    modify();
    // Brings the copy up to date at once, without the delay after an edit. The manager is
    // destroyed on the next line, and the delayed copy of "edited twice" might not have been made
    // by then.
    ASSERT_TRUE(manager->keepUnsavedChanges());
    manager.reset();
    std::vector<OV2::RecoveryCopy::LeftBehind> found = OV2::RecoveryCopy::findLeftBehind(root);
    ASSERT_EQ(found.size(), 1u);
    // The copy remembers which file it belongs to. Recovering relies on it to give the project its
    // own path back and not that of the copy.
    EXPECT_EQ(found[0].originalPath, file);
    EXPECT_EQ(OV2::test::readAll(file), original);

    // The next run offers it; "Recover" opens it as the project it came
    // from, with its changes unsaved, and the earlier copy gives way to
    // this run's own.
    SetUp();
    manager->enableRecoveryCopy(root);
    // Taken before the offer: this run's copy has a file of its own, apart from the folder found
    // above, and the two have to be told apart after the recovery.
    const QString ownCopy = manager->recoveryCopy()->projectFile();
    Operator person;
    person.answer = Operator::Answer::Middle;
    QSignalSpy loaded(manager.get(), &ProjectManager::projectLoaded);
    EXPECT_TRUE(manager->offerRecoveryLeftBehind());
    ASSERT_EQ(person.count(QStringLiteral("Recover Unsaved Changes")), 1);
    EXPECT_TRUE(person.asked[0].text.contains(QDir::toNativeSeparators(file)));
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(blocks.read["sequences"], QStringLiteral("edited twice"));
    EXPECT_EQ(manager->currentProjectPath(), file);
    // The recovered changes are still missing from the person's file, so the project must count as
    // modified, or closing it would lose them without a question.
    EXPECT_TRUE(manager->isModified());
    // The copy is written on another thread. Its content may be checked after this wait, not
    // before.
    manager->recoveryCopy()->waitForWriter();
    EXPECT_TRUE(OV2::test::readAll(ownCopy).contains("edited twice"));
    // The old copy may go because the new one already holds "edited twice": the changes are on
    // disk in one of the two throughout.
    EXPECT_FALSE(QFileInfo::exists(found[0].folder));
    EXPECT_TRUE(OV2::RecoveryCopy::findLeftBehind(root).empty());

    // A save writes the operator's file and removes the copy.
    ASSERT_TRUE(save(&ProjectManager::saveProject));
    EXPECT_TRUE(OV2::test::readAll(file).contains("edited twice"));
    manager->recoveryCopy()->waitForWriter();
    EXPECT_FALSE(QFileInfo::exists(ownCopy));
    // A clean end leaves nothing to offer.
    manager.reset();
    EXPECT_TRUE(OV2::RecoveryCopy::findLeftBehind(root).empty());
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ProjectManagerTest, ADiscardedRecoveryCopyIsGoneAndAnUnansweredOneIsOfferedAgain)
{
    const QString root = dir.filePath(QStringLiteral("Recovery"));
    manager->enableRecoveryCopy(root);
    // The project has no file yet, so the copy has no original path, and the question says "never
    // saved" where it would otherwise name the file.
    modify();
    ASSERT_TRUE(manager->keepUnsavedChanges());
    manager.reset();

    // The order matters: Close decides nothing and leaves the copy for the second round, where
    // Left discards it. The other way round, the second round would have nothing to offer.
    for (const Operator::Answer answer : {Operator::Answer::Close, Operator::Answer::Left}) {
        SetUp();
        manager->enableRecoveryCopy(root);
        Operator person;
        person.answer = answer;
        // True means that there was something to offer, whatever the answer, since both rounds
        // expect it. After the discard the same call returns false and asks nothing.
        EXPECT_TRUE(manager->offerRecoveryLeftBehind());
        ASSERT_EQ(person.asked.size(), 1u);
        EXPECT_TRUE(person.asked[0].text.contains(QStringLiteral("never saved")));
        EXPECT_FALSE(manager->isLoading());
        // Ends the run before the folder is searched, so the search cannot be affected by a copy
        // that is still in use.
        manager.reset();
        EXPECT_EQ(OV2::RecoveryCopy::findLeftBehind(root).size(), answer == Operator::Answer::Close ? 1u : 0u);
    }
    SetUp();
    manager->enableRecoveryCopy(root);
    Operator person;
    EXPECT_FALSE(manager->offerRecoveryLeftBehind());
    EXPECT_TRUE(person.asked.empty());
}

} // namespace test_projectmanager
