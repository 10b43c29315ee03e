#pragma once

// Owner of every scene of the project, of the one output target they all
// draw into with its two render textures, and of the master post-shader
// stack. Reached from the GL manager's posted tasks and from the renderer;
// the GUI thread reads the scenes only through the lookups, all of which
// take the manager's lock, or checks their addresses in the index, which
// does not.

#include "Quill/opaquelist.h"
#include "src/core/glshadereffectid.h"
#include "src/core/sceneindex.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"

#include <QObject>

#include <memory>
#include <utility>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class GLRenderFramebuffer;
class GLRenderTexture;
class GLShaderEffect;
class Scene;
class ShaderEffectStack;

class SceneManager : public QObject
{
    Q_OBJECT

public:
    SceneManager();
    ~SceneManager() override;

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    bool isInitialized() const { return m_initialized; }
    void setRenderingResolution(int width, int height);

    ThreadAwareLocker lock() { return ThreadAwareLocker(m_mutex); }

    SceneID addScene(SceneID requested);
    void removeScene(SceneID id);
    Scene* scene(SceneID id);
    const Scene* scene(SceneID id) const;
    bool hasScene(SceneID id) const;
    std::vector<SceneID> sceneIds() const;
    // The tree's addresses, for checks that must not wait for the render
    // loop's frame (it holds this manager's lock for the frame).
    const SceneIndex& index() const { return m_index; }
    void resetTime();

    // Runs op on the scene under the lock (asserting lookup); every scene
    // forward of the GL manager's commands goes through here.
    template<class F>
    decltype(auto) applyToScene(SceneID id, F&& op)
    {
        ThreadAwareLocker guard(m_mutex);
        return std::forward<F>(op)(*m_scenes.at(id));
    }
    // The begin scene is the scene of that identifier, or none when absent.
    void setTransitionBeginScene(SceneID id, SceneID beginScene);
    void startTransition(SceneID id);

    // Locks the scene's render texture for a read on the caller's context
    // (GLRenderTexture::tryLockForRead) and hands it over; null without that
    // scene, or at once, with busy set, while another thread holds this
    // manager's lock or the texture's (the render loop holds both for its
    // frame: a reader on the GUI thread must not wait for a frame). The
    // scene is found under this manager's lock,
    // released on return: the reader ends its read on the texture itself
    // (GLRenderTexture::unlock with markRead) and takes no lock of the scene
    // tree while it holds the texture's, since the render loop takes them in
    // that order (this lock, then the texture's). The texture outlives the
    // read: its destructor waits for the read's lock.
    GLRenderTexture* beginSceneTextureRead(QOpenGLFunctions_3_3_Core* f, SceneID id, bool* busy = nullptr);

    void addMasterShaderEffect(GLShaderEffectId id);
    void removeMasterShaderEffect(GLShaderEffectId id);
    void moveMasterShaderEffect(unsigned from, unsigned to);
    unsigned masterShaderEffectIndex(GLShaderEffectId id);
    std::vector<GLShaderEffect*> masterShaderEffects() const;
    // The same into a list the caller keeps (the per-frame form).
    std::size_t collectMasterShaderEffects(std::vector<GLShaderEffect*>& out) const;
    ShaderEffectStack* masterEffects() const { return m_masterEffects.get(); }

    GLRenderFramebuffer* outputTarget() const { return m_outputTarget.get(); }
    GLRenderTexture* renderTexture1() const { return m_renderTexture1.get(); }
    GLRenderTexture* renderTexture2() const { return m_renderTexture2.get(); }
    unsigned outputFramebuffer() const;
    // The output target's first scratch texture, made by the first call
    // (on the render thread) when no frame has made it yet.
    unsigned outputTexture() const;

signals:
    void masterShaderEffectsListChanged();

private:
    mutable ThreadAwareMutex m_mutex{LockRank::SceneManager};
    Quill::OpaqueList<SceneID, Scene*> m_scenes;
    SceneIndex m_index;
    std::unique_ptr<GLRenderFramebuffer> m_outputTarget;
    std::unique_ptr<GLRenderTexture> m_renderTexture1;
    std::unique_ptr<GLRenderTexture> m_renderTexture2;
    std::unique_ptr<ShaderEffectStack> m_masterEffects;
    bool m_initialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
};

} // namespace OV2
