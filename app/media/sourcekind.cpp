#include "app/media/sourcekind.h"

#include "app/SaveLoad/assetmanager.h"

namespace OV2 {

namespace {

// The sources made from a file and the kind of file each one loads; the
// suffixes of each kind are the asset kinds' table.
struct FileSourceKind
{
    SourceKind source;
    AssetKind asset;
};
constexpr FileSourceKind kFileSourceKinds[] = {
    {SourceKind::Image, ImageAssetKind},
    {SourceKind::Video, VideoAssetKind},
    {SourceKind::Shader, ShaderAssetKind},
    {SourceKind::Gif, GifAssetKind},
};

} // namespace

SourceKind sourceKindOfFile(const QString& path)
{
    const AssetKind asset = AssetManager::assetKindFromPath(path);
    for (const FileSourceKind& k : kFileSourceKinds)
        if (k.asset == asset)
            return k.source;
    return SourceKind::None;
}

int assetKindOfSource(SourceKind kind)
{
    for (const FileSourceKind& k : kFileSourceKinds)
        if (k.source == kind)
            return k.asset;
    return InvalidAssetKind;
}

bool isFileSourceKind(SourceKind kind)
{
    return assetKindOfSource(kind) != InvalidAssetKind;
}

} // namespace OV2
