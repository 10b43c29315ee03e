#pragma once

// A top-level window composed with OpenGL draws once when the X server maps
// it. The server tells of the mapping with a MapNotify, on which Qt exposes
// the whole window, and with Expose events for the parts it holds no
// picture of. Both arrive together, before Qt composes: Qt composes the
// window whole for the first and again, unchanged, for the second, a second
// composition and swap that a software rasteriser takes several
// milliseconds over. What the server asks to redraw before that whole-window
// composition is drawn by it, so its Expose events are left out from the
// MapNotify until the window's exposure is delivered; later ones come as
// they come. Elsewhere than on X nothing changes.

class QWidget;

namespace OV2 {

// The window's mappings from now on, for as long as it lives. GUI thread.
void composeOnceWhenMapped(QWidget& window);

} // namespace OV2
