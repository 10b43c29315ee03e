#pragma once

// What the map shape and the group code need of every group object (the
// object that draws a map shape inside one group of a sequence): where it is
// drawn (scene, render group, scene object), its group and place, and its
// own record for copies and undo.

#include "src/core/base/ids.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/mappinggeoobjectview.h"

#include <QtGlobal>

#include <memory>

namespace OV2 {

class AbstractGroupObject : public virtual MappingGeoObjectViewBase
{
public:
    AbstractGroupObject(SceneID sceneID, RenderGroupID renderGroupID, SceneObjectID sceneObjectID, quint32 groupID,
                        quint32 order, bool visible = true)
        : sceneID(sceneID)
        , renderGroupID(renderGroupID)
        , sceneObjectID(sceneObjectID)
        , groupID(groupID)
        , order(order)
        , visible(visible)
    {
    }
    ~AbstractGroupObject() override = default;

    // A new record of this group object, owned by the caller.
    virtual std::unique_ptr<GroupObjectBlueprint> groupObjectBlueprint() const = 0;

    SceneID sceneID;
    RenderGroupID renderGroupID;
    SceneObjectID sceneObjectID;
    quint32 groupID = 0;
    quint32 order = 0;
    bool visible = true;
};

} // namespace OV2
