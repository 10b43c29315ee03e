#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/sceneglobject.h"
#include "src/appearance/glappearance.h"
#include "src/core/glrenderer.h"
#include "src/appearance/textureappearance.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientscollection.h"
#include "src/ressource/ressourcemanager.h"

#include <exception>

// The appearance commands: the looks of the scene objects, their uniforms,
// their bindings to ressources and the texture looks' effect stacks.

namespace OV2 {

using namespace glcommand;

GLManager& GLAppearanceCommands::self()
{
    return static_cast<GLManager&>(*this);
}


void GLAppearanceCommands::addAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                     GLAppearanceID appearance, const QString& shaderPath,
                                                     GLShaderEffectId requested,
                                                     std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid("GLManager::addAppearanceShaderEffect", {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    self().post([this, scene, group, object, appearance, shaderPath, requested, callback = std::move(callback)] {
        // Only texture looks keep an effect stack: any other look, or one
        // that has gone, is refused before an effect is made for it.
        if (!textureAppearance(scene, group, object, appearance, "GLManager::addAppearanceShaderEffect")) {
            callBack(callback, GLShaderEffectId());
            return;
        }
        // On this thread the nested command runs at once, inside this task.
        self().createShaderEffect(shaderPath, requested, [this, scene, group, object, appearance, callback](GLShaderEffectId id) {
            if (TextureAppearance* look = textureAppearance(scene, group, object, appearance, "GLManager::addAppearanceShaderEffect"))
                look->addShaderEffect(id);
            callBack(callback, id);
        });
    }, false);
    GLManager::markModified();
}

namespace {

// The look at that address, or null. Silent: the tasks that use it skip a
// look that has gone since the command was checked. Takes the scene
// manager's lock for the lookup; the pointer stays valid on the render
// thread, the only thread that changes the scene tree.
GLAppearance* presentAppearance(SceneManager* scenes, SceneID scene, RenderGroupID group, SceneObjectID object,
                                GLAppearanceID appearance)
{
    if (!scenes)
        return nullptr;
    ThreadAwareLocker guard = scenes->lock();
    if (!scenes->hasScene(scene))
        return nullptr;
    Scene* s = scenes->scene(scene);
    if (!s->renderGroups().contains(group))
        return nullptr;
    RenderGroup* g = s->renderGroup(group);
    if (!g->hasSceneObject(object))
        return nullptr;
    const SceneGLObject::Appearances& looks = g->sceneObject(object)->appearances();
    // Every look a scene object holds is one of ours.
    return looks.contains(appearance) ? static_cast<GLAppearance*>(looks.at(appearance)) : nullptr;
}

// The five address checks, in order, stopping at the first that fails; all
// share one line. The caller holds the GL manager's lock. The tree's index
// answers, not the tree under the scene manager's lock: the render loop
// holds that lock for its frame, and the GUI thread must not wait for it.
bool appearanceAddressValid(SceneManager* scenes, SceneID scene, RenderGroupID group, SceneObjectID object,
                            GLAppearanceID appearance, const char* where)
{
    if (!ov_verify(!scene.isNull() && !group.isNull() && !object.isNull() && !appearance.isNull(),
                   checkMessage(where, QStringLiteral("Invalid ID"))))
        return false;
    if (!ov_verify(scenes != nullptr, checkMessage(where, QStringLiteral("Invalid sceneID"))))
        return false;
    return addressFound(scenes->index().find(scene, group, object, appearance), where);
}

// A value of another type than the uniform's is refused with a message,
// never let through to a bad cast that would end the program.
void setClientValue(RessourceClientsCollection& clients, const std::string& name, const AnyValue& value, const char* where)
{
    try {
        clients.setValue(name, value);
    } catch (const std::exception& e) {
        ov_verify(false, checkMessage(where, QStringLiteral("Value refused for ") + QString::fromStdString(name)
                                                + QStringLiteral(": ") + QString::fromUtf8(e.what())));
    }
}

} // namespace

void GLAppearanceCommands::addAppearance(const std::function<void(GLAppearanceID)>& callback, SceneID scene,
                                         RenderGroupID group, SceneObjectID object, GLAppearance* appearance)
{
    if (!idsValid("GLManager::addAppearance", {!scene.isNull(), !group.isNull(), !object.isNull()})
        || !ov_verify(appearance != nullptr, checkMessage("GLManager::addAppearance", QStringLiteral("Null appearance")))) {
        callBack(callback, GLAppearanceID());
        return;
    }
    self().moveToGraphicsThread(appearance);
    self().post([this, callback, scene, group, object, appearance] {
        // Declared first: runs after both locks are released.
        Reply<GLAppearanceID> reply(callback);
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        Scene* owner = nullptr;
        {
            ThreadAwareLocker guard(self().m_lock);
            const bool adopted = applyToPresent(self().m_sceneManager.get(), Target::Object, scene, group, object,
                                                "GLManager::addAppearance", [&](Scene& s) {
                                                    reply.set(s.addAppearance(group, object, appearance, BuildGL::Later));
                                                    owner = &s;
                                                });
            // Nobody else holds the look any more: a vanished object must not
            // leak it.
            if (!adopted)
                delete appearance;
        }
        // The look's programs are compiled after the GL manager's lock is
        // released: the GUI thread checks its commands' addresses under it,
        // and a project of thousands of shapes adds thousands of looks. Only
        // this thread edits the tree, and the caller hears of the look once
        // it is built.
        if (owner)
            owner->buildPendingGL(group, object);
    }, false);
    GLManager::markModified();
}

void GLAppearanceCommands::removeAppearance(std::function<void()>&& done, SceneID scene, RenderGroupID group,
                                            SceneObjectID object, GLAppearanceID appearance)
{
    ThreadAwareLocker guard(self().m_lock);
    if (!appearanceAddressValid(self().m_sceneManager.get(), scene, group, object, appearance, "GLManager::removeAppearance")) {
        // The caller may be waiting for the removal to end: it ends here.
        guard.release();
        callBack(done);
        return;
    }
    // On the render thread the task runs at once and takes the effect
    // manager's lock, which must come first.
    if (self().m_taskQueue->isOwnerThread())
        guard.release();
    self().post([this, done = std::move(done), scene, group, object, appearance] {
        Completion reply(done);
        ThreadAwareLocker effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker lock(self().m_lock);
        applyToPresent(self().m_sceneManager.get(), Target::Object, scene, group, object, "GLManager::removeAppearance", [&](Scene& s) {
            if (ov_verify(s.renderGroup(group)->sceneObject(object)->appearances().contains(appearance),
                          checkMessage("GLManager::removeAppearance", QStringLiteral("Invalid aid"))))
                s.removeAppearance(group, object, appearance);
        });
    }, false);
    GLManager::markModified();
}

void GLAppearanceCommands::setAppearanceParameter(const SceneID& scene, const RenderGroupID& group,
                                                  const SceneObjectID& object, const GLAppearanceID& appearance,
                                                  const std::string& name, const AnyValue& value)
{
    ThreadAwareLocker guard(self().m_lock);
    if (!appearanceAddressValid(self().m_sceneManager.get(), scene, group, object, appearance, "GLManager::setAppearanceParameter"))
        return;
    self().post([this, scene, group, object, appearance, name, value] {
        if (GLAppearance* look = presentAppearance(self().m_sceneManager.get(), scene, group, object, appearance))
            setClientValue(look->clients(), name, value, "GLManager::setAppearanceParameter");
    }, false);
    GLManager::markModified();
}

void GLAppearanceCommands::bindAppearanceParameterToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                              SceneObjectID object, GLAppearanceID appearance,
                                                              const std::string& name,
                                                              const std::function<void()>& done, bool exclusive)
{
    ThreadAwareLocker guard(self().m_lock);
    // Every failed check ends the command with done(), so a caller waiting
    // for the binding is never left waiting.
    const char* line = "GLManager::bindAppearanceParameterToRessource";
    if (!appearanceAddressValid(self().m_sceneManager.get(), scene, group, object, appearance, line)
        || !ov_verify(self().hasRessource(ressource), checkMessage("GLManager::bindAppearanceParameterToRessource", QStringLiteral("Invalid ID")))) {
        guard.release();
        callBack(done);
        return;
    }
    self().post([this, ressource, scene, group, object, appearance, name, done, exclusive] {
        Completion reply(done);
        GLAppearance* look = presentAppearance(self().m_sceneManager.get(), scene, group, object, appearance);
        RessourceManager* ressources = self().m_ressourceManager.get();
        if (!look || !ressources)
            return;
        if (RessourceClient* client = look->clients().clientByNameOrLabel(name))
            ressources->connect(ressource, client, exclusive);
    }, false);
    GLManager::markModified();
}

void GLAppearanceCommands::resetAppearanceContinuity(SceneID scene, RenderGroupID group, const SceneObjectID& object,
                                                     GLAppearanceID appearance)
{
    if (!idsValid("GLManager::resetAppearanceContinuity", {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return;
    self().post([this, scene, group, object, appearance] {
        GLAppearance* look = presentAppearance(self().m_sceneManager.get(), scene, group, object, appearance);
        if (ov_verify(look != nullptr, checkMessage("GLManager::resetAppearanceContinuity", QStringLiteral("No appearance %1 in scene object %2")
                                                                  .arg(appearance.value())
                                                                  .arg(object.value()))))
            look->resetContinuityOffsets();
    }, false);
}

TextureAppearance* GLAppearanceCommands::textureAppearance(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                           GLAppearanceID appearance, const char* where)
{
    GLAppearance* look = presentAppearance(self().m_sceneManager.get(), scene, group, object, appearance);
    if (!ov_verify(look != nullptr, checkMessage(where, QStringLiteral("No appearance %1 in scene object %2")
                                                           .arg(appearance.value())
                                                           .arg(object.value()))))
        return nullptr;
    auto* texture = dynamic_cast<TextureAppearance*>(look);
    ov_verify(texture != nullptr, checkMessage(where, QStringLiteral("Not a texture appearance")));
    return texture;
}

void GLAppearanceCommands::moveAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                      GLAppearanceID appearance, unsigned from, unsigned to)
{
    if (!idsValid("GLManager::moveAppearanceShaderEffect", {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return;
    self().post([this, scene, group, object, appearance, from, to] {
        if (TextureAppearance* look = textureAppearance(scene, group, object, appearance, "GLManager::moveAppearanceShaderEffect"))
            look->moveShaderEffect(from, to);
    }, false);
    GLManager::markModified();
}

void GLAppearanceCommands::removeAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                        GLAppearanceID appearance, GLShaderEffectId effect)
{
    if (!idsValid("GLManager::removeAppearanceShaderEffect", {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return;
    self().post([this, scene, group, object, appearance, effect] {
        if (TextureAppearance* look = textureAppearance(scene, group, object, appearance, "GLManager::removeAppearanceShaderEffect"))
            look->removeShaderEffect(effect);
    }, false);
    GLManager::markModified();
}

void GLAppearanceCommands::unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID scene,
                                                                  RenderGroupID group, SceneObjectID object,
                                                                  GLAppearanceID appearance, const std::string& name,
                                                                  std::function<void(bool)> callback)
{
    if (!idsValid("GLManager::unbindAppearanceParameterFromRessource", {!ressource.isNull(), !scene.isNull(), !group.isNull(), !object.isNull(),
                         !appearance.isNull()})) {
        callBack(callback, false);
        return;
    }
    self().post([this, ressource, scene, group, object, appearance, name, callback = std::move(callback)] {
        Reply<bool> reply(callback);
        GLAppearance* look = presentAppearance(self().m_sceneManager.get(), scene, group, object, appearance);
        if (!ov_verify(look != nullptr, checkMessage("GLManager::unbindAppearanceParameterFromRessource", QStringLiteral("No appearance %1 in scene object %2")
                                                                   .arg(appearance.value())
                                                                   .arg(object.value()))))
            return;
        RessourceManager* ressources = self().ressourcesForTask("GLManager::unbindAppearanceParameterFromRessource");
        RessourceClient* client = look->clients().clientByNameOrLabel(name);
        if (!ressources || !client)
            return;
        const bool attached = ressources->hasClient(ressource, client);
        reply.set(ressources->disconnect(ressource, client) && attached);
    }, false);
    GLManager::markModified();
}

bool GLAppearanceCommands::isAppearanceParameterBoundToRessource(RessourceID ressource, SceneID scene,
                                                                 RenderGroupID group, SceneObjectID object,
                                                                 GLAppearanceID appearance, const std::string& name)
{
    if (!idsValid("GLManager::isAppearanceParameterBoundToRessource", {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return false;
    SceneManager* scenes = self().m_sceneManager.get();
    RessourceManager* ressources = self().m_ressourceManager.get();
    if (!scenes || !ressources)
        return false;
    // Held while the look is read, so a render task cannot delete it
    // meanwhile.
    ThreadAwareLocker guard = scenes->lock();
    GLAppearance* look = presentAppearance(scenes, scene, group, object, appearance);
    if (!look)
        return false;
    RessourceClient* client = look->clients().client(name);
    return client && ressources->hasClient(ressource, client);
}

} // namespace OV2
