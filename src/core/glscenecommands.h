#pragma once

// The GL manager's scene commands: scenes, their render groups and scene
// objects, transitions, and the displayed and additional scenes. GLManager
// derives from this family, and callers reach it as the manager's own
// commands; the bodies (src/core/glmanagerscenes.cpp) post through the
// manager.

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glshadereffectid.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace OV2 {

class GLManager;
class Scene;

namespace glcommand {
enum class Target;
}

class GLSceneCommands
{
public:
    // The identifiers named non-zero are checked here; a task whose object
    // has gone meanwhile skips it with one message. Completions run once on
    // the render thread, or at once here when a check fails.

    void addRenderGroup(std::function<void(RenderGroupID)> callback, SceneID scene,
                        RenderGroupID requested = RenderGroupID());
    // The same for several groups in one task, made in the order asked; the
    // callback gets one identifier per request (0 for a refused one).
    void addRenderGroups(std::function<void(std::vector<RenderGroupID>)> callback, SceneID scene,
                         std::vector<RenderGroupID> requested);
    void removeRenderGroup(SceneID scene, RenderGroupID group);
    // Groups are drawn by ascending order; equal orders keep their places.
    void setRenderGroupOrder(SceneID scene, RenderGroupID group, int order);
    // The same for several groups of the scene in one task, in that order.
    void setRenderGroupOrders(SceneID scene, std::vector<std::pair<RenderGroupID, int>> orders);
    void setRenderGroupBlendMode(SceneID scene, RenderGroupID group, int mode, std::function<void()>&& done);
    // In percent.
    void setRenderGroupOpacity(SceneID scene, RenderGroupID group, float percent, std::function<void()>&& done);
    void setRenderGroupMsaaCorrection(SceneID scene, RenderGroupID group, bool on, const std::function<void()>& done);
    void setRenderGroupEffectsClipped(SceneID scene, RenderGroupID group, bool on, std::function<void()>&& done);
    void setRenderGroupShadersClipped(SceneID scene, RenderGroupID group, bool on, std::function<void()>&& done);

    void removeSceneObject(SceneID scene, RenderGroupID group, SceneObjectID object);
    // Positions past the end mean the last one.
    void moveSceneObject(SceneID scene, RenderGroupID group, SceneObjectID object, int position);
    // A warp grid whose outline is not convex stays hidden.
    void setSceneObjectHidden(SceneID scene, RenderGroupID group, SceneObjectID object, bool hidden);
    void setSceneObjectClipShape(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                 const std::function<void()>& done);
    void setSceneObjectMask(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                            const std::function<void()>& done);
    void setSceneObjectClipped(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                               std::function<void()>&& done);
    void resetSceneObjectClipping(SceneID scene, RenderGroupID group, SceneObjectID object,
                                  const std::function<void()>& done);

    void setSceneShadersClipped(SceneID scene, bool on, std::function<void()>&& done);
    void setSceneTransitionClipped(SceneID scene, bool on, std::function<void()>&& done);
    void setSceneTransition(SceneID scene, const QString& shaderPath, qint64 durationMs, GLShaderEffectId requested,
                            std::function<void()>&& done);
    void setSceneTransitionDuration(SceneID scene, qint64 durationMs, std::function<void()>&& done);
    void clearSceneTransition(SceneID scene);
    void removeScene(SceneID scene);

    // The scene shown on the outputs; 0 clears them to transparent black.
    void setDisplayedScene(SceneID scene);
    void clearDisplayedScene();
    // Scenes rendered every frame after the displayed one.
    void setAdditionalSceneRendered(SceneID scene, bool rendered);

    // Synchronous: the scene, with the GL manager's lock moved into guard
    // (read it while the guard lives: the render thread edits the tree's
    // groups, objects and looks and removes scenes only under it); null,
    // with a message and guard empty, when there is none. Found in the
    // tree's index: it never waits for the render loop's frame.
    Scene* scene(SceneID id, ThreadAwareLocker& guard);

    // Adds a scene (0: a new identifier) and registers its render texture as
    // a ressource.
    void addScene(std::function<void(SceneID)> callback, SceneID requested = SceneID());
    // The same with render groups in it, in one task: the callback gets the
    // scene (0 on failure) and one identifier per requested group, in the
    // order asked (0 for a refused one, all 0 without a scene).
    void addSceneWithRenderGroups(std::function<void(SceneID, std::vector<RenderGroupID>)> callback,
                                  SceneID requested, std::vector<RenderGroupID> groups);
    // Any thread, no lock: an identifier no scene has and no other call of
    // this hands out. A scene then asked for under it is made under it (the
    // calls above count every requested identifier when they are made), so
    // its maker can use it before the render thread has made the scene.
    SceneID reserveSceneId();
    // Any thread: an identifier no render group of the scene has and no
    // other call of this hands out for it, for a scene that exists or whose
    // identifier reserveSceneId handed out before the scene was made. A
    // group then asked for in the scene under it is made under it, so its
    // maker can place the group before the render thread has made it. 0,
    // with a message, for a scene that neither exists nor was handed out.
    RenderGroupID reserveRenderGroupId(SceneID scene);

    // Render thread only (the frame loop and tasks).
    Scene* displayedScene() const { return m_displayedScene; }
    SceneID displayedSceneId() const { return m_displayedSceneId; }
    const std::vector<Scene*>& additionalScenes() const { return m_additionalScenes; }

protected:
    GLSceneCommands() = default;
    ~GLSceneCommands() = default;

private:
    // The shader effects of scenes and groups are edited through postEdit too.
    friend class GLShaderEffectCommands;

    // The locks a posted edit holds, taken in this order.
    enum class EditLocks { Manager, EffectsThenManager };
    // When an edit's completion runs: once the locks are released, or while
    // the manager's lock is still held.
    enum class DoneRuns { AfterUnlock, UnderLock };

    GLManager& self();
    // Posts edit (called with the scene) to the render thread, where it runs
    // under the locks asked when the scene, and the group and object as far
    // as target asks, are still there; otherwise one message names what has
    // gone. done runs once either way. The project is marked modified.
    template<class Edit>
    void postEdit(glcommand::Target target, SceneID scene, RenderGroupID group, SceneObjectID object,
                  const char* where, Edit edit, std::function<void()> done = {},
                  EditLocks locks = EditLocks::Manager, DoneRuns doneRuns = DoneRuns::AfterUnlock);
    // Render thread, with the effects' and this manager's locks held: the
    // scene added (0 on failure), its render texture registered.
    SceneID addSceneNow(SceneID requested);
    void countSceneId(SceneID id);
    // Render thread, with this manager's lock held: the render-group
    // identifiers handed out for the scene before it was made are held back
    // in it.
    void holdPendingRenderGroups(SceneID requested, SceneID made);

    // Above every scene identifier asked for or handed out.
    std::atomic<SceneID::value_type> m_nextSceneId{1};
    // Per scene handed out and not yet made, the next render-group
    // identifier to hand out for it; under this manager's lock.
    std::map<SceneID::value_type, RenderGroupID::value_type> m_pendingRenderGroups;
    std::vector<Scene*> m_additionalScenes;
    Scene* m_displayedScene = nullptr;
    SceneID m_displayedSceneId;
};

} // namespace OV2
