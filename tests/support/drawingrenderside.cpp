#include "support/drawingrenderside.h"

#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/renderpipeline.h"

#include "support/testsupport.h"

#include <QSettings>

#include <atomic>

namespace OV2::test {

std::unique_ptr<GLManager> startDrawingRenderSide(QSize resolution, RenderSideBefore& before)
{
    QSettings().setValue(QStringLiteral("singleThreaded"), false);
    before.steps = GLWorker::renderSteps();
    before.resolution = renderingResolution();
    // The render side starts at the size it keeps: no full-HD buffers made
    // first.
    setRenderingResolution(resolution);
    installRenderPipeline();
    GLManager::setRenderingModeSource([] {
        GLManager::RenderingMode mode;
        mode.ready = true;
        return mode;
    });
    auto manager = std::make_unique<GLManager>();
    std::atomic<bool> ready{false};
    // Compiling the built-in programs on a loaded machine can take longer
    // than the usual wait.
    if (!manager->initializeGL([&ready] { ready = true; }) || !spinUntil([&ready] { return ready.load(); }, 120000)) {
        manager->stop();
        return nullptr;
    }
    return manager;
}

void stopDrawingRenderSide(std::unique_ptr<GLManager>& manager, const RenderSideBefore& before)
{
    if (manager)
        manager->stop();
    manager.reset();
    GLManager::setRenderingModeSource({});
    GLWorker::setRenderSteps(before.steps);
    setRenderingResolution(before.resolution);
    QSettings().remove(QStringLiteral("singleThreaded"));
}

} // namespace OV2::test
