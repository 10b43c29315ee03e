#pragma once

// The spans of a video export: the timeline's active "Play" cues in order,
// each lasting until the next active cue (or the end of the timeline), with
// a black intro when the first active cue is not at 0. A cue is active when
// its action is PlaySequence and its sequence exists and is no draft.

#include "app/sequences/timelinebackend.h"
#include "src/core/base/ids.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace OV2 {

struct VideoExportItem
{
    // 0: a black span.
    SceneID scene;
    // The sequence's name, "Blackout" for a black span.
    QString name;
    // The sequence settings' sound file, "" for a black span.
    QString audioFilePath;
    std::int64_t startMs = 0;
    std::int64_t durationMs = 0;
    // The first video frame of the span: the first frame whose time is at or
    // after the span's start.
    std::int64_t firstFrame = 0;
};

// What the items are built from, beyond the timeline itself.
struct VideoExportSequences
{
    // The sequence exists and is not marked as draft.
    std::function<bool(SceneID)> isExportable;
    std::function<QString(SceneID)> name;
    std::function<QString(SceneID)> audioFilePath;
};

bool isActiveExportCue(const TimelineCueBlueprint& cue, const VideoExportSequences& sequences);
// Whether the timeline has at least one active cue.
bool hasActiveExportCue(const TimelineBlueprint& timeline, const VideoExportSequences& sequences);
std::vector<VideoExportItem> buildVideoExportItems(const TimelineBlueprint& timeline,
                                                   const VideoExportSequences& sequences, int frameRate);
// Frames of an export of durationMs: duration x rate, a last partial frame
// counting whole.
std::int64_t videoExportFrameCount(std::int64_t durationMs, int frameRate);

// Where an export stands, sent with every produced frame (queued signals
// carry it: registered as "VideoExportProgress").
struct VideoExportProgress
{
    // Items, less the intro blackout.
    int numberOfSequencesToExport = 0;
    double totalDuration = 0.0;
    double remainingDuration = 0.0;
    // 0 to 1.
    double progress = 0.0;
    // 1 for the first sequence; 0 during the intro blackout.
    int sequenceIndex = 0;
    // The item being rendered, -1 once the last frame is out.
    int currentItem = -1;
    double currentSequenceProgress = 0.0;
    bool finished = false;
    // Frames produced so far.
    int frameCount = 0;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::VideoExportProgress)
