#pragma once

// Publishes the renderer's final output texture to other applications. The
// renderer owns one sender per way out; an output command turns one on
// (init) or off (free), a change of rendering resolution resizes it, and each
// rendered frame goes to every sender that is on.
//
// Runs on the thread that owns the shared context. A sender must be off
// before it is destroyed.

#include <QString>

#include <qopengl.h>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class AbstractTextureSender
{
public:
    explicit AbstractTextureSender(const QString& name);
    virtual ~AbstractTextureSender();

    AbstractTextureSender(const AbstractTextureSender&) = delete;
    AbstractTextureSender& operator=(const AbstractTextureSender&) = delete;

    // The caller has the context current.
    virtual void send(GLuint texture) = 0;
    // Reacts to a new width and height.
    virtual void onResize();
    virtual void initGL() = 0;
    virtual void freeGL() = 0;
    // Whether the platform library of this way out could be reached. A sender
    // without one can be turned on and off but publishes nothing.
    virtual bool isAvailable() const = 0;

    // Nothing when already on (another size included: use resize).
    void init(QOpenGLContext* context, QSurface* surface, int width, int height);
    void free();
    // Whether on or off.
    void resize(int width, int height);

    const QString& name() const { return m_name; }
    bool isInitialized() const { return m_initialized; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QOpenGLContext* context() const { return m_context; }
    QSurface* surface() const { return m_surface; }

private:
    QString m_name;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_initialized = false;
};

} // namespace OV2
