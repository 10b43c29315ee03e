#include "app/Canevas/partialpresent.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QVariant>

#include <cstring>

namespace OV2 {

namespace {

// GLX's names, without its headers: Xlib's macros would reach every unit
// compiled in one batch with this one.
using Display = void;
using GLXDrawable = unsigned long;

struct GlxCalls
{
    Display* (*currentDisplay)() = nullptr;
    GLXDrawable (*currentDrawable)() = nullptr;
    const char* (*extensions)(Display*, int) = nullptr;
    void (*copySubBuffer)(Display*, GLXDrawable, int, int, int, int) = nullptr;
    bool available = false;
};

// Resolved through a GLX context, so that nothing links GLX itself; a
// context of another kind (EGL) never reaches them.
const GlxCalls& glxCalls(QOpenGLContext* context)
{
    static const GlxCalls calls = [context] {
        GlxCalls c;
        c.currentDisplay = reinterpret_cast<Display* (*)()>(context->getProcAddress("glXGetCurrentDisplay"));
        c.currentDrawable = reinterpret_cast<GLXDrawable (*)()>(context->getProcAddress("glXGetCurrentDrawable"));
        c.extensions =
            reinterpret_cast<const char* (*)(Display*, int)>(context->getProcAddress("glXQueryExtensionsString"));
        c.copySubBuffer = reinterpret_cast<void (*)(Display*, GLXDrawable, int, int, int, int)>(
            context->getProcAddress("glXCopySubBufferMESA"));
        Display* display = c.currentDisplay ? c.currentDisplay() : nullptr;
        // Every screen of a display runs the same GL: the first one's names.
        const char* names = display && c.extensions ? c.extensions(display, 0) : nullptr;
        c.available = c.currentDrawable && c.copySubBuffer && names &&
                      QByteArray(names).split(' ').contains("GLX_MESA_copy_sub_buffer");
        return c;
    }();
    return calls;
}

bool isGlxCurrent(QOpenGLContext* context)
{
    if (!context || QOpenGLContext::currentContext() != context)
        return false;
    const char* kind = context->nativeHandle().typeName();
    return kind && std::strcmp(kind, "QGLXNativeContext") == 0;
}

} // namespace

bool canPresentPart(QOpenGLContext* context)
{
    return isGlxCurrent(context) && glxCalls(context).available;
}

bool presentPart(QOpenGLContext* context, int x, int y, int width, int height)
{
    if (!canPresentPart(context))
        return false;
    const GlxCalls& calls = glxCalls(context);
    Display* display = calls.currentDisplay();
    const GLXDrawable drawable = calls.currentDrawable();
    if (!display || !drawable)
        return false;
    // The copy flushes the context's work first.
    calls.copySubBuffer(display, drawable, x, y, width, height);
    return true;
}

} // namespace OV2
