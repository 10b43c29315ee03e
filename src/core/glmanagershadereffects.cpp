#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/ressource/ressourcemanager.h"

#include <exception>

// The shader-effect commands: the master, scene and render-group stacks and
// the effects themselves.

namespace OV2 {

using namespace glcommand;

void GLManager::createShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                                   std::function<void(GLShaderEffectId)> callback)
{
    post([this, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        reply.set(m_shaderEffectManager->createShaderEffect(shaderPath, requested));
    }, false);
}

void GLManager::addRenderGroupShaderEffect(SceneID scene, RenderGroupID group, const QString& shaderPath,
                                           GLShaderEffectId requested, std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid("GLManager::addRenderGroupShaderEffect", {!scene.isNull(), !group.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    post([this, scene, group, shaderPath, requested, callback = std::move(callback)] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        bool exists = false;
        if (scenes) {
            ThreadAwareLocker sceneGuard = scenes->lock();
            exists = scenes->hasScene(scene) && scenes->scene(scene)->renderGroups().contains(group);
        }
        // Checked before the effect exists, so a stale group leaves no
        // orphan effect behind.
        if (!ov_verify(exists, checkMessage("GLManager::addRenderGroupShaderEffect", QStringLiteral("No render group %1 in scene %2")
                                                                      .arg(group.value())
                                                                      .arg(scene.value())))) {
            callBack(callback, GLShaderEffectId());
            return;
        }
        // On this thread the nested command runs at once, inside this task.
        createShaderEffect(shaderPath, requested, [this, scene, group, callback](GLShaderEffectId id) {
            SceneManager* scenes = m_sceneManager.get();
            int width = 0, height = 0;
            bool sized = false;
            {
                ThreadAwareLocker sceneGuard = scenes->lock();
                Scene* target = scenes->scene(scene);
                target->addRenderGroupShaderEffect(group, id);
                if (target->isInitialized()) {
                    width = target->width();
                    height = target->height();
                    sized = true;
                }
            }
            if (sized)
                m_shaderEffectManager->setShaderEffectSize(id, width, height);
            callBack(callback, id);
        });
    }, false);
    markModified();
}

namespace {

std::vector<GLShaderEffectId> toVector(const std::list<GLShaderEffectId>& ids)
{
    return std::vector<GLShaderEffectId>(ids.begin(), ids.end());
}

std::list<GLShaderEffect*> toList(const std::vector<GLShaderEffect*>& effects)
{
    return std::list<GLShaderEffect*>(effects.begin(), effects.end());
}

} // namespace

void GLManager::addSceneShaderEffect(SceneID scene, const QString& shaderPath, GLShaderEffectId requested,
                                     std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid("GLManager::addSceneShaderEffect", {!scene.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    post([this, scene, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        // The scene is looked for before the effect exists, so a stale scene
        // leaves no orphan effect behind.
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::addSceneShaderEffect", [&](Scene& s) {
            const GLShaderEffectId id = m_shaderEffectManager->createShaderEffect(shaderPath, requested);
            s.addShaderEffect(id);
            if (s.isInitialized())
                m_shaderEffectManager->setShaderEffectSize(id, s.width(), s.height());
            reply.set(id);
        });
    }, false);
    markModified();
}

void GLManager::addMasterShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                                      std::function<void(GLShaderEffectId)> callback)
{
    post([this, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        if (!ov_verify(scenes != nullptr, checkMessage("GLManager::addMasterShaderEffect", QStringLiteral("No scene manager"))))
            return;
        const GLShaderEffectId id = m_shaderEffectManager->createShaderEffect(shaderPath, requested);
        scenes->addMasterShaderEffect(id);
        reply.set(id);
    }, false);
    markModified();
}

void GLManager::moveSceneShaderEffect(SceneID scene, unsigned from, unsigned to)
{
    if (!idsValid("GLManager::moveSceneShaderEffect", {!scene.isNull()}))
        return;
    post([this, scene, from, to] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::moveSceneShaderEffect",
                       [&](Scene& s) { s.moveShaderEffect(from, to); });
    }, false);
    markModified();
}

void GLManager::moveRenderGroupShaderEffect(SceneID scene, RenderGroupID group, unsigned from, unsigned to)
{
    if (!idsValid("GLManager::moveRenderGroupShaderEffect", {!scene.isNull(), !group.isNull()}))
        return;
    post([this, scene, group, from, to] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, "GLManager::moveRenderGroupShaderEffect",
                       [&](Scene& s) { s.moveRenderGroupShaderEffect(group, from, to); });
    }, false);
    markModified();
}

void GLManager::moveMasterShaderEffect(unsigned from, unsigned to)
{
    post([this, from, to] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->moveMasterShaderEffect(from, to);
    }, false);
    markModified();
}

void GLManager::removeSceneShaderEffect(SceneID scene, GLShaderEffectId effect)
{
    if (!idsValid("GLManager::removeSceneShaderEffect", {!scene.isNull()}))
        return;
    post([this, scene, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::removeSceneShaderEffect",
                       [&](Scene& s) { s.removeShaderEffect(effect); });
    }, false);
    markModified();
}

void GLManager::removeRenderGroupShaderEffect(SceneID scene, RenderGroupID group, GLShaderEffectId effect)
{
    if (!idsValid("GLManager::removeRenderGroupShaderEffect", {!scene.isNull(), !group.isNull()}))
        return;
    post([this, scene, group, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, "GLManager::removeRenderGroupShaderEffect",
                       [&](Scene& s) { s.removeRenderGroupShaderEffect(group, effect); });
    }, false);
    markModified();
}

void GLManager::removeMasterShaderEffect(GLShaderEffectId effect)
{
    post([this, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->removeMasterShaderEffect(effect);
    }, false);
    markModified();
}

void GLManager::deleteShaderEffect(GLShaderEffectId effect)
{
    post([this, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        m_shaderEffectManager->deleteShaderEffect(effect);
    }, false);
}

void GLManager::reloadShaderEffect(GLShaderEffectId effect, const QString& fragmentPath, const QString& vertexPath,
                                   std::function<void()> done)
{
    post([this, effect, fragmentPath, vertexPath, done = std::move(done)] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        // Declared after the locks: done runs while they are held.
        Completion reply(done);
        m_shaderEffectManager->reloadShaderEffect(effect, fragmentPath, vertexPath);
    }, false);
}

void GLManager::setShaderEffectActivated(GLShaderEffectId effect, bool activated, std::function<void()> done)
{
    post([this, effect, activated, done = std::move(done)] {
        Completion reply(done);
        m_shaderEffectManager->setShaderEffectActivated(effect, activated);
    }, false);
}

void GLManager::setShaderEffectSize(GLShaderEffectId effect, int width, int height)
{
    post([this, effect, width, height] { m_shaderEffectManager->setShaderEffectSize(effect, width, height); },
         false);
}

void GLManager::setShaderEffectsSize(const std::list<GLShaderEffectId>& effects, int width, int height)
{
    post([this, ids = toVector(effects), width, height] {
        m_shaderEffectManager->setShaderEffectsSize(ids, width, height);
    }, false);
}

void GLManager::setShaderEffectParameter(GLShaderEffectId effect, const std::string& name, const AnyValue& value)
{
    post([this, effect, name, value] {
        try {
            m_shaderEffectManager->setShaderEffectParameter(effect, name, value);
        } catch (const std::exception& e) {
            ov_verify(false, checkMessage("GLManager::setShaderEffectParameter", QStringLiteral("Value refused for ") + QString::fromStdString(name)
                                                        + QStringLiteral(": ") + QString::fromUtf8(e.what())));
        }
    }, false);
    markModified();
}

void GLManager::bindShaderEffectParameterToRessource(GLShaderEffectId effect, const std::string& name,
                                                     RessourceID ressource)
{
    if (!ov_verify(!ressource.isNull(), checkMessage("GLManager::bindShaderEffectParameterToRessource", QStringLiteral("Resid shouldnt be null"))))
        return;
    post([this, effect, name, ressource] {
        // The registration checks the ressource again and marks the project.
        m_shaderEffectManager->bindShaderEffectParameterToRessource(
            effect, name, ressource, [this](RessourceID id, RessourceClient* client) {
                const char* where = "GLManager::bindShaderEffectParameterToRessource";
                if (!idsValid(where, {!id.isNull(), hasRessource(id)})
                    || !ov_verify(client != nullptr, checkMessage(where, QStringLiteral("Null ressource client"))))
                    return;
                if (RessourceManager* ressources = ressourcesForTask(where))
                    ressources->connect(id, client, false);
                markModified();
            });
    }, false);
}

unsigned GLManager::masterShaderEffectIndex(GLShaderEffectId effect)
{
    // The master stack's own lock is enough: the render loop holds the
    // shader-effect manager's lock for its frame, and the GUI thread asks.
    ThreadAwareLocker guard(m_lock);
    SceneManager* scenes = m_sceneManagerAddress.load(std::memory_order_acquire);
    return scenes ? scenes->masterShaderEffectIndex(effect) : 0u;
}

std::list<GLShaderEffect*> GLManager::shaderEffects(const std::list<GLShaderEffectId>& effects,
                                                    ThreadAwareLocker& guard)
{
    guard.release();
    // The render thread deletes effects under their manager's lock.
    guard = m_shaderEffectManager->lock();
    // Callers name effects they hold; one that has gone is reported and left
    // out instead of failing an asserting lookup.
    const std::vector<GLShaderEffect*> found = m_shaderEffectManager->existingShaderEffects(toVector(effects));
    ov_verify(found.size() == effects.size(), checkMessage("GLManager::shaderEffects", QStringLiteral("Unknown shader effect in list")));
    return toList(found);
}

std::list<GLShaderEffect*> GLManager::existingShaderEffects(const std::list<GLShaderEffectId>& effects,
                                                            ThreadAwareLocker& guard)
{
    guard.release();
    guard = m_shaderEffectManager->lock();
    return toList(m_shaderEffectManager->existingShaderEffects(toVector(effects)));
}

bool GLManager::hasShaderEffect(GLShaderEffectId effect)
{
    return m_shaderEffectManager->hasShaderEffect(effect);
}

} // namespace OV2
