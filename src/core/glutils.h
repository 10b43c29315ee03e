#pragma once

// Surface format and small OpenGL helpers shared by every GL unit.

#include <QString>
#include <QSurfaceFormat>

namespace OV2 {

// Depth 24, stencil 8, OpenGL 4.6 core (3.3 core after the fallback), single
// buffering, swap interval 0. Reads the fallback flag at each call.
QSurfaceFormat defaultSurfaceFormat();

// Switches the process to the OpenGL 3.3 fallback for good and installs the
// format as Qt's default.
void setDefaultSurfaceFormatGL33();
bool isGL33Fallback();

// "GL_INVALID_ENUM" and so on; "WRONG_GL_ENUM_CODE" for unknown codes.
QString glErrorName(unsigned code);

} // namespace OV2
