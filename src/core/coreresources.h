#pragma once

namespace OV2 {

// Registers the built-in shader resources (":/shaders/...") that live in the
// static render-core library. Safe to call more than once; call it before the
// first GL object of the render core is initialised.
void initCoreResources();

} // namespace OV2
