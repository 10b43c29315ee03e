#pragma once

// The kinds of source a project stores (the "type" of a source element), one
// row each: what a source of the kind is made from and called, the picture
// its tile shows, the sections of its settings and the media kind the GL
// manager makes for it. The bin's drops and file dialog, the canvas's drops, the loader and
// the settings panel read the rows; a new kind of media is one row here.
// Also the restart rules a source follows when a sequence is displayed.

#include "src/core/base/ids.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace OV2 {

struct MediaKind;

enum class SourceKind : int {
    Video = 0,
    Image = 1,
    Gif = 2,
    Camera = 3,
    SpoutSyphon = 4,
    Shader = 5,
    Text = 6,
    Playlist = 7,
    None = 8,
    NDI = 9,
    DeckLink = 10
};

enum class SourceRestartMode : int { Normal = 0, Restart = 1, Skip = 2 };

// The settings a kind of source has: the sections its settings panel shows,
// the values a project keeps of it and applies to it again.
enum SourceSection : unsigned {
    // The file's header: its name, place and media information.
    FileSection = 1u << 0,
    // How it ends: loops, stops, pauses or follows the next member.
    LoopSection = 1u << 1,
    // A run time of its own, in milliseconds or beats.
    DurationSection = 1u << 2,
    // A video's playback: direction, cues, speed, volume, decoding.
    VideoSection = 1u << 3,
    // The input it follows: a device or a sender, by name.
    StreamSection = 1u << 4,
    // The size it asks of its device.
    DeviceResolutionSection = 1u << 5,
    // A shader's inputs.
    ShaderSection = 1u << 6,
    // The words, font and alignment it draws.
    TextSection = 1u << 7,
    // The size it draws at.
    ResolutionSection = 1u << 8,
    // A playlist's name and members.
    PlaylistSection = 1u << 9,
};

// The input a kind of source follows by name: a device, a Spout or Syphon
// sender, an NDI sender, or none.
enum class StreamInput : int { None = 0, Device = 1, SpoutSyphonSender = 2, NdiSender = 3 };

struct SourceKindDescriptor
{
    SourceKind kind;
    // The "type" a project file writes for it.
    int xmlType;
    // Its name in messages, and the start of a new source's name ("Video 12").
    const char* label;
    // The kind of file it loads, a row of the asset kinds' table, which
    // holds the file's suffixes; the asset manager's invalid kind for a
    // source made from no file.
    int assetKind;
    // Whether the add dialog and the drops on the bin and the canvas take
    // its files.
    bool takesDroppedFiles;
    // The grey picture of the kind; null for none.
    const char* icon;
    // SourceSection flags.
    unsigned sections;
    // The side of the square it draws at unless told (0: its media's own).
    int defaultResolution;
    // The input it follows, and the name it follows none by.
    StreamInput followStream;
    const char* noStream;
    // The media kind the GL manager makes for it (GLManager::createMedia);
    // null for the kinds the controller makes itself (playlists, empty
    // cells).
    const MediaKind* create;

    bool has(SourceSection section) const { return (sections & section) != 0; }
};

// Every kind, the ones the add dialog takes first, in the order its filter
// lists their files.
const std::vector<SourceKindDescriptor>& sourceKindDescriptors();
// The kind's row; null for a value of no kind.
const SourceKindDescriptor* sourceKindDescriptor(SourceKind kind);
// The row of the kind a project file names by that "type"; null for none.
const SourceKindDescriptor* sourceKindOfType(int type);
// The row's place in the table (-1 for no kind).
int sourceKindIndex(SourceKind kind);

// The kind of source a file makes, by its suffix in any case; None for a
// file of no media kind.
SourceKind sourceKindOfFile(const QString& path);
// The asset kind of the file a source of that kind loads (the asset
// manager's Invalid for the sources made from no file).
int assetKindOfSource(SourceKind kind);
bool isFileSourceKind(SourceKind kind);
// The start of a new source's name: "Video ", "Playlist "; empty for an
// empty cell.
QString sourceNamePrefix(SourceKind kind);

// A file of a kind that takes dropped files (a video, GIF or image): what
// the add dialog and the drops take.
bool isMediaFile(const QString& path);
// The add dialog's filter: "Media (*.jpeg ... *.ogg)", images, GIFs, videos.
QString mediaFileDialogFilter();
// The local files among the dropped URLs that are media files, in order;
// every other URL (remote, a folder, another kind) is left out.
QStringList droppedMediaFiles(const QList<QUrl>& urls);

} // namespace OV2

Q_DECLARE_METATYPE(OV2::SourceRestartMode)
