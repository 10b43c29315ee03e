#include "app/sequences/sequenceaudioassetfactory.h"

#include "app/sequences/audiohelper.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"

namespace OV2 {

SequenceAudioAssetFactory::SequenceAudioAssetFactory(SequenceSettings* settings)
    : AssetFactory(AudioKind), m_settings(settings)
{
}

void SequenceAudioAssetFactory::createAsset(const QString& path, std::function<void()> completion)
{
    if (m_settings) {
        m_settings->audioPlayer()->setFilePath(path);
        m_settings->setAudioFilePath(path);
        SequenceManager::markProjectModified();
    }
    if (completion)
        completion();
}

void SequenceAudioAssetFactory::createMissingAsset(const QString& path, std::function<void()> completion)
{
    if (m_settings)
        m_settings->setAudioFilePath(path);
    if (completion)
        completion();
}

void SequenceAudioAssetFactory::assignFile(AssetController& assets, SequenceSettings* settings, const QString& path,
                                           std::function<void(bool)> completion)
{
    if (!settings || path.isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    assets.createAssetFromFile(path, std::make_shared<SequenceAudioAssetFactory>(settings), [completion](bool found) {
        if (completion)
            completion(found);
    });
}

} // namespace OV2
