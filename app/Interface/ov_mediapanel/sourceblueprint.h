#pragma once

// The saved state of one source, as project files, undo and copies keep it.
// Every field but the first two is optional: present when its element was
// there.

#include "src/core/base/beats.h"
#include "src/core/base/ids.h"
#include "src/media/mediablueprint.h"

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QXmlGet;

namespace OV2 {

struct ConnectedPlayer
{
    SceneID sceneID;
    RenderGroupID renderGroupID;
    SceneObjectID sceneObjectID;
    bool operator==(const ConnectedPlayer& o) const
    {
        return sceneID == o.sceneID && renderGroupID == o.renderGroupID && sceneObjectID == o.sceneObjectID;
    }
};

struct UniformBlueprint
{
    QString name;
    QString value;
};

struct SourceBlueprint
{
    MediaID mediaID;
    int type = 8;
    std::vector<ConnectedPlayer> connectedPlayers;
    std::optional<MediaID> playlistID;
    std::optional<int> restartMode;
    std::optional<bool> restartWithSeqToggled;
    std::optional<SceneID> restartedSeqId;
    std::optional<QString> filePath;
    std::optional<QString> streamOrDeviceName;
    std::optional<QString> deviceName;
    std::optional<int> loopMode;
    std::optional<int> duration;
    std::optional<Beats> beatDuration;
    std::optional<bool> usesBeatDuration;
    std::optional<int> playbackDirection;
    std::optional<int> startPosition;
    std::optional<int> endPosition;
    std::optional<double> playbackSpeed;
    std::optional<double> volume;
    std::optional<bool> hardwareAcceleration;
    std::optional<QString> text;
    std::optional<QString> fontFamily;
    std::optional<int> fontSize;
    std::optional<int> horizontalAlignment;
    std::optional<QString> name;
    std::optional<QSize> resolution;
    std::optional<int> shaderID;
    std::optional<std::vector<UniformBlueprint>> uniforms;
    std::optional<std::vector<SourceBlueprint>> playlistSources;

    // Reads the "source" element that is the cursor's parent: "mediaID" and
    // "type" are required (std::runtime_error "failed to find").
    static SourceBlueprint readXml(QXmlGet& reader);
};

// Copies every field the media filled into the blueprint; the others stay
// as they are.
void applyMediaBlueprint(SourceBlueprint& bp, const MediaBlueprint& media);

} // namespace OV2
