// The source's change signals: one per setting, with the value, after the
// change was posted to the media; nothing at all from a missing source;
// completions that come back from the render thread reach the GUI thread
// and only while their source lives.

#include "support_mediacontrollerfixture.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {
// The empty subclass only gives these tests a suite name of their own. The controller, the
// manager, the scratch folder and the helpers that add sources come from the base fixture, and the
// tests differ in when they let the render thread and the event loop run.
class SourceSignals : public MediaControllerTest
{
};
} // namespace

TEST_P(SourceSignals, EachSettingHasItsSignalInDeclarationOrder)
{
    const QMetaObject& meta = OV_Source::staticMetaObject;
    // indexOfSignal counts from QObject's own methods, so the offset is subtracted to get the
    // place within OV_Source. A signature that does not exist gives -1, which turns negative after
    // the subtraction and matches no row.
    const int base = meta.methodOffset();
    // A sample, not the full list: places 2, 4 and 8, among others, are left out. Overloads need
    // their full signature, as durationChanged(int) at 6 and durationChanged(OV2::Beats) at 7
    // show. A signal declared above one of these moves its number.
    const std::vector<std::pair<const char*, int>> expected = {
        {"soonDeleted(OV2::MediaID)", 0},
        {"nameChanged(QString)", 1},
        {"restartModeChanged(OV2::SourceRestartMode)", 3},
        {"volumeChanged(float)", 5},
        {"durationChanged(int)", 6},
        {"durationChanged(OV2::Beats)", 7},
        {"loopModeChanged(OV2::MediaLoopMode)", 9},
        {"startPositionChanged(int64_t)", 10},
        {"textHorizontalAlignmentChanged(Qt::AlignmentFlag)", 18},
        {"resolutionChanged(QSize)", 22},
    };
    for (const auto& [signature, index] : expected)
        EXPECT_EQ(meta.indexOfSignal(signature) - base, index) << signature;
}

TEST_P(SourceSignals, TextSettersPostToTheMediaAndAnnounceTheValue)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    // The spies come before the setters, since a spy records only what is emitted after it was
    // made. durationChanged has two overloads, and QOverload picks the one each spy listens to.
    QSignalSpy size(text, &OV_Source::textFontSizeChanged);
    QSignalSpy family(text, &OV_Source::textFontFamilyChanged);
    QSignalSpy duration(text, QOverload<int>::of(&OV_Source::durationChanged));
    QSignalSpy beats(text, QOverload<Beats>::of(&OV_Source::durationChanged));
    QSignalSpy mode(text, &OV_Source::beatModeChanged);

    text->setTextFontSize(42, true);
    text->setTextFontFamily(QStringLiteral("DejaVu Sans"), true);
    text->setDuration(2500, true);
    text->setBeatDuration(Beats{8, 1}, true);
    text->setUsesBeatDuration(true, true);
    // Without emit the media changes all the same, silently.
    text->setTextFontSize(24, false);

    // The size was set twice, but the second call passed false for emit. So the signal count stays
    // at 1 with the value 42, while the media read below already holds 24.
    ASSERT_EQ(size.count(), 1);
    EXPECT_EQ(size.at(0).at(0).toInt(), 42);
    ASSERT_EQ(family.count(), 1);
    EXPECT_EQ(family.at(0).at(0).toString(), QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(duration.count(), 1);
    EXPECT_EQ(duration.at(0).at(0).toInt(), 2500);
    ASSERT_EQ(beats.count(), 1);
    EXPECT_EQ(beats.at(0).at(0).value<Beats>().numerator, 8);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_TRUE(mode.at(0).at(0).toBool());
    MediaBlueprint bp;
    // An ASSERT inside the lambda leaves only the lambda. With no media, bp would keep its initial
    // values and the checks after it would still run.
    withMedia(text->mediaId(), [&](Media* m) {
        ASSERT_TRUE(m);
        m->fillBlueprint(bp);
    });
    EXPECT_EQ(bp.fontSize, 24);
    EXPECT_EQ(bp.fontFamily, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(bp.duration, 2500);
    EXPECT_EQ(bp.usesBeatDuration, true);
}

TEST_P(SourceSignals, AMissingSourceNeitherPostsNorEmits)
{
    SourceBlueprint bp;
    bp.mediaID = MediaID(4242);
    bp.type = int(SourceKind::Image);
    // Nothing writes this picture, so the restored source exists in the controller but counts as
    // missing.
    bp.filePath = dir.filePath(QStringLiteral("gone.png"));
    ASSERT_TRUE(restore(bp));
    OV_Source* missing = controller->sourceById(MediaID(4242));
    ASSERT_TRUE(missing);
    ASSERT_TRUE(missing->isMissing());
    QSignalSpy duration(missing, QOverload<int>::of(&OV_Source::durationChanged));
    QSignalSpy volume(missing, &OV_Source::volumeChanged);
    QSignalSpy loop(missing, &OV_Source::loopModeChanged);
    missing->setDuration(9000, true);
    missing->setVolume(0.5, true);
    missing->setLoopMode(1, true);
    // Both waits are needed before counting. A task sent by mistake finishes first, then any
    // signal it posted back is delivered, and only then does a count of zero mean that nothing was
    // emitted.
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(duration.count(), 0);
    EXPECT_EQ(volume.count(), 0);
    EXPECT_EQ(loop.count(), 0);
    // Its blueprint stays the one it was made from.
    EXPECT_FALSE(missing->blueprint().duration);
}

TEST_P(SourceSignals, RenderThreadCompletionsEmitOnTheGuiThread)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    QThread* emittedOn = nullptr;
    QSize emitted;
    // A direct connection runs the lambda in whichever thread emits. An automatic one would queue
    // the call to the thread of the source and so hide an emission made on the render thread.
    QObject::connect(text, &OV_Source::resolutionChanged, text, [&](QSize size) {
        emittedOn = QThread::currentThread();
        emitted = size;
    }, Qt::DirectConnection);
    QSignalSpy loop(text, &OV_Source::loopModeChanged);
    text->setResolution(QSize(320, 200), true);
    text->setLoopMode(int(MediaLoopMode::StopAtEnd), true);
    // The spin keeps the event loop running, which a completion posted back from the render thread
    // needs in order to be delivered. It waits for both signals, as they come from separate
    // requests.
    ASSERT_TRUE(spinUntil([&] { return emittedOn != nullptr && loop.count() == 1; }));
    EXPECT_EQ(emittedOn, QThread::currentThread());
    EXPECT_EQ(emitted, QSize(320, 200));
    EXPECT_EQ(loop.at(0).at(0).value<MediaLoopMode>(), MediaLoopMode::StopAtEnd);
}

TEST_P(SourceSignals, CompletionsOfADeletedSourceRunNothing)
{
    // Deleted while its requests are on their way: the completions find no
    // source and leave it alone (no signal, no completion, no crash).
    int completions = 0;
    // The render thread answers requests for media of another kind too.
    int emitted = 0;
    // Each round hands over three completions, so 9 would run in all if deleted sources still
    // answered. The counters live outside the loop because the lambdas refer to them after the
    // round has ended.
    for (int round = 0; round < 3; ++round) {
        OV_Source* text = addText();
        ASSERT_TRUE(text);
        // The id is read while the source still exists; the pointer is of no use once
        // deleteSources has run.
        const MediaID made = text->mediaId();
        QObject::connect(text, &OV_Source::resolutionChanged, [&] { ++emitted; });
        QObject::connect(text, &OV_Source::streamConnectedDeviceChanged, [&] { ++emitted; });
        text->setStreamConnectedDevice(QStringLiteral("/dev/video-none"), true, [&] { ++completions; });
        text->setResolution(QSize(640, 480), true);
        text->setNdiSender(QStringLiteral("none"), true, [&] { ++completions; });
        text->setHardwareAcceleration(true, true, [&] { ++completions; });
        controller->deleteSources({made});
    }
    manager->waitForPendingTasks();
    // Whatever the render thread posted back has run by now.
    QCoreApplication::processEvents();
    // A second pass delivers events that were posted while the first one was running.
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(emitted, 0);

    // The same requests on a source that lives complete, once each.
    OV_Source* kept = addText();
    ASSERT_TRUE(kept);
    kept->setStreamConnectedDevice(QStringLiteral("/dev/video-none"), true, [&] { ++completions; });
    kept->setNdiSender(QStringLiteral("none"), true, [&] { ++completions; });
    kept->setHardwareAcceleration(true, true, [&] { ++completions; });
    // The counter was still 0 after the deleted sources, so exactly the three callbacks given to
    // the living source bring it to 3.
    EXPECT_TRUE(spinUntil([&] { return completions == 3; }));
}

TEST_P(SourceSignals, AKindOfNoInputOnlyCompletesWhenToldToFollowOne)
{
    OV_Source* text = addText();
    ASSERT_TRUE(text);
    QSignalSpy device(text, &OV_Source::streamConnectedDeviceChanged);
    QSignalSpy ndi(text, &OV_Source::ndiSenderChanged);
    QSignalSpy spout(text, &OV_Source::spoutSyphonSenderChanged);
    int completions = 0;
    text->followStream(QStringLiteral("sender"), true, [&] { ++completions; });
    // No event has been processed since the call, so the callback must have run inside
    // followStream itself and not through the render thread.
    EXPECT_EQ(completions, 1) << "done runs at once";
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(device.count() + ndi.count() + spout.count(), 0);
    EXPECT_EQ(text->settings().streamOrDeviceName, QString());
}

TEST_P(SourceSignals, SkipIsRefusedForAStandaloneImage)
{
    OV_Source* image = nullptr;
    MediaID made;
    // The source is made asynchronously: the id stays null until the callback runs, and sourceById
    // can be asked only after that.
    controller->addImageSource(png(QStringLiteral("a.png")), [&](MediaID id) { made = id; }, MediaID(), MediaID());
    ASSERT_TRUE(spinUntil([&] { return !made.isNull(); }));
    image = controller->sourceById(made);
    ASSERT_TRUE(image);
    QSignalSpy mode(image, &OV_Source::restartModeChanged);
    EXPECT_FALSE(image->setRestartMode(SourceRestartMode::Skip, true));
    EXPECT_EQ(image->restartMode(), SourceRestartMode::Normal);
    EXPECT_TRUE(image->setRestartMode(SourceRestartMode::Restart, true));
    // One signal for two calls: the refused Skip returned false, left the mode at Normal and
    // announced nothing.
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.at(0).at(0).value<SourceRestartMode>(), SourceRestartMode::Restart);
}

TEST_P(SourceSignals, NewSourcesAreNamedByKindAndNamesStayUnique)
{
    OV_Source* a = addText();
    OV_Source* b = addText();
    OV_SourcePlaylist* list = addPlaylist();
    ASSERT_TRUE(a && b && list);
    EXPECT_EQ(a->name(), QStringLiteral("Text %1").arg(a->mediaId().value()));
    EXPECT_EQ(list->name(), QStringLiteral("Playlist %1").arg(list->mediaId().value()));
    QSignalSpy renamed(b, &OV_Source::nameChanged);
    a->setName(QStringLiteral("Video 3"));
    b->setName(QStringLiteral("Video 3"));
    // The name was taken by the first text, so the second gets a number. The signal carries the
    // name finally given, not the one asked for.
    EXPECT_EQ(b->name(), QStringLiteral("Video 3 (1)"));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), QStringLiteral("Video 3 (1)"));
    OV_Source* c = addText();
    ASSERT_TRUE(c);
    c->setName(QStringLiteral("Video 3 (1)"));
    // Asking for a taken name that already ends in a number counts that number up: "Video 3 (1)"
    // becomes "Video 3 (2)", not "Video 3 (1) (1)".
    EXPECT_EQ(c->name(), QStringLiteral("Video 3 (2)"));
}

// A TEST_P runs only for the values listed in an instantiation. The single value false gives each
// test of the suite one run.
INSTANTIATE_TEST_SUITE_P(RenderThread, SourceSignals, ::testing::Values(false));
