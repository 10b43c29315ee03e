#pragma once

// What the effect parameter sets and the group effects backend ask of the
// render side. The program's one is the GL manager (GLManagerEffectsRenderSide);
// tests install a recording one. Every call comes from the GUI thread, and
// every completion handed in is run exactly once, on the GUI thread.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace OV2 {

class GLAppearance;
class GLManager;
class Ressource;

class EffectsRenderSide
{
public:
    virtual ~EffectsRenderSide() = default;

    virtual void setAppearanceParameter(SceneID scene, RenderGroupID group, SceneObjectID object,
                                        GLAppearanceID appearance, const std::string& name,
                                        const AnyValue& value) = 0;
    virtual void bindAppearanceParameterToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                    SceneObjectID object, GLAppearanceID appearance,
                                                    const std::string& name) = 0;
    virtual void unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                        SceneObjectID object, GLAppearanceID appearance,
                                                        const std::string& name) = 0;
    // Each successive client of the source runs that much of a cycle later.
    virtual void setRessourceInterSetPhaseFactor(RessourceID ressource, float factor) = 0;

    // Takes the appearance; added gets its identifier (null when refused,
    // the appearance is then deleted here).
    virtual void addAppearance(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearance* appearance,
                               std::function<void(GLAppearanceID)> added) = 0;
    // removed(false) when the render side refused the removal.
    virtual void removeAppearance(SceneID scene, RenderGroupID group, SceneObjectID object,
                                  GLAppearanceID appearance, std::function<void(bool)> removed) = 0;
    virtual void resetAppearanceContinuity(SceneID scene, RenderGroupID group, SceneObjectID object,
                                           GLAppearanceID appearance) = 0;
    virtual void setSceneObjectMask(SceneID scene, RenderGroupID group, SceneObjectID object, bool on) = 0;
    // On: the object marks the group's shape region (clipped effects and
    // post shaders draw inside it) and is no mask.
    virtual void setSceneObjectClipShape(SceneID scene, RenderGroupID group, SceneObjectID object, bool on) = 0;
    virtual void setSceneObjectClipped(SceneID scene, RenderGroupID group, SceneObjectID object, bool on) = 0;

    // Takes the ressource; added gets its identifier (null when refused).
    virtual void addRessource(Ressource* ressource, std::function<void(RessourceID)> added) = 0;
    // The render side drives it without owning it (the LFO inside a
    // ressource that is added itself).
    virtual void addUnownedRessource(Ressource* ressource, std::function<void(RessourceID)> added) = 0;
    // Runs edit on the render thread with the ressource, when it is there.
    virtual void editRessource(RessourceID ressource, std::function<void(Ressource&)> edit) = 0;
    // Never waits.
    virtual void removeRessource(RessourceID ressource) = 0;
    virtual void unregisterAllClientsOfRessource(RessourceID ressource) = 0;
    virtual void setLFOFrequency(RessourceID ressource, float hz) = 0;
    // The envelope's attack, decay, sustain and release in milliseconds and
    // its sustain level; a negative value leaves that setting as it is.
    virtual void setEnveloppe(RessourceID ressource, float attack, float decay, float sustain, float release,
                              float sustainLevel) = 0;

    // Render-group properties; changed runs once the render side has them.
    virtual void setRenderGroupBlendMode(SceneID scene, RenderGroupID group, int mode,
                                         std::function<void()> changed) = 0;
    virtual void setRenderGroupMsaaCorrection(SceneID scene, RenderGroupID group, bool on,
                                              std::function<void()> changed) = 0;
    virtual void setRenderGroupEffectsClipped(SceneID scene, RenderGroupID group, bool on,
                                              std::function<void()> changed) = 0;
    virtual void setRenderGroupShadersClipped(SceneID scene, RenderGroupID group, bool on,
                                              std::function<void()> changed) = 0;
    // Index 0 blend mode, 1 MSAA correction, 2 effects clipped, 3 shaders
    // clipped; fallback when the render group is not there.
    virtual int renderGroupProperty(SceneID scene, RenderGroupID group, int property, int fallback) = 0;
    // The four at once, by the same indices; each its fallback when the
    // render group is not there.
    virtual std::array<int, 4> renderGroupProperties(SceneID scene, RenderGroupID group, std::array<int, 4> fallback);
};

// The GL manager as render side: commands posted to its render thread,
// completions handed back to the GUI thread.
class GLManagerEffectsRenderSide : public EffectsRenderSide
{
public:
    explicit GLManagerEffectsRenderSide(GLManager* manager) : m_manager(manager) {}
    GLManager* manager() const { return m_manager; }

    void setAppearanceParameter(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID appearance,
                                const std::string& name, const AnyValue& value) override;
    void bindAppearanceParameterToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                            SceneObjectID object, GLAppearanceID appearance,
                                            const std::string& name) override;
    void unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                SceneObjectID object, GLAppearanceID appearance,
                                                const std::string& name) override;
    void setRessourceInterSetPhaseFactor(RessourceID ressource, float factor) override;
    void addAppearance(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearance* appearance,
                       std::function<void(GLAppearanceID)> added) override;
    void removeAppearance(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID appearance,
                          std::function<void(bool)> removed) override;
    void resetAppearanceContinuity(SceneID scene, RenderGroupID group, SceneObjectID object,
                                   GLAppearanceID appearance) override;
    void setSceneObjectMask(SceneID scene, RenderGroupID group, SceneObjectID object, bool on) override;
    void setSceneObjectClipShape(SceneID scene, RenderGroupID group, SceneObjectID object, bool on) override;
    void setSceneObjectClipped(SceneID scene, RenderGroupID group, SceneObjectID object, bool on) override;
    void addRessource(Ressource* ressource, std::function<void(RessourceID)> added) override;
    void addUnownedRessource(Ressource* ressource, std::function<void(RessourceID)> added) override;
    void editRessource(RessourceID ressource, std::function<void(Ressource&)> edit) override;
    void removeRessource(RessourceID ressource) override;
    void unregisterAllClientsOfRessource(RessourceID ressource) override;
    void setLFOFrequency(RessourceID ressource, float hz) override;
    void setEnveloppe(RessourceID ressource, float attack, float decay, float sustain, float release,
                      float sustainLevel) override;
    void setRenderGroupBlendMode(SceneID scene, RenderGroupID group, int mode,
                                 std::function<void()> changed) override;
    void setRenderGroupMsaaCorrection(SceneID scene, RenderGroupID group, bool on,
                                      std::function<void()> changed) override;
    void setRenderGroupEffectsClipped(SceneID scene, RenderGroupID group, bool on,
                                      std::function<void()> changed) override;
    void setRenderGroupShadersClipped(SceneID scene, RenderGroupID group, bool on,
                                      std::function<void()> changed) override;
    int renderGroupProperty(SceneID scene, RenderGroupID group, int property, int fallback) override;
    // One lookup of the render group for the four.
    std::array<int, 4> renderGroupProperties(SceneID scene, RenderGroupID group, std::array<int, 4> fallback) override;

private:
    GLManager* m_manager;
};

// The render side the effects use; null until one is installed (sends then
// go nowhere, completions still run). A copy taken under the lock: the side
// lives while the caller holds it, also when it is replaced or reset
// meanwhile (the main window's teardown).
std::shared_ptr<EffectsRenderSide> effectsRenderSide();
void setEffectsRenderSide(std::shared_ptr<EffectsRenderSide> side);
// Clears the installed side only when it is still `side`.
void resetEffectsRenderSide(const EffectsRenderSide* side);

} // namespace OV2
