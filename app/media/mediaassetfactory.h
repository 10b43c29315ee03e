#pragma once

// The factory of one file-based source being restored: it makes the source
// when the file is there, a placeholder when it is not, and the real source
// again when the placeholder's file is found.
// One class per media asset kind, 0 to 3 (shader, video, GIF, image: the
// AssetKind values), all answering with the asset factory's meta-object.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "app/assets.h"
#include "src/core/base/ids.h"

#include <functional>
#include <memory>
#include <optional>

namespace OV2 {

class MediaController;

class MediaAssetFactoryBase : public AssetFactory
{
public:
    MediaAssetFactoryBase(int assetKind, MediaController* controller, SourceBlueprint bp);

    void createAsset(const QString& path, std::function<void()> completion) override;
    void createMissingAsset(const QString& path, std::function<void()> completion) override;

private:
    MediaController* m_controller;
    SourceBlueprint m_bp;
    bool m_placeholder = false;
    std::optional<int> m_position;
    MediaID m_placeholderId;
};

namespace priv {
template<int N>
class MediaAssetFactory : public MediaAssetFactoryBase
{
public:
    MediaAssetFactory(MediaController* controller, SourceBlueprint bp) : MediaAssetFactoryBase(N, controller, std::move(bp))
    {
    }
};
} // namespace priv

// The factory of the asset kind (shader, video, GIF or image); null for
// another kind.
std::shared_ptr<AssetFactory> makeMediaAssetFactory(int assetKind, MediaController* controller,
                                                    const SourceBlueprint& bp);

} // namespace OV2
