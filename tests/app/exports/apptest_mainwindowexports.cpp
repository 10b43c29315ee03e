// The exports in the main window: the menu entries reach the dialogs, a
// timeline with one "Play" cue of the edited sequence becomes a video file
// through the program's own timeline, sequences and canvas size, and
// Export As Image... writes the edited sequence's JPEG.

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
#include "support_exportmedia.h"

#include <QAction>
#include <QDir>
#include <QImage>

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

    // One cue of the edited sequence at 0 over a timeline of one second.
    ASSERT_TRUE(SequenceManager::exists());
    const SceneID sequence = edited().id();
    ASSERT_FALSE(sequence.isNull());
    TimelineBackend* timeline = SequenceDisplayer::instance()->timelineBackend();
    ASSERT_NE(timeline, nullptr);
    TimelineBlueprint blueprint;
    blueprint.duration = 1000;
    TimelineCueBlueprint cue;
    cue.actionType = TimelineCue::PlaySequence;
    cue.playedSequenceId = sequence;
    blueprint.cues.push_back(cue);
    bool applied = false;
    timeline->applyBlueprint(blueprint);
    timeline->whenIdle([&] { applied = true; });
    ASSERT_TRUE(spinUntil([&] { return applied && timeline->timelineDuration() == 1000; }));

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
    const QJsonObject stream =
        streamOfType(probe(exportFolderPath() + movies.front()), QStringLiteral("video"));
    EXPECT_EQ(stream.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("30"));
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
