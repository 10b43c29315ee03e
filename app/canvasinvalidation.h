#pragma once

// How the floors below the canvas say that its drawings are stale (a shape
// shown, hidden, locked, a group added or gone): the canvas's painters set
// the marker when the first of them is made, and every painter then redraws
// its shapes. Before any painter exists there is nothing to redraw. Any
// thread.

namespace OV2 {

// Every canvas painter marks its shapes dirty; nothing without a marker.
void markCanvasDirty();
// The function markCanvasDirty calls; nullptr removes it.
void setCanvasDirtyMarker(void (*marker)());

} // namespace OV2
