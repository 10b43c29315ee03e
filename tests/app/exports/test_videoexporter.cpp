// The video export end to end under the real ffmpeg: three cues after a 1 s
// blackout rendered at 320 x 180 with a sound file on the timeline, read
// back by ffprobe and ffmpeg; the dialog's statuses and texts on the way;
// cancelling, an odd canvas and a killed encoder; the dialog without an
// active "Play" cue.
#include "app/exports/videoexportcontroller.h"

#include "app/qml/qmldialog.h"
#include "app/exports/exportnames.h"
#include "app/exports/videoexportdialogbackend.h"
#include "app/exports/videoexporter.h"
#include "app/stats/ov_stats.h"
#include "support_exportmedia.h"
#include "support_exportscenes.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <utility>

#include <csignal>
#include <cmath>
#include <set>

using namespace OV2;
using namespace OV2::test;

namespace {

// Each colour is led by a different channel, with at least 170 of 255 between it and the other
// two. A frame drawn from the wrong cue, or with red and blue swapped, therefore misses by a wide
// margin.
const QColor kRed(230, 20, 20);
const QColor kGreen(20, 210, 40);
const QColor kBlue(30, 40, 220);

// Fixture for whole exports. start() fills the timeline and the exporter's callbacks; the
// callbacks write down what the export asked for (stops, restored, previews), and two signal
// connections write down what the dialog showed (statuses, texts). Tests call start() first,
// adjust timeline, drafts or preview, then open the dialog and press its buttons.
class VideoExportTest : public ExportScenes
{
protected:
    void SetUp() override
    {
        registerDialogTypes();
        // The project's file name becomes the prefix of the exported movie, which is why the tests
        // look for "Gala_".
        setExportProjectPathSource([] { return QStringLiteral("/shows/Gala.ov"); });
    }

    // Not part of SetUp because each test chooses its canvas. The timeline and drafts callbacks
    // read the fixture's members when they are called, so a test may still change those after
    // start() and before the export.
    void start(QSize canvas)
    {
        startRendering(canvas);
        scenes = {addColourScene(kRed), addColourScene(kGreen), addColourScene(kBlue)};
        // Five seconds of samples at 44100 per second, one more than the timeline lasts, so the
        // sound has to be cut to fit. A step of 0.0627 radians per sample is a tone of about 440
        // Hz.
        writeWav(shaders.filePath("track.wav"), 44100 * 5,
                 [](std::int64_t i) { return 0.5f * float(std::sin(double(i) * 0.0627)); });
        // Milliseconds: at 30 frames per second, 4000 ms make the 120 frames the tests count.
        timeline.duration = 4000;
        timeline.audioFilePath = shaders.filePath("track.wav");
        for (int i = 0; i < 3; ++i) {
            TimelineCueBlueprint cue;
            // The cues start at 1000, 2000 and 3000 ms. Nothing covers the first second, which
            // becomes the intro blackout, and the last cue runs to the end of the timeline at 4000
            // ms.
            cue.timestamp = 1000 * (i + 1);
            cue.actionType = TimelineCue::PlaySequence;
            cue.playedSequenceId = scenes[std::size_t(i)];
            timeline.cues.push_back(cue);
        }
        services.canvasSize = [canvas] { return canvas; };
        services.timeline = [this] { return timeline; };
        // A sequence is exportable unless its id is in drafts. The set is looked up at each call,
        // so changing it between two openings of the dialog changes the answer.
        services.sequences.isExportable = [this](SceneID id) { return drafts.count(id.value()) == 0; };
        services.sequences.name = [](SceneID id) { return QStringLiteral("Sequence %1").arg(id.value()); };
        // What was on show is put back at the end, whatever the end.
        services.stopPlayback = [this] {
            ++stops;
            // Two different scenes, so that putting them back the wrong way round is noticed by
            // shownAgain().
            return VideoExporter::Shown{scenes[1], scenes[2]};
        };
        services.restorePlayback = [this](const VideoExporter::Shown& shown) { restored.push_back(shown); };
        services.setCanvasPreview = [this](bool on) {
            previews.push_back(on);
            // Stores the new state and returns the previous one, which lets the caller put the
            // preview back as it was instead of simply switching it on.
            return std::exchange(preview, on);
        };
        controller = std::make_unique<VideoExportController>(gl.get(), services, nullptr);
        backend = controller->backend();
        ASSERT_NE(backend, nullptr);
        QObject::connect(backend, &VideoExportDialogBackend::statusChanged, [this] {
            // Repeats in a row are dropped, so statuses holds the order of the changes and can be
            // compared with an exact list.
            if (statuses.empty() || statuses.back() != backend->status())
                statuses.push_back(backend->status());
        });
        // What the label says while the numbers move.
        QObject::connect(backend, &VideoExportDialogBackend::currentSequenceProgressChanged, [this] {
            // label() returns a copy, so the replacement leaves the dialog's text alone.
            // "Rendering cue 2/3 (57%)" is kept as "Rendering cue 2/3 (n%)", which gives one entry
            // per cue however many percentages pass.
            texts.insert(label().replace(QRegularExpression(QStringLiteral("\\(\\d+%\\)")), QStringLiteral("(n%)")));
        });
    }

    void TearDown() override
    {
        // The controller goes before the base class tears down: it was built on gl.get(), and its
        // callbacks reach into this fixture's members.
        controller.reset();
        ExportScenes::TearDown();
    }

    QObject* item(const char* name) const { return qmlItem(controller->dialog(), name); }
    QObject* root() const { return controller->dialog()->view()->rootObject(); }
    QString label() const { return item("statusLabel")->property("text").toString(); }
    // Invokes the button's signal directly, without a mouse event. That would work on a hidden
    // button too, hence the check for visibility. A failed ASSERT here leaves only this helper,
    // and the calling test goes on.
    void click(const char* name)
    {
        QObject* button = item(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->property("visible").toBool()) << name;
        ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    }
    // Every file under the export folder, "_tmp" and "_logs" included.
    static QStringList exportFiles()
    {
        // Paths are kept relative to the export folder, such as "_tmp/name.mov", so tests can tell
        // unfinished files by their prefix.
        QStringList found;
        QDirIterator it(exportFolderPath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(exportFolderPath().size());
        // QDirIterator promises no order; sorting makes the list comparable with another sorted
        // one.
        found.sort();
        return found;
    }
    // Looks through subfolders as well, so an empty result also means that no partial movie is
    // left in "_tmp".
    static QStringList movies()
    {
        QStringList found;
        for (const QString& f : exportFiles())
            if (f.endsWith(QStringLiteral(".mov")))
                found << f;
        return found;
    }
    // Compares the status of the moment, so a status that is passed through quickly could be
    // missed. The tests use it for the ending ones, Finished and Aborted; the order in between is
    // read from statuses. The default limit is three minutes.
    bool waitForStatus(SharedConstants::VideoExportStatus status, int ms = 180000)
    {
        return spinUntil([&] { return backend->status() == status; }, ms);
    }

    std::vector<SceneID> scenes;
    TimelineBlueprint timeline;
    VideoExporter::Services services;
    // Ids of the scenes reported as not exportable; empty unless a test fills it.
    std::set<quint32> drafts;
    int stops = 0;
    std::vector<VideoExporter::Shown> restored;
    // What stopPlayback told was shown has been put back, once.
    bool shownAgain() const
    {
        // Exactly one entry is required: a second restore fails the check just as a missing one
        // does.
        return restored.size() == 1 && restored.front().displayed == scenes[1] && restored.front().edited == scenes[2];
    }
    // The canvas preview: what it is, and each change asked for.
    bool preview = true;
    std::vector<bool> previews;
    // The run's statistics count each export started.
    OV_Stats stats;
    std::unique_ptr<VideoExportController> controller;
    VideoExportDialogBackend* backend = nullptr;
    std::vector<SharedConstants::VideoExportStatus> statuses;
    // A set, because the same label comes back with each progress step.
    std::set<QString> texts;
};

TEST_F(VideoExportTest, ThreeCuesAfterABlackoutBecomeOneFileWithTheirPicturesAndTheSound)
{
    start(QSize(320, 180));
    controller->openVideoExportDialog();
    ASSERT_TRUE(controller->dialog()->isVisible());
    EXPECT_TRUE(item("startView")->property("visible").toBool());
    EXPECT_EQ(item("startRenderingButton")->property("text").toString(), QStringLiteral("Start Rendering"));
    EXPECT_EQ(stats.values().videoExported, 0);
    EXPECT_EQ(backend->numberOfSequencesToExport(), -1);
    EXPECT_EQ(backend->sequenceIndex(), -1);
    click("startRenderingButton");
    // Checked without waiting: the click has to set the status, count the export and stop the
    // playback before it returns.
    EXPECT_EQ(backend->status(), SharedConstants::Started);
    EXPECT_EQ(stats.values().videoExported, 1);
    EXPECT_EQ(label(), QStringLiteral("Starting export..."));
    EXPECT_EQ(stops, 1);
    ASSERT_TRUE(spinUntil([&] { return backend->status() == SharedConstants::Running; }));
    // Escape and the close button do nothing while it runs.
    controller->dialog()->reject();
    // The second way to close, through the signal of the QML root; reject() above stands for
    // Escape.
    QMetaObject::invokeMethod(root(), "closeRequested");
    EXPECT_TRUE(controller->dialog()->isVisible());
    EXPECT_FALSE(item("closeButton")->property("visible").toBool());
    ASSERT_TRUE(waitForStatus(SharedConstants::Finished));

    // The whole history is compared, so an extra step, a missing one or a return to an earlier
    // status fails.
    EXPECT_EQ(statuses, (std::vector<SharedConstants::VideoExportStatus>{
                            SharedConstants::Started, SharedConstants::Running, SharedConstants::Finalizing,
                            SharedConstants::Finished}));
    EXPECT_EQ(label(), QStringLiteral("Rendering is done!"));
    EXPECT_DOUBLE_EQ(item("progressBar")->property("value").toDouble(), 1.0);
    EXPECT_EQ(backend->numberOfSequencesToExport(), 3);
    EXPECT_TRUE(texts.count(QStringLiteral("Rendering intro blackout (n%)")));
    for (const char* cue : {"Rendering cue 1/3 (n%)", "Rendering cue 2/3 (n%)", "Rendering cue 3/3 (n%)"})
        EXPECT_TRUE(texts.count(QLatin1String(cue))) << cue;
    EXPECT_TRUE(shownAgain());
    // The preview was off while the frames were drawn, and is back on.
    EXPECT_EQ(previews, (std::vector<bool>{false, true}));

    // One file in the export folder, named after the project; "_tmp" gone.
    const QStringList made = movies();
    // The count must be right before front() is used below; on failure the message lists
    // everything in the folder.
    ASSERT_EQ(made.size(), 1) << exportFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(made.front().startsWith(QStringLiteral("Gala_"))) << made.front().toStdString();
    EXPECT_EQ(controller->exporter()->outputPath(), exportFolderPath() + made.front());
    EXPECT_FALSE(QFileInfo::exists(exportFolderPath() + QStringLiteral("_tmp")));
    EXPECT_TRUE(QFileInfo::exists(exportFolderPath() + QStringLiteral("_logs/ffmpeg_logs.txt")));

    const QString path = exportFolderPath() + made.front();
    const QJsonObject probed = probe(path);
    const QJsonObject video = streamOfType(probed, QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 180);
    EXPECT_EQ(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    EXPECT_EQ(video.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
    // ffprobe reports this as a string, and it counts the frames actually read instead of trusting
    // the header: 4000 ms at 30 per second are 120.
    EXPECT_EQ(video.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("120"));
    const QJsonObject audio = streamOfType(probed, QStringLiteral("audio"));
    ASSERT_FALSE(audio.isEmpty()) << "no sound track";
    // The track on the timeline lasts 5 s, so a duration near 4 s shows it was cut at the end of
    // the picture. The 50 ms allow for compressed sound being stored in blocks.
    EXPECT_NEAR(audio.value(QStringLiteral("duration")).toString().toDouble(), 4.0, 0.05);

    // Each span's first and last frames: black until 1 s, then red, green
    // and blue from the frames at 1, 2 and 3 s.
    const struct {
        int frame;
        QColor colour;
    } frames[] = {{0, Qt::black}, {29, Qt::black}, {30, kRed}, {59, kRed},
                  {60, kGreen},   {89, kGreen},    {90, kBlue}, {119, kBlue}};
    // The frame numbers sit in pairs on both sides of each change: the cue at 2000 ms starts at
    // frame 2000 * 30 / 1000 = 60, so 59 must still be red and 60 already green. A shift by a
    // single frame fails.
    for (const auto& f : frames) {
        const QByteArray rgb = decodedFrame(path, f.frame);
        // Three bytes per pixel. The size is asserted first because the comparisons below index
        // into the buffer, and a failed decode would leave it too short.
        ASSERT_EQ(rgb.size(), 320 * 180 * 3) << f.frame;
        // The centre and three points 8 pixels in from the corners (311 = 319 - 8, 171 = 179 - 8),
        // so a picture that is cropped or does not fill the canvas is noticed as well.
        for (QPoint p : {QPoint(160, 90), QPoint(8, 8), QPoint(311, 171), QPoint(8, 171)})
            EXPECT_TRUE(near(rgb, 320, p.x(), p.y(), f.colour))
                << "frame " << f.frame << " at " << p.x() << "," << p.y();
    }
    click("okButton");
    EXPECT_FALSE(controller->dialog()->isVisible());
}

TEST_F(VideoExportTest, AnEncoderSlowerThanTheRenderingGetsEveryFrameInTurn)
{
    // ffmpeg reading its input at the frame rate only: the rendering waits
    // for it, black spans and sequences alike.
    const QString slow = shaders.filePath(QStringLiteral("slow-ffmpeg"));
    // The -re option makes ffmpeg take its input no faster than its frame rate, so the 120 frames
    // need about four seconds. With exec the shell is replaced, and the started process is ffmpeg
    // itself.
    writeAll(slow, QByteArrayLiteral("#!/bin/sh\nexec ffmpeg -re \"$@\"\n"));
    // The script is started as a program, so its owner needs the right to execute it and, for the
    // shell, to read it.
    ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::ExeOwner));
    QSettings().setValue(QStringLiteral("ffmpegProgram"), slow);
    start(QSize(320, 180));
    timeline.audioFilePath.clear();
    controller->openVideoExportDialog();
    click("startRenderingButton");
    const bool finished = waitForStatus(SharedConstants::Finished);
    // Removed before the assertion: a failed ASSERT returns at once, and the setting would then
    // reach the tests that follow.
    QSettings().remove(QStringLiteral("ffmpegProgram"));
    ASSERT_TRUE(finished) << label().toStdString();
    const QStringList made = movies();
    ASSERT_EQ(made.size(), 1);
    const QString path = exportFolderPath() + made.front();
    EXPECT_EQ(streamOfType(probe(path), QStringLiteral("video")).value(QStringLiteral("nb_read_frames")).toString(),
              QStringLiteral("120"));
    // Without a sound file on the timeline the movie must have no sound track at all, not a silent
    // one.
    EXPECT_TRUE(streamOfType(probe(path), QStringLiteral("audio")).isEmpty());
    const struct {
        int frame;
        QColor colour;
    } frames[] = {{29, Qt::black}, {30, kRed}, {89, kGreen}, {90, kBlue}, {119, kBlue}};
    for (const auto& f : frames)
        EXPECT_TRUE(near(decodedFrame(path, f.frame), 320, 160, 90, f.colour)) << "frame " << f.frame;
}

// Read-backs that arrive only at the third look: nearly every frame comes
// while the previous one is still on its way back, rendering pauses with it
// kept, and the file still holds every frame in its place.
TEST_F(VideoExportTest, AFrameWhoseReadBackIsUnderWayWaitsInItsTextureAndNoneIsLost)
{
    start(QSize(320, 180));
    timeline.audioFilePath.clear();
    // Owned by the check too: the render thread may look once more after a
    // failed assertion left this scope.
    const auto looks = std::make_shared<std::atomic<int>>(0);
    const auto held = std::make_shared<std::atomic<int>>(0);
    controller->exporter()->setReadBackCheck([looks, held](bool fencePassed) {
        // A look counts only once the fence has passed, because && stops before the increment
        // otherwise. Looks 1 and 2 are turned down, 3 is accepted, 4 and 5 are turned down, 6 is
        // accepted, and so on.
        const bool arrived = fencePassed && ++*looks % 3 == 0;
        if (!arrived)
            ++*held;
        return arrived;
    });
    controller->openVideoExportDialog();
    click("startRenderingButton");
    ASSERT_TRUE(waitForStatus(SharedConstants::Finished)) << label().toStdString();
    controller->exporter()->setReadBackCheck({});
    // Guards the test itself: each accepted look costs at least two refused ones, so the 90 frames
    // of the three cues alone give 180. A lower count would mean the waiting was hardly exercised.
    EXPECT_GE(held->load(), 120) << "the read-backs were not held";
    const QStringList made = movies();
    ASSERT_EQ(made.size(), 1);
    const QString path = exportFolderPath() + made.front();
    EXPECT_EQ(streamOfType(probe(path), QStringLiteral("video")).value(QStringLiteral("nb_read_frames")).toString(),
              QStringLiteral("120"));
    const struct {
        int frame;
        QColor colour;
    } frames[] = {{29, Qt::black}, {30, kRed}, {59, kRed}, {60, kGreen}, {89, kGreen}, {90, kBlue}, {119, kBlue}};
    for (const auto& f : frames)
        EXPECT_TRUE(near(decodedFrame(path, f.frame), 320, 160, 90, f.colour)) << "frame " << f.frame;
}

// Rendering switched on from elsewhere while the export waits for a frame's
// read-back (an output's task, a window shown: GLManager::setRenderingEnabled
// from any thread) draws no frame the file does not get: the scene of the
// first cue reads the render clock, and its frames in the file step by
// 1000/30 ms one after the other.
TEST_F(VideoExportTest, RenderingSwitchedOnElsewhereWhileAReadBackIsUnderWaySkipsNoStepOfTheClock)
{
    start(QSize(320, 180));
    timeline.audioFilePath.clear();
    // The first cue gets a scene whose red follows the render clock, so a lost or doubled step
    // shows in the pixels; a plain colour would hide it.
    timeline.cues[0].playedSequenceId = addClockScene();
    const auto looks = std::make_shared<std::atomic<int>>(0);
    const auto held = std::make_shared<std::atomic<int>>(0);
    GLManager* manager = gl.get();
    controller->exporter()->setReadBackCheck([looks, held, manager](bool fencePassed) {
        const bool arrived = fencePassed && ++*looks % 3 == 0;
        if (!arrived) {
            ++*held;
            // Asked for on each refused look, exactly while the export is holding a frame back,
            // which is when an extra drawn frame would move the clock on.
            manager->setRenderingEnabled(true);
        }
        return arrived;
    });
    controller->openVideoExportDialog();
    click("startRenderingButton");
    ASSERT_TRUE(waitForStatus(SharedConstants::Finished)) << label().toStdString();
    controller->exporter()->setReadBackCheck({});
    EXPECT_GE(held->load(), 30) << "the read-backs were not held";
    const QStringList made = movies();
    ASSERT_EQ(made.size(), 1);
    const QString path = exportFolderPath() + made.front();
    // The first cue's frames, 30 to 59: the clock at 0 ms, then one step
    // more each (8.5 of 255 in red).
    for (int frame = 30; frame < 60; ++frame) {
        const QByteArray rgb = decodedFrame(path, frame);
        ASSERT_EQ(rgb.size(), 320 * 180 * 3) << frame;
        // Frame 30 expects 0, frame 45 expects 127.5 and frame 59 expects 246.5. The tolerance of
        // 4.0 is less than half a step of 8.5, so being one step off fails.
        const double expected = 255.0 * double(frame - 30) / 30.0;
        // Row 90, column 160 is the centre; times 3 gives the offset of its red byte. The cast to
        // uchar matters because char may be signed, and a red of 200 would then read as -56.
        EXPECT_NEAR(double(uchar(rgb[(90 * 320 + 160) * 3])), expected, 4.0) << "frame " << frame;
    }
}

// The last pass of a frame is left out of an export only when it would not
// change the image: a master opacity below full still dims every frame.
TEST_F(VideoExportTest, AMasterOpacityBelowFullDimsTheExportedFrames)
{
    start(QSize(320, 180));
    timeline.audioFilePath.clear();
    gl->setMasterOpacity(0.4f);
    // Lets the pending tasks run out, so that the new opacity is in force before the first frame
    // is exported.
    gl->waitForPendingTasks();
    controller->openVideoExportDialog();
    click("startRenderingButton");
    const bool finished = waitForStatus(SharedConstants::Finished);
    // Put back before the assertion, which may leave the test early.
    gl->setMasterOpacity(1.0f);
    ASSERT_TRUE(finished) << label().toStdString();
    const QStringList made = movies();
    ASSERT_EQ(made.size(), 1);
    const QString path = exportFolderPath() + made.front();
    // Full red (230, 20, 20) becomes (92, 8, 8). An undimmed frame would be 138 away in red, far
    // outside the 25 allowed below.
    const auto dimmed = [](QColor c) { return QColor(int(c.red() * 0.4), int(c.green() * 0.4), int(c.blue() * 0.4)); };
    const struct {
        int frame;
        QColor colour;
    } frames[] = {{30, dimmed(kRed)}, {60, dimmed(kGreen)}, {119, dimmed(kBlue)}};
    for (const auto& f : frames)
        EXPECT_TRUE(near(decodedFrame(path, f.frame), 320, 160, 90, f.colour, 25)) << "frame " << f.frame;
}

TEST_F(VideoExportTest, CancellingDeletesThePartialFileAndClosesTheDialog)
{
    start(QSize(320, 180));
    // Ten minutes, or 18000 frames, so the export is still running when the test cancels it. The
    // last cue simply stretches to the new end.
    timeline.duration = 600000;
    // A preview that was off stays off.
    preview = false;
    controller->openVideoExportDialog();
    click("startRenderingButton");
    ASSERT_TRUE(spinUntil([&] { return backend->status() == SharedConstants::Running && backend->sequenceIndex() >= 1; }));
    // ffmpeg has written part of the file by now.
    ASSERT_TRUE(spinUntil([&] {
        for (const QString& f : exportFiles())
            if (f.startsWith(QStringLiteral("_tmp/")) && f.endsWith(QStringLiteral(".mov"))
                && QFileInfo(exportFolderPath() + f).size() > 0)
                return true;
        return false;
    }));
    // Created before the click, so that a signal sent during the click is counted too.
    QSignalSpy cancelled(controller->exporter(), &VideoExporter::cancelled);
    click("cancelButton");
    ASSERT_TRUE(spinUntil([&] { return cancelled.count() == 1; }));
    EXPECT_FALSE(controller->dialog()->isVisible());
    EXPECT_TRUE(movies().isEmpty()) << exportFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(exportFolderPath() + QStringLiteral("_tmp")));
    EXPECT_FALSE(controller->exporter()->isExporting());
    EXPECT_FALSE(gl->videoExportMode());
    EXPECT_TRUE(shownAgain());
    // Switched off for the export, then set to what it was before, which is off. Switching it on
    // regardless would give false, true.
    EXPECT_EQ(previews, (std::vector<bool>{false, false}));
    EXPECT_FALSE(preview);
}

TEST_F(VideoExportTest, CancellingBeforeTheFramesStartPutsBackWhatWasShown)
{
    start(QSize(320, 180));
    controller->openVideoExportDialog();
    click("startRenderingButton");
    ASSERT_TRUE(controller->exporter()->isBusy());
    // Busy but not yet exporting is the stretch between the click and the first frames. The
    // playback has already been stopped by then, so a cancel here still has something to put back.
    ASSERT_FALSE(controller->exporter()->isExporting());
    QSignalSpy cancelled(controller->exporter(), &VideoExporter::cancelled);
    controller->exporter()->cancelExport();
    // Checked with no waiting in between: at this stage cancelExport() has to tell the end before
    // it returns.
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(controller->exporter()->isBusy());
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(shownAgain());
    EXPECT_TRUE(movies().isEmpty());
}

TEST_F(VideoExportTest, AnOddCanvasEndsAbortedAndLeavesOtherFilesAlone)
{
    start(QSize(321, 181));
    // Files of earlier exports, under the names this one may choose.
    ensureExportFolder();
    QStringList earlier;
    // The movie's name carries a time stamp, and the export starts a moment later than this loop.
    // Taking the names of the next five seconds makes a clash likely, whichever second the export
    // falls in.
    for (int s = 0; s < 5; ++s) {
        const QString name = QStringLiteral("Gala_%1.mov").arg(exportStamp(QDateTime::currentDateTime().addSecs(s)));
        writeAll(exportFolderPath() + name, QByteArray("earlier export"));
        earlier << name;
    }
    controller->openVideoExportDialog();
    click("startRenderingButton");
    ASSERT_TRUE(waitForStatus(SharedConstants::Aborted));
    EXPECT_TRUE(label().contains(QStringLiteral("An error has occurred.")));
    EXPECT_TRUE(label().contains(QStringLiteral(">logs</a>")));
    EXPECT_TRUE(item("progressBar")->property("indeterminate").toBool());
    EXPECT_TRUE(item("closeButton")->property("visible").toBool());
    EXPECT_FALSE(item("showInFolderButton")->property("visible").toBool());
    // The contents are compared, not just the names, so a file that was overwritten or emptied is
    // noticed too.
    for (const QString& name : earlier)
        EXPECT_EQ(readAll(exportFolderPath() + name), QByteArray("earlier export")) << name.toStdString();
    earlier.sort();
    EXPECT_EQ(movies(), earlier);
    EXPECT_FALSE(QFileInfo::exists(exportFolderPath() + QStringLiteral("_tmp")));
    // After an abort Escape closes it.
    controller->dialog()->reject();
    EXPECT_FALSE(controller->dialog()->isVisible());
}

TEST_F(VideoExportTest, AKilledEncoderEndsAborted)
{
    start(QSize(320, 180));
    timeline.duration = 600000;
    controller->openVideoExportDialog();
    click("startRenderingButton");
    // Waits for progress as well as the process id, so the encoder dies in the middle of the work.
    // The id must not be 0 for another reason: kill() with 0 signals the caller's whole process
    // group, this test included.
    ASSERT_TRUE(spinUntil([&] { return controller->exporter()->encoderProcessId() != 0 && backend->progress() > 0.0f; }));
    ASSERT_EQ(::kill(pid_t(controller->exporter()->encoderProcessId()), SIGKILL), 0);
    // No hang, and the pipe's end does not end this process.
    ASSERT_TRUE(waitForStatus(SharedConstants::Aborted, 30000));
    EXPECT_TRUE(movies().isEmpty());
    EXPECT_FALSE(controller->exporter()->isExporting());
    // An export pauses the rendering while it waits; an end by failure must not leave it paused.
    EXPECT_TRUE(gl->isRenderingEnabled());
    EXPECT_TRUE(shownAgain());
}

TEST_F(VideoExportTest, WithoutAnActivePlayCueTheDialogOnlyExplains)
{
    start(QSize(320, 180));
    // Cues of drafts and cues of other kinds do not count.
    for (SceneID s : scenes)
        drafts.insert(s.value());
    TimelineCueBlueprint pause;
    pause.timestamp = 500;
    pause.actionType = TimelineCue::Pause;
    timeline.cues.push_back(pause);
    controller->openVideoExportDialog();
    EXPECT_FALSE(backend->videoExportAllowed());
    const QString explained = item("startText")->property("text").toString();
    EXPECT_TRUE(explained.contains(QStringLiteral("There is no active \"Play\" cue on your Timeline.")));
    // It tells where cues are added.
    EXPECT_TRUE(explained.contains(QStringLiteral("the sequencer's Timeline<br>tab")));
    EXPECT_TRUE(explained.contains(QStringLiteral("click \"+ Cue\"")));
    EXPECT_EQ(item("gotItButton")->property("text").toString(), QStringLiteral("Got it!"));
    click("gotItButton");
    EXPECT_FALSE(controller->dialog()->isVisible());
    // Neither opening the dialog nor "Got it!" may touch the playback.
    EXPECT_EQ(stops, 0);

    // One cue of a sequence that is no draft is enough.
    drafts.erase(scenes[1].value());
    // Opened again on purpose: the answer has to follow the drafts as they are now, not those of
    // the first opening.
    controller->openVideoExportDialog();
    EXPECT_TRUE(backend->videoExportAllowed());
    EXPECT_EQ(item("startRenderingButton")->property("text").toString(), QStringLiteral("Start Rendering"));
}

TEST(VideoExportItems, SpansFollowTheActiveCues)
{
    VideoExportSequences sequences;
    // Id 9 plays the draft in the table below.
    sequences.isExportable = [](SceneID id) { return id.value() != 9; };
    sequences.name = [](SceneID id) { return QStringLiteral("S%1").arg(id.value()); };
    auto cue = [](qint64 at, quint32 scene, TimelineCue::ActionType type = TimelineCue::PlaySequence) {
        TimelineCueBlueprint c;
        c.timestamp = at;
        c.actionType = type;
        c.playedSequenceId = SceneID(scene);
        return c;
    };
    // One expected span; scene 0 stands for a blackout, times are in milliseconds and firstFrame
    // counts from the start of the movie.
    struct Span {
        quint32 scene;
        qint64 start;
        qint64 duration;
        qint64 firstFrame;
    };
    // A span lasts until the next active cue or the end at 4000 ms: with cues at 0 and 1500, the
    // second lasts 2500 ms and starts at frame 1500 * 30 / 1000 = 45. Of two cues at the same time
    // the first gets duration 0 and shares its first frame with the second, so it contributes no
    // frame.
    const struct {
        const char* name;
        std::vector<TimelineCueBlueprint> cues;
        std::vector<Span> spans;
    } cases[] = {
        {"first cue at 0: no intro", {cue(0, 1), cue(1500, 2)}, {{1, 0, 1500, 0}, {2, 1500, 2500, 45}}},
        {"intro blackout", {cue(2000, 1)}, {{0, 0, 2000, 0}, {1, 2000, 2000, 60}}},
        {"no active cue", {cue(100, 9), cue(200, 1, TimelineCue::Stop)}, {{0, 0, 4000, 0}}},
        {"drafts and other kinds do not end a span",
         {cue(0, 1), cue(1000, 9), cue(1200, 2, TimelineCue::Pause), cue(3000, 2)},
         {{1, 0, 3000, 0}, {2, 3000, 1000, 90}}},
        {"same timestamp", {cue(1000, 1), cue(1000, 2)}, {{0, 0, 1000, 0}, {1, 1000, 0, 30}, {2, 1000, 3000, 30}}},
        {"a start between frames", {cue(1010, 1)}, {{0, 0, 1010, 0}, {1, 1010, 2990, 31}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineBlueprint timeline;
        timeline.duration = 4000;
        timeline.cues = c.cues;
        const std::vector<VideoExportItem> items = buildVideoExportItems(timeline, sequences, 30);
        // An ASSERT, since the loop below indexes c.spans with the positions of items.
        ASSERT_EQ(items.size(), c.spans.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].scene.value(), c.spans[i].scene) << i;
            EXPECT_EQ(items[i].startMs, c.spans[i].start) << i;
            EXPECT_EQ(items[i].durationMs, c.spans[i].duration) << i;
            // A start between two frames goes to the next one: 1010 ms is 30.3 frames, so the cue
            // begins at frame 31 and the blackout keeps frame 30.
            EXPECT_EQ(items[i].firstFrame, c.spans[i].firstFrame) << i;
            EXPECT_EQ(items[i].name, c.spans[i].scene ? QStringLiteral("S%1").arg(c.spans[i].scene)
                                                      : QStringLiteral("Blackout"));
        }
    }
    EXPECT_EQ(videoExportFrameCount(4000, 30), 120);
    // A part of a frame at the end counts as a whole one: 4010 ms is 120.3 frames, so 121.
    EXPECT_EQ(videoExportFrameCount(4010, 30), 121);
}

TEST(VideoExportArguments, TheEncoderReadsRawRgbaAndWritesH264)
{
    const QStringList plain = VideoExporter::ffmpegArguments(1280, 720, 30, QString(), QStringLiteral("/out/a.mov"));
    // The order matters to ffmpeg: options before "-i -" describe the raw frames arriving on
    // standard input, those after it the output. With vflip the picture is turned upright from
    // rows that come bottom first, and -n makes ffmpeg refuse to replace an existing file.
    EXPECT_EQ(plain.join(QLatin1Char(' ')),
              QStringLiteral("-n -f rawvideo -vcodec rawvideo -framerate 30 -pixel_format rgba -r 30 -video_size "
                             "1280x720 -i - -vf vflip -c:v libx264 -pix_fmt yuv420p -b:v 8M -sn /out/a.mov"));
    const QStringList sound = VideoExporter::ffmpegArguments(64, 36, 30, QStringLiteral("/t/audio.wav"), QStringLiteral("o.mov"));
    const int input = sound.indexOf(QStringLiteral("/t/audio.wav"));
    // indexOf gives -1 for a missing entry, so this also keeps at(input - 1) within the list.
    ASSERT_GT(input, 0);
    EXPECT_EQ(sound.at(input - 1), QStringLiteral("-i"));
    // Ends the movie with the shorter input, which cuts a sound file longer than the timeline.
    // Without sound there is nothing to cut, and the option is absent.
    EXPECT_EQ(sound.at(input + 1), QStringLiteral("-shortest"));
    EXPECT_FALSE(plain.contains(QStringLiteral("-shortest")));
    // The four values fit one Mbps for each 129600 pixels, rounded up: 1280 x 720 is 7.1 of them
    // and gives 8, 720 x 720 is exactly 4, and one more column tips it to 5.
    EXPECT_EQ(VideoExporter::bitrateMbps(1920, 1080), 16);
    EXPECT_EQ(VideoExporter::bitrateMbps(1280, 720), 8);
    EXPECT_EQ(VideoExporter::bitrateMbps(720, 720), 4);
    EXPECT_EQ(VideoExporter::bitrateMbps(721, 720), 5);
}

} // namespace
