/*
 * Reads the settings element by handing the cursor to one service after another, and writes it
 * back in the same order. readSettings first lets readLegacySequencerSettings try the older forms;
 * when that declines, the auto-pilot, timeline and tempo readers take the cursor instead. The
 * oldest form makes a detour: the cursor leaves the element, legacyTimeline builds cues from the
 * sequences block beside it, and the cursor enters the element again. The output set-up is read
 * with the rest but applied last, once the cursor is back outside, because its completion may come
 * later.
 */
#include "app/SaveLoad/settingselements.h"

#include "app/Canevas/backgroundcontroller.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupblueprint.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sharedconstants.h"
#include "src/core/base/beats.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>

#include <stdexcept>

namespace OV2 {

namespace {

const QString settingsTag = QStringLiteral("settings");

// A list of one or more integers as beats: (first, second), or (v, 1) for
// a single value; the fallback without any.
Beats beatsFromList(const QVector<int>& v, Beats fallback)
{
    // Values after the second are ignored: (3, 2, 9) gives 3 and 2.
    if (v.size() >= 2)
        return Beats{v[0], v[1]};
    if (v.size() == 1)
        return Beats{v[0], 1};
    return fallback;
}

// A tempo below 1 (a damaged file) has no beat length: the default stands
// in for it.
int usableTempo(int tempo)
{
    if (tempo >= 1)
        return tempo;
    qWarning() << "settings: a tempo of" << tempo << "bpm cannot be used; using" << SequenceDisplayer::defaultBpm;
    return SequenceDisplayer::defaultBpm;
}

// Adds one cue at the timeline's end and lengthens the timeline by it, so timestamps are running
// sums: durations of 2000, 3000 and 1000 ms give cues at 0, 2000 and 5000 and a timeline of 6000.
// The cursor must be inside a sequence element; one without settings adds nothing.
void appendLegacyCue(QXmlGet& reader, bool beatsMode, int tempo, SceneID scene, TimelineBlueprint& timeline,
                     const SettingsServices& services)
{
    if (!reader.findAndDescend(QStringLiteral("sequenceSettings")))
        return;
    TimelineCueBlueprint cue;
    // The look-up may be unset or find no sequence for the scene; the cue then gets a plain name
    // and the last colour of the list.
    const std::optional<std::pair<QString, QColor>> sequence =
        services.sequenceOf ? services.sequenceOf(scene) : std::nullopt;
    cue.name = sequence ? QStringLiteral("Play ") + sequence->first : QStringLiteral("Cue");
    cue.color = sequence ? sequence->second : QColor(SharedConstants::sequenceColorList.last());
    cue.actionType = TimelineCue::PlaySequence;
    cue.triggerType = TimelineCue::Instant;
    cue.playedSequenceId = scene;
    // In beats mode the beats element wins. Without it, or in time mode, the milliseconds are
    // preferred to the whole seconds, where 3 becomes 3000. With none of them present these 2000
    // ms stay.
    qint64 duration = 2000;
    if (beatsMode && reader.find(QStringLiteral("beats")))
        duration = beatsFromList(reader.getIntVector(), Beats{1, 1}).durationMs(tempo);
    else if (reader.find(QStringLiteral("duration_msec")))
        duration = reader.getInt(2000);
    else if (reader.find(QStringLiteral("duration")))
        duration = qint64(reader.getInt(2)) * 1000;
    // A negative duration would move the later cues back.
    duration = std::max<qint64>(duration, 0);
    // The start is taken before the timeline grows; the other way round the cue would start at its
    // own end.
    cue.timestamp = timeline.duration;
    timeline.duration += duration;
    timeline.cues.push_back(cue);
    reader.rise();
}

// An output set-up that was never opened: no screen grid and no display.
bool isNeverOpened(const OutputSetupBlueprint& b)
{
    return b.screenRows == 0 && b.screenColumns == 0 && b.displays.empty();
}

// The older generations; false when the block holds the present one.
bool readLegacySequencerSettings(QXmlGet& reader, const SettingsServices& s)
{
    // Without the block, a lone tempo is the other older form: it sets the tempo and leaves the
    // auto-pilot and the timeline as they are.
    if (!reader.findAndDescend(QStringLiteral("sequencerSettings"))) {
        if (!reader.find(QStringLiteral("tempo")))
            return false;
        s.displayer->setBPM(usableTempo(reader.getInt(0)));
        return true;
    }
    // The whole block is read before the auto-pilot or the displayer is changed, so a missing
    // required element throws while both still have their former state.
    reader.findOrThrow(QStringLiteral("playbackMode"));
    const int playbackMode = reader.getInt(0);
    reader.findOrThrow(QStringLiteral("timeMode"));
    const int timeMode = reader.getInt(0);
    int timeMs = 5000;
    if (reader.find(QStringLiteral("defaultTime_msec")))
        timeMs = reader.getInt(5000);
    else if (reader.find(QStringLiteral("defaultTime")))
        timeMs = reader.getInt(5) * 1000;
    reader.findOrThrow(QStringLiteral("defaultBeats"));
    const Beats beats = beatsFromList(reader.getIntVector(), Beats{4, 1});
    reader.findOrThrow(QStringLiteral("tempo"));
    const int tempo = usableTempo(reader.getInt(0));
    const QString audioFilePath = reader.find(QStringLiteral("audioFilePath")) ? reader.getString() : QString();
    const bool link = reader.find(QStringLiteral("abletonLink")) && reader.getBool(false);

    // 1 is random and any other number plays left to right. For the time mode, 0 means durations
    // in time and anything else means beats, the same test that is passed to legacyTimeline below.
    s.autoPilot->setPlaybackDirectionMode(playbackMode == 1 ? AutoPilotBackend::Random : AutoPilotBackend::LeftToRight);
    s.autoPilot->setUsesTimeDuration(timeMode == 0);
    s.autoPilot->setTimeDuration(timeMs);
    s.autoPilot->setBeatDuration(beats);
    s.displayer->setBPM(tempo);
    s.displayer->enableAbletonLink(link);

    // Two levels up, out of the sequencer block and then out of the settings, because the
    // sequences block lies beside the settings. The settings are entered again further down, so
    // that readSettings goes on inside them.
    reader.rise();
    reader.rise();
    const TimelineBlueprint timeline = legacyTimeline(reader, timeMode != 0, tempo, audioFilePath, s);
    if (TimelineBackend* backend = s.displayer->timelineBackend())
        backend->applyBlueprint(timeline);
    reader.findAndDescendOrThrow(settingsTag);
    return true;
}

} // namespace

// Leaves the cursor on the level where it found it. A file without sequences gives a timeline with
// the audio path and no cues.
TimelineBlueprint legacyTimeline(QXmlGet& reader, bool beatsMode, int tempo, const QString& audioFilePath,
                                 const SettingsServices& services)
{
    TimelineBlueprint timeline;
    timeline.audioFilePath = audioFilePath;
    if (!reader.findAndDescend(QStringLiteral("sequences")))
        return timeline;
    while (reader.findNextAndDescend(QStringLiteral("sequence"))) {
        const SceneID scene(quint32(reader.find(QStringLiteral("sceneID")) ? reader.getInt(0) : 0));
        // A sequence that does not say whether it is activated counts as activated.
        const bool activated = !reader.find(QStringLiteral("activated")) || reader.getBool(true);
        if (activated)
            appendLegacyCue(reader, beatsMode, tempo, scene, timeline, services);
        reader.rise();
    }
    reader.rise();
    return timeline;
}

void readSettings(QXmlGet& reader, const SettingsServices& s, std::function<void()> done)
{
    // Done ahead of the early return, so that a file without settings resets the analysis too.
    s.audioAnalysis->reset();
    if (!reader.findAndDescend(settingsTag)) {
        s.displayer->resetTempo();
        done();
        return;
    }
    if (!readLegacySequencerSettings(reader, s)) {
        s.autoPilot->readAutoPilot(reader);
        const TimelineBlueprint timeline = TimelineBackend::readBlueprint(reader);
        if (TimelineBackend* backend = s.displayer->timelineBackend())
            backend->applyBlueprint(timeline);
        s.displayer->readTempoSettings(reader);
    }
    s.audioAnalysis->readXml(reader);
    s.background->readXml(reader);
    // Stays empty for the older canvas form, which sets the canvas size directly; that is how the
    // end of the function knows there is no set-up left to apply.
    std::optional<OutputSetupBlueprint> outputs;
    if (reader.findAndDescend(QStringLiteral("canvasSettings"))) {
        reader.findOrThrow(QStringLiteral("width"));
        const int width = reader.getInt(0);
        reader.findOrThrow(QStringLiteral("height"));
        const int height = reader.getInt(0);
        s.outputSetup->setCanvasResolution(width, height);
        reader.rise();
    }
    else
        outputs = OutputSetupBlueprint::readXml(reader);
    // A file without the selector or its unit sets 1, pixels, so the unit of the project open
    // before is not carried over.
    int cropUnit = 1;
    if (reader.findAndDescend(QStringLiteral("sliceSelector"))) {
        if (reader.find(QStringLiteral("cropUnit")))
            cropUnit = reader.getInt(0);
        reader.rise();
    }
    s.setSliceCropUnit(cropUnit);
    // Present but unreadable counts as absent: full opacity, not a black output.
    float opacity = 1.0f;
    // Out-of-range values are brought to the nearest end: 1.7 gives 1 and -0.2 gives 0.
    if (reader.find(QStringLiteral("masterOpacity")))
        opacity = float(std::clamp(reader.getDouble(1.0), 0.0, 1.0));
    s.setMasterOpacity(opacity);
    // Back on the root's level before any path below can run done, which is promised the cursor
    // there.
    reader.rise();
    if (!outputs) {
        done();
        return;
    }
    OutputSetupBackend* setup = s.outputSetup;
    // Both sides must be unopened. If the present set-up already has a grid or a display, the
    // record has to be applied in full to replace it.
    if (isNeverOpened(*outputs) && isNeverOpened(setup->toBlueprint())) {
        // Applying the grid would give the set-up the one display it makes
        // when first opened, and the project would save other than it reads.
        setup->toggleShowTestCard(outputs->showTestCard);
        setup->setCanvasKeepRatio(outputs->canvasKeepRatio);
        setup->setCanvasResolution(outputs->canvasWidth, outputs->canvasHeight);
        setup->saveCurrentStateAsMainBackup();
        done();
        return;
    }
    // The callback holds its own copies of the pointer and of done, as this function may have
    // returned by then. The backup is taken first, so it holds the loaded state when done runs.
    setup->initializeFromBlueprint(*outputs, [setup, done] {
        setup->saveCurrentStateAsMainBackup();
        done();
    });
}

void writeSettings(QXmlPut& put, const SettingsServices& s)
{
    put.descend(settingsTag);
    s.autoPilot->writeAutoPilot(put.writer());
    // Without a timeline backend no timeline is written.
    if (TimelineBackend* backend = s.displayer->timelineBackend())
        TimelineBackend::writeBlueprint(put.writer(), backend->blueprint());
    s.displayer->writeTempoSettings(put.writer());
    s.audioAnalysis->writeXml(put);
    // A collected picture is written as its copy in the project folder.
    s.background->writeXml(put, [](const QString& path) { return AssetManager::pathToSave(path); });
    s.outputSetup->toBlueprint().writeXml(put.writer());
    put.descend(QStringLiteral("sliceSelector"));
    put.putInt(QStringLiteral("cropUnit"), s.sliceCropUnit());
    put.rise();
    put.putDouble(QStringLiteral("masterOpacity"), double(s.masterOpacity()));
    put.rise();
}

} // namespace OV2
