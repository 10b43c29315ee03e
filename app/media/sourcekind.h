#pragma once

// The kinds of source a project stores (the "type" of a source element) and
// the restart rules a source follows when a sequence is displayed.

#include <QString>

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

} // namespace OV2
