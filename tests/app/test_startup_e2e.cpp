// Starts the real program under a private HOME and checks what a user would
// find: the data folders, the log, the exit code, the end-state seen by the
// next start, crash dumps and benchmark files.

#include "support/freeport.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int startTimeoutMs = 30000;

// One private user: HOME, XDG folders and the program's data folder in it.
class UserHome
{
public:
    UserHome()
    {
        QDir root(m_dir.path());
        for (const char* sub : {"Documents", ".config", ".local/share", ".cache", "runtime"})
            root.mkpath(sub);
        QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& relative = QString()) const { return QDir(m_dir.path()).filePath(relative); }
    QString dataFolder() const { return path("Documents/Orvane/"); }
    QString logPath() const { return dataFolder() + "Log/orvane.log"; }

    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int sessionCount() const { return log().count("NEW SESSION"); }
    // The log from the banner of session index (0 the first) on; empty
    // while that session has not begun.
    QString session(int index) const
    {
        const QString text = log();
        int start = -1;
        for (int i = 0; i <= index; ++i) {
            start = text.indexOf("NEW SESSION", start + 1);
            if (start < 0)
                return QString();
        }
        return text.mid(start);
    }
    QString lastSession() const { return session(sessionCount() - 1); }
    int lastSessionInfo() const
    {
        QSettings settings(path(".config/Norvik/Orvane.conf"), QSettings::IniFormat);
        return settings.value("lastSessionInfo", 0).toInt();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.path());
        env.insert("XDG_CONFIG_HOME", path(".config"));
        env.insert("XDG_DATA_HOME", path(".local/share"));
        env.insert("XDG_CACHE_HOME", path(".cache"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("XDG_DOCUMENTS_DIR", path("Documents"));
        env.insert("ORVANE_NO_MODAL_DIALOGS", "1");
        env.remove("ORVANE_TEST_CRASH");
        env.remove("ORVANE_TEST_REFUSE_GRAPHICS");
        return env;
    }

private:
    QTemporaryDir m_dir;
};

// One run of the program.
class ProgramRun
{
public:
    ProgramRun(const UserHome& home, const QStringList& arguments = {}, const QStringList& extraEnvironment = {})
    {
        QProcessEnvironment env = home.environment();
        for (const QString& entry : extraEnvironment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_session = home.sessionCount();
        m_process.start(OV2::test::orvaneExecutablePath(), arguments);
        m_started = m_process.waitForStarted(startTimeoutMs);
        m_home = &home;
    }

    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() const { return m_started; }

    // This run's part of the log.
    QString session() const { return m_home->session(m_session); }
    // Waits until this run's log holds text (or the program ended).
    bool waitForLog(const QString& text)
    {
        OV2::test::spinUntil([&] { return session().contains(text) || !running(); }, startTimeoutMs);
        return session().contains(text);
    }
    bool waitUntilReady() { return waitForLog("Start-up finished"); }

    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // The files mapped into the running program, one line each.
    QString mappings() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
    }
    bool waitForExit()
    {
        const bool ended = OV2::test::spinUntil([&] { return !running(); }, startTimeoutMs);
        m_output += m_process.readAll();
        return ended;
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return m_process.exitCode(); }
    QString output() const { return QString::fromLocal8Bit(m_output); }

private:
    QProcess m_process;
    const UserHome* m_home = nullptr;
    QByteArray m_output;
    int m_session = 0;
    bool m_started = false;
};

// Starts, waits until ready, quits by SIGTERM; true when it ended cleanly with 0.
::testing::AssertionResult startAndQuit(const UserHome& home, const QStringList& arguments = {})
{
    ProgramRun run(home, arguments);
    if (!run.started())
        return ::testing::AssertionFailure() << "did not start";
    if (!run.waitUntilReady())
        return ::testing::AssertionFailure() << "never ready:\n" << home.lastSession().toStdString();
    run.signal(SIGTERM);
    if (!run.waitForExit())
        return ::testing::AssertionFailure() << "did not quit on SIGTERM";
    if (run.crashed() || run.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << run.exitCode() << (run.crashed() ? " (crashed)" : "");
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(StartupEndToEnd, FirstStartThenCleanQuitAndRestart)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    // A preset the user already has must survive the factory copy.
    const QString ownPreset = home.dataFolder() + "PresetsLibrary/EffectPresets/ColorPresets/Warm Glow";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ownPreset).path()));
    {
        QFile own(ownPreset);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("mine");
    }

    ProgramRun run(home);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitUntilReady()) << home.log().toStdString();
    EXPECT_EQ(home.lastSessionInfo(), 2); // running
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit());
    EXPECT_FALSE(run.crashed());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(home.lastSessionInfo(), 1);

    for (const char* folder : {"Log", "ShadersLibrary", "PresetsLibrary", "Export"}) {
        EXPECT_TRUE(QFileInfo(home.dataFolder() + folder).isDir()) << folder;
    }
    const QString factoryPreset = home.dataFolder() + "PresetsLibrary/EffectPresets/BorderPresets/Thin White Outline";
    EXPECT_GT(QFileInfo(factoryPreset).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(home.dataFolder() + "PresetsLibrary/EffectPresets/BorderPresets/.gitkeep"));
    QFile own(ownPreset);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "mine");

    const QString log = home.log();
    const QString banner = QString(30, '_') + "  NEW SESSION " + QString(30, '_');
    EXPECT_EQ(log.count(banner), 1);
    const QStringList expected = {"Orvane version 2.12.8", "First Orvane session", "Session ID: ", "Computer Name: ",
                                  "Operating System:", "Performance mode : Advanced", "Exit success ! :)"};
    int previous = -1;
    for (const QString& line : expected) {
        const int at = log.indexOf(line);
        EXPECT_GT(at, previous) << line.toStdString(); // present, in start-up order
        previous = std::max(previous, at);
    }
    // Written before the log was open: Qt's own output only.
    EXPECT_FALSE(log.contains("crashpad"));
    EXPECT_FALSE(log.contains("Library paths ="));
    EXPECT_TRUE(run.output().contains("Library paths ="));
    EXPECT_TRUE(run.output().contains("crashpad"));

    // The next start sees the clean end; its benchmark files appear at exit.
    const QString benchmark = home.path("bench out");
    ASSERT_TRUE(startAndQuit(home, {"--benchmark=" + benchmark}));
    EXPECT_EQ(home.log().count(banner), 2);
    EXPECT_TRUE(home.lastSession().contains("Last session ended properly :)"));
    QFile results(benchmark + "/startup.json");
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(results.readAll()).object();
    EXPECT_EQ(json.value("metadata").toObject().value("version").toString(), "2.12.8");
    const QJsonArray records = json.value("records").toArray();
    ASSERT_GE(records.size(), 3);
    EXPECT_EQ(records.first().toObject().value("step").toString(), "controllers_fabric");
    EXPECT_TRUE(json.value("post_records_results").isObject());
}

// A benchmark run's memory report names each frame buffer, texture pool and
// QML engine with what it holds, at a size that follows from the object's
// own dimensions, and the process's resident set beside them.
TEST(StartupEndToEnd, ABenchmarkRunReportsWhatItsBuffersAndQmlEnginesHold)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    const QString benchmark = home.path("bench out");
    ASSERT_TRUE(startAndQuit(home, {"--benchmark=" + benchmark}));
    QFile results(benchmark + "/memory.json");
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(results.readAll()).object();
    const double resident = json.value("metadata").toObject().value("resident_bytes").toDouble();
    EXPECT_GT(resident, 0);

    const bool softwareQuick = home.log().contains(QStringLiteral("Qt Quick backend : software"));
    QMap<QString, int> counts;
    QMap<QString, double> kindBytes;
    QStringList frameBuffers;
    int renderTargets = 0;
    QStringList engines;
    for (const QJsonValue& value : json.value("records").toArray()) {
        const QJsonObject item = value.toObject();
        const QString kind = item.value("kind").toString();
        const QString name = item.value("name").toString();
        const double pixels = item.value("width").toDouble() * item.value("height").toDouble();
        const double bytes = item.value("bytes").toDouble();
        ++counts[kind];
        kindBytes[kind] += bytes;
        EXPECT_FALSE(item.value("holds").toString().isEmpty()) << name.toStdString();
        if (kind == "frame buffer") {
            frameBuffers << name;
            EXPECT_GT(pixels, 0) << name.toStdString();
            // The render target's scratch images, depth-stencil buffer and
            // multisampled images come with a frame that draws: the start's
            // transition draws, the frame after it nothing, and the quit may
            // come before or after that frame. It says which: no image and
            // no bytes, or what it holds at 4 bytes a pixel at least.
            // Anything else holds at least one image of 4 bytes a pixel (a
            // scene's picture).
            if (name == "output render target" && item.value("holds").toString() == QStringLiteral("no image")) {
                EXPECT_EQ(bytes, 0);
            } else {
                EXPECT_GE(bytes, 4 * pixels) << name.toStdString();
            }
            if (name == "output render target")
                ++renderTargets;
        } else if (kind == "QML engine") {
            engines << name;
            // At least the view's images: the colour and depth-stencil
            // images of its frame buffer when it draws with OpenGL, the one
            // image it paints into when Qt Quick draws in software (the run
            // says which in its log).
            const int images = softwareQuick ? 1 : 2;
            EXPECT_GE(bytes, images * 4 * pixels) << name.toStdString();
            // No more than those images beside the document it names.
            const QRegularExpressionMatch built =
                QRegularExpression(QStringLiteral("\\((\\d+) KiB built\\)")).match(item.value("holds").toString());
            ASSERT_TRUE(built.hasMatch()) << item.value("holds").toString().toStdString();
            EXPECT_LT(bytes - images * 4 * pixels, (built.captured(1).toDouble() + 1) * 1024) << name.toStdString();
            EXPECT_GT(bytes, 0) << name.toStdString();
        } else {
            EXPECT_EQ(kind, "texture pool");
        }
    }
    EXPECT_EQ(renderTargets, 1);
    // The canvas's own frame buffer; no faces image while it shows no shape,
    // and no picture of a transition before one runs.
    EXPECT_EQ(frameBuffers.count("canvas view"), 1) << frameBuffers.join(", ").toStdString();
    EXPECT_FALSE(frameBuffers.contains("canvas faces"));
    EXPECT_EQ(frameBuffers.count("scene render texture"), 1) << frameBuffers.join(", ").toStdString();
    EXPECT_GE(counts.value("frame buffer"), 2) << "the render target and the first sequence's picture";
    for (const char* view : {"LeftPanel.qml", "Sequencer.qml"})
        EXPECT_TRUE(engines.contains(view)) << view << " not in " << engines.join(", ").toStdString();
    // The master shaders' panel, hidden until its button is pressed, has
    // built no document yet.
    EXPECT_FALSE(engines.contains("MasterShadersPanel.qml")) << engines.join(", ").toStdString();
    const QJsonObject kinds = json.value("post_records_results").toObject().value("kinds").toObject();
    EXPECT_EQ(kinds.value("QML engine").toObject().value("count").toInt(), engines.size());
    // Each kind's total and the whole are the sums of the accounts listed.
    double listed = 0;
    for (auto it = kindBytes.cbegin(); it != kindBytes.cend(); ++it) {
        const QJsonObject total = kinds.value(it.key()).toObject();
        EXPECT_EQ(total.value("count").toInt(), counts.value(it.key())) << it.key().toStdString();
        EXPECT_DOUBLE_EQ(total.value("bytes").toDouble(), it.value()) << it.key().toStdString();
        listed += it.value();
    }
    EXPECT_EQ(kinds.size(), kindBytes.size());
    EXPECT_DOUBLE_EQ(json.value("post_records_results").toObject().value("accounted_bytes").toDouble(), listed);
    EXPECT_LT(listed, resident) << "the accounts are part of the resident set";

    // What a start with no project holds, with room for a loaded machine
    // and for another build of the libraries: the resident set at its
    // highest, and the part of it at the end that no file backs.
    constexpr double mebibyte = 1024.0 * 1024.0;
    const double peak = json.value("metadata").toObject().value("peak_resident_bytes").toDouble();
    const double unbacked = json.value("metadata").toObject().value("unbacked_resident_bytes").toDouble();
    // The kernel raises the peak a little after the resident set.
    EXPECT_GE(peak + mebibyte, resident);
    EXPECT_GT(unbacked, listed) << "the accounts are memory no file backs";
    EXPECT_LT(unbacked, resident);
    EXPECT_LT(peak, 440 * mebibyte) << peak / mebibyte << " MiB at the peak";
    EXPECT_LT(unbacked, 260 * mebibyte) << unbacked / mebibyte << " MiB no file backs";
}

// A start builds every window, form and QML view: a connection by name or by
// signature that finds no slot or signal, or a QML view that warns, shows
// in the log of that start.
TEST(StartupEndToEnd, AStartLogsNoBrokenConnectionAndNoQmlWarning)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    ProgramRun run(home);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitUntilReady()) << home.log().toStdString();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit());

    const QString log = run.session();
    ASSERT_TRUE(log.contains("Start-up finished"));
    for (const char* broken : {"No such slot", "No such signal", "signal not found", "QObject::connect",
                               "QMetaObject::connectSlotsByName", "qrc:/", ".qml:"})
        EXPECT_FALSE(log.contains(QLatin1String(broken))) << broken << " in:\n" << log.toStdString();
}

TEST(StartupEndToEnd, KilledAndCrashedRunsAreReportedByTheNextStart)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    {
        ProgramRun killed(home);
        ASSERT_TRUE(killed.started());
        ASSERT_TRUE(killed.waitUntilReady()) << home.log().toStdString();
        killed.signal(SIGKILL);
        ASSERT_TRUE(killed.waitForExit());
        EXPECT_TRUE(killed.crashed());
        EXPECT_FALSE(home.lastSession().contains("Exit success"));
    }
    {
        ProgramRun crashing(home, {}, {"ORVANE_TEST_CRASH=segv"});
        ASSERT_TRUE(crashing.started());
        EXPECT_TRUE(crashing.waitForLog("Last session crashed :/")) << home.lastSession().toStdString();
        ASSERT_TRUE(crashing.waitForExit());
        EXPECT_TRUE(crashing.crashed());
        EXPECT_EQ(home.lastSessionInfo(), 2);
    }
    const QStringList dumps = QDir(home.dataFolder() + "Log").entryList({"*.dmp"}, QDir::Files);
    ASSERT_FALSE(dumps.isEmpty());
    QFile dump(home.dataFolder() + "Log/" + dumps.first());
    EXPECT_GT(dump.size(), 0);

    ASSERT_TRUE(startAndQuit(home));
    EXPECT_TRUE(home.lastSession().contains("Last session crashed :/"));
    EXPECT_TRUE(home.lastSession().contains("Exit success ! :)"));
}

// The libraries only a later feature needs are opened by that feature: a
// start with no project has loaded neither FFmpeg's (the media files) nor
// libcurl (the usage mail).
TEST(StartupEndToEnd, AStartWithNoProjectLoadsNoMediaOrMailLibrary)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    ProgramRun run(home);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitUntilReady()) << home.log().toStdString();
    const QString maps = run.mappings();
    ASSERT_TRUE(maps.contains("/libQt5Core.so.")) << "the program's mappings could not be read";
    for (const char* library : {"/libavformat.so.", "/libavcodec.so.", "/libswscale.so.", "/libcurl.so."})
        EXPECT_FALSE(maps.contains(library)) << library;
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit());
    EXPECT_EQ(run.exitCode(), 0);
}

// A show machine started by autostart with its project: nobody is there to
// answer the first start's welcome, which must not hold the show.
TEST(StartupEndToEnd, AFirstStartWithAProjectRunsTheShowBeforeAnyoneAnswersTheWelcome)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    const quint16 port = OV2::test::freeOscPort();
    ASSERT_NE(port, 0);
    {
        // OSC input on, as the machine's own settings say; nothing else is
        // set, so this is a first start.
        QSettings settings(home.path(".config/Norvik/Orvane.conf"), QSettings::IniFormat);
        settings.setValue("osc/enabled", true);
        settings.setValue("osc/inputPort", port);
    }
    const QString project = home.path("show/show.ov");
    ASSERT_TRUE(QDir().mkpath(home.path("show")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANE_SOURCE_DIR "/data/Tutorials/first-steps.ov"), project));

    // Dialogs are real and modal here: nobody answers them.
    ProgramRun run(home, {project}, {"ORVANE_NO_MODAL_DIALOGS=0"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForLog("Project opened: " + QFileInfo(project).absoluteFilePath())) << home.log().toStdString();
    EXPECT_TRUE(run.session().contains("First Orvane session"));
    EXPECT_TRUE(run.waitForLog("Start-up finished")) << run.session().toStdString();
    // The OSC input listens: its port is taken (each try with a socket of
    // its own, which lets the port go again at once).
    EXPECT_TRUE(OV2::test::spinUntil(
        [&] {
            QUdpSocket other;
            return !other.bind(QHostAddress(QHostAddress::LocalHost), port);
        },
        startTimeoutMs))
        << run.session().toStdString();
    // The welcome came after all that and still waits for its answer.
    EXPECT_TRUE(run.waitForLog("Dialog shown: Welcome to Orvane!")) << run.session().toStdString();
    EXPECT_TRUE(run.running());

    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit());
    EXPECT_FALSE(run.crashed());
    EXPECT_EQ(run.exitCode(), 0);
}

TEST(StartupEndToEnd, RefusedGraphicsEndsWithAFailureCodeAndACleanEnd)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    ProgramRun run(home, {}, {"ORVANE_TEST_REFUSE_GRAPHICS=1"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForExit());
    EXPECT_FALSE(run.crashed());
    EXPECT_EQ(run.exitCode(), 3);
    const QString session = home.lastSession();
    EXPECT_TRUE(session.contains("Exit failure (3) ! :(")) << session.toStdString();
    EXPECT_FALSE(session.contains("Exit success"));
    EXPECT_FALSE(session.contains("Start-up finished"));
    EXPECT_EQ(home.lastSessionInfo(), 1);
}

TEST(StartupEndToEnd, EscapingExceptionEndsWithCodeOne)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    ProgramRun run(home, {}, {"ORVANE_TEST_CRASH=throw"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForExit());
    EXPECT_FALSE(run.crashed());
    EXPECT_EQ(run.exitCode(), 1);
    const QString session = home.lastSession();
    EXPECT_TRUE(session.contains("Exit failure (start-up test exception) ! :(")) << session.toStdString();
    EXPECT_FALSE(session.contains("Exit success"));
    EXPECT_EQ(home.lastSessionInfo(), 2); // not a clean end: the next start reports it
}
