#pragma once

// How the timeline's audio file enters the project's assets: the path (found
// perhaps at another place, or located by the operator later) becomes the
// timeline's audio file and is loaded into its player when the file is
// there; a missing one stays in the asset table to be located.

#include "app/assets.h"

#include <QPointer>

namespace OV2 {

class TimelineBackend;

class TimelineAudioAssetFactory : public AssetFactory
{
public:
    // The timeline is not owned; a factory whose timeline went does nothing
    // but complete.
    explicit TimelineAudioAssetFactory(TimelineBackend* timeline);

    void createAsset(const QString& path, std::function<void()> completion) override;
    // The same as a found file: the path is kept, nothing loads.
    void createMissingAsset(const QString& path, std::function<void()> completion) override;

private:
    QPointer<TimelineBackend> m_timeline;
};

} // namespace OV2
