#pragma once

// What the map shape and the group code need of every group object (the
// object that draws a map shape inside one group of a sequence): where it is
// drawn (scene, render group, scene object), its group and place, and its
// own record for copies and undo.

#include "src/core/base/ids.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/mappinggeoobjectview.h"

#include <QtGlobal>

#include <map>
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

    // The shape's flags and kind (3: the shape of a player), as the group
    // effects read them; the defaults suit an ordinary visible shape.
    virtual bool isMask() const { return false; }
    virtual bool isClipped() const { return false; }
    virtual int kind() const { return 0; }
    // The shape drawn (a group object that is also a view answers its own).
    virtual MappingGeoObjectID shapeID() const { return MappingGeoObjectID(); }

    // The looks the group's effects put on this object, by effect number:
    // one entry per effect attached, 0 for an effect without a look of its
    // own (rotation, snake). The group effects backend alone changes them.
    virtual bool hasEffect(int effect) const { return m_appearances.count(effect) != 0; }
    virtual GLAppearanceID getAppearanceID(int effect) const
    {
        const auto it = m_appearances.find(effect);
        return it == m_appearances.end() ? GLAppearanceID() : it->second;
    }
    virtual void setAppearanceID(int effect, GLAppearanceID id) { m_appearances[effect] = id; }
    virtual void removeAppearanceID(int effect) { m_appearances.erase(effect); }

    // Expires with the object: work that comes back later from the render
    // side checks it before touching the object.
    std::weak_ptr<void> lifeToken() const { return m_life; }

    SceneID sceneID;
    RenderGroupID renderGroupID;
    SceneObjectID sceneObjectID;
    quint32 groupID = 0;
    quint32 order = 0;
    bool visible = true;

private:
    std::map<int, GLAppearanceID> m_appearances;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace OV2
