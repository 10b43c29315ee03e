#pragma once

// The render side the map tests run against: a GL manager whose render
// steps make only a scene manager (no renderer, no GL drawing), at the
// 1920x1080 rendering resolution, on the "Graphics Thread" or on the GUI
// thread, registered as the maps' GL manager; or, for the tests that read
// drawn frames, the installed render pipeline.

#include "src/core/base/ids.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <utility>

namespace OV2 {
class GLManager;

namespace test {

std::unique_ptr<GLManager> startMapRenderSide(bool singleThreaded);
// The same with the installed render pipeline, GL started and rendering
// ready, at that resolution: scenes are drawn. Null when GL did not start.
std::unique_ptr<GLManager> startDrawingMapRenderSide(QSize resolution);
// Unregisters and destroys the manager, then forgets its render steps and
// the threading setting.
void stopMapRenderSide(std::unique_ptr<GLManager>& manager);
// Waits for the render tasks posted so far and the calls the render thread
// queued to itself meanwhile (deferred re-centring), then for every call
// they queued to the GUI thread (handle reports included). False when that
// timed out.
bool settleRenderSide(GLManager& manager);
// The scene drawn now on the render thread, read back top row first; null
// when the manager has no such scene.
QImage drawnSceneFrame(GLManager& manager, SceneID scene);
// A new scene with one render group, made on the render thread.
std::pair<SceneID, RenderGroupID> addSceneWithGroup(GLManager& manager);

} // namespace test
} // namespace OV2
