#include "app/media/sourcekind.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/SaveLoad/assetmanager.h"
#include "src/core/glmanager.h"

#include <QFileInfo>

namespace OV2 {

namespace {

using Made = GLManager::MediaCallback;

// A media made from a file, at the end of the bin or of the playlist.
template<void (GLMediaCommands::*Plain)(Made, const std::string&, MediaID),
         void (GLMediaCommands::*ToPlaylist)(Made, MediaID, const std::string&, int, MediaID)>
void makeFileMedia(GLManager& manager, MediaMade made, const MediaOrder& order)
{
    if (order.playlist.isNull())
        (manager.*Plain)(std::move(made), order.path, order.requested);
    else
        (manager.*ToPlaylist)(std::move(made), order.playlist, order.path, -1, order.requested);
}

// A media of no file: an input or a text.
template<void (GLMediaCommands::*Plain)(Made, MediaID),
         void (GLMediaCommands::*ToPlaylist)(Made, MediaID, int, MediaID)>
void makeMedia(GLManager& manager, MediaMade made, const MediaOrder& order)
{
    if (order.playlist.isNull())
        (manager.*Plain)(std::move(made), order.requested);
    else
        (manager.*ToPlaylist)(std::move(made), order.playlist, -1, order.requested);
}

// A shader keeps the effect identifier it was saved with.
void makeShaderMedia(GLManager& manager, MediaMade made, const MediaOrder& order)
{
    if (order.playlist.isNull())
        manager.addShaderMedia(std::move(made), order.path, order.requested, order.shaderId);
    else
        manager.addShaderMediaToPlaylist(std::move(made), order.playlist, order.path, -1, order.requested,
                                         order.shaderId);
}

constexpr unsigned kTimed = LoopSection | DurationSection;

} // namespace

const std::vector<SourceKindDescriptor>& sourceKindDescriptors()
{
    static const std::vector<SourceKindDescriptor> kinds = {
        {SourceKind::Image, 1, "Image", ImageAssetKind, true, nullptr, FileSection | kTimed, 0, nullptr, "",
         &makeFileMedia<&GLManager::addImageMedia, &GLManager::addImageMediaToPlaylist>},
        {SourceKind::Gif, 2, "Gif", GifAssetKind, true, nullptr, FileSection | kTimed, 0, nullptr, "",
         &makeFileMedia<&GLManager::addGifMedia, &GLManager::addGifMediaToPlaylist>},
        // A video plays for its file's length.
        {SourceKind::Video, 0, "Video", VideoAssetKind, true, nullptr, FileSection | LoopSection | VideoSection, 0,
         nullptr, "", &makeFileMedia<&GLManager::addVideoMedia, &GLManager::addVideoMediaToPlaylist>},
        {SourceKind::Shader, 5, "Shader", ShaderAssetKind, false, ":/icones/media/Shader_grey_128x128.png",
         kTimed | ShaderSection | ResolutionSection, 0, nullptr, "", &makeShaderMedia},
        {SourceKind::Text, 6, "Text", InvalidAssetKind, false, ":/icones/media/text_gris.png",
         kTimed | TextSection | ResolutionSection, 1024, nullptr, "",
         &makeMedia<&GLManager::addTextMedia, &GLManager::addTextMediaToPlaylist>},
        {SourceKind::Camera, 3, "Camera", InvalidAssetKind, false, ":/icones/media/Livecam_grey_128x128.png",
         kTimed | StreamSection | DeviceResolutionSection, 0, &OV_Source::setStreamConnectedDevice, "",
         &makeMedia<&GLManager::addCameraMedia, &GLManager::addCameraMediaToPlaylist>},
        {SourceKind::SpoutSyphon, 4, "Spout", InvalidAssetKind, false, ":/icones/media/Spout_grey_128x128.png",
         kTimed | StreamSection, 0, &OV_Source::setSpoutSyphonSender, "none",
         &makeMedia<&GLManager::addSpoutSyphonMedia, &GLManager::addSpoutSyphonMediaToPlaylist>},
        {SourceKind::NDI, 9, "NDI", InvalidAssetKind, false, ":/icones/media/NDI_grey_128x128.png",
         kTimed | StreamSection, 0, &OV_Source::setNdiSender, "none",
         &makeMedia<&GLManager::addNDIMedia, &GLManager::addNDIMediaToPlaylist>},
        {SourceKind::DeckLink, 10, "DeckLink", InvalidAssetKind, false, ":/icones/media/Decklink_grey_128x128.png",
         kTimed | StreamSection, 0, &OV_Source::setStreamConnectedDevice, "",
         &makeMedia<&GLManager::addDeckLinkMedia, &GLManager::addDeckLinkMediaToPlaylist>},
        // Its members run for their own times.
        {SourceKind::Playlist, 7, "Playlist", InvalidAssetKind, false, nullptr, PlaylistSection, 0, nullptr, "",
         nullptr},
        // An empty cell of a playlist: a place kept for a media, of no name.
        {SourceKind::None, 8, "", InvalidAssetKind, false, nullptr, 0, 0, nullptr, "", nullptr},
    };
    return kinds;
}

const SourceKindDescriptor* sourceKindDescriptor(SourceKind kind)
{
    for (const SourceKindDescriptor& d : sourceKindDescriptors())
        if (d.kind == kind)
            return &d;
    return nullptr;
}

const SourceKindDescriptor* sourceKindOfType(int type)
{
    for (const SourceKindDescriptor& d : sourceKindDescriptors())
        if (d.xmlType == type)
            return &d;
    return nullptr;
}

int sourceKindIndex(SourceKind kind)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(kind);
    return d ? int(d - sourceKindDescriptors().data()) : -1;
}

QString sourceNamePrefix(SourceKind kind)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(kind);
    if (!d || !*d->label)
        return QString();
    return QString::fromLatin1(d->label) + QLatin1Char(' ');
}

SourceKind sourceKindOfFile(const QString& path)
{
    const AssetKind asset = AssetManager::assetKindFromPath(path);
    if (asset == InvalidAssetKind)
        return SourceKind::None;
    for (const SourceKindDescriptor& d : sourceKindDescriptors())
        if (d.assetKind == asset)
            return d.kind;
    return SourceKind::None;
}

int assetKindOfSource(SourceKind kind)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(kind);
    return d ? d->assetKind : InvalidAssetKind;
}

bool isFileSourceKind(SourceKind kind)
{
    return assetKindOfSource(kind) != InvalidAssetKind;
}

bool isMediaFile(const QString& path)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(sourceKindOfFile(path));
    return d && d->takesDroppedFiles;
}

QString mediaFileDialogFilter()
{
    std::vector<int> kinds;
    for (const SourceKindDescriptor& d : sourceKindDescriptors())
        if (d.takesDroppedFiles)
            kinds.push_back(d.assetKind);
    return QStringLiteral("Media (%1)").arg(AssetManager::nameFilterForKinds(kinds));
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
