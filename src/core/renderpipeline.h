#pragma once

// Connects the render worker's frame steps to the renderer and the scene
// manager: who is created, initialised, ticked and released, and when.

namespace OV2 {

// Installs the steps once per process; later calls do nothing. Call before
// the first GL manager is made.
void installRenderPipeline();

} // namespace OV2
