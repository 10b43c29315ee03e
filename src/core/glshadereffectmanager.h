#pragma once

// Owner of the shader effects that are shared by identifier (post-processing
// of scenes, render groups, texture looks and the master chain). Also holds
// what every multipass effect shares: the resolution of intermediate passes
// and one frame buffer object to draw them.
//
// Lock order: this manager's lock is always taken before the GL manager's.

#include "Quill/opaquelist.h"
#include "src/core/base/anyvalue.h"
#include "src/core/glshadereffectid.h"
#include "src/core/base/ids.h"
#include "src/core/base/rankedmutex.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/tools/isfparser.h"

#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class GLShaderEffect;
class RessourceClient;

// What the GUI side reads of an effect (its panels, the transition check),
// published by the manager whenever the effect is made, built, reloaded or
// loses its GL side. Read without the manager's lock, which the render loop
// holds for its frame. The clients are the effect's own: valid until the
// next summary of that effect replaces this one, as a pointer taken under
// the manager's lock would be.
struct ShaderEffectSummary
{
    struct Input
    {
        ISFInput input;
        RessourceClient* client = nullptr;
    };
    QString fragmentPath;
    bool compiled = false;
    bool fragmentMissing = false;
    bool vertexMissing = false;
    // An ISF effect's inputs, in its file's order, each with its client.
    bool isf = false;
    std::vector<Input> inputs;
    // The ISF header's CREDIT and DESCRIPTION (empty for other effects).
    QString credits;
    QString description;
    // Why the effect did not load, or why it was switched off; empty once it
    // compiled and while it draws.
    QString errorMessage;
    // The effect took longer than a frame may take and switched itself off.
    bool switchedOff = false;
};

class GLShaderEffectManager
{
public:
    // outerLock: the GL manager's lock, which must never be held by a thread
    // that then takes this one.
    explicit GLShaderEffectManager(const ThreadAwareMutex* outerLock = nullptr);
    ~GLShaderEffectManager();

    GLShaderEffectManager(const GLShaderEffectManager&) = delete;
    GLShaderEffectManager& operator=(const GLShaderEffectManager&) = delete;

    ThreadAwareLocker lock();

    GLShaderEffect* shaderEffect(GLShaderEffectId id, ThreadAwareLocker& guard);
    std::vector<GLShaderEffect*> shaderEffects(const std::vector<GLShaderEffectId>& ids);
    std::vector<GLShaderEffect*> existingShaderEffects(const std::vector<GLShaderEffectId>& ids);
    bool hasShaderEffect(GLShaderEffectId id);
    GLShaderEffect* shaderEffectUnlocked(GLShaderEffectId id);
    // The effect's last summary, null without that effect. Never waits for
    // the render loop's frame.
    std::shared_ptr<const ShaderEffectSummary> summary(GLShaderEffectId id) const;

    GLShaderEffectId createShaderEffect(const QString& fragmentPath, GLShaderEffectId requested = GLShaderEffectId());
    static GLShaderEffect* makeShaderEffect(const QString& fragmentPath);
    static QString vertexShaderPathFor(const QString& fragmentPath);
    void deleteShaderEffect(GLShaderEffectId id);
    // Loads the effect again from the two files; its reloaded signal follows
    // once the new summary, with the compile result, is published.
    void reloadShaderEffect(GLShaderEffectId id, const QString& fragmentPath, const QString& vertexPath);

    void setShaderEffectActivated(GLShaderEffectId id, bool activated);
    void setShaderEffectSize(GLShaderEffectId id, int width, int height);
    void setShaderEffectsSize(const std::vector<GLShaderEffectId>& ids, int width, int height);
    void setShaderEffectParameter(GLShaderEffectId id, const std::string& name, const AnyValue& value);
    // Finds the client by name or label and hands it to the binder (the GL
    // manager's registration of a client on a ressource).
    void bindShaderEffectParameterToRessource(GLShaderEffectId id, const std::string& name, RessourceID ressource,
                                              const std::function<void(RessourceID, RessourceClient*)>& binder);

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void releaseGL();
    void setRenderingResolution(int width, int height);

    QOpenGLContext* context() const { return m_context; }
    size_t count();

    // Told on the GUI thread of every effect that switched itself off for
    // its time (its summary already says so): the lists that show it mark
    // it off. One listener for the process; empty: none.
    using SwitchedOffListener = std::function<void(GLShaderEffectId, const QString& fragmentPath)>;
    static void setSwitchedOffListener(SwitchedOffListener listener);

    // The first manager alive in the process (the GL manager's); reports of
    // effects made without a manager at hand go through it.
    static GLShaderEffectManager* mainInstance();
    // Expires when this manager is destroyed: work posted elsewhere checks it
    // before touching the manager.
    std::weak_ptr<const void> aliveToken() const { return m_alive; }

    // Shared multipass state, used only on the thread of the shared context.
    static QSize multipassResolution();
    // The pooled frame buffer (and its colour texture) at the multipass
    // resolution, shared by every multipass effect; 0 while none holds it.
    static unsigned multipassFBO();
    static unsigned multipassNonPersistentTexture();
    static int multipassUsers();
    static void acquireMultipassFBO(QOpenGLFunctions_3_3_Core* f);
    static void releaseMultipassFBO(QOpenGLFunctions_3_3_Core* f);

private:
    // Called with this manager's lock held.
    void publish(GLShaderEffectId id);
    // The effect's state and the listener follow its switching itself off.
    void watchSwitchOff(GLShaderEffectId id, GLShaderEffect* effect);
    void publishAll();

    ThreadAwareMutex m_mutex{LockRank::ShaderEffectManager};
    mutable RankedMutex m_summariesMutex{LockRank::ShaderEffectSummaries};
    std::map<quint32, std::shared_ptr<const ShaderEffectSummary>> m_summaries;
    const ThreadAwareMutex* m_outerLock = nullptr;
    bool m_singleThreaded = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    Quill::OpaqueList<GLShaderEffectId, GLShaderEffect*> m_effects;
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

} // namespace OV2
