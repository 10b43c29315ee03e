#include "app/exports/exportactions.h"
#include "app/exports/offlineaudiomanager.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/exports/snapshotexportcontroller.h"
#include "app/exports/videoexportcontroller.h"
#include "app/windowservices.h"
#include "app/media/mediacontroller.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioengine.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/timelinebackend.h"
#include "src/core/glmanager.h"
#include "src/interface/projectionmanager.h"

#include <QMainWindow>
#include <QAction>
#include <QMenu>

namespace OV2 {

namespace {

// Reads a value of the sequence under id, or fallback without it.
template<class T>
T ofSequence(SceneID id, T fallback, const std::function<T(SequenceBackend&)>& read)
{
    T value = fallback;
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnSequence(id, [&](SequenceBackend& s) { value = read(s); });
    return value;
}

VideoExporter::Services programServices(OV2::WindowServices* window)
{
    VideoExporter::Services s;
    GLManager* gl = window->glManager();
    s.canvasSize = [gl] {
        if (OutputSetupBackend::exists())
            return QSize(OutputSetupBackend::instance()->canvasWidth(), OutputSetupBackend::instance()->canvasHeight());
        return gl ? gl->renderingResolution() : QSize();
    };
    s.timeline = [] {
        if (SequenceDisplayer::exists())
            if (TimelineBackend* timeline = SequenceDisplayer::instance()->timelineBackend())
                return timeline->blueprint();
        return TimelineBlueprint();
    };
    s.sequences.isExportable = [](SceneID id) {
        return ofSequence<bool>(id, false, [](SequenceBackend& q) { return !q.isMarkedAsDraft(); });
    };
    s.sequences.name = [](SceneID id) {
        return ofSequence<QString>(id, QString(), [](SequenceBackend& q) { return q.name(); });
    };
    s.sequences.audioFilePath = [](SceneID id) {
        return ofSequence<QString>(id, QString(), [](SequenceBackend& q) {
            return q.settings() ? q.settings()->audioFilePath() : QString();
        });
    };
    s.stopPlayback = [] {
        VideoExporter::Shown shown;
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnEditedSequence([&shown](SequenceBackend& q) { shown.edited = q.id(); });
        if (!SequenceDisplayer::exists())
            return shown;
        SequenceDisplayer* displayer = SequenceDisplayer::instance();
        if (const SequenceBackend* displayed = displayer->displayedSequence())
            shown.displayed = displayed->id();
        if (AutoPilotBackend* pilot = displayer->autoPilotBackend())
            pilot->toggleIsActive(false);
        if (TimelineBackend* timeline = displayer->timelineBackend())
            timeline->stop();
        displayer->displaySequence(nullptr);
        return shown;
    };
    // The sequences shown and edited before, when they are still there; the
    // first sequence is edited otherwise.
    s.restorePlayback = [](const VideoExporter::Shown& shown) {
        if (!SequenceManager::exists())
            return;
        SequenceManager* manager = SequenceManager::instance();
        const std::vector<SceneID> ids = manager->sequenceIds();
        if (manager->hasSequence(shown.edited))
            manager->setEditedSequenceLocally(shown.edited);
        else if (!ids.empty())
            manager->setEditedSequenceLocally(ids.front());
        if (SequenceDisplayer::exists())
            manager->applyOnSequence(shown.displayed,
                                     [](SequenceBackend& q) { SequenceDisplayer::instance()->displaySequence(&q); });
    };
    s.closeOutputs = [] {
        if (OV2::WindowServices* w = OV2::WindowServices::existing(); w && w->projectionManager())
            w->projectionManager()->closeAllProjectionWindows();
    };
    // The sources of the shown sequence start (or restart, by their own
    // rules) when its cue comes, as they do on playback.
    s.sequenceDisplayed = [](SceneID scene) {
        if (OV2::WindowServices* w = OV2::WindowServices::existing(); w && w->mediaController())
            w->mediaController()->showSequence(scene);
    };
    // The canvas's output preview is off while the export renders; the
    // exporter puts back what this returns.
    s.setCanvasPreview = [](bool on) {
        OV2::WindowServices* w = OV2::WindowServices::existing();
        OV_CanvasDrawWidget* canvas = w ? w->canvas() : nullptr;
        if (!canvas)
            return true;
        const bool was = canvas->isPreview();
        canvas->setPreview(on);
        return was;
    };
    s.setPlayedAudioAnalysed = [](bool on) {
        if (!AudioEngine::exists())
            return;
        AudioEngine::instance()->analysisFeedEnabled = on;
        // While the export feeds the engine's place, the frames come at the
        // export's rate, not the device's.
        if (AudioAnalysis::exists() && AudioAnalysis::instance()->isEngineOutputInput())
            AudioAnalysis::instance()->privateObject()->setInputRate(
                on ? AudioEngine::instance()->sampleRate() : OfflineAudioManager::SampleRate);
    };
    s.analysis = [](const float* mono, int frames) {
        if (AudioAnalysis::exists())
            AudioAnalysis::instance()->feedAudio(mono, frames);
    };
    return s;
}

void ensureControllers(OV2::WindowServices* window)
{
    if (VideoExportController::exists() || !window || !window->glManager())
        return;
    auto* video = new VideoExportController(window->glManager(), programServices(window), window->widget());
    SnapshotExportController::install(
        window->glManager(),
        [] {
            SceneID scene;
            if (SequenceManager::exists())
                SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& s) { scene = s.id(); });
            return scene;
        },
        window->widget());
    // Both use the render side: they go before it does.
    QObject::connect(window, &OV2::WindowServices::aboutToBeDestroyed, video, [video] {
        SnapshotExportController::install(nullptr, {}, nullptr);
        delete video;
    });
}

} // namespace

void addExportActions(QMenu* menu)
{
    if (!menu)
        return;
    QAction* video = menu->addAction(QObject::tr("Export As Video..."));
    video->setObjectName(QStringLiteral("actionExportAsVideo"));
    // The controllers and their QML dialogs are made at the first use, once
    // the window's controllers and the render side exist.
    QObject::connect(video, &QAction::triggered, menu, [] {
        ensureControllers(OV2::WindowServices::existing());
        if (VideoExportController::exists())
            VideoExportController::instance()->openVideoExportDialog();
    });
    QAction* image = menu->addAction(QObject::tr("Export As Image..."));
    image->setObjectName(QStringLiteral("actionExportAsImage"));
    image->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    image->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(image, &QAction::triggered, menu, [] {
        ensureControllers(OV2::WindowServices::existing());
        if (SnapshotExportController* snapshot = SnapshotExportController::instance())
            snapshot->exportSnapshot();
    });
}

} // namespace OV2
