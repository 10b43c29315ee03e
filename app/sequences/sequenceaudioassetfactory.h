#pragma once

// How a sequence's audio file enters the project's assets: a found file is
// stored in the settings and loaded by their player; a missing one is only
// remembered, so that the operator can locate it later.

#include "app/assets.h"
#include "src/core/base/ids.h"

#include <QPointer>

#include <memory>

namespace OV2 {

class SequenceSettings;

class SequenceAudioAssetFactory : public AssetFactory
{
public:
    static constexpr int AudioKind = 4;

    // The settings are not owned; a factory whose settings went does
    // nothing but complete.
    explicit SequenceAudioAssetFactory(SequenceSettings* settings);

    // The path is stored, the player loads it and the project is modified.
    void createAsset(const QString& path, std::function<void()> completion) override;
    // The path is stored; nothing is loaded and the project is unchanged.
    void createMissingAsset(const QString& path, std::function<void()> completion) override;

    // The operator's choice of a file for the settings, through the asset
    // table: a file that cannot be found is kept as missing.
    static void assignFile(AssetController& assets, SequenceSettings* settings, const QString& path,
                           std::function<void(bool found)> completion = {});
    // The operator's choice of the audio file of a sequence (an empty path:
    // none) as one undo step, run at once; its undo gives the sequence its
    // former file back, or none. Each step finds the sequence again and asks
    // for the file through its settings.
    static void chooseFile(SceneID sequence, const QString& path);

private:
    QPointer<SequenceSettings> m_settings;
};

} // namespace OV2
