#pragma once

// How each window is shown. The program's own glXSwapBuffers and
// QBackingStore::flush stand in front of the driver's and Qt's
// (tests/CMakeLists.txt exports them, so that the calls of the platform
// plug-in and of the widgets library reach them) and count each call, on
// any thread, by the window it shows. A top-level widget Qt composes with
// OpenGL (it holds an OpenGL widget or a QML view drawn with OpenGL) is
// shown by swaps of its own buffers; one it draws as a raster image, by
// flushes of its backing store.

#include <QWindow>

namespace OV2::test {

// Buffer swaps of the window's native window since the program started; 0
// before it is made.
int glSwapsOf(const QWindow* window);
// Flushes of the window's raster picture to the screen.
int rasterFlushesOf(const QWindow* window);
// Either: each time the window was shown anew.
inline int presentsOf(const QWindow* window) { return glSwapsOf(window) + rasterFlushesOf(window); }

} // namespace OV2::test
