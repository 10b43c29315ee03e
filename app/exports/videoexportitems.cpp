/*
 * Turns the timeline's cues into the consecutive spans of an export. One test decides which cues
 * count, so hasActiveExportCue and buildVideoExportItems agree on it. Span ends are clamped to the
 * timeline's duration, and times become frame numbers by rounding up.
 */
#include "app/exports/videoexportitems.h"

#include <algorithm>

namespace OV2 {

bool isActiveExportCue(const TimelineCueBlueprint& cue, const VideoExportSequences& sequences)
{
    // An empty isExportable makes no cue active; the check comes before the call because calling
    // an empty std::function throws.
    return cue.actionType == TimelineCue::PlaySequence && !cue.playedSequenceId.isNull() && sequences.isExportable
           && sequences.isExportable(cue.playedSequenceId);
}

bool hasActiveExportCue(const TimelineBlueprint& timeline, const VideoExportSequences& sequences)
{
    for (const TimelineCueBlueprint& cue : timeline.cues)
        if (isActiveExportCue(cue, sequences))
            return true;
    return false;
}

std::int64_t videoExportFrameCount(std::int64_t durationMs, int frameRate)
{
    // Adding 999 rounds the integer division up: at 30 frames a second, 1000 ms gives 30 frames
    // and 1001 ms gives 31.
    return (std::max<std::int64_t>(durationMs, 0) * frameRate + 999) / 1000;
}

std::vector<VideoExportItem> buildVideoExportItems(const TimelineBlueprint& timeline,
                                                   const VideoExportSequences& sequences, int frameRate)
{
    // These pointers reach into timeline.cues, which must stay unchanged while they are used.
    std::vector<const TimelineCueBlueprint*> active;
    for (const TimelineCueBlueprint& cue : timeline.cues)
        if (isActiveExportCue(cue, sequences))
            active.push_back(&cue);
    // The cues come sorted by timestamp; equal timestamps keep list order.
    std::stable_sort(active.begin(), active.end(),
                     [](const TimelineCueBlueprint* a, const TimelineCueBlueprint* b) { return a->timestamp < b->timestamp; });
    const std::int64_t end = std::max<std::int64_t>(timeline.duration, 0);
    std::vector<VideoExportItem> items;
    // Rounds like videoExportFrameCount, so a span starting at the timeline's end gets the total
    // frame count as its first frame. A start at 50 ms gives frame 2, as frame 1 falls at 33 ms.
    auto firstFrameAt = [frameRate](std::int64_t ms) {
        return (std::max<std::int64_t>(ms, 0) * frameRate + 999) / 1000;
    };
    if (active.empty() || active.front()->timestamp > 0) {
        VideoExportItem black;
        black.name = QStringLiteral("Blackout");
        // Without active cues the black span covers the whole timeline.
        black.durationMs = active.empty() ? end : std::min<std::int64_t>(active.front()->timestamp, end);
        items.push_back(black);
    }
    for (std::size_t i = 0; i < active.size(); ++i) {
        const std::int64_t start = std::min<std::int64_t>(active[i]->timestamp, end);
        // With cues at 0, 2000 and 2000 ms and a duration of 5000, the spans last 2000, 0 and 3000
        // ms: the empty one stays in the list.
        const std::int64_t next = i + 1 < active.size() ? std::min<std::int64_t>(active[i + 1]->timestamp, end) : end;
        VideoExportItem item;
        item.scene = active[i]->playedSequenceId;
        item.name = sequences.name ? sequences.name(item.scene) : QString();
        item.audioFilePath = sequences.audioFilePath ? sequences.audioFilePath(item.scene) : QString();
        item.startMs = start;
        item.durationMs = std::max<std::int64_t>(next - start, 0);
        item.firstFrame = firstFrameAt(start);
        items.push_back(item);
    }
    return items;
}

} // namespace OV2
