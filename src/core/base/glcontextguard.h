#pragma once

// Makes a context current for the length of one operation and puts back the
// context that was current before. "Already current" is decided by comparing
// the context objects: native handles of distinct contexts can compare equal
// on some platforms, which would skip a needed switch.

#include <QString>

class QOpenGLContext;
class QSurface;
class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLContextGuard
{
public:
    enum class OnFailure { Fatal, Report };

    // With Fatal a failed switch ends the process with
    // "Could not make OpenGL context current" after the unit and line given;
    // with Report the guard just answers ok() == false.
    // where prefixes the fatal message ("<unit> <line>").
    GLContextGuard(QOpenGLContext* context, QSurface* surface, OnFailure onFailure = OnFailure::Fatal,
                   const QString& where = QString());
    // The same for per-frame callers: nothing is built from unit and line
    // unless the switch fails.
    GLContextGuard(QOpenGLContext* context, QSurface* surface, OnFailure onFailure, const char* unit, int line);
    ~GLContextGuard();

    GLContextGuard(const GLContextGuard&) = delete;
    GLContextGuard& operator=(const GLContextGuard&) = delete;

    bool ok() const { return m_ok; }
    // Whether the guard made the switch (and will switch back).
    bool switched() const { return m_switched; }
    QOpenGLFunctions_3_3_Core* functions() const;

private:
    void enter(QSurface* surface);
    void fail(const QString& where) const;

    QOpenGLContext* m_context = nullptr;
    QOpenGLContext* m_previous = nullptr;
    QSurface* m_previousSurface = nullptr;
    bool m_switched = false;
    bool m_ok = false;
};

} // namespace OV2
