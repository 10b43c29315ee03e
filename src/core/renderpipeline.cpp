#include "src/core/renderpipeline.h"

#include "src/core/glrendertexture.h"
#include "src/core/scene.h"

#include "src/core/coreresources.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <mutex>
#include <memory>
#include <vector>

namespace OV2 {

namespace {

GLWorker::RenderSteps pipelineSteps()
{
    GLWorker::RenderSteps steps;
    steps.createManagers = [](GLManager& manager) {
        manager.setRenderer(std::make_shared<GLRenderer>());
        manager.setSceneManager(std::make_shared<SceneManager>());
        // The master post-shader list panels listen to the GL manager.
        QObject::connect(manager.sceneManager(), &SceneManager::masterShaderEffectsListChanged, &manager,
                         &GLManager::masterShaderEffectsListChanged);
        // The ressources sample on the manager's clock, which reads the
        // renderer's time at each tick: LFOs follow the render clock.
        manager.setRessourceManager(std::make_shared<RessourceManager>(manager.sampleClock()));
        if (SampleClock* clock = manager.sampleClock()) {
            GLManager* owner = &manager;
            clock->setTimeSource([owner] {
                const GLRenderer* renderer = owner->renderer();
                return renderer ? renderer->time() : 0.0;
            });
        }
        // The areas (shader media draw through the renderer) learn of it
        // from setRenderer.
        ShaderEffectStack::setShaderEffectManager(manager.shaderEffectManager());
    };
    steps.initializeGL = [](GLManager& manager) {
        const QSize size = renderingResolution();
        if (GLRenderer* renderer = manager.renderer()) {
            renderer->initializeGL(manager.context(), manager.surface());
            renderer->setRenderingResolution(size.width(), size.height());
        }
        if (SceneManager* scenes = manager.sceneManager()) {
            // Sized first: its buffers are made once, at the size they keep.
            scenes->setRenderingResolution(size.width(), size.height());
            scenes->initializeGL(manager.context(), manager.surface());
        }
    };
    steps.tickClock = [](GLManager& manager) {
        if (GLRenderer* renderer = manager.renderer())
            renderer->tickClock();
    };
    steps.renderScenes = [](GLManager& manager) {
        GLRenderer* renderer = manager.renderer();
        SceneManager* scenes = manager.sceneManager();
        Scene* displayed = manager.displayedScene();
        if (!renderer || !scenes || !displayed || !renderer->isInitialised())
            return;
        // Tasks that edit the scene tree hold this lock too. The effects the
        // frame draws take the shader-effect manager's lock, which ranks
        // before the tree's: it is taken first.
        GLShaderEffectManager* effects = manager.shaderEffectManager();
        ThreadAwareLocker effectsGuard = effects ? effects->lock() : ThreadAwareLocker();
        ThreadAwareLocker guard = scenes->lock();
        // Kept between frames: the list allocates only while it grows.
        static thread_local std::vector<GLShaderEffect*> masterEffects;
        scenes->collectMasterShaderEffects(masterEffects);
        renderer->renderScene(displayed, masterEffects);
        // The scenes rendered beside it (previews) fill their own render
        // textures with the same master effects; only the displayed one
        // goes to the output senders.
        for (Scene* other : manager.additionalScenes()) {
            if (other != displayed)
                renderer->renderScene(other, masterEffects, false);
        }
        // The displayed scene's new image reaches its listeners (the
        // outputs draw their frame now), outside the scene tree's lock.
        guard.release();
        effectsGuard.release();
        if (GLRenderTexture* texture = displayed->mainRenderTexture())
            texture->notifyClients();
    };
    steps.advanceClockFixedStep = [](GLManager& manager, double stepMs) {
        if (GLRenderer* renderer = manager.renderer())
            renderer->advanceClockFixedStep(stepMs);
    };
    steps.countFrame = [](GLManager& manager) {
        if (GLRenderer* renderer = manager.renderer())
            renderer->countFrame();
    };
    steps.moving = [](GLManager& manager) {
        // Asked once per frame: the renderer's mark is cleared by reading it.
        GLRenderer* renderer = manager.renderer();
        const bool drawnMoving = renderer && renderer->takeMovedWithTime();
        const SampleClock* clock = manager.sampleClock();
        // An output sender hands each frame on (NDI one frame late): its
        // receivers take every frame, changed or not.
        const bool sending = renderer && renderer->hasInitializedOutputSender();
        return drawnMoving || sending || (clock && clock->size() > 0);
    };
    steps.releaseGL = [](GLManager& manager) {
        if (SceneManager* scenes = manager.sceneManager())
            scenes->freeGL();
        if (GLRenderer* renderer = manager.renderer())
            renderer->releaseGL();
    };
    steps.destroyManagers = [](GLManager& manager) {
        ShaderEffectStack::setShaderEffectManager(nullptr);
        if (SampleClock* clock = manager.sampleClock())
            clock->setTimeSource({});
        manager.setRessourceManager(nullptr);
        manager.setSceneManager(nullptr);
        manager.setRenderer(nullptr);
    };
    return steps;
}

} // namespace

void installRenderPipeline()
{
    static std::once_flag resources;
    std::call_once(resources, [] { initCoreResources(); });
    // Set each time: whoever installed other steps in between (a tool, a
    // test) must not leave the next manager without a renderer.
    static const GLWorker::RenderSteps steps = pipelineSteps();
    GLWorker::setRenderSteps(steps);
}

} // namespace OV2
