#include "support/maprenderside.h"
#include "support/drawingrenderside.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinghandle.h"

#include "support/testsupport.h"

#include <QCoreApplication>

#include <QSettings>
#include <QSize>

#include <atomic>
#include <utility>

namespace OV2::test {

namespace {
// The steps the program had before a map render side was started.
GLWorker::RenderSteps& stepsBefore()
{
    static GLWorker::RenderSteps steps;
    return steps;
}
// Whether the side started draws, with its own rendering mode.
bool& drawing()
{
    static bool on = false;
    return on;
}
// What a drawing side changed, put back when it stops.
RenderSideBefore& drawnBefore()
{
    static RenderSideBefore before;
    return before;
}
} // namespace

std::unique_ptr<GLManager> startMapRenderSide(bool singleThreaded)
{
    QSettings().setValue(QStringLiteral("singleThreaded"), singleThreaded);
    stepsBefore() = GLWorker::renderSteps();
    GLWorker::RenderSteps steps;
    steps.createManagers = [](GLManager& m) { m.setSceneManager(std::make_shared<SceneManager>()); };
    steps.destroyManagers = [](GLManager& m) { m.setSceneManager(nullptr); };
    GLWorker::setRenderSteps(steps);
    setRenderingResolution(QSize(1920, 1080));
    auto manager = std::make_unique<GLManager>();
    setMappingGLManager(manager.get());
    return manager;
}

std::unique_ptr<GLManager> startDrawingMapRenderSide(QSize resolution)
{
    drawing() = true;
    std::unique_ptr<GLManager> manager = startDrawingRenderSide(resolution, drawnBefore());
    if (manager)
        setMappingGLManager(manager.get());
    else
        stopMapRenderSide(manager);
    return manager;
}

void stopMapRenderSide(std::unique_ptr<GLManager>& manager)
{
    setMappingGLManager(nullptr);
    // A drawing side tears its GL down before it goes.
    if (std::exchange(drawing(), false)) {
        stopDrawingRenderSide(manager, drawnBefore());
        return;
    }
    manager.reset();
    GLWorker::setRenderSteps(std::exchange(stepsBefore(), {}));
    QSettings().remove(QStringLiteral("singleThreaded"));
}

bool settleRenderSide(GLManager& manager)
{
    manager.waitForPendingTasks();
    // Calls queued to one thread run in the order they were queued. The
    // render thread queues some to itself: a curve re-centres a following
    // centre one turn of its event loop after its outline changed, after the
    // task (and the completion it sent) that changed it. A marker queued
    // there now runs after them; then their tasks and reports are waited for.
    std::atomic<bool> turned{false};
    GLManager* gl = &manager;
    manager.post([gl, &turned] {
        if (!gl->worker() || !QMetaObject::invokeMethod(gl->worker(), [&turned] { turned = true; }, Qt::QueuedConnection))
            turned = true;
    }, true);
    if (!spinUntil([&turned] { return turned.load(); }))
        return false;
    manager.waitForPendingTasks();
    // Once a marker queued to this thread now has run, so has everything the
    // tasks above queued here.
    bool delivered = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return spinUntil([&delivered] { return delivered; });
}

QImage drawnSceneFrame(GLManager& manager, SceneID id)
{
    QImage image;
    GLManager* gl = &manager;
    manager.post(
        [&] {
            GLContextGuard guard(gl->context(), gl->surface());
            Scene* scene = gl->sceneManager()->scene(id);
            if (!scene)
                return;
            gl->renderer()->renderScene(scene, {});
            gl->context()->makeCurrent(gl->surface());
            guard.functions()->glFinish();
            image = GLRenderer::textureToImage(scene->mainRenderTexture()->mainTexture(), guard.functions());
        },
        true);
    return image;
}

std::pair<SceneID, RenderGroupID> addSceneWithGroup(GLManager& manager)
{
    SceneID scene;
    RenderGroupID group;
    GLManager* gl = &manager;
    manager.post([&] {
        SceneManager* scenes = gl->sceneManager();
        ThreadAwareLocker guard = scenes->lock();
        scene = scenes->addScene(SceneID());
        group = scenes->scene(scene)->addRenderGroup(RenderGroupID());
    }, true);
    return {scene, group};
}

} // namespace OV2::test
