/*
 * Restores one file-based source through the MediaController, either as the real source or as a
 * placeholder. createMissingAsset notes the placeholder's id and its place in the playlist, and a
 * later createAsset removes that placeholder and puts the real source in the same place.
 * makeMediaAssetFactory picks the class for an asset kind.
 */
#include "app/media/mediaassetfactory.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/media/mediacontroller.h"

#include <iterator>

namespace OV2 {

MediaAssetFactoryBase::MediaAssetFactoryBase(int assetKind, MediaController* controller, SourceBlueprint bp)
    : AssetFactory(assetKind), m_controller(controller), m_bp(std::move(bp))
{
}

void MediaAssetFactoryBase::createAsset(const QString& path, std::function<void()> completion)
{
    // The placeholder goes before the real source is requested, because both are made from the
    // same blueprint and ask for the same identifier.
    if (m_placeholder) {
        m_controller->deleteSources({m_placeholderId});
        m_placeholder = false;
    }
    // The values are copied into the callback, so it needs nothing of this factory when the source
    // is made later.
    const SourceBlueprint bp = m_bp;
    const std::optional<int> position = m_position;
    MediaController* controller = m_controller;
    m_controller->createFromFile(bp, path, [controller, bp, position, completion](MediaID made) {
        // The new member goes where its placeholder was.
        if (bp.playlistID && position)
            controller->moveInPlaylist(*bp.playlistID, made, *position);
        if (completion)
            completion();
    });
}

void MediaAssetFactoryBase::createMissingAsset(const QString&, std::function<void()> completion)
{
    m_placeholder = true;
    m_controller->createMissingSource(m_bp, [this, completion](OV_Source& placeholder) {
        m_placeholderId = placeholder.mediaId();
        if (m_bp.playlistID && m_controller->hasPlaylist(*m_bp.playlistID))
            m_position = m_controller->playlist(*m_bp.playlistID)->indexOfMember(placeholder.mediaId());
        if (completion)
            completion();
    });
}

namespace {
template<int N>
std::shared_ptr<AssetFactory> makeFactory(MediaController* controller, const SourceBlueprint& bp)
{
    return std::make_shared<priv::MediaAssetFactory<N>>(controller, bp);
}
} // namespace

std::shared_ptr<AssetFactory> makeMediaAssetFactory(int assetKind, MediaController* controller,
                                                    const SourceBlueprint& bp)
{
    // Indexed by the asset kind.
    using Maker = std::shared_ptr<AssetFactory> (*)(MediaController*, const SourceBlueprint&);
    static_assert(ShaderAssetKind == 0 && VideoAssetKind == 1 && GifAssetKind == 2 && ImageAssetKind == 3,
                  "the makers follow the asset kinds' values");
    constexpr Maker makers[] = {&makeFactory<0>, &makeFactory<1>, &makeFactory<2>, &makeFactory<3>};
    // With four makers, 0 to 3 are valid; -1 and 4 both answer null.
    if (assetKind < 0 || assetKind >= int(std::size(makers)))
        return nullptr;
    return makers[assetKind](controller, bp);
}

} // namespace OV2
