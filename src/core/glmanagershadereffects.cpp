/*
 * Turns shader-effect requests into tasks posted through the manager, which change the effects
 * themselves and the stacks of effect identifiers kept for scenes, render groups and the master
 * output. Null scene and group identifiers are refused on the calling thread, while the existence
 * of a scene or group is looked up inside the task, since it can change in between. Tasks that
 * need both locks take the effect manager's first and the manager's second; a new command must
 * keep that order or it can deadlock with these. The queries at the end post nothing and answer on
 * the calling thread.
 */
#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glsceneedit.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/ressource/ressourcemanager.h"

#include <exception>

// The shader-effect commands: the master, scene and render-group stacks and
// the effects themselves.

namespace OV2 {

using namespace glcommand;

// The downcast holds because GLManager derives from this class; it would be undefined for an
// object that is not part of a GLManager.
GLManager& GLShaderEffectCommands::self()
{
    return static_cast<GLManager&>(*this);
}

// Makes an effect without adding it to a stack. The callback gets the identifier that the effect
// manager returned, so callers should keep that one rather than the one they requested.
void GLShaderEffectCommands::createShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                                                std::function<void(GLShaderEffectId)> callback)
{
    self().post([this, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        reply.set(self().m_shaderEffectManager->createShaderEffect(shaderPath, requested));
    }, false);
}

void GLShaderEffectCommands::addRenderGroupShaderEffect(SceneID scene, RenderGroupID group, const QString& shaderPath,
                                                        GLShaderEffectId requested,
                                                        std::function<void(GLShaderEffectId)> callback)
{
    // A null identifier ends the command before anything is posted: the callback gets a default
    // identifier and the project is not marked modified.
    if (!idsValid("GLManager::addRenderGroupShaderEffect", {!scene.isNull(), !group.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    self().post([this, scene, group, shaderPath, requested, callback = std::move(callback)] {
        // Both locks stay held until the task ends, so the nested creation and its callback below
        // run under them too.
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        SceneManager* scenes = self().m_sceneManager.get();
        bool exists = false;
        if (scenes) {
            // The scene manager's lock comes last, inside the other two, and covers only the
            // lookup. The && order matters: the scene is fetched only once hasScene has confirmed
            // it.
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
            // No null test is needed here: the existence check passed earlier in this same task,
            // which it cannot do without a scene manager.
            SceneManager* scenes = self().m_sceneManager.get();
            int width = 0, height = 0;
            bool sized = false;
            {
                // The size is copied out under this lock and used after the block, so the scene
                // lock is not held during the call into the effect manager.
                ThreadAwareLocker sceneGuard = scenes->lock();
                Scene* target = scenes->scene(scene);
                target->addRenderGroupShaderEffect(group, id);
                if (target->isInitialized()) {
                    width = target->width();
                    height = target->height();
                    sized = true;
                }
            }
            // A scene that is not initialized has no size to pass on yet, so its new effect gets
            // none here. An initialized 1920 x 1080 scene sizes the effect to 1920 x 1080 before
            // the callback sees the identifier.
            if (sized)
                self().m_shaderEffectManager->setShaderEffectSize(id, width, height);
            callBack(callback, id);
        });
    }, false);
    // Runs once the post has returned and does not depend on the task's result, so a command whose
    // group turns out to be gone still marks the project.
    GLManager::markModified();
}

namespace {

// Keeps order and duplicates; the effect manager takes vectors while the public commands use
// lists.
std::vector<GLShaderEffectId> toVector(const std::list<GLShaderEffectId>& ids)
{
    return std::vector<GLShaderEffectId>(ids.begin(), ids.end());
}

std::list<GLShaderEffect*> toList(const std::vector<GLShaderEffect*>& effects)
{
    return std::list<GLShaderEffect*>(effects.begin(), effects.end());
}

} // namespace

// Adds the effect to the scene's own stack. Lookup, creation, insertion and sizing happen in one
// task under both locks.
void GLShaderEffectCommands::addSceneShaderEffect(SceneID scene, const QString& shaderPath, GLShaderEffectId requested,
                                                  std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid("GLManager::addSceneShaderEffect", {!scene.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    self().post([this, scene, shaderPath, requested, callback = std::move(callback)] {
        // Declared before the locks, so it is destroyed after both have been released.
        Reply<GLShaderEffectId> reply(callback);
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        // The scene is looked for before the effect exists, so a stale scene
        // leaves no orphan effect behind.
        applyToPresent(self().m_sceneManager.get(), Target::Scene, scene, {}, {}, "GLManager::addSceneShaderEffect", [&](Scene& s) {
            // Runs only for a scene that was found, so the effect, its place in the stack and the
            // reply's identifier come into being together or not at all.
            const GLShaderEffectId id = self().m_shaderEffectManager->createShaderEffect(shaderPath, requested);
            s.addShaderEffect(id);
            if (s.isInitialized())
                self().m_shaderEffectManager->setShaderEffectSize(id, s.width(), s.height());
            reply.set(id);
        });
    }, false);
    GLManager::markModified();
}

// There is no scene to validate here; the one precondition is a scene manager, since that is what
// holds the master stack.
void GLShaderEffectCommands::addMasterShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                                                   std::function<void(GLShaderEffectId)> callback)
{
    self().post([this, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        SceneManager* scenes = self().m_sceneManager.get();
        // Tested before the creation, so a missing scene manager leaves no effect that belongs to
        // no stack.
        if (!ov_verify(scenes != nullptr, checkMessage("GLManager::addMasterShaderEffect", QStringLiteral("No scene manager"))))
            return;
        const GLShaderEffectId id = self().m_shaderEffectManager->createShaderEffect(shaderPath, requested);
        scenes->addMasterShaderEffect(id);
        reply.set(id);
    }, false);
    GLManager::markModified();
}

// The lookup and the locking are left to postEdit; the lambda gets the scene that was found.
// EffectsThenManager asks for the same lock order as the tasks that lock by hand.
void GLShaderEffectCommands::moveSceneShaderEffect(SceneID scene, unsigned from, unsigned to)
{
    if (!idsValid("GLManager::moveSceneShaderEffect", {!scene.isNull()}))
        return;
    self().postEdit(Target::Scene, scene, {}, {}, "GLManager::moveSceneShaderEffect",
                    [from, to](Scene& s) { s.moveShaderEffect(from, to); }, {},
                    GLSceneCommands::EditLocks::EffectsThenManager);
}

// The group is passed twice: to postEdit as part of the target, and in the capture because the
// lambda receives only the scene.
void GLShaderEffectCommands::moveRenderGroupShaderEffect(SceneID scene, RenderGroupID group, unsigned from, unsigned to)
{
    if (!idsValid("GLManager::moveRenderGroupShaderEffect", {!scene.isNull(), !group.isNull()}))
        return;
    self().postEdit(Target::Group, scene, group, {}, "GLManager::moveRenderGroupShaderEffect",
                    [group, from, to](Scene& s) { s.moveRenderGroupShaderEffect(group, from, to); }, {},
                    GLSceneCommands::EditLocks::EffectsThenManager);
}

// Locks by hand because the master stack has no target scene for postEdit to look up. Without a
// scene manager the move is silently dropped.
void GLShaderEffectCommands::moveMasterShaderEffect(unsigned from, unsigned to)
{
    self().post([this, from, to] {
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        if (SceneManager* scenes = self().m_sceneManager.get())
            scenes->moveMasterShaderEffect(from, to);
    }, false);
    GLManager::markModified();
}

// Only the scene is checked for null; the effect identifier goes to the scene as it is. The
// scene's stack is edited here, and deleting the effect itself is a separate command.
void GLShaderEffectCommands::removeSceneShaderEffect(SceneID scene, GLShaderEffectId effect)
{
    if (!idsValid("GLManager::removeSceneShaderEffect", {!scene.isNull()}))
        return;
    self().postEdit(Target::Scene, scene, {}, {}, "GLManager::removeSceneShaderEffect",
                    [effect](Scene& s) { s.removeShaderEffect(effect); }, {},
                    GLSceneCommands::EditLocks::EffectsThenManager);
}

void GLShaderEffectCommands::removeRenderGroupShaderEffect(SceneID scene, RenderGroupID group, GLShaderEffectId effect)
{
    if (!idsValid("GLManager::removeRenderGroupShaderEffect", {!scene.isNull(), !group.isNull()}))
        return;
    self().postEdit(Target::Group, scene, group, {}, "GLManager::removeRenderGroupShaderEffect",
                    [group, effect](Scene& s) { s.removeRenderGroupShaderEffect(group, effect); }, {},
                    GLSceneCommands::EditLocks::EffectsThenManager);
}

// Takes the identifier out of the master stack under both locks; deleteShaderEffect is the command
// that destroys the effect.
void GLShaderEffectCommands::removeMasterShaderEffect(GLShaderEffectId effect)
{
    self().post([this, effect] {
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        if (SceneManager* scenes = self().m_sceneManager.get())
            scenes->removeMasterShaderEffect(effect);
    }, false);
    GLManager::markModified();
}

// Works on the effect manager alone: nothing in this task edits a scene, group or master stack.
// Holding the effect manager's lock keeps the pointers handed out by shaderEffects valid until
// their guard is let go.
void GLShaderEffectCommands::deleteShaderEffect(GLShaderEffectId effect)
{
    self().post([this, effect] {
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        self().m_shaderEffectManager->deleteShaderEffect(effect);
    }, false);
}

// Both paths and the callback are captured by value, because the task may run after the caller's
// arguments are gone.
void GLShaderEffectCommands::reloadShaderEffect(GLShaderEffectId effect, const QString& fragmentPath,
                                                const QString& vertexPath, std::function<void()> done)
{
    self().post([this, effect, fragmentPath, vertexPath, done = std::move(done)] {
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        // Declared after the locks: done runs while they are held.
        Completion reply(done);
        self().m_shaderEffectManager->reloadShaderEffect(effect, fragmentPath, vertexPath);
    }, false);
}

// Takes neither lock itself, unlike reloadShaderEffect, so done does not run under locks taken by
// this task.
void GLShaderEffectCommands::setShaderEffectActivated(GLShaderEffectId effect, bool activated,
                                                      std::function<void()> done)
{
    self().post([this, effect, activated, done = std::move(done)] {
        Completion reply(done);
        self().m_shaderEffectManager->setShaderEffectActivated(effect, activated);
    }, false);
}

void GLShaderEffectCommands::setShaderEffectSize(GLShaderEffectId effect, int width, int height)
{
    self().post([this, effect, width, height] { self().m_shaderEffectManager->setShaderEffectSize(effect, width, height); },
         false);
}

// The list is copied into a vector while the command is being posted, so the caller may change or
// destroy its own list right afterwards.
void GLShaderEffectCommands::setShaderEffectsSize(const std::list<GLShaderEffectId>& effects, int width, int height)
{
    self().post([this, ids = toVector(effects), width, height] {
        self().m_shaderEffectManager->setShaderEffectsSize(ids, width, height);
    }, false);
}

void GLShaderEffectCommands::setShaderEffectParameter(GLShaderEffectId effect, const std::string& name,
                                                      const AnyValue& value)
{
    self().post([this, effect, name, value] {
        // A refused value is reported with the parameter's name and the reason, and the exception
        // goes no further than this task. Only types derived from std::exception are caught.
        try {
            self().m_shaderEffectManager->setShaderEffectParameter(effect, name, value);
        } catch (const std::exception& e) {
            ov_verify(false, checkMessage("GLManager::setShaderEffectParameter", QStringLiteral("Value refused for ") + QString::fromStdString(name)
                                                        + QStringLiteral(": ") + QString::fromUtf8(e.what())));
        }
    }, false);
    GLManager::markModified();
}

void GLShaderEffectCommands::bindShaderEffectParameterToRessource(GLShaderEffectId effect, const std::string& name,
                                                                  RessourceID ressource)
{
    // This early check catches a null identifier on the calling thread, where the caller is still
    // on the stack; whether the ressource exists is only asked in the task.
    if (!ov_verify(!ressource.isNull(), checkMessage("GLManager::bindShaderEffectParameterToRessource", QStringLiteral("Resid shouldnt be null"))))
        return;
    // No markModified follows this post, unlike the parameter setter: the mark belongs to the
    // registration callback and is set only when its checks pass.
    self().post([this, effect, name, ressource] {
        // The registration checks the ressource again and marks the project.
        self().m_shaderEffectManager->bindShaderEffectParameterToRessource(
            effect, name, ressource, [this](RessourceID id, RessourceClient* client) {
                const char* where = "GLManager::bindShaderEffectParameterToRessource";
                // The client is tested only when the identifier is valid, so one failure gives one
                // report.
                if (!idsValid(where, {!id.isNull(), self().hasRessource(id)})
                    || !ov_verify(client != nullptr, checkMessage(where, QStringLiteral("Null ressource client"))))
                    return;
                if (RessourceManager* ressources = self().ressourcesForTask(where))
                    ressources->connect(id, client, false);
                GLManager::markModified();
            });
    }, false);
}

unsigned GLShaderEffectCommands::masterShaderEffectIndex(GLShaderEffectId effect)
{
    // The master stack's own lock is enough: the render loop holds the
    // shader-effect manager's lock for its frame, and the GUI thread asks.
    ThreadAwareLocker guard(self().m_lock);
    // This can run outside the render thread, so it reads the atomic address rather than
    // m_sceneManager. The acquire load makes what was written before a matching release store
    // visible here. Without a scene manager the answer is 0, which is also the index of a first
    // effect.
    SceneManager* scenes = self().m_sceneManagerAddress.load(std::memory_order_acquire);
    return scenes ? scenes->masterShaderEffectIndex(effect) : 0u;
}

std::list<GLShaderEffect*> GLShaderEffectCommands::shaderEffects(const std::list<GLShaderEffectId>& effects,
                                                                 ThreadAwareLocker& guard)
{
    // Assignment evaluates its right side first, so without this release the old lock would still
    // be held while waiting for the new one. On return guard holds the effect manager's lock, and
    // the pointers are good only as long as the caller keeps it.
    guard.release();
    // The render thread deletes effects under their manager's lock.
    guard = self().m_shaderEffectManager->lock();
    // Callers name effects they hold; one that has gone is reported and left
    // out instead of failing an asserting lookup.
    const std::vector<GLShaderEffect*> found = self().m_shaderEffectManager->existingShaderEffects(toVector(effects));
    // With three identifiers of which one is gone, found has 2 entries against 3, so the mismatch
    // is reported and two pointers are returned. Callers must not pair results with identifiers by
    // position.
    ov_verify(found.size() == effects.size(), checkMessage("GLManager::shaderEffects", QStringLiteral("Unknown shader effect in list")));
    return toList(found);
}

// The quiet form of shaderEffects: the same lock handover, but missing effects are dropped without
// a report. It suits callers that expect some to have gone.
std::list<GLShaderEffect*> GLShaderEffectCommands::existingShaderEffects(const std::list<GLShaderEffectId>& effects,
                                                                         ThreadAwareLocker& guard)
{
    guard.release();
    guard = self().m_shaderEffectManager->lock();
    return toList(self().m_shaderEffectManager->existingShaderEffects(toVector(effects)));
}

// A momentary answer: no lock is kept for the caller, so the effect can be deleted right after. To
// use the effect itself, go through existingShaderEffects and its guard.
bool GLShaderEffectCommands::hasShaderEffect(GLShaderEffectId effect)
{
    return self().m_shaderEffectManager->hasShaderEffect(effect);
}

} // namespace OV2
