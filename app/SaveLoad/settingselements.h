#pragma once

// The "settings" block of a project file: tempo, auto-pilot, timeline, audio
// analysis, canvas background, output set-up, slice selector and master
// opacity. Each part is read and written by the service that owns it; this
// reader hands them the cursor in file order and converts the two older
// forms of the tempo and timeline ("sequencerSettings", a lone "tempo").

#include "src/core/base/ids.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QXmlGet;
class QXmlPut;

namespace OV2 {

class AudioAnalysis;
class AutoPilotBackend;
class BackgroundController;
class OutputSetupBackend;
class SequenceDisplayer;
struct TimelineBlueprint;

// The services whose parts the block holds; all of them are needed.
struct SettingsServices
{
    AutoPilotBackend* autoPilot = nullptr;
    SequenceDisplayer* displayer = nullptr;
    AudioAnalysis* audioAnalysis = nullptr;
    BackgroundController* background = nullptr;
    OutputSetupBackend* outputSetup = nullptr;
    std::function<float()> masterOpacity;
    std::function<void(float)> setMasterOpacity;
    // The slice selector's crop unit: 0 percentage, 1 pixel.
    std::function<int()> sliceCropUnit;
    std::function<void(int)> setSliceCropUnit;
    // The name and colour of a loaded sequence, for the cues of an older
    // timeline; none when no sequence has the scene.
    std::function<std::optional<std::pair<QString, QColor>>(SceneID)> sequenceOf;
};

// With the cursor's parent on the document's root; it is there again when
// `done` runs. Throws std::runtime_error when a required element is missing
// (before any asynchronous part starts). `done` runs once, when the output
// set-up has been applied.
void readSettings(QXmlGet& reader, const SettingsServices& services, std::function<void()> done);
// One "settings" element, in the form of the present version.
void writeSettings(QXmlPut& put, const SettingsServices& services);

// The timeline of a file of the oldest form, built from its "sequences"
// block: one cue per activated sequence with settings, back to back.
// `beatsMode` takes the cues' durations from their beats at `tempo`.
TimelineBlueprint legacyTimeline(QXmlGet& reader, bool beatsMode, int tempo, const QString& audioFilePath,
                                 const SettingsServices& services);

} // namespace OV2
