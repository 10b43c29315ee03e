#pragma once

// A GUI-thread context of a test's own, sharing the render side's images as
// the canvas's context does, made current on an offscreen surface.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>

namespace OV2::test {

struct SharedGuiContext
{
    // Creates the context and its surface and makes them current; the
    // context's functions, null where a step failed.
    QOpenGLFunctions_3_3_Core* makeCurrent()
    {
        context.setShareContext(QOpenGLContext::globalShareContext());
        context.setFormat(QSurfaceFormat::defaultFormat());
        if (!context.create())
            return nullptr;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            return nullptr;
        auto* f = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
        return f && f->initializeOpenGLFunctions() ? f : nullptr;
    }

    QOpenGLContext context;
    QOffscreenSurface surface;
};

} // namespace OV2::test
