#pragma once

// The kinds of source a project stores (the "type" of a source element) and
// the restart rules a source follows when a sequence is displayed.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace OV2 {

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

// What the file's suffix (any case) says, from the asset kinds' table.
bool isVideoFile(const QString& path);
bool isImageFile(const QString& path);
bool isGifFile(const QString& path);
bool isShaderFile(const QString& path);
// A video, GIF or image: what the add dialog and the drops take.
bool isMediaFile(const QString& path);
// The add dialog's filter: "Media (*.jpeg ... *.ogg)", images, GIFs, videos.
QString mediaFileDialogFilter();
// The local files among the dropped URLs that are media files, in order;
// every other URL (remote, a folder, another kind) is left out.
QStringList droppedMediaFiles(const QList<QUrl>& urls);

} // namespace OV2

Q_DECLARE_METATYPE(OV2::SourceRestartMode)
