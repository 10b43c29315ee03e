#pragma once

// The canvas's icons and cursors (":/icones/shapes_symbol/", ":/icones/zoom/",
// ":/icones/cursors/", ":/icones/cross/cross_x_*", ":/icones/locks/") live
// in a resource of the library: each widget that shows them registers it
// before its first use.

namespace OV2 {
void initCanvasIcons();
} // namespace OV2
