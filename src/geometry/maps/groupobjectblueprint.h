#pragma once

// The stored state of one group object: the object that draws a map shape
// inside a group. A shape's record owns one per group that showed it.

#include "src/core/base/ids.h"

#include <QtGlobal>

class QXmlStreamWriter;

#include <memory>
#include <optional>
#include <vector>

class QXmlGet;

namespace OV2 {

struct PostShaderBlueprint;

class GroupObjectBlueprint
{
public:
    GroupObjectBlueprint() = default;
    // Copies every field; the post-shader records are shared, not copied.
    GroupObjectBlueprint(const GroupObjectBlueprint& other) = default;
    GroupObjectBlueprint& operator=(const GroupObjectBlueprint& other) = default;
    // Records are deleted through this base by the shape record that owns them.
    virtual ~GroupObjectBlueprint();

    // Kind of group object; 1 is a player's.
    qint32 type = 0;
    bool visible = true;
    SceneID sceneID;
    SceneObjectID sceneObjectID;
    RenderGroupID renderGroupID;
    quint32 groupID = 0;
    MappingGeoObjectID mappingGeoObjectID;
    std::optional<MediaID> mediaID;
    std::optional<std::vector<std::shared_ptr<PostShaderBlueprint>>> postShaders;

    // Group objects of other kinds override this to copy their own fields.
    virtual std::unique_ptr<GroupObjectBlueprint> clone() const;

    // With the cursor inside a "groupObject" element. A missing "visible",
    // "sceneObjectID" or "mappingGeoObjectID" raises the reader's "failed to
    // find"; numbers that do not parse give 0. An element with "postshaders"
    // is a player's, whatever its "type".
    static std::unique_ptr<GroupObjectBlueprint> readXml(QXmlGet& xml);
    void writeXml(QXmlStreamWriter& writer) const;
};

} // namespace OV2
