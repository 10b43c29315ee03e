/*
 * Hands the audio path to the timeline and completes right away, so completion says nothing about
 * whether the file could be read; the timeline may still be loading it then.
 */
#include "app/sequences/timelineaudioassetfactory.h"

#include "app/sequences/timelinebackend.h"

namespace OV2 {

TimelineAudioAssetFactory::TimelineAudioAssetFactory(TimelineBackend* timeline)
    : AssetFactory(AudioAssetKind), m_timeline(timeline)
{
}

void TimelineAudioAssetFactory::createAsset(const QString& path, std::function<void()> completion)
{
    if (m_timeline)
        m_timeline->adoptAudioFile(path);
    if (completion)
        completion();
}

void TimelineAudioAssetFactory::createMissingAsset(const QString& path, std::function<void()> completion)
{
    createAsset(path, std::move(completion));
}

} // namespace OV2
