/*
 * Runs a timed shader blend between two scenes. The constructor creates the effect and installs a
 * hook that feeds it both scenes' textures and the progress before a render; start() opens a run,
 * advance() adds frame time, and the run closes through end(), which emits transitionEnded.
 * Without a manager or an effect the timing still works, and the shader calls do nothing.
 */
#include "src/core/gltransition.h"

#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/base/ovcheck.h"
#include "src/core/scene.h"
#include "src/core/shadereffectstack.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientscollection.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {
const char* const kProgress = "transitionProgress";
}

GLTransition::GLTransition(const QString& shaderPath, std::int64_t durationMs, GLShaderEffectId requested)
    : m_duration(durationMs)
{
    GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager();
    if (!manager)
        return;
    m_effectId = manager->createShaderEffect(shaderPath, requested);
    if (m_effectId.isNull())
        return;
    ThreadAwareLocker guard;
    // The guard is passed to the lookup and stays alive until the hook is installed, so the effect
    // pointer is used only within its scope.
    GLShaderEffect* e = manager->shaderEffect(m_effectId, guard);
    if (!e)
        return;
    e->addGlobalUniformNames({kProgress});
    // The hook captures this and reads the scenes at each render, so later setBeginScene or
    // setEndScene calls take effect without reinstalling it. An unset scene gives texture name 0.
    e->setBeforeRenderHook([this](RessourceClientsCollection& clients) {
        const unsigned begin = m_beginScene ? m_beginScene->secondRenderTextureName() : 0u;
        const unsigned end = m_endScene ? m_endScene->mainRenderTextureName() : 0u;
        // Transitions written for the format name the two images and the
        // progress their own way (startImage, endImage, progress); they are
        // fed the same. A shader reads the names it declares.
        const std::pair<const char*, AnyValue> fed[] = {
            {"transitionBeginImage", AnyValue(begin)},
            {"hasBeginTexture", AnyValue(m_beginScene != nullptr)},
            {"transitionEndImage", AnyValue(end)},
            {"startImage", AnyValue(begin)},
            {"endImage", AnyValue(end)},
            {"progress", AnyValue(static_cast<float>(progress()))},
        };
        for (const auto& value : fed)
            if (clients.hasClient(value.first))
                clients.setValue(value.first, value.second);
    });
}

GLTransition::~GLTransition()
{
    if (GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager(); manager && !m_effectId.isNull())
        manager->deleteShaderEffect(m_effectId);
}

void GLTransition::start()
{
    // A zero duration starts no run, so no transitionEnded follows from here.
    if (m_duration == 0)
        return;
    m_elapsed = 0;
    m_running = true;
}

void GLTransition::end()
{
    // State is reset before the signal, so a directly connected slot sees a stopped transition and
    // may start it again.
    m_elapsed = 0;
    m_running = false;
    emit transitionEnded();
}

void GLTransition::advance(std::int64_t ms)
{
    ov_assert(m_running, OV_CHECK_MSG("src/core/gltransition", QStringLiteral("Should be transitioning")));
    m_elapsed += ms;
    // Overshoot is dropped: at 990 of 1000 ms, a step of 16 gives 1006, which ends the run and
    // returns progress to 0.
    if (m_elapsed >= m_duration)
        end();
}

void GLTransition::finish()
{
    if (m_running)
        end();
}

void GLTransition::setDuration(std::int64_t ms)
{
    // Checked against the new length: with 300 ms elapsed, setting 200 ends the run, and slots
    // called directly still see the old duration.
    if (m_elapsed >= ms)
        end();
    m_duration = ms;
}

double GLTransition::progress() const
{
    return m_duration > 0 ? double(m_elapsed) / double(m_duration) : 0.0;
}

void GLTransition::setProgressUniform(QOpenGLFunctions_3_3_Core* f)
{
    ThreadAwareLocker guard;
    GLShaderEffect* e = effect(guard);
    if (!e)
        return;
    const int location = e->globalUniformLocation(kProgress);
    // A negative location means the program has no such active uniform.
    if (location >= 0)
        f->glUniform1f(location, static_cast<float>(progress()));
}

Scene* GLTransition::beginScene() const
{
    ov_assert(m_beginScene != nullptr, OV_CHECK_MSG("src/core/gltransition", QStringLiteral("Invalid begin scene")));
    return m_beginScene;
}

Scene* GLTransition::endScene() const
{
    ov_assert(m_endScene != nullptr, OV_CHECK_MSG("src/core/gltransition", QStringLiteral("Invalid end scene")));
    return m_endScene;
}

GLShaderEffect* GLTransition::effect(ThreadAwareLocker& guard) const
{
    GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager();
    if (!manager || m_effectId.isNull())
        return nullptr;
    return manager->shaderEffect(m_effectId, guard);
}

} // namespace OV2
