#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glsceneedit.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffectmanager.h"
#include "src/ressource/ressourcemanager.h"

// The scene commands: scenes, their render groups and scene objects, their
// transitions, and which scenes are shown.

namespace OV2 {

using namespace glcommand;

namespace {

// A requested identifier in use (a stale undo step, a damaged project) must
// not replace the group stored under it: the group gets a new one.
RenderGroupID addRenderGroupTo(Scene& s, RenderGroupID requested)
{
    if (!requested.isNull()
        && !ov_verify(!s.renderGroups().contains(requested),
                      checkMessage("GLManager::addRenderGroup", QStringLiteral("Requested render group id already in use : ")
                                                                 + QString::number(requested.value()))))
        requested = RenderGroupID();
    return s.addRenderGroup(requested);
}

} // namespace

GLManager& GLSceneCommands::self()
{
    return static_cast<GLManager&>(*this);
}

void GLSceneCommands::addRenderGroup(std::function<void(RenderGroupID)> callback, SceneID scene,
                                     RenderGroupID requested)
{
    if (!idsValid("GLManager::addRenderGroup", {!scene.isNull()})) {
        callBack(callback, RenderGroupID());
        return;
    }
    self().post([this, callback = std::move(callback), scene, requested] {
        Reply<RenderGroupID> reply(callback);
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        applyToPresent(self().m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::addRenderGroup",
                       [&](Scene& s) { reply.set(addRenderGroupTo(s, requested)); });
    }, false);
    GLManager::markModified();
}

void GLSceneCommands::addRenderGroups(std::function<void(std::vector<RenderGroupID>)> callback, SceneID scene,
                                      std::vector<RenderGroupID> requested)
{
    if (!idsValid("GLManager::addRenderGroups", {!scene.isNull()})) {
        callBack(callback, std::vector<RenderGroupID>(requested.size()));
        return;
    }
    self().post([this, callback = std::move(callback), scene, requested = std::move(requested)] {
        Reply<std::vector<RenderGroupID>> reply(callback);
        reply.set(std::vector<RenderGroupID>(requested.size()));
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        applyToPresent(self().m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::addRenderGroups", [&](Scene& s) {
            std::vector<RenderGroupID> made;
            made.reserve(requested.size());
            for (RenderGroupID wanted : requested)
                made.push_back(addRenderGroupTo(s, wanted));
            reply.set(std::move(made));
        });
    }, false);
    GLManager::markModified();
}

void GLSceneCommands::removeRenderGroup(SceneID scene, RenderGroupID group)
{
    if (!idsValid("GLManager::removeRenderGroup", {!scene.isNull(), !group.isNull()}))
        return;
    postEdit(Target::Group, scene, group, {}, "GLManager::removeRenderGroup",
             [group](Scene& s) { s.removeRenderGroup(group); }, {}, EditLocks::EffectsThenManager);
}

void GLSceneCommands::setRenderGroupOrder(SceneID scene, RenderGroupID group, int order)
{
    postEdit(Target::Group, scene, group, {}, "GLManager::setRenderGroupOrder",
             [group, order](Scene& s) { s.setRenderGroupOrder(group, order); });
}

void GLSceneCommands::setRenderGroupOrders(SceneID scene, std::vector<std::pair<RenderGroupID, int>> orders)
{
    self().post([this, scene, orders = std::move(orders)] {
        ThreadAwareLocker guard(self().m_lock);
        // The groups still there, each missing one reported; sorted once.
        Scene* target = nullptr;
        std::vector<std::pair<RenderGroupID, int>> present;
        present.reserve(orders.size());
        for (const std::pair<RenderGroupID, int>& o : orders)
            applyToPresent(self().m_sceneManager.get(), Target::Group, scene, o.first, {}, "GLManager::setRenderGroupOrders",
                           [&](Scene& s) {
                               target = &s;
                               present.push_back(o);
                           });
        if (target)
            target->setRenderGroupOrders(present);
    }, false);
    GLManager::markModified();
}

void GLSceneCommands::setRenderGroupBlendMode(SceneID scene, RenderGroupID group, int mode,
                                              std::function<void()>&& done)
{
    if (!idsValid("GLManager::setRenderGroupBlendMode", {!scene.isNull(), !group.isNull()})) {
        callBack(done);
        return;
    }
    postEdit(Target::Group, scene, group, {}, "GLManager::setRenderGroupBlendMode",
             [group, mode](Scene& s) { s.setRenderGroupBlendMode(group, mode); }, std::move(done),
             EditLocks::Manager, DoneRuns::UnderLock);
}

void GLSceneCommands::setRenderGroupOpacity(SceneID scene, RenderGroupID group, float percent,
                                            std::function<void()>&& done)
{
    if (!idsValid("GLManager::setRenderGroupOpacity", {!scene.isNull(), !group.isNull()})) {
        callBack(done);
        return;
    }
    postEdit(Target::Group, scene, group, {}, "GLManager::setRenderGroupOpacity",
             [group, percent](Scene& s) { s.setRenderGroupOpacity(group, percent); }, std::move(done));
}

void GLSceneCommands::setRenderGroupMsaaCorrection(SceneID scene, RenderGroupID group, bool on,
                                                   const std::function<void()>& done)
{
    postEdit(Target::Group, scene, group, {}, "GLManager::setRenderGroupMsaaCorrection",
             [group, on](Scene& s) { s.setRenderGroupMsaaCorrection(group, on); }, done);
}

void GLSceneCommands::setRenderGroupEffectsClipped(SceneID scene, RenderGroupID group, bool on,
                                                   std::function<void()>&& done)
{
    postEdit(Target::Group, scene, group, {}, "GLManager::setRenderGroupEffectsClipped",
             [group, on](Scene& s) { s.setRenderGroupEffectsClipped(group, on); }, std::move(done));
}

void GLSceneCommands::setRenderGroupShadersClipped(SceneID scene, RenderGroupID group, bool on,
                                                   std::function<void()>&& done)
{
    postEdit(Target::Group, scene, group, {}, "GLManager::setRenderGroupShadersClipped",
             [group, on](Scene& s) { s.setRenderGroupShadersClipped(group, on); }, std::move(done));
}

void GLSceneCommands::removeSceneObject(SceneID scene, RenderGroupID group, SceneObjectID object)
{
    if (!idsValid("GLManager::removeSceneObject", {!scene.isNull(), !group.isNull()}))
        return;
    postEdit(Target::Object, scene, group, object, "GLManager::removeSceneObject",
             [group, object](Scene& s) { s.removeSceneObject(group, object); }, {}, EditLocks::EffectsThenManager);
}

void GLSceneCommands::moveSceneObject(SceneID scene, RenderGroupID group, SceneObjectID object, int position)
{
    postEdit(Target::Object, scene, group, object, "GLManager::moveSceneObject",
             [group, object, position](Scene& s) { s.moveSceneObject(group, object, position); });
}

void GLSceneCommands::setSceneObjectHidden(SceneID scene, RenderGroupID group, SceneObjectID object, bool hidden)
{
    postEdit(Target::Object, scene, group, object, "GLManager::setSceneObjectHidden",
             [group, object, hidden](Scene& s) { s.setSceneObjectHidden(group, object, hidden); });
}

void GLSceneCommands::setSceneObjectClipShape(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                              const std::function<void()>& done)
{
    postEdit(Target::Object, scene, group, object, "GLManager::setSceneObjectClipShape",
             [group, object, on](Scene& s) { s.setSceneObjectClipShape(group, object, on); }, done);
}

void GLSceneCommands::setSceneObjectMask(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                         const std::function<void()>& done)
{
    postEdit(Target::Object, scene, group, object, "GLManager::setSceneObjectMask",
             [group, object, on](Scene& s) { s.setSceneObjectMask(group, object, on); }, done);
}

void GLSceneCommands::setSceneObjectClipped(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                            std::function<void()>&& done)
{
    postEdit(Target::Object, scene, group, object, "GLManager::setSceneObjectClipped",
             [group, object, on](Scene& s) { s.setSceneObjectClipped(group, object, on); }, std::move(done),
             EditLocks::Manager, DoneRuns::UnderLock);
}

void GLSceneCommands::resetSceneObjectClipping(SceneID scene, RenderGroupID group, SceneObjectID object,
                                               const std::function<void()>& done)
{
    postEdit(Target::Object, scene, group, object, "GLManager::resetSceneObjectClipping",
             [group, object](Scene& s) { s.resetSceneObjectClipping(group, object); }, done);
}

void GLSceneCommands::setSceneShadersClipped(SceneID scene, bool on, std::function<void()>&& done)
{
    postEdit(Target::Scene, scene, {}, {}, "GLManager::setSceneShadersClipped",
             [on](Scene& s) { s.setShadersClipped(on); }, std::move(done));
}

void GLSceneCommands::setSceneTransitionClipped(SceneID scene, bool on, std::function<void()>&& done)
{
    postEdit(Target::Scene, scene, {}, {}, "GLManager::setSceneTransitionClipped",
             [on](Scene& s) { s.setTransitionClipped(on); }, std::move(done));
}

void GLSceneCommands::setSceneTransition(SceneID scene, const QString& shaderPath, qint64 durationMs,
                                         GLShaderEffectId requested, std::function<void()>&& done)
{
    postEdit(Target::Scene, scene, {}, {}, "GLManager::setSceneTransition",
             [shaderPath, durationMs, requested](Scene& s) { s.setTransition(shaderPath, durationMs, requested); },
             std::move(done), EditLocks::EffectsThenManager);
}

void GLSceneCommands::setSceneTransitionDuration(SceneID scene, qint64 durationMs, std::function<void()>&& done)
{
    postEdit(Target::Scene, scene, {}, {}, "GLManager::setSceneTransitionDuration",
             [durationMs](Scene& s) { s.setTransitionDuration(durationMs); }, std::move(done), EditLocks::Manager,
             DoneRuns::UnderLock);
}

void GLSceneCommands::clearSceneTransition(SceneID scene)
{
    postEdit(Target::Scene, scene, {}, {}, "GLManager::clearSceneTransition", [](Scene& s) { s.clearTransition(); },
             {}, EditLocks::EffectsThenManager);
}

void GLSceneCommands::removeScene(SceneID scene)
{
    if (!idsValid("GLManager::removeScene", {!scene.isNull()}))
        return;
    self().post([this, scene] {
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        SceneManager* scenes = self().m_sceneManager.get();
        if (!applyToPresent(scenes, Target::Scene, scene, {}, {}, "GLManager::removeScene", [](Scene&) {}))
            return;
        // On this thread both run at once, inside this task.
        setAdditionalSceneRendered(scene, false);
        if (m_displayedSceneId == scene)
            clearDisplayedScene();
        scenes->removeScene(scene);
    }, false);
    GLManager::markModified();
}

void GLSceneCommands::setDisplayedScene(SceneID scene)
{
    self().post([this, scene] {
        if (scene.isNull()) {
            clearDisplayedScene();
            return;
        }
        ThreadAwareLocker guard(self().m_lock);
        SceneManager* scenes = self().m_sceneManager.get();
        Scene* shown = nullptr;
        if (!applyToPresent(scenes, Target::Scene, scene, {}, {}, "GLManager::setDisplayedScene", [&](Scene& s) { shown = &s; }))
            return;
        // The scene shown so far (when it still exists) is where the new
        // one's transition starts from.
        scenes->setTransitionBeginScene(scene, m_displayedSceneId);
        scenes->startTransition(scene);
        m_displayedSceneId = scene;
        m_displayedScene = shown;
    }, false);
}

void GLSceneCommands::clearDisplayedScene()
{
    self().post([this] {
        GLRenderer* output = self().m_renderer.get();
        SceneManager* scenes = self().m_sceneManager.get();
        if (output && scenes && output->isInitialised() && scenes->isInitialized())
            output->clearToTextureAndSend(scenes->outputFramebuffer(), scenes->outputTexture());
        m_displayedSceneId = SceneID();
        m_displayedScene = nullptr;
    }, false);
}

void GLSceneCommands::setAdditionalSceneRendered(SceneID scene, bool rendered)
{
    if (!idsValid("GLManager::setAdditionalSceneRendered", {!scene.isNull()}))
        return;
    self().post([this, scene, rendered] {
        Scene* target = nullptr;
        if (!applyToPresent(self().m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::setAdditionalSceneRendered",
                            [&](Scene& s) { target = &s; }))
            return;
        auto it = std::find(m_additionalScenes.begin(), m_additionalScenes.end(), target);
        if (rendered && it == m_additionalScenes.end())
            m_additionalScenes.push_back(target);
        else if (!rendered && it != m_additionalScenes.end())
            m_additionalScenes.erase(it);
    }, false);
}

Scene* GLSceneCommands::scene(SceneID id, ThreadAwareLocker& guard)
{
    guard.release();
    // The render thread removes scenes under this lock. The index finds the
    // scene without the scene manager's lock, which the render loop holds
    // for its frame.
    ThreadAwareLocker own(self().m_lock);
    SceneManager* scenes = self().m_sceneManagerAddress.load(std::memory_order_acquire);
    if (!ov_verify(scenes != nullptr, checkMessage("GLManager::scene", QStringLiteral("No scene manager"))))
        return nullptr;
    Scene* found = id.isNull() ? nullptr : scenes->index().scene(id);
    if (!ov_verify(found != nullptr, checkMessage("GLManager::scene", QStringLiteral("No scene with given id : ")
                                                                       + QString::number(id.value()))))
        return nullptr;
    guard = std::move(own);
    return found;
}

SceneID GLSceneCommands::addSceneNow(SceneID requested)
{
    const SceneID asked = requested;
    SceneManager* scenes = self().m_sceneManager.get();
    if (!ov_verify(scenes != nullptr, checkMessage("GLManager::addScene", QStringLiteral("No scene manager"))))
        return SceneID();
    // As for render groups: a requested identifier in use (a stale undo
    // step, a damaged project) gets a new one, never the scene stored under it.
    if (!requested.isNull()
        && !ov_verify(!scenes->hasScene(requested),
                      checkMessage("GLManager::addScene",
                                   QStringLiteral("Requested scene id already in use : ") + QString::number(requested.value()))))
        requested = SceneID();
    countSceneId(requested);
    // New identifiers come from this manager's count, which identifiers
    // handed out on other threads come from too; a scene manager given
    // with scenes of its own may hold some.
    while (requested.isNull() || scenes->hasScene(requested))
        requested = reserveSceneId();
    const SceneID id = scenes->addScene(requested);
    holdPendingRenderGroups(asked, id);
    GLRenderTexture* texture = nullptr;
    {
        ThreadAwareLocker sceneGuard = scenes->lock();
        if (scenes->hasScene(id))
            texture = scenes->scene(id)->mainRenderTexture();
    }
    // The scene-texture commands read the identifier from the texture.
    if (RessourceManager* ressources = self().ressourcesForTask("GLManager::addScene"); ressources && texture)
        ressources->addRessource(texture, false);
    return id;
}

SceneID GLSceneCommands::reserveSceneId()
{
    SceneID::value_type id = m_nextSceneId.fetch_add(1, std::memory_order_relaxed);
    // 0 is no identifier: the count skips it when it wraps.
    while (id == 0)
        id = m_nextSceneId.fetch_add(1, std::memory_order_relaxed);
    return SceneID(id);
}

RenderGroupID GLSceneCommands::reserveRenderGroupId(SceneID scene)
{
    if (!idsValid("GLManager::reserveRenderGroupId", {!scene.isNull()}))
        return RenderGroupID();
    // Groups are added to a scene, and pending identifiers taken over by a
    // new one, only under this lock.
    ThreadAwareLocker guard(self().m_lock);
    SceneManager* scenes = self().m_sceneManagerAddress.load(std::memory_order_acquire);
    if (Scene* found = scenes ? scenes->index().scene(scene) : nullptr)
        return found->reserveRenderGroupId();
    if (!ov_verify(scene.value() < m_nextSceneId.load(std::memory_order_relaxed),
                   checkMessage("GLManager::reserveRenderGroupId",
                                QStringLiteral("No scene with given id : ") + QString::number(scene.value()))))
        return RenderGroupID();
    RenderGroupID::value_type& next = m_pendingRenderGroups[scene.value()];
    if (next == 0)
        next = 1;
    return RenderGroupID(next++);
}

void GLSceneCommands::holdPendingRenderGroups(SceneID requested, SceneID made)
{
    const auto pending = m_pendingRenderGroups.find(requested.value());
    if (pending == m_pendingRenderGroups.end())
        return;
    const RenderGroupID::value_type end = pending->second;
    m_pendingRenderGroups.erase(pending);
    // A scene made under another identifier than the one they were handed
    // out for cannot keep them: their groups get new identifiers when asked.
    Scene* scene = made == requested ? self().m_sceneManager->index().scene(made) : nullptr;
    for (RenderGroupID::value_type v = 1; scene && v < end; ++v)
        scene->reserveRenderGroupId(RenderGroupID(v));
}

void GLSceneCommands::countSceneId(SceneID id)
{
    if (id.isNull())
        return;
    const SceneID::value_type next = id.value() + 1;
    SceneID::value_type seen = m_nextSceneId.load(std::memory_order_relaxed);
    while (next != 0 && seen < next && !m_nextSceneId.compare_exchange_weak(seen, next, std::memory_order_relaxed)) {
    }
}

void GLSceneCommands::addScene(std::function<void(SceneID)> callback, SceneID requested)
{
    countSceneId(requested);
    self().post([this, callback = std::move(callback), requested] {
        Reply<SceneID> reply(callback);
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        reply.set(addSceneNow(requested));
    }, false);
    GLManager::markModified();
}

void GLSceneCommands::addSceneWithRenderGroups(std::function<void(SceneID, std::vector<RenderGroupID>)> callback,
                                               SceneID requested, std::vector<RenderGroupID> groups)
{
    countSceneId(requested);
    self().post([this, callback = std::move(callback), requested, groups = std::move(groups)] {
        Reply<SceneID, std::vector<RenderGroupID>> reply(callback);
        reply.set(SceneID(), std::vector<RenderGroupID>(groups.size()));
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        const SceneID id = addSceneNow(requested);
        if (id.isNull())
            return;
        std::vector<RenderGroupID> made(groups.size());
        applyToPresent(self().m_sceneManager.get(), Target::Scene, id, {}, {}, "GLManager::addSceneWithRenderGroups",
                       [&](Scene& s) {
                           for (std::size_t i = 0; i < groups.size(); ++i)
                               made[i] = addRenderGroupTo(s, groups[i]);
                       });
        reply.set(id, std::move(made));
    }, false);
    GLManager::markModified();
}

} // namespace OV2
