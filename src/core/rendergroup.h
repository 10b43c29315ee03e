#pragma once

// GL side of one group of a sequence: its scene objects in drawing order,
// its own post-processing stack, and how its image is clipped and composed
// onto the scene. Reached through its scene under the scene manager's lock;
// the flags are atomics because the renderer reads them during a frame.

#include "Quill/opaquelist.h"
#include "src/core/glshadereffectid.h"
#include "src/core/sceneglobject.h"
#include "src/core/base/ids.h"

#include <glm/mat4x4.hpp>
#include <QObject>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class SceneLook;
class GLShaderEffect;
class RessourceClient;
class SceneGLObject;
class ShaderEffectStack;

// How a group's image is composed onto the scene (the compose pass).
enum BlendMode {
    NORMAL = 0, DARKER, MULTIPLY, COLOR_BURN, LINEAR_BURN, LIGHTEN, SCREEN, COLOR_DODGE, LINEAR_DODGE, OVERLAY,
    SOFT_LIGHT, HARD_LIGHT, VIVID_LIGHT, LINEAR_LIGHT, PIN_LIGHT, HARD_MIX, DIFFERENCE, EXCLUSION, SUBSTRACT,
    DIVIDE, INVERT, INVERT_RGB, HUE, SATURATION, COLOR, LUMINOSITY
};

class RenderGroup : public QObject
{
    Q_OBJECT

public:
    using SceneObjects = Quill::OpaqueList<SceneObjectID, SceneGLObject*>;

    RenderGroup();
    ~RenderGroup() override;

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    bool isInitialized() const { return m_initialized; }
    void resize(int width, int height, const glm::mat4& projection);

    SceneObjectID addSceneObject(SceneGLObject* object, int position, SceneObjectID requested,
                                 BuildGL build = BuildGL::Now);
    // Builds what the object and its looks were added without (BuildGL::Later),
    // when this group's objects are built; nothing for an unknown identifier.
    void buildPendingGL(SceneObjectID id);
    void removeSceneObject(SceneObjectID id);
    void moveSceneObject(SceneObjectID id, int position);
    SceneGLObject* sceneObject(SceneObjectID id);
    const SceneGLObject* sceneObject(SceneObjectID id) const;
    bool hasSceneObject(SceneObjectID id) const { return m_objects.contains(id); }
    const SceneObjects& sceneObjects() const { return m_objects; }

    GLAppearanceID addAppearance(SceneObjectID id, SceneLook* appearance, BuildGL build = BuildGL::Now);
    void removeAppearance(SceneObjectID id, GLAppearanceID appearance);
    void setSceneObjectHidden(SceneObjectID id, bool hidden);
    void setSceneObjectClipShape(SceneObjectID id, bool on);
    void setSceneObjectClipped(SceneObjectID id, bool on);
    void setSceneObjectMask(SceneObjectID id, bool on);
    void resetSceneObjectClipping(SceneObjectID id);
    void resetTime();

    void addShaderEffect(GLShaderEffectId id);
    void removeShaderEffect(GLShaderEffectId id);
    void moveShaderEffect(unsigned from, unsigned to);
    unsigned shaderEffectIndex(GLShaderEffectId id);
    std::vector<GLShaderEffect*> shaderEffects() const;
    std::vector<GLShaderEffect*> existingShaderEffects() const;
    ShaderEffectStack* effects() const { return m_effects.get(); }
    std::size_t collectExistingShaderEffects(std::vector<GLShaderEffect*>& out) const;

    int order() const { return m_order; }
    void setOrder(int order) { m_order = order; }
    int blendMode() const { return m_blendMode.load(); }
    void setBlendMode(int mode) { m_blendMode.exchange(mode); }
    // A render group's opacity, in percent, until one is set.
    static constexpr float defaultOpacity = 100.0f;
    // Its blend mode, MSAA correction, effects and shaders clipping (0 or 1
    // for the flags) until one is set.
    static constexpr std::array<int, 4> defaultProperties {NORMAL, 0, 0, 0};
    float opacity() const { return m_opacity.load(); }
    void setOpacity(float percent) { m_opacity.store(percent); }
    bool msaaCorrection() const { return m_msaaCorrection.load(); }
    void setMsaaCorrection(bool on) { m_msaaCorrection.exchange(on); }
    bool shadersClipped() const { return m_shadersClipped.load(); }
    void setShadersClipped(bool on) { m_shadersClipped.exchange(on); }
    bool effectsClipped() const { return m_effectsClipped.load(); }
    void setEffectsClipped(bool on) { m_effectsClipped.exchange(on); }

    // Lets a ressource (an LFO, a controller input) drive the opacity.
    RessourceClient* ressourceClient() const { return m_opacityClient.get(); }

signals:
    void shaderEffectsListChanged();

private:
    bool m_initialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    SceneObjects m_objects;
    bool m_objectsInitialized = false;
    std::unique_ptr<ShaderEffectStack> m_effects;
    int m_order = 0;
    std::atomic<int> m_blendMode{defaultProperties[0]};
    std::atomic<float> m_opacity{defaultOpacity};
    std::atomic<bool> m_msaaCorrection{defaultProperties[1] != 0};
    std::atomic<bool> m_effectsClipped{defaultProperties[2] != 0};
    std::atomic<bool> m_shadersClipped{defaultProperties[3] != 0};
    std::unique_ptr<RessourceClient> m_opacityClient;
};

} // namespace OV2
