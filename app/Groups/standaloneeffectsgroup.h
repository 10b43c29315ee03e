#pragma once

// A group for the effects backend outside a sequence: a scene, a render
// group and a list of objects the caller owns. Tools, benchmarks and tests
// build effects on shapes with it.

#include "app/Groups/groupeffectsbackend.h"

#include <algorithm>

namespace OV2 {

class StandaloneEffectsGroup : public EffectsGroup
{
public:
    StandaloneEffectsGroup(SceneID scene, RenderGroupID group) : m_scene(scene), m_group(group) {}

    SceneID effectsSceneID() const override { return m_scene; }
    RenderGroupID effectsRenderGroupID() const override { return m_group; }
    bool containsGroupObject(const AbstractGroupObject* object) const override
    {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
    std::list<AbstractGroupObject*> allGroupObjects() const override { return objects; }

    // The shapes, front first: the list the backend sends to.
    std::list<AbstractGroupObject*> objects;

private:
    SceneID m_scene;
    RenderGroupID m_group;
};

} // namespace OV2
