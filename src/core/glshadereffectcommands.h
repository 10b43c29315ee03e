#pragma once

// The GL manager's shader-effect commands: making effects, the master,
// scene and render-group stacks, and each effect's parameters, size and
// reloads. GLManager derives from this family, and callers reach it as the
// manager's own commands; the bodies (src/core/glmanagershadereffects.cpp)
// post through the manager.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glshadereffectid.h"

#include <QString>

#include <functional>
#include <list>
#include <string>

namespace OV2 {

class GLManager;
class GLShaderEffect;

class GLShaderEffectCommands
{
public:
    // Effects made for a render group or a texture look.
    void createShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                            std::function<void(GLShaderEffectId)> callback);
    void addRenderGroupShaderEffect(SceneID scene, RenderGroupID group, const QString& shaderPath,
                                    GLShaderEffectId requested, std::function<void(GLShaderEffectId)> callback);

    // Stacks (master, scene, render group; a texture look's are the
    // appearances'). The add callbacks run on the render thread, with 0 at
    // once when the check fails. Removing an effect from its stack deletes it.
    void addSceneShaderEffect(SceneID scene, const QString& shaderPath, GLShaderEffectId requested,
                              std::function<void(GLShaderEffectId)> callback);
    void addMasterShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                               std::function<void(GLShaderEffectId)> callback);
    // Positions past the end mean the last one.
    void moveSceneShaderEffect(SceneID scene, unsigned from, unsigned to);
    void moveRenderGroupShaderEffect(SceneID scene, RenderGroupID group, unsigned from, unsigned to);
    void moveMasterShaderEffect(unsigned from, unsigned to);
    void removeSceneShaderEffect(SceneID scene, GLShaderEffectId effect);
    void removeRenderGroupShaderEffect(SceneID scene, RenderGroupID group, GLShaderEffectId effect);
    void removeMasterShaderEffect(GLShaderEffectId effect);
    // Single effects; an identifier the manager does not hold is ignored.
    void deleteShaderEffect(GLShaderEffectId effect);
    // done runs with the effect manager's and this manager's locks held.
    void reloadShaderEffect(GLShaderEffectId effect, const QString& fragmentPath, const QString& vertexPath,
                            std::function<void()> done);
    void setShaderEffectActivated(GLShaderEffectId effect, bool activated, std::function<void()> done);
    void setShaderEffectSize(GLShaderEffectId effect, int width, int height);
    void setShaderEffectsSize(const std::list<GLShaderEffectId>& effects, int width, int height);
    void setShaderEffectParameter(GLShaderEffectId effect, const std::string& name, const AnyValue& value);
    void bindShaderEffectParameterToRessource(GLShaderEffectId effect, const std::string& name,
                                              RessourceID ressource);
    // Synchronous. The index is the master stack's length when absent.
    unsigned masterShaderEffectIndex(GLShaderEffectId effect);
    // The effects, with the effect manager's lock moved into guard (read
    // them while the guard lives). Every identifier must exist.
    std::list<GLShaderEffect*> shaderEffects(const std::list<GLShaderEffectId>& effects, ThreadAwareLocker& guard);
    // Identifiers that do not exist are skipped.
    std::list<GLShaderEffect*> existingShaderEffects(const std::list<GLShaderEffectId>& effects,
                                                     ThreadAwareLocker& guard);
    bool hasShaderEffect(GLShaderEffectId effect);

protected:
    GLShaderEffectCommands() = default;
    ~GLShaderEffectCommands() = default;

private:
    GLManager& self();
};

} // namespace OV2
