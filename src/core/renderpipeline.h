#pragma once

// Connects the render worker's frame steps to the renderer and the scene
// manager: who is created, initialised, ticked and released, and when.

namespace OV2 {

// Makes the pipeline's steps the worker's steps (the shared resources are
// set up on the first call). Call before a GL manager is made, never while
// one runs.
void installRenderPipeline();

} // namespace OV2
