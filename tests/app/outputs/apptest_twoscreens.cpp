// The output set-up on an X server with two screens: it lists both as
// destinations with their sizes, offers their sizes as presets and opens a
// display full screen on the second one. The program starts its own Xvfb
// on a free display number and skips when Xvfb cannot start.

#include "src/core/base/gldriverpin.h"
#include "support/testcrashdumps.h"
#include "support_fakeprojections.h"

#include "app/Help/ov_orvane.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/screenresolution.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <memory>

using namespace OV2;

namespace {

// Runs the event loop by hand until the condition holds or the timeout passes. The result is one
// last evaluation of the condition, so it may run many times and once more after it was met, and
// must bear repeating.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents() does not carry out deleteLater() requests, so they are sent explicitly
    // before each check.
    auto met = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condition();
    };
    while (!met() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return condition();
}

// Filled by main() before the tests run; while it is not empty, each test of the fixture is
// skipped.
QString g_skipReason;

class TwoScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp() here, so setup stays null; TearDown() still runs and its
        // reset() does nothing then.
        if (!g_skipReason.isEmpty())
            GTEST_SKIP() << g_skipReason.toStdString();
        OutputSetupBackend::Hooks hooks;
        hooks.setRenderingResolution = [](int, int) {};
        hooks.isGLInitialized = [] { return true; };
        setup = std::make_unique<OutputSetupBackend>(&fake, 16384, hooks);
    }
    void TearDown() override
    {
        // The backend goes first, while the fake it points to is alive; the deletions it may have
        // deferred are flushed afterwards.
        setup.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before setup, because members are destroyed in reverse order and the backend holds
    // the address of this object.
    test::FakeProjections fake;
    std::unique_ptr<OutputSetupBackend> setup;
};

} // namespace

TEST_F(TwoScreensTest, BothScreensAreDestinationsWithTheirSizes)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const auto entries = setup->screenEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_NE(entries[0].first, entries[1].first);
    EXPECT_TRUE(entries[0].second.endsWith("(1920x1080)")) << entries[0].second.toStdString();
    EXPECT_TRUE(entries[1].second.endsWith("(1280x720)")) << entries[1].second.toStdString();
    EXPECT_EQ(setup->destinations().size(), 2);
    EXPECT_EQ(setup->availableDestinationsByType()[Destination::normalType].size(), 2);

    // 1280 x 720 is a preset: the screen's name joins its description.
    bool found = false;
    for (const QVariant& v : setup->resolutions()) {
        auto* r = v.value<ScreenResolution*>();
        if (r->width() == 1280 && r->height() == 720) {
            found = true;
            EXPECT_TRUE(r->description().startsWith("(720p, HD, 16:9) (")) << r->description().toStdString();
        }
    }
    EXPECT_TRUE(found);
    // A fixed total catches a screen size that is listed as an entry of its own besides the
    // matching preset.
    EXPECT_EQ(setup->resolutions().size(), 12);
}

TEST_F(TwoScreensTest, DisplaysOpenFullScreenOnTheirScreens)
{
    bool done = false;
    setup->openOutputs([&] { done = true; });
    // The callback alone is not enough: the fake may still have queued completions, so both
    // conditions must hold before the displays are looked at.
    ASSERT_TRUE(spinUntil([&] { return done && fake.pending() == 0; }));
    bool columns = false;
    setup->setScreenColumns(2, [&] { columns = true; });
    ASSERT_TRUE(spinUntil([&] { return columns && fake.pending() == 0; }));
    const QList<OutputDisplayBackend*> displays = setup->displayList();
    ASSERT_EQ(displays.size(), 2);

    const auto entries = setup->screenEntries();
    ASSERT_EQ(entries.size(), 2);
    // Each assignment is waited for before the next starts, so the two never overlap. Display k
    // gets screen k, which the checks below rely on.
    for (int k = 0; k < 2; ++k) {
        bool set = false;
        displays[k]->setDestination(Destination(Destination::normalType, entries[k].first, true), [&] { set = true; });
        ASSERT_TRUE(spinUntil([&] { return set && fake.pending() == 0; }));
    }
    EXPECT_EQ(displays[1]->geometry().size(), QSize(1280, 720));
    setup->openAllAssignedDisplays();
    // No event loop is run in between: the fake records the screen directly inside the fullscreen
    // call.
    for (int k = 0; k < 2; ++k) {
        const auto* p = fake.projection(displays[k]->projectionID());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->fullscreenOn.data(), setup->screenForUniqueName(entries[k].first));
    }
    EXPECT_EQ(fake.projection(displays[1]->projectionID())->fullscreenOn->size(), QSize(1280, 720));
}

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    // A free display number: no socket and no lock file.
    int number = 0;
    // Stops at the first number with neither file; if 170 has a lock file and 171 has nothing, 171
    // is taken. Zero means that none was free.
    for (int n = 170; n < 230 && number == 0; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            number = n;
    }
    QProcess xvfb;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty() || number == 0) {
        g_skipReason = QStringLiteral("Xvfb is not installed or no display number is free");
    } else {
        // One server gets both screens, on display 170 for example :170.0 and :170.1. Their order
        // and sizes are what the tests expect of entries 0 and 1.
        xvfb.start(program, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1920x1080x24"), QStringLiteral("-screen"), QStringLiteral("1"),
                             QStringLiteral("1280x720x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // start() returns before the server listens, so its socket file is polled for up to 15
        // seconds. The file's presence afterwards decides, not the process state.
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) && timer.elapsed() < 15000
               && xvfb.state() != QProcess::NotRunning)
            QThread::msleep(20);
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            g_skipReason = QStringLiteral("Xvfb could not start on display :%1").arg(number);
    }
    if (g_skipReason.isEmpty()) {
        // Both variables must be set before the application object exists, since Qt picks its
        // platform plugin while constructing it.
        qputenv("DISPLAY", QStringLiteral(":%1").arg(number).toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        // Without a server the application still has to start, so that the tests can be reported
        // as skipped.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc = 0;
    {
        // The inner scope destroys the application before Xvfb is stopped; losing the X server
        // under a live connection would end the program.
        OV_Orvane app(argc, argv);
        app.connectInternalSignals();
        ::testing::InitGoogleTest(&argc, argv);
        OV2::test::installTestCrashDumps();
        rc = RUN_ALL_TESTS();
    }
    // terminate() lets Xvfb remove its socket and lock file; kill() is only for a server that has
    // not ended after five seconds.
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000))
            xvfb.kill();
    }
    return rc;
}
