/*
 * Mirrors which identifiers exist, nested as scene, group, object and look, so that a lookup needs
 * only this index's own mutex and not the scene tree. Scene reports its changes through the add
 * and remove methods. Parents have to be added first, because an entry under an unknown parent is
 * silently dropped, and removing a parent drops all that is below it. Every method except
 * objectsOf takes the mutex itself.
 */
#include "src/core/sceneindex.h"

#include <mutex>

namespace OV2 {

void SceneIndex::addScene(SceneID scene, Scene* address)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    // Creates the entry or reuses an existing one; clearing the groups makes a scene added again
    // start empty.
    SceneEntry& entry = m_scenes[scene.value()];
    entry.address = address;
    entry.groups.clear();
}

void SceneIndex::removeScene(SceneID scene)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    m_scenes.erase(scene.value());
}

void SceneIndex::addGroup(SceneID scene, RenderGroupID group)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    auto it = m_scenes.find(scene.value());
    if (it != m_scenes.end())
        it->second.groups[group.value()].clear();
}

void SceneIndex::removeGroup(SceneID scene, RenderGroupID group)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    auto it = m_scenes.find(scene.value());
    if (it != m_scenes.end())
        it->second.groups.erase(group.value());
}

// The caller has to hold m_mutex and may use the returned pointer only while it does, since
// another thread could erase the map behind it. Null when the scene or group is unknown.
SceneIndex::Objects* SceneIndex::objectsOf(SceneID scene, RenderGroupID group)
{
    auto s = m_scenes.find(scene.value());
    if (s == m_scenes.end())
        return nullptr;
    auto g = s->second.groups.find(group.value());
    return g == s->second.groups.end() ? nullptr : &g->second;
}

void SceneIndex::addObject(SceneID scene, RenderGroupID group, SceneObjectID object)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    // Adding a known object again empties its set of looks, so looks have to be added after it.
    if (Objects* objects = objectsOf(scene, group))
        (*objects)[object.value()].clear();
}

void SceneIndex::removeObject(SceneID scene, RenderGroupID group, SceneObjectID object)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    if (Objects* objects = objectsOf(scene, group))
        objects->erase(object.value());
}

void SceneIndex::addLook(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID look)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    if (Objects* objects = objectsOf(scene, group)) {
        auto o = objects->find(object.value());
        if (o != objects->end())
            o->second.insert(look.value());
    }
}

void SceneIndex::removeLook(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID look)
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    if (Objects* objects = objectsOf(scene, group)) {
        auto o = objects->find(object.value());
        if (o != objects->end())
            o->second.erase(look.value());
    }
}

void SceneIndex::clear()
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    m_scenes.clear();
}

// Checks from the top down and names the first level that is missing. Null identifiers at the end
// mean "not asked": scene 1 alone gives None if it exists. A null above a given one counts as
// missing: group 2, no object and look 5 gives Object, provided the group exists.
SceneIndex::Missing SceneIndex::find(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID look) const
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    auto s = m_scenes.find(scene.value());
    if (scene.isNull() || s == m_scenes.end())
        return Missing::Scene;
    if (group.isNull() && object.isNull() && look.isNull())
        return Missing::None;
    auto g = s->second.groups.find(group.value());
    if (group.isNull() || g == s->second.groups.end())
        return Missing::Group;
    if (object.isNull() && look.isNull())
        return Missing::None;
    auto o = g->second.find(object.value());
    if (object.isNull() || o == g->second.end())
        return Missing::Object;
    if (look.isNull())
        return Missing::None;
    return o->second.count(look.value()) ? Missing::None : Missing::Look;
}

// The mutex is released on return and does not keep the scene alive; the caller needs another
// guarantee before using the pointer.
Scene* SceneIndex::scene(SceneID scene) const
{
    std::lock_guard<RankedMutex> guard(m_mutex);
    auto s = m_scenes.find(scene.value());
    return s == m_scenes.end() ? nullptr : s->second.address;
}

} // namespace OV2
