#include "support/maprenderside.h"

#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinghandle.h"

#include "support/testsupport.h"

#include <QCoreApplication>

#include <QSettings>
#include <QSize>

#include <utility>

namespace OV2::test {

namespace {
// The steps the program had before a map render side was started.
GLWorker::RenderSteps& stepsBefore()
{
    static GLWorker::RenderSteps steps;
    return steps;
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

void stopMapRenderSide(std::unique_ptr<GLManager>& manager)
{
    setMappingGLManager(nullptr);
    manager.reset();
    GLWorker::setRenderSteps(std::exchange(stepsBefore(), {}));
    QSettings().remove(QStringLiteral("singleThreaded"));
}

bool settleRenderSide(GLManager& manager)
{
    manager.waitForPendingTasks();
    // Calls queued to one thread run in the order they were queued: once a
    // marker queued now has run, so has everything the tasks above queued.
    bool delivered = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return spinUntil([&delivered] { return delivered; });
}

} // namespace OV2::test
