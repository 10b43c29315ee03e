#pragma once

// The addresses that exist in the scene tree (scenes, their render groups,
// scene objects and looks), under a leaf lock of its own. The render thread
// keeps it in step as it edits the tree; other threads check an address
// here instead of under the scene manager's lock, which the render loop
// holds for its whole frame: a check on the GUI thread never waits for a
// frame.

#include "src/core/base/ids.h"
#include "src/core/base/rankedmutex.h"

#include <map>
#include <set>

namespace OV2 {

class Scene;

class SceneIndex
{
public:
    // The first level of an address that is not in the tree, from the top.
    enum class Missing { None, Scene, Group, Object, Look };

    void addScene(SceneID scene, Scene* address);
    void removeScene(SceneID scene);
    void addGroup(SceneID scene, RenderGroupID group);
    void removeGroup(SceneID scene, RenderGroupID group);
    void addObject(SceneID scene, RenderGroupID group, SceneObjectID object);
    void removeObject(SceneID scene, RenderGroupID group, SceneObjectID object);
    void addLook(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID look);
    void removeLook(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID look);
    void clear();

    // Checks the levels down to the last non-null identifier given.
    Missing find(SceneID scene, RenderGroupID group = {}, SceneObjectID object = {}, GLAppearanceID look = {}) const;
    // The scene of that identifier, or null. The address stays valid while
    // the caller holds a lock under which scenes are removed (the GL
    // manager's).
    Scene* scene(SceneID scene) const;

private:
    using Looks = std::set<quint32>;
    using Objects = std::map<quint32, Looks>;
    using Groups = std::map<quint32, Objects>;
    struct SceneEntry
    {
        Scene* address = nullptr;
        Groups groups;
    };

    Objects* objectsOf(SceneID scene, RenderGroupID group);

    mutable RankedMutex m_mutex{LockRank::SceneIndex};
    std::map<quint32, SceneEntry> m_scenes;
};

} // namespace OV2
