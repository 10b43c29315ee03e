#pragma once

class QOpenGLContext;

namespace OV2 {

// A part of a window's back buffer shown on the window without a swap
// (GLX_MESA_copy_sub_buffer): the back buffer keeps its content, as no swap
// hands it over, so the next picture needs only its changed part drawn.

// Whether the window `context` is current on can show a part of its back
// buffer (a GLX context whose display has the extension).
bool canPresentPart(QOpenGLContext* context);

// Shows the rectangle (pixels, from the bottom-left corner) of the back
// buffer of the window `context` is current on, after the GL work drawn
// into it; false when it cannot (then nothing was shown).
bool presentPart(QOpenGLContext* context, int x, int y, int width, int height);

} // namespace OV2
