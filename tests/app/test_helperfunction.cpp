// Session end-state and support helpers: status texts, the log thrown away
// after a crash while it was read, the start-up dialogs, the user folders and
// factory presets, the event-loop wait, link opening, file removal and the
// widget-placement rule.
#include "app/presets/presetsfolders.h"
#include "support/urlrecorder.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/crashreporter.h"
#include "app/logfile.h"
#include "app/settings.h"
#include "support/testsupport.h"
#include "support_dialogs.h"
#include "support_mainwindowfixture.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <ctime>
#include <unistd.h>

using OV2::test::readAll;
using OV2::test::writeAll;

namespace {

// The program's store, as the main window tests reach it.
using OV2::test::store;

// Records every dialog request instead of showing it.
using OV2::test::DialogRecorder;

// Each row is one start: a stored end state, the status text it gives, and the dialog that
// follows, if there is one. The state and the dialog are separate steps, joined by what
// checkLastSession remembers.
TEST(LastSession, StatusTextsAndDialogs)
{
    const QString crashTitle = QStringLiteral("Orvane has closed unexpectedly");
    const struct {
        // An invalid QVariant stands for a missing key. Text that is not a number converts to 0,
        // so it ends up as a first session as well.
        QVariant stored;
        // Only silences the dialog: with a stored 2 and this off, the status still reports the
        // crash.
        bool showStartupWarning;
        const char* status;
        QString dialogTitle; // empty: no dialog
    } cases[] = {
        {QVariant(), true, "First Orvane session", QStringLiteral("Welcome to Orvane!")},
        {QStringLiteral("not a number"), true, "First Orvane session", QStringLiteral("Welcome to Orvane!")},
        {1, true, "Last session ended properly :)", {}},
        {2, true, "Last session crashed :/", crashTitle},
        {2, false, "Last session crashed :/", {}},
        {3, true, "Last session init crashed !", {}},
        {7, true, "Unknown session info", {}},
    };
    OV2::test::SessionDialogsShown sessionDialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh recorder for each row keeps the request counts from adding up.
        DialogRecorder dialogs;
        if (c.stored.isValid())
            store().setValue("lastSessionInfo", c.stored);
        else
            store().remove("lastSessionInfo");
        store().setValue("showStartupWarning", c.showStartupWarning);

        EXPECT_EQ(OV2::checkLastSession(), QString::fromUtf8(c.status));
        // The check replaces the state it has read with 3. A program that dies before
        // setLastSessionRunning writes 2 is then reported by the next start as an init crash.
        EXPECT_EQ(store().value("lastSessionInfo").toInt(), 3);
        // Nothing holds the start-up: the dialog waits until it is asked for, once.
        EXPECT_TRUE(dialogs.requests.empty());
        OV2::showLastSessionDialog();
        // The second call must add nothing, because the first one has used up the pending dialog.
        // The count of one below depends on this.
        OV2::showLastSessionDialog();
        if (c.dialogTitle.isEmpty()) {
            EXPECT_TRUE(dialogs.requests.empty());
        } else {
            // Guards the indexing that follows: a missing request ends the test instead of reading
            // past the vector.
            ASSERT_EQ(dialogs.requests.size(), 1u);
            EXPECT_EQ(dialogs.requests[0].title, c.dialogTitle);
            EXPECT_TRUE(dialogs.requests[0].modal);
        }
    }
    // The store is shared with the other tests, so the key is not left behind.
    store().remove("showStartupWarning");
}

TEST(LastSession, AnInstalledCrashDialogIsShownInsteadOfTheReportPrompt)
{
    OV2::test::SessionDialogsShown sessionDialogs;
    int shown = 0;
    // The callback holds a reference to a local counter, so it has to be uninstalled before the
    // test returns.
    OV2::setLastSessionCrashDialog([&shown] { ++shown; });
    DialogRecorder dialogs;
    store().setValue("showStartupWarning", true);
    store().setValue("lastSessionInfo", 2);
    EXPECT_EQ(OV2::checkLastSession(), "Last session crashed :/");
    OV2::showLastSessionDialog();
    OV2::showLastSessionDialog();
    // One call although the dialog was asked for twice: the installed dialog obeys the same
    // once-only rule as the prompt.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dialogs.requests.empty());

    // Removed, the crash report prompt comes back.
    OV2::setLastSessionCrashDialog({});
    // The crash state must be stored again, because the earlier check has overwritten it with 3.
    store().setValue("lastSessionInfo", 2);
    OV2::checkLastSession();
    OV2::showLastSessionDialog();
    // The counter stays at 1, which shows that the removed callback is no longer used.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, QStringLiteral("Orvane has closed unexpectedly"));
    store().remove("showStartupWarning");
}

// The welcome and the crash report prompt go to the presenter the start-up
// installs, and to nothing without one (a log line instead).
TEST(LastSession, TheSessionsDialogsGoToTheInstalledPresenter)
{
    store().setValue("showStartupWarning", true);
    const struct {
        int stored;
        QString title;
    } cases[] = {
        {0, QStringLiteral("Welcome to Orvane!")},
        {2, QStringLiteral("Orvane has closed unexpectedly")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        DialogRecorder dialogs;
        OV2::test::MessageCapture messages;
        // A stored 0 acts like a missing key and leads to the welcome, and 2 leads to the crash
        // prompt.
        store().setValue("lastSessionInfo", c.stored);
        OV2::checkLastSession();
        OV2::showLastSessionDialog();
        EXPECT_TRUE(dialogs.requests.empty()) << "nothing installed: nothing shown";
        // The title in the log line tells which dialog was dropped.
        EXPECT_TRUE(messages.contains(QStringLiteral("Session dialog not shown (nothing presents it): ") + c.title));

        std::vector<QString> presented;
        // The presenter refers to a local vector and is therefore removed again right after the
        // call, before that vector goes out of scope.
        OV2::setSessionDialogPresenter([&](const OV2::DialogChoiceParameters& p) { presented.push_back(p.title); });
        // The first half has used up the pending dialog and left 3 in the store, so the state is
        // set up anew.
        store().setValue("lastSessionInfo", c.stored);
        OV2::checkLastSession();
        OV2::showLastSessionDialog();
        OV2::setSessionDialogPresenter({});
        EXPECT_EQ(presented, std::vector<QString>{c.title});
        EXPECT_TRUE(dialogs.requests.empty()) << "the installed presenter alone shows it";
    }
    store().remove("showStartupWarning");
}

// A stored 4 is what setLastSessionOpeningLog writes. Finding it at start-up means that the
// previous session ended while it was reading the log, so the file is discarded to keep the same
// crash from repeating.
TEST(LastSession, CrashWhileOpeningTheLogErasesIt)
{
    writeAll(OV2::logFilePath(), "log whose reading crashed\n");
    store().setValue("lastSessionInfo", 4);
    EXPECT_EQ(OV2::checkLastSession(), "Last session logs retrieval crashed ! Log file was erased !");
    EXPECT_FALSE(QFile::exists(OV2::logFilePath()));

    // The successful removal has been checked by now. Only the failing one is left out, although
    // the test is then reported as skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores the folder permission that makes the removal fail";
    writeAll(OV2::logFilePath(), "stuck\n");
    // Deleting a file needs write permission on its folder, not on the file. Read and execute
    // remain, so the log can still be found but not removed.
    QFile::setPermissions(OV2::logFolderPath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    store().setValue("lastSessionInfo", 4);
    EXPECT_EQ(OV2::checkLastSession(), "Last session logs retrieval crashed ! Log file was NOT erased !");
    // Write access must come back, or later tests could not create or remove a log in this folder.
    QFile::setPermissions(OV2::logFolderPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Follows the stored state through a session: 4 while the log is being opened, 2 while running, 1
// after a proper end. Only the last step runs the clean-end action, and the client is released
// only if that action does it.
TEST(LastSession, SettersStoreValuesAndCleanEndReleasesCrashClient)
{
    // With the release the start-up installs, and without any.
    const struct { bool installed; bool released; } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        // A null action must be accepted: the end state is still stored, and the client stays.
        OV2::setCleanSessionEndAction(c.installed ? std::function<void()>(&OV2::stopCrashReporter) : nullptr);
        OV2::setLastSessionOpeningLog();
        EXPECT_EQ(store().value("lastSessionInfo").toInt(), 4);
        OV2::setLastSessionRunning();
        EXPECT_EQ(store().value("lastSessionInfo").toInt(), 2);
        // Created anew in each row, because the first row's action destroys it.
        OV2::crashReportClient = std::make_unique<OV2::CrashReportClient>();
        OV2::setLastSessionEndedProperly();
        EXPECT_EQ(store().value("lastSessionInfo").toInt(), 1);
        EXPECT_EQ(OV2::crashReportClient == nullptr, c.released);
    }
    // The row without an action leaves its client alive, so it is destroyed here before the next
    // test.
    OV2::crashReportClient.reset();
    OV2::setCleanSessionEndAction({});
}

TEST(StartupDialogs, WelcomeAndCrashTexts)
{
    const OV2::DialogChoiceParameters welcome = OV2::welcomeDialogParameters();
    EXPECT_EQ(welcome.title, "Welcome to Orvane!");
    EXPECT_EQ(welcome.middleButtonText, "Got it!");
    // With both side texts empty, the middle button is the only one that has a label.
    EXPECT_TRUE(welcome.leftButtonText.isEmpty() && welcome.rightButtonText.isEmpty());
    EXPECT_EQ(welcome.width, 422);
    EXPECT_TRUE(welcome.modal);
    EXPECT_FALSE(welcome.enableLinks);
    EXPECT_TRUE(welcome.text.startsWith("To make sure that you get the best performance out of Orvane, please "
                                        "make sure that your computer meets the <a href=\""
                                        + OV2::systemRequirementsUrl() + "\">"));
    // The fragments start after the link's opening tag, so the styling between the address and the
    // visible text is not pinned down here.
    EXPECT_TRUE(welcome.text.contains(">minimum requirements</span></a> and that your OS and graphics card "
                                      "drivers are up to date.<br /><br />If you have any question, you can "
                                      "contact the support <a href=\"" + OV2::supportRequestUrl() + "\">"));
    EXPECT_TRUE(welcome.text.endsWith(">here</span></a>."));
    // One colour per link: minimum requirements and support make two. The crash text adds the log
    // folder and has three.
    EXPECT_EQ(welcome.text.count("#ffb11b"), 2);

    const OV2::DialogChoiceParameters crash = OV2::crashReportPromptParameters();
    EXPECT_EQ(crash.title, "Orvane has closed unexpectedly");
    EXPECT_EQ(crash.middleButtonText, "Ok");
    EXPECT_EQ(crash.width, 422);
    EXPECT_TRUE(crash.modal);
    EXPECT_TRUE(crash.text.startsWith("We've noticed that a crash occurred during your last Orvane session. We "
                                      "apologize for the inconvenience.<br /><br />Please make sure that your "
                                      "computer meets the <a href=\"" + OV2::systemRequirementsUrl() + "\">"));
    // The link target is not an address but a keyword, which openLink translates into the log
    // folder.
    EXPECT_TRUE(crash.text.contains(">minimum requirements</span></a> and that your OS and graphics card drivers "
                                    "are up to date.<br /><br />If you still have issues, please send your "
                                    "<a href=\"orvaneLogFolder\">"));
    EXPECT_TRUE(crash.text.contains(">Log folder</span></a>  to the <a href=\"" + OV2::supportRequestUrl() + "\">"));
    EXPECT_TRUE(crash.text.endsWith(">support</span></a>."));
    EXPECT_EQ(crash.text.count("#ffb11b"), 3);
}

// Fixes what a caller gets without setting anything more. The welcome dialog departs from these
// values with its width of 422, being modal and having links disabled.
TEST(DialogChoiceParameters, Defaults)
{
    const OV2::DialogChoiceParameters p("T", "X", true);
    EXPECT_EQ(p.title, "T");
    EXPECT_EQ(p.text, "X");
    EXPECT_EQ(p.middleButtonText, "Ok");
    EXPECT_TRUE(p.leftButtonText.isEmpty() && p.rightButtonText.isEmpty());
    EXPECT_FALSE(p.useDontShowAgain);
    EXPECT_EQ(p.dontShowAgainText, "Don't show this again");
    EXPECT_EQ(p.width, 322);
    EXPECT_FALSE(p.modal);
    EXPECT_TRUE(p.enableLinks);
    // No callback is set at first, whichever button or cancel it belongs to.
    EXPECT_FALSE(p.onLeft || p.onMiddle || p.onRight || p.onCancel);
}

// Gives each test an absent documents folder and an empty temporary folder that plays the part of
// the shipped presets. The temporary folder is deleted together with the fixture.
class UserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deletes the whole documents folder below QDir::homePath(), with all it contains. The
        // tests must therefore run with a home folder of their own.
        QDir(OV2::documentsFolderPath()).removeRecursively();
        // A fatal failure in SetUp keeps the test body from running without a usable factory
        // folder.
        ASSERT_TRUE(m_factory.isValid());
    }
    // Only builds the path. The file or folder need not exist yet.
    QString factory(const QString& relative) const { return m_factory.filePath(relative); }
    QTemporaryDir m_factory;
};

TEST_F(UserFolders, CreatesFoldersAndCopiesFactoryPresetsOnce)
{
    // The marker occurs twice, in the opening and in the closing tag, which is why two
    // replacements are expected in the copy.
    const QByteArray preset = "<?xml version=\"1.0\"?>\n<!DOCTYPE SMData>\n<Orvane2-colorEffectPresetFile"
                              "_xmlTagNameBuiltInSeparator_>\n</Orvane2-colorEffectPresetFile"
                              "_xmlTagNameBuiltInSeparator_>\n";
    writeAll(factory("EffectPresets/ColorPresets/Warm"), preset);
    // The hidden file here and the hidden folder below must not reach the user's library.
    writeAll(factory("EffectPresets/ColorPresets/.gitkeep"), "");
    writeAll(factory("ShaderPresets/Mine"), "factory version");
    writeAll(factory("Extra/Deep/Nested"), preset);
    writeAll(factory(".git/config"), "hidden");
    const QString library = OV2::userPresetsLibraryPath();
    // Written before the first preparation, so the copy meets a user file of the same name and has
    // to leave it alone.
    writeAll(library + "ShaderPresets/Mine", "user version");

    // As the start-up prepares them: the documents folders, then the library.
    OV2::prepareUserFolders();
    OV2::preparePresetsLibrary(m_factory.path());

    const QString docs = OV2::documentsFolderPath();
    EXPECT_EQ(docs, QDir::homePath() + "/Documents/Orvane/");
    for (const char* folder : {"Log", "ShadersLibrary", "PresetsLibrary", "Export"}) {
        EXPECT_TRUE(QDir(docs + folder).exists()) << folder;
    }
    // Every preset kind gets its folder, including those for which the factory has no files.
    for (int kind = 0; kind < OV2::presetKindCount; ++kind) {
        EXPECT_TRUE(QDir(OV2::userPresetKindFolderPath(kind)).exists()) << kind;
    }

    const QByteArray copied = readAll(library + "EffectPresets/ColorPresets/Warm");
    EXPECT_EQ(copied.count("_xmlTagNameBuiltInSeparator_builtIn>"), 2);
    // A folder that belongs to no preset kind is copied at any depth too, and its file is marked
    // in the same way. Both copies come from the same bytes, so they must be equal.
    EXPECT_EQ(readAll(library + "Extra/Deep/Nested"), copied);
    EXPECT_FALSE(QFile::exists(library + "EffectPresets/ColorPresets/.gitkeep"));
    EXPECT_FALSE(QFileInfo::exists(library + ".git"));
    EXPECT_EQ(readAll(library + "ShaderPresets/Mine"), "user version");

    // A second start leaves files the user has changed alone.
    writeAll(library + "EffectPresets/ColorPresets/Warm", "edited");
    OV2::prepareUserFolders();
    OV2::preparePresetsLibrary(m_factory.path());
    EXPECT_EQ(readAll(library + "EffectPresets/ColorPresets/Warm"), "edited");
}

TEST_F(UserFolders, EmptyMidiControlsFolderIsRemovedOnly)
{
    const QString midi = OV2::documentsFolderPath() + "MidiControls/";
    // The two columns always agree: the folder stays exactly when it holds something.
    const struct { bool withFile; bool remains; } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        // Removes what the previous row left, so that each row starts with an empty folder.
        QDir(midi).removeRecursively();
        QDir().mkpath(midi);
        if (c.withFile)
            writeAll(midi + "device.xml", "x");
        OV2::prepareUserFolders();
        EXPECT_EQ(QDir(midi).exists(), c.remains);
    }
}

TEST_F(UserFolders, ShippedFactoryPresetsAreCopiedAsBuiltIn)
{
    // The macro has to be a string literal, since the compiler joins it with the path that
    // follows.
    const QString shipped = QStringLiteral(ORVANE_SOURCE_DIR "/data/PresetsLibrary/");
    OV2::preparePresetsLibrary(shipped);
    int presets = 0;
    // Hidden entries are not listed without QDir::Hidden, so the loop expects copies of visible
    // files only.
    QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The path below the factory folder is kept in the library, so it serves to find the copy.
        const QString relative = QDir(shipped).relativeFilePath(it.next());
        const QByteArray copy = readAll(OV2::userPresetsLibraryPath() + relative);
        ASSERT_FALSE(copy.isEmpty()) << relative.toStdString();
        // Each shipped preset must carry the marker exactly twice. A new file without it fails
        // here under its own name.
        EXPECT_EQ(copy.count("_xmlTagNameBuiltInSeparator_builtIn>"), 2) << relative.toStdString();
        ++presets;
    }
    // A missing or empty source folder would skip the loop and let the test pass without checking
    // a file.
    EXPECT_GE(presets, 2);
}

TEST_F(UserFolders, CopyOverwritesOnlyWhenAsked)
{
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        // A new destination for each pass, so the "old" file of the second pass is not the result
        // of the first.
        QTemporaryDir destination;
        writeAll(factory("a/file"), "new");
        writeAll(factory("b/skipped.tmp"), "new");
        writeAll(destination.filePath("a/file"), "old");
        QStringList copied;
        // The first callback decides which files are copied, and the second is told the
        // destination path of each file that was.
        OV2::copyFolderContents(
            m_factory.path(), destination.path(), overwrite,
            [](const QFileInfo& info) { return info.suffix() != "tmp"; },
            [&copied](const QString& path) { copied << path; });
        EXPECT_EQ(readAll(destination.filePath("a/file")), overwrite ? "new" : "old");
        // The filter does not keep folders out: "b" is created although its only file is skipped.
        EXPECT_TRUE(QDir(destination.filePath("b")).exists());
        EXPECT_FALSE(QFile::exists(destination.filePath("b/skipped.tmp")));
        // A file that already exists and is not overwritten is not reported either, so the list
        // stays empty in the first pass.
        EXPECT_EQ(copied, overwrite ? QStringList{destination.path() + "/a/file"} : QStringList{});
    }
}

// Marking puts "builtIn" between the separator and the closing bracket in both tags. A second run
// finds nothing left to change, yet still answers true, so the result means that the file is
// marked, not that it was altered.
TEST(Presets, MarkAsBuiltInIsIdempotentAndReportsMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p");
    writeAll(path, "<X_xmlTagNameBuiltInSeparator_>body</X_xmlTagNameBuiltInSeparator_>");
    EXPECT_TRUE(OV2::markPresetAsBuiltIn(path));
    const QByteArray once = readAll(path);
    EXPECT_EQ(once, "<X_xmlTagNameBuiltInSeparator_builtIn>body</X_xmlTagNameBuiltInSeparator_builtIn>");
    EXPECT_TRUE(OV2::markPresetAsBuiltIn(path));
    EXPECT_EQ(readAll(path), once);
    EXPECT_FALSE(OV2::markPresetAsBuiltIn(dir.filePath("missing")));
    EXPECT_EQ(OV2::presetKindFolder(3), "EffectPresets/ColorPresets/");
    EXPECT_EQ(OV2::presetKindFolder(10), "GroupPresets/PropertiesPresets/");
    // Kind 10 is the last valid one. Numbers on either side of the range give an empty string,
    // which callers can test for.
    EXPECT_TRUE(OV2::presetKindFolder(11).isEmpty() && OV2::presetKindFolder(-1).isEmpty());
}

// Processor time used by all threads of the process, in seconds. It hardly moves while the process
// sleeps, which tells a sleeping wait from a busy one. Only the difference between two readings is
// of use.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

TEST(WaitForCondition, MetConditionReturnsEarly)
{
    // A condition that holds at the start succeeds without depending on the timeout.
    EXPECT_TRUE(OV2::waitForCondition([] { return true; }, 10, false));
    bool flag = false;
    // The timer can fire only if the wait processes events, so the flag also proves that the event
    // loop runs meanwhile.
    QTimer::singleShot(30, [&flag] { flag = true; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(OV2::waitForCondition([&flag] { return flag; }, 5000, false));
    // Far above the 30 ms of the timer and far below the 5000 ms timeout, so a slow machine passes
    // but a wait that ignores the condition does not.
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(WaitForCondition, TimesOutWithoutStoppingAndWithoutBurningCpu)
{
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(OV2::waitForCondition([] { return false; }, 2000, false));
    const qint64 elapsed = timer.elapsed();
    const double cpu = processCpuSeconds() - cpuBefore;
    // Allows 10 ms below the requested time for timer and clock rounding. The upper bound leaves a
    // second for a loaded machine.
    EXPECT_GE(elapsed, 1990);
    EXPECT_LT(elapsed, 3000);
    // A busy loop would use about 2 s of processor time here.
    EXPECT_LT(cpu, 0.4) << "process CPU seconds during the wait";
}

TEST(WaitForCondition, WaitProcessingEventsRunsQueuedWork)
{
    int fired = 0;
    QTimer::singleShot(10, [&fired] { ++fired; });
    QElapsedTimer timer;
    timer.start();
    OV2::waitProcessingEvents(120);
    // The 5 ms of tolerance covers a timer that fires slightly early.
    EXPECT_GE(timer.elapsed(), 115);
    // The queued timer was due after 10 ms, well within the wait, and must have run exactly once.
    EXPECT_EQ(fired, 1);
}

TEST(OpenLink, OpensWebAndLogFolderRefusesOtherSchemes)
{
    OV2::test::UrlRecorder recorder;
    // The refused schemes get the recorder as well. A link let through by mistake is then counted
    // instead of starting a program on the machine.
    const QStringList schemes = {"http", "https", "mailto", "file", "ftp", "smb", "javascript"};
    for (const QString& s : schemes)
        QDesktopServices::setUrlHandler(s, &recorder, "open");

    OV2::test::MessageCapture capture;
    OV2::openLink("https://norvik.example/page");
    OV2::openLink("mailto:support@norvik.example");
    OV2::openLink("orvaneLogFolder");
    // The last two have no scheme at all: plain paths must be refused just like unwanted schemes.
    // That makes six refusals in the log.
    for (const char* refused : {"file:///etc/passwd", "ftp://host/x", "smb://host/share", "javascript:alert(1)",
                                "/usr/bin/xterm", "../Log"})
        OV2::openLink(refused);

    // Qt would otherwise keep pointing at the local recorder. The handlers are removed before the
    // first ASSERT, which could leave the test early.
    for (const QString& s : schemes)
        QDesktopServices::unsetUrlHandler(s);

    ASSERT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(recorder.urls[0], QUrl("https://norvik.example/page"));
    EXPECT_EQ(recorder.urls[1], QUrl("mailto:support@norvik.example"));
    // The keyword opens a file address although a link that spells out a file address is refused:
    // the target comes from the program, not from the link.
    EXPECT_EQ(recorder.urls[2], QUrl::fromLocalFile(OV2::logFolderPath()));
    EXPECT_EQ(capture.count("Refused to open link: "), 6);
}

TEST(RemoveFileOrFolder, Cases)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("file"), "x");
    writeAll(dir.filePath("folder/sub/file"), "x");
    writeAll(dir.filePath("kept/precious"), "x");
    ASSERT_TRUE(QFile::link(dir.filePath("kept"), dir.filePath("link")));

    // A missing path counts as success, because the wanted state is already reached.
    EXPECT_TRUE(OV2::removeFileOrFolder(dir.filePath("missing")));
    EXPECT_TRUE(OV2::removeFileOrFolder(dir.filePath("file")));
    EXPECT_FALSE(QFile::exists(dir.filePath("file")));
    // The folder is not empty, so its contents have to be removed with it.
    EXPECT_TRUE(OV2::removeFileOrFolder(dir.filePath("folder")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("folder")));
    // A link to a folder: the link goes, what it points to stays.
    EXPECT_TRUE(OV2::removeFileOrFolder(dir.filePath("link")));
    // QFileInfo::exists follows links and answers for the target. isSymLink looks at the link
    // itself, so it shows that the link has gone.
    EXPECT_FALSE(QFileInfo(dir.filePath("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(dir.filePath("kept/precious")));
}

// The position is pulled in until the whole widget and a margin of 20 pixels fit. For this 100 by
// 50 widget the largest x is right minus 120 and the largest y is bottom minus 70: on the primary
// rectangle 1799 and 1009.
TEST(FitWidgetPosition, KeepsTwentyPixelsInsideTheRect)
{
    QWidget widget;
    widget.resize(100, 50);
    // QRect::right() is x plus width minus 1, hence 1919 and not 1920. The expected values below
    // are built on this.
    const QRect primary(0, 0, 1920, 1080);     // right 1919, bottom 1079
    // A screen to the left of and above the origin has negative coordinates. Its smallest allowed
    // position is (-1900, -180), so clamping to zero would move the widget to another screen.
    const QRect leftScreen(-1920, -200, 1920, 1080); // right -1, bottom 879
    const struct { QRect rect; QPoint wanted; QPoint expected; } cases[] = {
        {primary, {300, 400}, {300, 400}},
        {primary, {1900, 400}, {1919 - 120, 400}},
        {primary, {-30, 400}, {20, 400}},
        {primary, {300, 1060}, {300, 1079 - 70}},
        {primary, {300, -5}, {300, 20}},
        {primary, {1900, 1060}, {1799, 1009}},
        {QRect(0, 0, 80, 40), {10, 10}, {0, 0}},  // larger than the rect: its top-left
        {leftScreen, {-50, 300}, {-1 - 120, 300}}, // not clamped to 0
        {leftScreen, {-500, 870}, {-500, 879 - 70}},
        {leftScreen, {-2000, -300}, {-1900, -180}},
    };
    for (const auto& c : cases) {
        // Names the wanted position in a failure message, since the rows have no other label.
        SCOPED_TRACE(testing::Message() << c.wanted.x() << "," << c.wanted.y());
        EXPECT_EQ(OV2::fitWidgetPositionInRect(&widget, c.rect, c.wanted), c.expected);
    }
}

} // namespace

