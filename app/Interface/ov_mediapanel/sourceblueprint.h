#pragma once

// The saved state of one source, as project files, undo and copies keep it.
// Every field but the first two is optional: present when its element was
// there.

#include "src/core/base/beats.h"
#include "src/core/base/ids.h"
#include "src/media/mediablueprint.h"
#include "src/ressource/shaderuniformclientwrapper.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QXmlGet;
class QXmlPut;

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

// A shader source's parameter: its name, ISF type and animation state.
using UniformBlueprint = SharedShaderUniformBlueprint;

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

    // Reads the "source" element that is the cursor's parent: "mediaID"
    // then "type" are required, in that order (std::runtime_error "failed
    // to find"). Older keys come in as "streamOrDeviceName": "senderName",
    // and "deviceName" as its USB camera identifier. A member that is
    // itself a playlist is left out, with a warning.
    static SourceBlueprint readXml(QXmlGet& reader);

    // A copy that owns copies of the uniform blueprints, where a plain copy
    // shares them with this one: what a snapshot that must not follow the
    // live parameters keeps.
    SourceBlueprint deepCopy() const;
};

inline SourceBlueprint readSourceBlueprint(QXmlGet& reader) { return SourceBlueprint::readXml(reader); }

// Appends one "source" element under the writer's current element and
// leaves the writer there again: "mediaID", "type", "connectedPlayers"
// (always), then each set field. `pathToSave` turns the stored file path
// into the one written (the project's relative form); none keeps it.
void writeSourceBlueprint(QXmlPut& put, const SourceBlueprint& bp,
                          const std::function<QString(const QString&)>& pathToSave = {});

// Copies every field the media filled into the blueprint; the others stay
// as they are.
void applyMediaBlueprint(SourceBlueprint& bp, const MediaBlueprint& media);

} // namespace OV2
