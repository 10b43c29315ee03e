#include "app/media/sourcekind.h"

#include "app/SaveLoad/assetmanager.h"

#include <QFileInfo>

#include <iterator>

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

// Indexed by the kind's value.
constexpr const char* kNamePrefixes[] = {"Video ", "Image ",    "Gif ", "Camera ", "Spout ",   "Shader ",
                                         "Text ",  "Playlist ", "",     "NDI ",    "DeckLink "};

} // namespace

QString sourceNamePrefix(SourceKind kind)
{
    const int k = int(kind);
    return k >= 0 && k < int(std::size(kNamePrefixes)) ? QString::fromLatin1(kNamePrefixes[k]) : QString();
}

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

bool isVideoFile(const QString& path) { return AssetManager::assetKindFromPath(path) == VideoAssetKind; }
bool isImageFile(const QString& path) { return AssetManager::assetKindFromPath(path) == ImageAssetKind; }
bool isGifFile(const QString& path) { return AssetManager::assetKindFromPath(path) == GifAssetKind; }
bool isShaderFile(const QString& path) { return AssetManager::assetKindFromPath(path) == ShaderAssetKind; }

bool isMediaFile(const QString& path)
{
    return isVideoFile(path) || isImageFile(path) || isGifFile(path);
}

QString mediaFileDialogFilter()
{
    return QStringLiteral("Media (%1)").arg(
        AssetManager::nameFilterForKinds({ImageAssetKind, GifAssetKind, VideoAssetKind}));
}

QStringList droppedMediaFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (isMediaFile(path) && !QFileInfo(path).isDir())
            files << path;
    }
    return files;
}

} // namespace OV2
