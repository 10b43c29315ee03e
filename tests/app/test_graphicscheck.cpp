// The start-up graphics check: driver-text parsing, card classification, the
// real probe on the test display, the 3.3 core fallback and the mode dialogs.
#include "app/graphicscardregistry.h"
#include "app/graphicscheck.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "src/core/base/glutils.h"
#include "support/testsupport.h"
#include "support_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace OV2;

namespace {

// Each test starts from cleared environment switches and known settings. Both outlive a single
// test, so a test may leave them changed and rely on the next SetUp, as there is no matching
// clean-up.
class GraphicsCheck : public ::testing::Test
{
protected:
    // Runs once, before the first SetUp. QSettings objects built without explicit names take their
    // location from these two names, so they are set before the settings are first used.
    static void SetUpTestSuite()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
        // Only contexts and windows created after this call, and given no format of their own,
        // pick up the default format. The forced-fallback test later replaces it.
        QSurfaceFormat::setDefaultFormat(defaultSurfaceFormat());
    }
    void SetUp() override
    {
        qunsetenv("ORVANE_TEST_REFUSE_GRAPHICS");
        qunsetenv("ORVANE_FORCE_GL33");
        qunsetenv("ORVANE_NO_MODAL_DIALOGS");
        Settings& settings = currentSettings();
        // The key is removed rather than set to true, so the tests run with the default.
        // ClassifyRenderers leaves it false, which would make later classifications answer Ok.
        settings.store().remove(QStringLiteral("verifyGraphicsCard"));
        settings.setSingleThreaded(false);
        settings.setDontShowAgain(Settings::MultithreadGraphicsPopup, false);
    }
};

struct DriverCase
{
    const char* version;
    // The expected driver text. Empty means that nothing can be extracted and that the failure
    // must be logged.
    const char* driver;
};

// Only the leading version number and the blank after it are dropped: "4.6.0 NVIDIA 537.58" gives
// "NVIDIA 537.58", with the second number kept as part of the driver text.
TEST_F(GraphicsCheck, ExtractDriverVersionTakesTheTextAfterTheFirstVersion)
{
    const DriverCase cases[] = {
        {"4.6.0 NVIDIA 537.58", "NVIDIA 537.58"},
        {"4.5 (Core Profile) Mesa 22.3.6", "(Core Profile) Mesa 22.3.6"},
        {"3.3.0 - Build 27.20.100.8280", "- Build 27.20.100.8280"},
        {"4,6 Driver 1", "Driver 1"}, // the pattern's dots match any character
        {"4.6.0", ""},                // no blank after the number
        {"", ""},
        {"Core Profile", ""},
    };
    for (const DriverCase& c : cases) {
        // A fresh capture for each row, so that a message logged for an earlier row cannot satisfy
        // this one.
        test::MessageCapture capture;
        EXPECT_EQ(extractDriverVersion(QString::fromUtf8(c.version)), QString::fromUtf8(c.driver)) << c.version;
        // The expected text starts with the terminating zero exactly when it is empty, so the
        // warning must appear for those rows and be absent for the others.
        EXPECT_EQ(capture.contains(QStringLiteral("Could not retrieve OpenGl & GPU Driver version")), *c.driver == 0)
            << c.version;
    }
}

TEST_F(GraphicsCheck, CompareDriverVersionPartByPart)
{
    GraphicsCardRegistry registry;
    registry.addDriverRequirement(QStringLiteral("Radeon X"),
                                  {QStringLiteral("\\d+\\.\\d+(\\.\\d+)?"), QStringLiteral("30.0")});
    const struct
    {
        const char* card;
        const char* driver;
        GraphicsCardStatus expected;
        // Whether the pattern mismatch must be logged. A driver text without a version is logged
        // but still answers Ok, while an unregistered card answers Ok without that message.
        bool warns;
    } cases[] = {
        {"Radeon X", "Adrenalin 27.20.100", OutdatedDriver, false},
        {"Radeon X", "Adrenalin 29.99", OutdatedDriver, false},
        {"Radeon X", "Adrenalin 30.0", Ok, false},
        {"Radeon X", "Adrenalin 31.0.1", Ok, false},
        {"Radeon X", "Adrenalin 30.0.0.5", Ok, false}, // equal on the common parts
        {"Radeon X", "no digits", Ok, true},
        {"radeon x", "Adrenalin 1.0", Ok, false}, // card keys are case-sensitive
    };
    // The first differing part decides: 29.99 is outdated because 29 is below 30, whatever the 99
    // says.
    for (const auto& c : cases) {
        test::MessageCapture capture;
        EXPECT_EQ(registry.compareDriverVersion(QString::fromUtf8(c.card), QString::fromUtf8(c.driver)), c.expected)
            << c.card << " / " << c.driver;
        EXPECT_EQ(capture.contains(QStringLiteral("does not match minimum driver version pattern")), c.warns) << c.driver;
    }
    EXPECT_EQ(registry.minimumDriverVersion(QStringLiteral("Radeon X")), QStringLiteral("30.0"));
    // An unregistered card gives an empty minimum and a log line, so callers can tell it from a
    // registered one.
    test::MessageCapture capture;
    EXPECT_TRUE(registry.minimumDriverVersion(QStringLiteral("GeForce")).isEmpty());
    EXPECT_TRUE(capture.contains(QStringLiteral("non-registered graphics card")));
}

// The rows fix the precedence of the rules as well as their results. With a minimum of 30.0,
// "Intel Combo 9" is outdated at 27.20, but at 31.0 it passes the driver rule and falls through to
// the Intel rule.
TEST_F(GraphicsCheck, ClassifyRenderers)
{
    GraphicsCardRegistry registry;
    // The registered name need only occur within the renderer string: "GeForce 210" is found in
    // "NVIDIA GeForce 210/PCIe/SSE2". The Intel rule, unlike this one, ignores case.
    registry.addUnsupportedCard(QStringLiteral("GeForce 210"));
    registry.addDriverRequirement(QStringLiteral("Intel Combo 9"), {QStringLiteral("\\d+\\.\\d+"), QStringLiteral("30.0")});
    const struct
    {
        const char* renderer;
        const char* version;
        GraphicsCardStatus expected;
    } cases[] = {
        {"NVIDIA GeForce 210/PCIe/SSE2", "4.6.0 NVIDIA 537.58", UnsupportedCard},
        {"NVIDIA geforce 210", "4.6.0 NVIDIA 537.58", Ok}, // names are case-sensitive
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "4.6 (Core Profile) Mesa 22.3.6", SuboptimalCard},
        {"mesa INTEL hd", "4.6 (Core Profile) Mesa 22.3.6", SuboptimalCard},
        {"Intel Combo 9", "4.6.0 Build 27.20", OutdatedDriver}, // outdated wins over the Intel rule
        {"Intel Combo 9", "4.6.0 Build 31.0", SuboptimalCard},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6", Ok},
        {"", "", Ok}, // no context at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry.classify(QString::fromUtf8(c.renderer), QString::fromUtf8(c.version)), c.expected) << c.renderer;
    }

    // As shipped the tables are empty: only Ok and SuboptimalCard occur.
    const GraphicsCardRegistry shipped;
    // The same renderer that the filled registry rejects is accepted here, even with a very low
    // driver version.
    EXPECT_EQ(shipped.classify(QStringLiteral("NVIDIA GeForce 210/PCIe/SSE2"), QStringLiteral("4.6.0 NVIDIA 1.0")), Ok);

    // The registry already exists when the setting changes, so this also shows that the setting is
    // read at classification time. Both renderers would otherwise be reported as unsupported and
    // suboptimal.
    currentSettings().store().setValue(QStringLiteral("verifyGraphicsCard"), false);
    EXPECT_EQ(registry.classify(QStringLiteral("NVIDIA GeForce 210"), QStringLiteral("4.6.0 NVIDIA 537.58")), Ok);
    EXPECT_EQ(registry.classify(QStringLiteral("Mesa Intel(R) UHD"), QStringLiteral("4.6 Mesa")), Ok);
}

TEST_F(GraphicsCheck, RealProbeReportsRendererAndVersion)
{
    test::MessageCapture capture;
    const OpenGLProbeResult probe = probeOpenGL(false);
    // The remaining checks need a valid probe, so a failure ends the test here and prints the
    // captured log to explain it.
    ASSERT_TRUE(probe.isValid()) << capture.messages().join(QLatin1Char('\n')).toStdString();
    // Major and minor are folded into one number for the comparison: 4.6 becomes 46 and 3.3
    // becomes 33. This orders correctly as long as the minor version is below ten.
    EXPECT_GE(probe.majorVersion * 10 + probe.minorVersion, 33);
    // Ties the parser to a real version string: the test display's driver must put some text after
    // the number.
    EXPECT_FALSE(extractDriverVersion(probe.version).isEmpty()) << probe.version.toStdString();
    EXPECT_TRUE(capture.contains(QStringLiteral("Device : ")));
    EXPECT_TRUE(capture.contains(QStringLiteral("OpenGL context version : ") + probe.version));
    EXPECT_TRUE(capture.contains(QStringLiteral("OpenGL context format : requested")));
    // The canvas reads the renderer of the run's probe to choose its samples.
    EXPECT_EQ(probedRenderer(), probe.renderer);
}

struct RendererCase
{
    const char* renderer;
    bool software;
};
// Shared by the sampling and the QML backend tests. The AMD row names LLVM and is still hardware,
// so that word alone must not mark a renderer as software. An empty renderer counts as hardware
// too.
const RendererCase rendererCases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Microsoft Basic Render Driver", true},
        {"NVIDIA GeForce RTX 3070/PCIe/SSE2", false},
        {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6, DRM 3.49)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false},
};

TEST_F(GraphicsCheck, TheCanvasDrawsWithoutMultisamplingOnlyOnSoftwareRenderers)
{
    for (const RendererCase& c : rendererCases) {
        const QString renderer = QString::fromLatin1(c.renderer);
        EXPECT_EQ(isSoftwareRenderer(renderer), c.software) << c.renderer;
        // An unknown, empty renderer therefore gets 4 samples, like a real card.
        EXPECT_EQ(canvasSamplesFor(renderer), c.software ? 0 : 4) << c.renderer;
    }
}

// The QML views draw with the software adaptation exactly on a software
// rasteriser; a backend the environment names is left to Qt. The choice
// and the environment are put back afterwards.
TEST_F(GraphicsCheck, TheQmlViewsDrawInSoftwareOnASoftwareRendererUnlessTheEnvironmentSaysOtherwise)
{
    const QByteArray environment = qgetenv("QT_QUICK_BACKEND");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so the flag
    // is needed to restore the right state.
    const bool hadEnvironment = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
    // A backend named in the environment would keep chooseQuickBackend from choosing, and the
    // first loop would test nothing.
    qunsetenv("QT_QUICK_BACKEND");
    // The destructor puts the state back however the test is left. An empty backend name hands the
    // choice back to Qt.
    struct Restore
    {
        QByteArray value;
        bool set;
        ~Restore()
        {
            QQuickWindow::setSceneGraphBackend(QString());
            if (set)
                qputenv("QT_QUICK_BACKEND", value);
            else
                qunsetenv("QT_QUICK_BACKEND");
        }
    } restore {environment, hadEnvironment};

    for (const RendererCase& c : rendererCases) {
        const QString renderer = QString::fromLatin1(c.renderer);
        EXPECT_EQ(quickBackendFor(renderer), c.software ? QuickBackend::Software : QuickBackend::OpenGL)
            << c.renderer;
        chooseQuickBackend(renderer);
        // The rows share one process-wide backend. The first hardware row follows a software one,
        // so an empty name there shows that chooseQuickBackend also takes back an earlier
        // "software".
        EXPECT_EQ(QQuickWindow::sceneGraphBackend(), c.software ? QStringLiteral("software") : QString())
            << c.renderer;
        EXPECT_EQ(quickDrawsInSoftware(), c.software) << c.renderer;
    }

    // The environment wins both ways.
    const struct
    {
        const char* renderer;
        const char* environment;
        // The expected answer follows the environment and is the opposite of what the renderer
        // alone would give.
        bool software;
    } named[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "rhi", false},
        {"NVIDIA GeForce RTX 3070/PCIe/SSE2", "software", true},
    };
    for (const auto& c : named) {
        // Clears what the previous loop or row left, so that an empty name after the call proves
        // that chooseQuickBackend set nothing.
        QQuickWindow::setSceneGraphBackend(QString());
        qputenv("QT_QUICK_BACKEND", c.environment);
        test::MessageCapture capture;
        chooseQuickBackend(QString::fromLatin1(c.renderer));
        EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QString()) << c.renderer << " " << c.environment;
        EXPECT_EQ(quickDrawsInSoftware(), c.software) << c.renderer << " " << c.environment;
        // The override must leave a trace in the log that names the variable.
        EXPECT_TRUE(capture.contains(QStringLiteral("QT_QUICK_BACKEND"))) << c.environment;
    }
}

TEST_F(GraphicsCheck, CheckAnswersStopForTheTestHookAndGoesOnForLlvmpipe)
{
    {
        // This capture ends with its block, so the messages of the accepted check stay apart from
        // those of the refused one below.
        test::MessageCapture capture;
        EXPECT_TRUE(checkGraphicsCard());
        EXPECT_TRUE(graphicsCheckRefusalReason().isEmpty());
        EXPECT_FALSE(capture.contains(QStringLiteral("stopped the start-up")));
    }
    // The hook is read on each check: the same process has just passed without it. The next SetUp
    // clears it again.
    qputenv("ORVANE_TEST_REFUSE_GRAPHICS", "1");
    test::MessageCapture capture;
    EXPECT_FALSE(checkGraphicsCard());
    EXPECT_FALSE(graphicsCheckRefusalReason().isEmpty());
    EXPECT_TRUE(capture.contains(QStringLiteral("Graphics check stopped the start-up")));
    // The probe still ran, so its log lines and a needed fallback happened.
    EXPECT_TRUE(capture.contains(QStringLiteral("Device : ")));
}

// Drives the modal performance dialogs: one step per dialog state.
enum class Step { Balanced, Advanced, Close, Escape };

// The modal dialogs keep the test's own code waiting, so a repeating timer answers them from
// inside the event loop. Call run() before the function that opens the dialog. The timer's lambda
// holds this object's address, so the script must not be moved once it is running.
struct DialogScript
{
    explicit DialogScript(std::vector<Step> script) : steps(std::move(script)) {}

    std::vector<Step> steps;
    // The window title seen at each step, so it has as many entries as steps performed.
    QStringList titles;
    // Both the index of the next step and the number of steps performed.
    size_t done = 0;
    std::unique_ptr<QTimer> timer; // dies with the script

    void run()
    {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this] {
            if (done >= steps.size())
                return;
            // Several dialogs may exist at once. Hidden ones that have finished but are not yet
            // deleted are passed over, and if more than one is visible the last in the list is
            // used.
            OV_DialogChoice* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<OV_DialogChoice*>(w); d && d->isVisible())
                    dialog = d;
            // Without a dialog the tick uses up no step, so the script waits for one to appear.
            if (!dialog)
                return;
            titles << dialog->windowTitle();
            // The step is counted before the click. If the click leads to another tick before it
            // returns, that tick takes the next step instead of repeating this one.
            switch (steps[done++]) {
            case Step::Balanced: dialog->rightButtonWidget()->click(); break;
            case Step::Advanced: dialog->middleButtonWidget()->click(); break;
            case Step::Close: dialog->closeButtonWidget()->click(); break;
            case Step::Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
            }
        });
        timer->start(20);
    }
};

TEST_F(GraphicsCheck, PerformanceWarningStoresTheChosenMode)
{
    const struct
    {
        std::vector<Step> steps;
        // The expected return value: whether the start-up continues. Closing the dialog answers
        // false and leaves the mode as it was.
        bool goesOn;
        bool singleThreaded;
    } cases[] = {
        {{Step::Balanced}, true, true},
        {{Step::Advanced, Step::Balanced}, true, true},
        {{Step::Advanced, Step::Advanced}, true, false},
        {{Step::Close}, false, false},
        {{Step::Advanced, Step::Close}, false, false},
        {{Step::Escape, Step::Balanced}, true, true}, // Escape neither chooses nor closes
    };
    for (const auto& c : cases) {
        // The framework calls SetUp once per test, not per row. Without this call, the
        // single-threaded mode stored by the first row would make the next warning be skipped.
        SetUp();
        DialogScript script(c.steps);
        script.run();
        EXPECT_EQ(showPerformanceWarning(), c.goesOn);
        // Fails if the dialog finished before the script did, for example if Escape had closed it
        // and left the Balanced step unused.
        EXPECT_EQ(script.done, c.steps.size());
        EXPECT_EQ(currentSettings().singleThreaded(), c.singleThreaded);
        // The loop below would pass on an empty list without checking anything.
        EXPECT_FALSE(script.titles.isEmpty());
        for (const QString& title : script.titles) {
            EXPECT_EQ(title, QStringLiteral("Performance warning"));
        }
        test::spinUntil([] { return false; }, 50); // let the finished dialogs go
    }
}

TEST_F(GraphicsCheck, PerformanceWarningIsSkippedWhenBalancedOrDismissed)
{
    // The step is never meant to run. It detects a dialog shown by mistake, through the count
    // checked below.
    DialogScript script({Step::Advanced});
    script.run();
    currentSettings().setSingleThreaded(true);
    EXPECT_TRUE(showPerformanceWarning());
    // Undoes the first reason for skipping, so that the second call depends on the dismissal
    // alone.
    currentSettings().setSingleThreaded(false);
    currentSettings().setDontShowAgain(Settings::MultithreadGraphicsPopup, true);
    EXPECT_TRUE(showPerformanceWarning());
    // With a tick every 20 ms, this leaves the script several chances to find a dialog that
    // appears late.
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(script.done, 0u) << "no dialog may be shown";
    EXPECT_FALSE(currentSettings().singleThreaded());
}

TEST_F(GraphicsCheck, CrashPerformanceWarningOffersBalanced)
{
    DialogScript script({Step::Balanced});
    script.run();
    showCrashPerformanceWarning();
    // Ends the test when no dialog was seen, because first() needs a non-empty list.
    ASSERT_EQ(script.titles.size(), 1);
    EXPECT_EQ(script.titles.first(), QStringLiteral("Orvane has closed unexpectedly"));
    EXPECT_TRUE(currentSettings().singleThreaded());
}

TEST_F(GraphicsCheck, AfterACrashACardThatRunsWellGetsTheCrashReportPrompt)
{
    // llvmpipe is an Ok card: in either mode the crash report is offered.
    for (const bool balanced : {false, true}) {
        SCOPED_TRACE(balanced ? "Balanced" : "Advanced");
        currentSettings().setSingleThreaded(balanced);
        // Session dialogs are presented only while a presenter is installed. This object must
        // therefore live through the call for the request to reach the recorder.
        test::SessionDialogsShown sessionDialogs;
        test::DialogRecorder dialogs;
        showLastSessionCrashDialog();
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].title, crashReportPromptParameters().title);
    }
    currentSettings().setSingleThreaded(false);
}

// Last: the fallback is permanent for the process.
TEST_F(GraphicsCheck, ForcedFallbackInstallsOpenGL33Core)
{
    qputenv("ORVANE_FORCE_GL33", "1");
    const OpenGLProbeResult probe = probeOpenGL(false);
    EXPECT_TRUE(probe.fallback);
    EXPECT_TRUE(isGL33Fallback());
    // The fallback has to reach the default format, since windows created later take theirs from
    // it.
    const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    EXPECT_EQ(format.majorVersion(), 3);
    EXPECT_EQ(format.minorVersion(), 3);
    EXPECT_EQ(format.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_EQ(format.depthBufferSize(), 24);
    EXPECT_TRUE(probe.isValid());
    // A driver may answer a 3.3 core request with a newer compatible context, so the probed
    // version is only bounded from below, while the requested format is checked exactly.
    EXPECT_GE(probe.majorVersion * 10 + probe.minorVersion, 33);
}

} // namespace
