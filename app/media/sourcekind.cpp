/*
 * Holds one table with a row for each kind of source and answers questions about kinds by
 * searching it. A file path is first turned into an asset kind, then into the row that carries it,
 * which tells whether the file may be dropped or picked in the dialog. Lookups take the first
 * matching row, so row order matters.
 */
#include "app/media/sourcekind.h"

#include "app/assets.h"
#include "src/media/mediakind.h"

#include <QFileInfo>

namespace OV2 {

namespace {

constexpr unsigned kTimed = LoopSection | DurationSection;

} // namespace

// Built on the first call and never changed afterwards, so pointers to its rows stay valid until
// the program ends. Kinds and xmlType values must be unique, or the later row is never found.
const std::vector<SourceKindDescriptor>& sourceKindDescriptors()
{
    static const std::vector<SourceKindDescriptor> kinds = {
        {SourceKind::Image, 1, "Image", ImageAssetKind, true, nullptr, FileSection | kTimed, 0, StreamInput::None, "",
         &mediakind::Image},
        {SourceKind::Gif, 2, "Gif", GifAssetKind, true, nullptr, FileSection | kTimed, 0, StreamInput::None, "",
         &mediakind::Gif},
        // A video plays for its file's length.
        {SourceKind::Video, 0, "Video", VideoAssetKind, true, nullptr, FileSection | LoopSection | VideoSection, 0,
         StreamInput::None, "", &mediakind::Video},
        {SourceKind::Shader, 5, "Shader", ShaderAssetKind, false, ":/icones/media/Shader_grey_128x128.png",
         kTimed | ShaderSection | ResolutionSection, 0, StreamInput::None, "", &mediakind::Shader},
        {SourceKind::Text, 6, "Text", InvalidAssetKind, false, ":/icones/media/text_gris.png",
         kTimed | TextSection | ResolutionSection, 1024, StreamInput::None, "",
         &mediakind::Text},
        {SourceKind::Camera, 3, "Camera", InvalidAssetKind, false, ":/icones/media/Livecam_grey_128x128.png",
         kTimed | StreamSection | DeviceResolutionSection, 0, StreamInput::Device, "",
         &mediakind::Camera},
        {SourceKind::SpoutSyphon, 4, "Spout", InvalidAssetKind, false, ":/icones/media/Spout_grey_128x128.png",
         kTimed | StreamSection, 0, StreamInput::SpoutSyphonSender, "none",
         &mediakind::SpoutSyphon},
        {SourceKind::NDI, 9, "NDI", InvalidAssetKind, false, ":/icones/media/NDI_grey_128x128.png",
         kTimed | StreamSection, 0, StreamInput::NdiSender, "none",
         &mediakind::NDI},
        {SourceKind::DeckLink, 10, "DeckLink", InvalidAssetKind, false, ":/icones/media/Decklink_grey_128x128.png",
         kTimed | StreamSection, 0, StreamInput::Device, "",
         &mediakind::DeckLink},
        // Its members run for their own times.
        {SourceKind::Playlist, 7, "Playlist", InvalidAssetKind, false, nullptr, PlaylistSection, 0,
         StreamInput::None, "", nullptr},
        // An empty cell of a playlist: a place kept for a media, of no name.
        {SourceKind::None, 8, "", InvalidAssetKind, false, nullptr, 0, 0, StreamInput::None, "", nullptr},
    };
    return kinds;
}

// Null when no row has that kind; SourceKind::None does have one.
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

// The position in the table, not the xmlType: Video is the third row, so it gives 2 while its type
// is 0. The subtraction holds because the descriptor points into that same vector.
int sourceKindIndex(SourceKind kind)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(kind);
    return d ? int(d - sourceKindDescriptors().data()) : -1;
}

QString sourceNamePrefix(SourceKind kind)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(kind);
    // The empty label of SourceKind::None gives an empty prefix instead of a lone space; Video
    // gives "Video " with its trailing space.
    if (!d || !*d->label)
        return QString();
    return QString::fromLatin1(d->label) + QLatin1Char(' ');
}

SourceKind sourceKindOfFile(const QString& path)
{
    const AssetKind asset = assetKindFromPath(path);
    // Needed before the search: several rows carry InvalidAssetKind, and an unrecognized file
    // would otherwise match the first of them, Text.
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

// True for shaders too, although they are not accepted as dropped files.
bool isFileSourceKind(SourceKind kind)
{
    return assetKindOfSource(kind) != InvalidAssetKind;
}

// Narrower than having a source kind: a shader file maps to Shader, whose row refuses drops, and
// an unrecognized file maps to None, which refuses them as well.
bool isMediaFile(const QString& path)
{
    const SourceKindDescriptor* d = sourceKindDescriptor(sourceKindOfFile(path));
    return d && d->takesDroppedFiles;
}

QString mediaFileDialogFilter()
{
    std::vector<int> kinds;
    // Uses the same flag as isMediaFile, so the dialog offers the kinds that a drop accepts:
    // images, GIFs and videos.
    for (const SourceKindDescriptor& d : sourceKindDescriptors())
        if (d.takesDroppedFiles)
            kinds.push_back(d.assetKind);
    return QStringLiteral("Media (%1)").arg(nameFilterForKinds(kinds));
}

// Keeps the order of the urls and any duplicates; the list is empty when nothing qualifies.
QStringList droppedMediaFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A folder can bear a name that passes for a media file, so the disk is asked too, but
        // only once the path has passed.
        if (isMediaFile(path) && !QFileInfo(path).isDir())
            files << path;
    }
    return files;
}

} // namespace OV2
