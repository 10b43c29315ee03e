#pragma once

// GL content of one sequence: its render groups (sorted by order, the first
// drawn on top), its post-shader stack, the transition that leads into it
// and two clipping choices. Draws into the render textures the scene
// manager owns; size and projection come from the main one. No lock of its
// own: callers hold the scene manager's lock.

#include "Quill/opaquelist.h"
#include "src/core/glshadereffectid.h"
#include "src/core/sceneglobject.h"
#include "src/core/base/ids.h"

#include <QObject>
#include <QString>

#include <glm/mat4x4.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class SceneIndex;
class SceneLook;
class GLRenderTexture;
class GLShaderEffect;
class GLTransition;
class RenderGroup;
class SceneGLObject;
class ShaderEffectStack;

class Scene : public QObject
{
    Q_OBJECT

public:
    using RenderGroups = Quill::OpaqueList<RenderGroupID, RenderGroup*>;

    Scene(GLRenderTexture* mainRenderTexture, GLRenderTexture* secondRenderTexture);
    ~Scene() override;

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    bool isInitialized() const { return m_initialized; }
    void onProjectionChanged();

    RenderGroupID addRenderGroup(RenderGroupID requested);
    // Holds back the identifier addRenderGroup(0) would hand out next, or a
    // given one (false when it is in use or already held), until a group is
    // asked for under it. With the GL manager's lock held, which every
    // addition of a group holds.
    RenderGroupID reserveRenderGroupId();
    bool reserveRenderGroupId(RenderGroupID id);
    void removeRenderGroup(RenderGroupID id);
    void setRenderGroupOrder(RenderGroupID id, int order);
    // The orders of several groups, every one known; the list is sorted once.
    void setRenderGroupOrders(const std::vector<std::pair<RenderGroupID, int>>& orders);
    void setRenderGroupBlendMode(RenderGroupID id, int mode);
    void setRenderGroupOpacity(RenderGroupID id, float percent);
    void setRenderGroupMsaaCorrection(RenderGroupID id, bool on);
    void setRenderGroupShadersClipped(RenderGroupID id, bool on);
    void setRenderGroupEffectsClipped(RenderGroupID id, bool on);
    void addRenderGroupShaderEffect(RenderGroupID group, GLShaderEffectId id);
    void removeRenderGroupShaderEffect(RenderGroupID group, GLShaderEffectId id);
    void moveRenderGroupShaderEffect(RenderGroupID group, unsigned from, unsigned to);
    RenderGroup* renderGroup(RenderGroupID id) { return m_renderGroups.at(id); }
    const RenderGroups& renderGroups() const { return m_renderGroups; }
    std::size_t renderGroupCount() const { return m_renderGroups.size(); }

    SceneObjectID addSceneObject(RenderGroupID group, SceneGLObject* object, int position, SceneObjectID requested,
                                 BuildGL build = BuildGL::Now);
    // The GL state an object or look added with BuildGL::Later was left
    // without (RenderGroup::buildPendingGL); nothing for an unknown group.
    void buildPendingGL(RenderGroupID group, SceneObjectID id);
    void removeSceneObject(RenderGroupID group, SceneObjectID id);
    void moveSceneObject(RenderGroupID group, SceneObjectID id, int position);
    void setSceneObjectHidden(RenderGroupID group, SceneObjectID id, bool hidden);
    void setSceneObjectClipShape(RenderGroupID group, SceneObjectID id, bool on);
    void setSceneObjectClipped(RenderGroupID group, SceneObjectID id, bool on);
    void setSceneObjectMask(RenderGroupID group, SceneObjectID id, bool on);
    void resetSceneObjectClipping(RenderGroupID group, SceneObjectID id);
    GLAppearanceID addAppearance(RenderGroupID group, SceneObjectID id, SceneLook* appearance,
                                 BuildGL build = BuildGL::Now);
    void removeAppearance(RenderGroupID group, SceneObjectID id, GLAppearanceID appearance);

    void addShaderEffect(GLShaderEffectId id);
    void removeShaderEffect(GLShaderEffectId id);
    void moveShaderEffect(unsigned from, unsigned to);
    unsigned shaderEffectIndex(GLShaderEffectId id);
    std::vector<GLShaderEffect*> shaderEffects() const;
    std::vector<GLShaderEffect*> existingShaderEffects() const;
    ShaderEffectStack* effects() const { return m_effects.get(); }
    std::size_t collectExistingShaderEffects(std::vector<GLShaderEffect*>& out) const;
    bool shadersClipped() const { return m_shadersClipped.load(); }
    void setShadersClipped(bool on) { m_shadersClipped.exchange(on); }
    bool transitionClipped() const { return m_transitionClipped.load(); }
    void setTransitionClipped(bool on) { m_transitionClipped.exchange(on); }

    void setTransition(const QString& shaderPath, std::int64_t durationMs, GLShaderEffectId requested);
    void setTransitionDuration(std::int64_t durationMs);
    void clearTransition();
    void setTransitionBeginScene(Scene* scene);
    void clearTransitionBeginScene();
    void startTransition();
    GLTransition* transition() const { return m_transition.get(); }
    Scene* transitionBeginScene() const { return m_transitionBeginScene; }

    void resetTime();
    void lockRenderTexture(QOpenGLFunctions_3_3_Core* f, bool waitForReaders);
    void unlockRenderTexture(QOpenGLFunctions_3_3_Core* f, bool markRead);

    GLRenderTexture* mainRenderTexture() const { return m_mainRenderTexture; }
    GLRenderTexture* secondRenderTexture() const { return m_secondRenderTexture; }
    // Texture names the transition shader samples (0 without texture).
    unsigned mainRenderTextureName() const;
    unsigned secondRenderTextureName() const;
    int width() const;
    int height() const;
    glm::mat4 projection() const;

    SceneID id() const { return m_id; }
    void setId(SceneID id) { m_id = id; }
    // The index that follows this scene's groups, objects and looks (its
    // manager's); none for a scene of its own.
    void setIndex(SceneIndex* index) { m_index = index; }

signals:
    void transitionEnded(OV2::SceneID);
    void shaderEffectsListChanged();

private:
    bool m_initialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    GLRenderTexture* m_mainRenderTexture = nullptr;
    GLRenderTexture* m_secondRenderTexture = nullptr;
    std::unique_ptr<GLTransition> m_transition;
    Scene* m_transitionBeginScene = nullptr;
    RenderGroups m_renderGroups;
    std::unique_ptr<ShaderEffectStack> m_effects;
    std::atomic<bool> m_shadersClipped{false};
    std::atomic<bool> m_transitionClipped{false};
    SceneID m_id;
    SceneIndex* m_index = nullptr;
};

} // namespace OV2
