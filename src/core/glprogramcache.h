#pragma once

// The compiled programs of a context, shared by every user asking for the
// same shader texts: a map of 10,000 shapes whose looks are built from a
// handful of files compiles a handful of programs, not one per shape (the
// software rasteriser takes a noticeable time for each). The key is the
// final text of both stages (a file's content, not its name); each program
// is counted by the handles its users hold and is deleted with the last
// one. A context has a cache of its own, dropped when the context goes, so
// a program is only ever bound on the context (and thread) that built it.
// The per-shape values stay with each user (SharedGLProgram::claim).

#include "src/core/base/glutils.h"
#include "src/core/sharedglprogram.h"

#include <QString>

#include <cstddef>
#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLProgramCache
{
public:
    // The program built from the two stages on the current context: the one
    // its other users hold, else a new one built and reported as
    // buildShaderProgram does. A program that does not build is shared as
    // well, with no program in it, so that its users report it once. Null
    // without a current context; a file that cannot be read is reported
    // and gives a handle without a program that nobody else shares.
    static std::shared_ptr<SharedGLProgram> acquire(ShaderInput input, const QString& vertex, const QString& fragment,
                                                    QOpenGLFunctions_3_3_Core* gl, const char* unit);
    // The programs held on the context now.
    static std::size_t programCount(const QOpenGLContext* context);
    // How many programs the caches have built since the process started.
    static std::size_t builds();
};

} // namespace OV2
