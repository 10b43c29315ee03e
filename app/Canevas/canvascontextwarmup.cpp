#include "app/Canevas/canvascontextwarmup.h"

#include "app/Canevas/canvaspainter.h"
#include "src/core/glrenderer.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QThread>

namespace OV2 {

namespace {

// The driver compiles a program's variant for each kind of texture it
// samples, and a side that is a power of two is another kind than one that
// is not. The canvas samples its kept frame and the pictures laid over it
// at the window's sizes, which hardly ever are powers of two: the warm-up's
// frame and picture are not either, else the first paint compiles its own.
const QSize warmSize(65, 49);

// What the window's frames draw with the pass-through program: a picture
// as it is (the preview) and one blended over the frame under a scissor
// (the widgets over the canvas), into a frame buffer of the kept frame's
// kind and into the drawable.
void drawPictures(QOpenGLFunctions_3_3_Core* f, QOpenGLShaderProgram& program, GLuint target)
{
    GLuint vao = 0, vbo = 0, ebo = 0;
    createFullscreenQuad(f, vao, vbo, ebo);
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    QImage picture(warmSize, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(255, 177, 27, 128));
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    picture.constBits());
    program.bind();
    program.setUniformValue("processedImage", 0);
    program.setUniformValue("hFlip", false);
    program.setUniformValue("vFlip", true);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindVertexArray(vao);
    for (const GLuint framebuffer : {target, GLuint(0)}) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f->glViewport(0, 0, warmSize.width(), warmSize.height());
        f->glDisable(GL_DEPTH_TEST);
        f->glDisable(GL_SCISSOR_TEST);
        f->glDisable(GL_BLEND);
        f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(4, 4, 16, 16);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_BLEND);
    f->glBindVertexArray(0);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    program.release();
    f->glDeleteTextures(1, &texture);
    f->glDeleteBuffers(1, &ebo);
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
}

// The layouts of the inputs of the painter's (QPainter's) programs that
// the canvas's first paint fills with: plain colours (no input) and
// gradients (one number, the place along the gradient). Qt links the
// painter's programs again on each thread, and the driver finds what it
// compiled for them in its shader cache; the set-up of the triangles for
// a layout of inputs, though, it makes for each context, at the first draw
// with that layout. Programs of the same layouts drawn here make it in the
// canvas's context.
struct InputLayout
{
    const char* vertex;
    const char* fragment;
};

const InputLayout painterInputLayouts[] = {
    {"#version 330 core\n"
     "layout(location = 0) in vec2 position;\n"
     "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n",
     "#version 330 core\n"
     "uniform vec4 colour;\n"
     "out vec4 fragColour;\n"
     "void main() { fragColour = colour; }\n"},
    {"#version 330 core\n"
     "layout(location = 0) in vec2 position;\n"
     "out float index;\n"
     "void main() { index = position.x * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n",
     "#version 330 core\n"
     "in float index;\n"
     "out vec4 fragColour;\n"
     "void main() { fragColour = vec4(0.0, 0.0, 0.0, 0.3 * index); }\n"},
};

// Draws with a program of each of the painter's input layouts into the
// frame buffer; false when one does not link.
bool drawPainterInputLayouts(QOpenGLFunctions_3_3_Core* f, GLuint target)
{
    GLuint vao = 0, vbo = 0, ebo = 0;
    createFullscreenQuad(f, vao, vbo, ebo);
    f->glBindFramebuffer(GL_FRAMEBUFFER, target);
    f->glViewport(0, 0, warmSize.width(), warmSize.height());
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_SCISSOR_TEST);
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f->glBindVertexArray(vao);
    bool linked = true;
    for (const InputLayout& layout : painterInputLayouts) {
        QOpenGLShaderProgram program;
        if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, layout.vertex)
            || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, layout.fragment) || !program.link()) {
            linked = false;
            continue;
        }
        program.bind();
        f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        program.release();
    }
    f->glDisable(GL_BLEND);
    f->glBindVertexArray(0);
    f->glDeleteBuffers(1, &ebo);
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    return linked;
}

} // namespace

CanvasContextWarmUp::CanvasContextWarmUp(const QSurfaceFormat& format, QOpenGLContext* share, int samples)
    : m_format(format), m_share(share), m_samples(samples), m_guiThread(QThread::currentThread())
{
    // The program's sources are resources: registered here, on the GUI
    // thread, before the thread reads them.
    CanvasPainter::prepareResources();
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(format);
    m_surface->create();
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("Canvas context warm-up"));
    m_thread->start();
}

CanvasContextWarmUp::~CanvasContextWarmUp()
{
    // What nobody took is freed on the GUI thread, where it lives now.
    Made left = take();
    if (left.context && left.program && m_surface && left.context->makeCurrent(m_surface.get())) {
        left.program.reset();
        left.context->doneCurrent();
    }
    left.program.reset();
    left.context.reset();
    m_surface.reset();
}

bool CanvasContextWarmUp::isFinished() const
{
    std::lock_guard<std::mutex> guard(m_handOver);
    return m_ready;
}

QOpenGLContext* CanvasContextWarmUp::madeContext() const
{
    std::lock_guard<std::mutex> guard(m_handOver);
    return m_ready ? m_made.context.get() : nullptr;
}

CanvasContextWarmUp::Made CanvasContextWarmUp::take()
{
    if (!m_joined) {
        {
            std::unique_lock<std::mutex> lock(m_handOver);
            m_handed.wait(lock, [this] { return m_ready; });
        }
        m_thread->wait();
        m_joined = true;
    }
    std::lock_guard<std::mutex> guard(m_handOver);
    return std::move(m_made);
}

void CanvasContextWarmUp::publish(Made made)
{
    // Told inside the lock: the waiting GUI thread goes on (and may free
    // the condition) only once this thread has let the lock go.
    std::lock_guard<std::mutex> guard(m_handOver);
    m_made = std::move(made);
    m_ready = true;
    m_handed.notify_all();
}

void CanvasContextWarmUp::run()
{
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(m_format);
    context->setShareContext(m_share);
    if (!context->create() || !m_surface->isValid() || !context->makeCurrent(m_surface.get())) {
        // Nothing to hand over: the context, never current, goes with this
        // thread, and the window makes its own.
        context.reset();
        publish(Made());
        return;
    }
    std::unique_ptr<QOpenGLShaderProgram> program;
    bool drawn = false;
    auto* f = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (f && f->initializeOpenGLFunctions()) {
        program = CanvasPainter::makePassThroughProgram();
        // The kept frame's kind: a colour and a combined depth and stencil
        // attachment, with the canvas's samples.
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setSamples(m_samples);
        QOpenGLFramebufferObject frame(warmSize, format);
        if (frame.isValid()) {
            if (program && program->isLinked())
                drawPictures(f, *program, frame.handle());
            const bool painterLayoutsDrawn = drawPainterInputLayouts(f, frame.handle());
            // The present: the kept frame copied to the drawable, whole.
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.handle());
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context->defaultFramebufferObject());
            f->glBlitFramebuffer(0, 0, warmSize.width(), warmSize.height(), 0, 0, warmSize.width(), warmSize.height(),
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
            f->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
            drawn = program && program->isLinked() && painterLayoutsDrawn;
        }
        // Compiled and drawn before the GUI thread takes the context.
        f->glFinish();
    }
    context->doneCurrent();
    // Objects of this thread, handed to the GUI thread's: their events and
    // their destruction happen there.
    if (program)
        program->moveToThread(m_guiThread);
    if (context->shareGroup() && context->shareGroup()->thread() == QThread::currentThread())
        context->shareGroup()->moveToThread(m_guiThread);
    context->moveToThread(m_guiThread);
    Made made;
    made.context = std::move(context);
    made.program = std::move(program);
    made.drawn = drawn;
    made.madeOffGuiThread = QThread::currentThread() != m_guiThread;
    publish(std::move(made));
}

} // namespace OV2
