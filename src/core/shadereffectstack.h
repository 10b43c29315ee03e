#pragma once

// Ordered list of shader-effect identifiers applied one after another to an
// image (master output, scenes, render groups, texture looks). The effects
// belong to the shader-effect manager; the stack owns their place in the
// chain, so an identifier removed from a stack is deleted from the manager.
// The GUI thread reads positions while the render thread edits the list,
// hence the stack's own lock.

#include "src/core/glshadereffectid.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"

#include <QObject>

#include <vector>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class GLShaderEffect;
class GLShaderEffectManager;

class ShaderEffectStack : public QObject
{
    Q_OBJECT

public:
    // The manager every new stack works with (the GL manager's); may be null,
    // then identifiers are only listed. A stack made while none was set
    // works with the one set later.
    static void setShaderEffectManager(GLShaderEffectManager* manager);
    static GLShaderEffectManager* shaderEffectManager();

    ShaderEffectStack();
    ~ShaderEffectStack() override;

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    bool isInitialized() const { return m_initialized; }

    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    void addShaderEffect(GLShaderEffectId id);
    void removeShaderEffect(GLShaderEffectId id);
    void moveShaderEffect(unsigned from, unsigned to);
    unsigned shaderEffectIndex(GLShaderEffectId id);

    // Render thread only; not under the lock.
    std::vector<GLShaderEffect*> shaderEffects() const;
    std::vector<GLShaderEffect*> existingShaderEffects() const;
    // The same into a list the caller keeps, so a frame allocates nothing
    // once the list has grown; returns the number of effects written.
    std::size_t collectExistingShaderEffects(std::vector<GLShaderEffect*>& out) const;
    bool isEmpty() const { return m_ids.empty(); }

    // A copy of the identifiers taken under the lock (for the GUI thread).
    std::vector<GLShaderEffectId> ids();
    ThreadAwareLocker lock() { return ThreadAwareLocker(m_mutex); }

signals:
    void shaderEffectsListChanged();

private:
    GLShaderEffectManager* effectManager() const;

    ThreadAwareMutex m_mutex{LockRank::ShaderEffectStack};
    GLShaderEffectManager* m_manager = nullptr;
    bool m_initialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    int m_width = 1920;
    int m_height = 1080;
    std::vector<GLShaderEffectId> m_ids;
};

} // namespace OV2
