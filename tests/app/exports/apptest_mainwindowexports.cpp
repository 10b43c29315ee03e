// The exports in the main window: the menu entries reach the dialogs; two
// "Play" cues made with the sequencer's Timeline tab become a video file
// through the program's own timeline, sequences and canvas size, each
// sequence's frames at its cue's time after a black start, with the
// timeline's sound; afterwards the outputs show again the sequence they
// showed before. Export As Image... writes the edited sequence's JPEG.

#include "app/Actions/hideshowaction.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/qml/qmldialog.h"
#include "app/controllersfabric.h"
#include "app/exports/exportnames.h"
#include "app/exports/snapshotexportcontroller.h"
#include "app/exports/videoexportcontroller.h"
#include "app/exports/videoexportdialogbackend.h"
#include "app/mainwindow.h"
#include "app/stats/ov_stats.h"
#include "app/qmlregistration.h"
#include "app/startup.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/timelinebackend.h"
#include "app/support_mainwindowfixture.h"
#include "src/core/base/gldriverpin.h"
#include "support/quickitems.h"
#include "support_exportmedia.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace OV2;
using namespace OV2::test;

namespace {

class ExportsInMainWindow : public StartedMainWindowTest
{
protected:
    void SetUp() override
    {
        QDir(exportFolderPath()).removeRecursively();
        StartedMainWindowTest::SetUp();
    }
    static QAction* action(MainWindow& window, const char* name)
    {
        return window.findChild<QAction*>(QLatin1String(name));
    }
    static QStringList exported(const QString& suffix)
    {
        return QDir(exportFolderPath()).entryList({QStringLiteral("*.") + suffix}, QDir::Files);
    }
};

TEST_F(ExportsInMainWindow, TheMenuEntriesExportTheTimelineAndTheEditedSequence)
{
    QAction* video = action(*window, "actionExportAsVideo");
    QAction* image = action(*window, "actionExportAsImage");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    // The export controller and its dialog come with the first use.
    EXPECT_FALSE(VideoExportController::exists());

    // A new project's timeline has no "Play" cue.
    video->trigger();
    ASSERT_TRUE(VideoExportController::exists());
    VideoExportController* controller = VideoExportController::instance();
    VideoExportDialogBackend* backend = controller->backend();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(controller->dialog()->isVisible());
    EXPECT_FALSE(backend->videoExportAllowed());
    controller->dialog()->reject();
    EXPECT_FALSE(controller->dialog()->isVisible());

    // Two sequences over one map of two triangles: the first shows the one
    // on the canvas's left half, the second the one on its right half.
    ASSERT_TRUE(SequenceManager::exists());
    SequenceManager& sequences = *SequenceManager::instance();
    const SceneID first = edited().id();
    const MappingGeoObjectID left = addFace(edited().currentGroupContent()->groupId, -0.95f, -0.95f, 0.9f);
    sequences.addSequenceAt(sequences.editedSequencesGrid()->id(), QPoint(1, 0), false);
    ASSERT_TRUE(spinUntil([&] { return sequences.sequenceIds().size() == 2 && edited().id() != first
                                       && !edited().groupContents().empty(); }));
    const SceneID second = edited().id();
    const MappingGeoObjectID right = addFace(edited().currentGroupContent()->groupId, 0.05f, -0.95f, 0.9f);
    for (const auto& [sequence, hidden] : {std::pair{first, right}, std::pair{second, left}}) {
        undo().pushAction(std::make_unique<HideShowAction>(mapId(), sequence, false,
                                                           std::list<MappingGeoObjectID>{hidden}));
        ASSERT_TRUE(spinUntil([&] { return !undo().isWaiting(); }));
    }
    ASSERT_TRUE(spinUntil([&] { return SequenceDisplayer::instance()->displayedSequence()
                                       && SequenceDisplayer::instance()->displayedSequence()->id() == first; }));

    // The cues, made in the Timeline tab: "+ Cue" adds the edited sequence's
    // cue at the playhead.
    TimelineBackend* timeline = SequenceDisplayer::instance()->timelineBackend();
    ASSERT_NE(timeline, nullptr);
    timeline->setTimelineDuration(2000);
    QTemporaryDir sounds;
    const QString sound = sounds.filePath(QStringLiteral("track.wav"));
    writeWav(sound, 44100, [](std::int64_t i) { return 0.4f * float(std::sin(double(i) * 0.05)); });
    timeline->setAudioFilePath(QUrl::fromLocalFile(sound));
    auto* view = window->findChild<QQuickWidget*>(QStringLiteral("sequencerWidget"));
    ASSERT_NE(view, nullptr);
    const auto item = [view](const char* name) { return findItem(view->rootObject(), QLatin1String(name)); };
    const auto click = [&](const char* name) {
        QQuickItem* target = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (target = item(name)) && target->isVisible() && target->width() > 0; }))
            << name;
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };
    click("timelineTab");
    const struct
    {
        SceneID sequence;
        int at;
    } cues[] = {{first, 500}, {second, 1200}};
    for (const auto& cue : cues) {
        sequences.setEditedSequence(cue.sequence);
        timeline->setPlayheadTimestamp(cue.at, false);
        const std::size_t before = timeline->cueIds().size();
        ASSERT_TRUE(spinUntil([&] {
            return item("timelinePanel")->property("playhead").toInt() == cue.at
                && item("addCueKindBox")->property("currentText").toString() == QStringLiteral("Play ") + edited().name();
        }));
        click("addCueButton");
        ASSERT_TRUE(spinUntil([&] { return timeline->cueIds().size() == before + 1 && !undo().isWaiting(); }));
    }
    bool settled = false;
    timeline->whenIdle([&] { settled = true; });
    ASSERT_TRUE(spinUntil([&] { return settled && timeline->timelineDuration() == 2000; }));
    const std::vector<TimelineCue*> made = timeline->cuesInOrder();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->timestamp(), 500);
    EXPECT_EQ(made[0]->playedSequenceId(), first);
    EXPECT_EQ(made[1]->timestamp(), 1200);
    EXPECT_EQ(made[1]->playedSequenceId(), second);
    // What the outputs show now is shown again after the export.
    sequences.setEditedSequence(second);
    const SceneID shown = SequenceDisplayer::instance()->displayedSequence()->id();

    video->trigger();
    ASSERT_TRUE(backend->videoExportAllowed());
    EXPECT_EQ(window->stats()->values().videoExported, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(backend, "startRenderingRequested"));
    EXPECT_EQ(window->stats()->values().videoExported, 1);
    ASSERT_TRUE(spinUntil([&] { return backend->status() == SharedConstants::Finished
                                       || backend->status() == SharedConstants::Aborted; },
                          180000));
    ASSERT_EQ(backend->status(), SharedConstants::Finished);
    const QStringList movies = exported(QStringLiteral("mov"));
    ASSERT_EQ(movies.size(), 1);
    const QString movie = exportFolderPath() + movies.front();
    const QJsonObject probed = probe(movie);
    const QJsonObject stream = streamOfType(probed, QStringLiteral("video"));
    EXPECT_EQ(stream.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("60"));
    const QJsonObject audio = streamOfType(probed, QStringLiteral("audio"));
    ASSERT_FALSE(audio.isEmpty()) << "no sound track";
    EXPECT_NEAR(audio.value(QStringLiteral("duration")).toString().toDouble(), 2.0, 0.05);
    // Black until the first cue (frame 15), then the first sequence's left
    // triangle, from the second cue (frame 36) the second sequence's right
    // one, each once its sequence's fade in is over.
    const int width = stream.value(QStringLiteral("width")).toInt();
    const int height = stream.value(QStringLiteral("height")).toInt();
    const auto lit = [&](const QByteArray& rgb, bool leftHalf) {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = leftHalf ? 0 : width / 2; x < (leftHalf ? width / 2 : width); ++x) {
                const char* p = rgb.constData() + (y * width + x) * 3;
                count += (uchar(p[0]) + uchar(p[1]) + uchar(p[2])) > 150;
            }
        return count;
    };
    const struct
    {
        int frame;
        bool left, right;
    } frames[] = {{0, false, false}, {14, false, false}, {33, true, false}, {35, true, false}, {58, false, true}};
    for (const auto& f : frames) {
        const QByteArray rgb = decodedFrame(movie, f.frame);
        ASSERT_EQ(rgb.size(), width * height * 3) << f.frame;
        EXPECT_EQ(lit(rgb, true) > 100, f.left) << "frame " << f.frame << ": " << lit(rgb, true) << " lit on the left";
        EXPECT_EQ(lit(rgb, false) > 100, f.right) << "frame " << f.frame << ": " << lit(rgb, false) << " lit on the right";
    }
    // The outputs and the canvas show again what they showed, and the same
    // sequence is edited.
    EXPECT_TRUE(spinUntil([&] {
        const SequenceBackend* now = SequenceDisplayer::instance()->displayedSequence();
        return now && now->id() == shown && window->glManager()->displayedSceneId() == shown;
    }));
    EXPECT_EQ(edited().id(), second);
    controller->dialog()->reject();

    // The dialog tells the file is written.
    image->trigger();
    ASSERT_TRUE(spinUntil([] {
        SnapshotExportController* s = SnapshotExportController::instance();
        return s && s->dialog()->isVisible();
    }));
    const QStringList pictures = exported(QStringLiteral("jpg"));
    ASSERT_EQ(pictures.size(), 1);
    // At the canvas size, which the video has too.
    EXPECT_EQ(QImage(exportFolderPath() + pictures.front()).size(),
              QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt()));
}

} // namespace

int main(int argc, char** argv)
{
    return OV2::test::runWithApplication(argc, argv);
}
