#pragma once

// A transition shader leading from the previously shown scene into the
// owning scene: holds the effect, the two scenes and the timing. The
// renderer advances it by the frame step; the end of a run is signalled.

#include "src/core/glshadereffectid.h"
#include "src/core/base/threadawarelocker.h"

#include <QObject>
#include <QString>

#include <cstdint>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLShaderEffect;
class Scene;

class GLTransition : public QObject
{
    Q_OBJECT

public:
    GLTransition(const QString& shaderPath, std::int64_t durationMs, GLShaderEffectId requested);
    ~GLTransition() override;

    void start();
    void advance(std::int64_t ms);
    // Ends a running run at once, signalled as any end; does nothing else.
    void finish();
    void setDuration(std::int64_t ms);
    // elapsed / duration, in double precision.
    double progress() const;
    void setProgressUniform(QOpenGLFunctions_3_3_Core* f);

    Scene* beginScene() const;
    Scene* endScene() const;
    Scene* beginSceneField() const { return m_beginScene; }
    Scene* endSceneField() const { return m_endScene; }
    void setBeginScene(Scene* scene) { m_beginScene = scene; }
    void clearBeginScene() { m_beginScene = nullptr; }
    void setEndScene(Scene* scene) { m_endScene = scene; }

    GLShaderEffect* effect(ThreadAwareLocker& guard) const;
    GLShaderEffectId shaderEffectId() const { return m_effectId; }
    bool isRunning() const { return m_running; }
    std::int64_t duration() const { return m_duration; }
    std::int64_t elapsed() const { return m_elapsed; }

signals:
    void transitionEnded();

private:
    void end();

    GLShaderEffectId m_effectId;
    Scene* m_beginScene = nullptr;
    Scene* m_endScene = nullptr;
    bool m_running = false;
    std::int64_t m_duration = 0;
    std::int64_t m_elapsed = 0;
};

} // namespace OV2
