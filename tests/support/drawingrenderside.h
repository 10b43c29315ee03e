#pragma once

// A GL manager drawing through the installed render pipeline on its own
// render thread, rendering ready, at a rendering resolution: what the tests
// that read drawn frames run against. The process-wide state it changes
// (render steps, rendering resolution, rendering mode source, the
// "singleThreaded" setting) is kept by the caller and put back on stop.

#include "src/core/glworker.h"

#include <QSize>

#include <memory>

namespace OV2 {
class GLManager;

namespace test {

struct RenderSideBefore
{
    GLWorker::RenderSteps steps;
    QSize resolution;
};

// Null when GL did not start (that manager stopped and gone); stop puts
// the state back then too.
std::unique_ptr<GLManager> startDrawingRenderSide(QSize resolution, RenderSideBefore& before);
// Stops and destroys the manager (if any), then puts back what start changed.
void stopDrawingRenderSide(std::unique_ptr<GLManager>& manager, const RenderSideBefore& before);

} // namespace test
} // namespace OV2
