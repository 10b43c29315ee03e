#pragma once

// Surface format and small OpenGL helpers shared by every GL unit.

#include <QString>
#include <QSurfaceFormat>

#include <cstddef>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLShaderProgram;
class QOpenGLFunctions_3_3_Core;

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

// Links the program after clearing pending GL errors: true only when the link
// succeeded and raised no GL error.
bool linkShaderProgram(QOpenGLShaderProgram* program, QOpenGLFunctions_3_3_Core* gl);

// The one way the program builds a shader program from a vertex and a
// fragment shader: each stage is read (a file path or GLSL source), compiled
// and then linked through linkShaderProgram. A file that cannot be read, a
// stage that does not compile or a link that fails is reported (ov_verify,
// under `unit`, with the compiler's log text) and gives false; the program is
// then not usable and must not be bound. Needs the context current.
enum class ShaderInput { File, Source };
bool buildShaderProgram(QOpenGLShaderProgram* program, ShaderInput input, const QString& vertex,
                        const QString& fragment, QOpenGLFunctions_3_3_Core* gl, const char* unit);
// How many programs buildShaderProgram was asked to build since the process
// started, on any context and thread.
std::size_t shaderProgramBuilds();

// The context's OpenGL 3.3 core function table (owned by the context), or null
// without a context or when the context cannot provide it.
QOpenGLFunctions_3_3_Core* gl33Functions(QOpenGLContext* context);

// Creates an OpenGL 3.3 core context on an offscreen surface (with a 24-bit
// depth and 8-bit stencil buffer when asked), makes it current and resolves
// its functions: the context of a tool or a benchmark that renders alone.
// Returns the functions, or null when any step failed.
QOpenGLFunctions_3_3_Core* makeOffscreenContext(QOpenGLContext& context, QOffscreenSurface& surface,
                                                bool depthStencil = false);

// The context every context of the application is made to share with, so
// that each sees the render thread's textures: the render context once it
// is made, else Qt's global share context (none unless the program asked Qt
// for one). No context exists only to be shared with. Any thread.
QOpenGLContext* applicationShareContext();
// The render context registers itself when made (the first one, if several
// render sides live at once) and withdraws when it goes.
void registerApplicationShareContext(QOpenGLContext* context);
void withdrawApplicationShareContext(QOpenGLContext* context);

} // namespace OV2
