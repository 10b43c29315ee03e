#pragma once

// The GL manager's appearance commands: the looks of the scene objects,
// their parameters and the ressources that drive them, and a texture look's
// shader effects. GLManager derives from this family, and callers reach it
// as the manager's own commands; the bodies
// (src/appearance/appearancecommands.cpp) post through the manager.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/core/glshadereffectid.h"

#include <QString>

#include <functional>
#include <string>

namespace OV2 {

class GLAppearance;
class GLManager;
class TextureAppearance;

class GLAppearanceCommands
{
public:
    // setAppearanceParameter, bindAppearanceParameterToRessource and
    // removeAppearance check the whole address (scene, group, object,
    // appearance) under the manager's lock on the calling thread. Completions
    // run on the render thread, or at once here when a check fails.

    // The appearance moves to the render thread and belongs to the scene
    // object once adopted; the callback gets its new identifier. On a failed
    // check the callback gets 0 at once and the appearance stays the caller's.
    void addAppearance(const std::function<void(GLAppearanceID)>& callback, SceneID scene, RenderGroupID group,
                       SceneObjectID object, GLAppearance* appearance);
    // done runs once: after the removal, or at once when a check fails.
    void removeAppearance(std::function<void()>&& done, SceneID scene, RenderGroupID group, SceneObjectID object,
                          GLAppearanceID appearance);
    // The uniform client of that exact name takes the value (its type must be
    // the uniform's); on screen the next frame.
    void setAppearanceParameter(const SceneID& scene, const RenderGroupID& group, const SceneObjectID& object,
                                const GLAppearanceID& appearance, const std::string& name, const AnyValue& value);
    // The client found by name or label listens to the ressource (exclusive:
    // it leaves its other ressources first). done runs exactly once: on the
    // render thread once the task ran, or at once here when a check fails.
    void bindAppearanceParameterToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                            SceneObjectID object, GLAppearanceID appearance, const std::string& name,
                                            const std::function<void()>& done, bool exclusive);
    // Speed-driven uniforms restart their phase.
    void resetAppearanceContinuity(SceneID scene, RenderGroupID group, const SceneObjectID& object,
                                   GLAppearanceID appearance);
    // The callback gets whether the parameter was attached and is now detached.
    void unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                SceneObjectID object, GLAppearanceID appearance,
                                                const std::string& name, std::function<void(bool)> callback);
    // Synchronous.
    bool isAppearanceParameterBoundToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                               SceneObjectID object, GLAppearanceID appearance,
                                               const std::string& name);

    // A texture look's shader-effect stack. The add callback runs on the
    // render thread, with 0 at once when the check fails; positions past the
    // end mean the last one; removing an effect from the stack deletes it.
    void addAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                   GLAppearanceID appearance, const QString& shaderPath, GLShaderEffectId requested,
                                   std::function<void(GLShaderEffectId)> callback);
    void moveAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                    GLAppearanceID appearance, unsigned from, unsigned to);
    void removeAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                      GLAppearanceID appearance, GLShaderEffectId effect);

protected:
    GLAppearanceCommands() = default;
    ~GLAppearanceCommands() = default;

private:
    GLManager& self();
    // Render thread: the texture look at that address, or null after one
    // ov_verify (gone, or not a texture look).
    TextureAppearance* textureAppearance(SceneID scene, RenderGroupID group, SceneObjectID object,
                                         GLAppearanceID appearance, const char* where);
};

} // namespace OV2
