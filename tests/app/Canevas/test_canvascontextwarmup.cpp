// The canvas window's context made on the warm-up's thread: handed to the
// GUI thread current nowhere, in the share group and of the format asked,
// with the pass-through program it linked, which draws in it there as the
// canvas painter's own.
#include "app/Canevas/canvascontextwarmup.h"
#include "app/Canevas/canvaspainter.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <ctime>
#include <functional>

namespace OV2::test {
namespace {

// The calling thread's own CPU time, in milliseconds: what a draw costs the
// thread that makes it, whatever the other threads and the machine do.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Coordinates same(const Coordinates& c)
{
    return c;
}

TEST(CanvasContextWarmUp, HandsTheGuiThreadAContextMadeOnItsThreadWithItsProgramLinkedAndDrawing)
{
    QOpenGLContext* share = QOpenGLContext::globalShareContext();
    ASSERT_NE(share, nullptr) << "the tests share their contexts";
    // The canvas window's format: no depth or stencil buffer of the drawable.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    CanvasContextWarmUp warmUp(format, share, 0);
    CanvasContextWarmUp::Made made = warmUp.take();
    EXPECT_TRUE(warmUp.isFinished());
    ASSERT_NE(made.context, nullptr) << "the thread made no context";
    EXPECT_TRUE(made.madeOffGuiThread);
    EXPECT_TRUE(made.drawn) << "the thread drew not every kind";
    EXPECT_EQ(made.context->thread(), QThread::currentThread());
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "the context is left current somewhere";
    EXPECT_TRUE(QOpenGLContext::areSharing(made.context.get(), share));
    EXPECT_LE(made.context->format().depthBufferSize(), 0);
    EXPECT_LE(made.context->format().stencilBufferSize(), 0);
    ASSERT_NE(made.program, nullptr);
    EXPECT_TRUE(made.program->isLinked());
    EXPECT_EQ(made.program->thread(), QThread::currentThread());
    // Taken once: the second hand-over holds nothing.
    const CanvasContextWarmUp::Made again = warmUp.take();
    EXPECT_EQ(again.context, nullptr);
    EXPECT_EQ(again.program, nullptr);

    // On the GUI thread the painter takes the program as its own and draws
    // a picture with it, as it is.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    ASSERT_TRUE(made.context->makeCurrent(&surface));
    auto* f = made.context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->initializeOpenGLFunctions());
    const GLuint handed = made.program->programId();
    {
        CanvasPainter painter(1.0f, 32, 16, [] { return 10; }, same, same);
        painter.initGL(made.context.get(), &surface, std::move(made.program));
        ASSERT_TRUE(painter.isGLInitialised());
        QImage picture(32, 16, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(255, 177, 27));
        GLuint texture = 0;
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.constBits());
        QOpenGLFramebufferObject target(32, 16);
        target.bind();
        f->glViewport(0, 0, 32, 16);
        f->glClearColor(0, 0, 1, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(painter.drawTexture(f, texture, true));
        EXPECT_TRUE(f->glIsProgram(handed)) << "the handed program is gone";
        const QImage drawn = target.toImage();
        EXPECT_EQ(drawn.pixelColor(16, 8), QColor(255, 177, 27));
        f->glDeleteTextures(1, &texture);
        painter.releaseGL();
    }
    EXPECT_FALSE(f->glIsProgram(handed)) << "the painter did not free the program it took";
    made.context->doneCurrent();
}

// A paint device drawing into a given frame buffer, as the canvas's kept
// frame is painted.
class FramePaintDevice : public QOpenGLPaintDevice
{
public:
    FramePaintDevice(QOpenGLFramebufferObject& frame) : QOpenGLPaintDevice(frame.size()), m_frame(frame) {}
    void ensureActiveTarget() override { m_frame.bind(); }

private:
    QOpenGLFramebufferObject& m_frame;
};

// The painter's plain fill, the canvas's first paint's first drawing.
void paintPlainFill(QPainter& painter)
{
    painter.fillRect(QRect(0, 0, 100, 50), QColor(QStringLiteral("#1e1e1e")));
}

// The canvas's first paint draws, in the handed context, what the warm-up
// drew, at the window's sizes: the pass-through program's picture as it is
// and blended under a scissor into the kept frame, the kept frame copied
// to the drawable, and the painter's plain fill (whose own program the GUI
// thread has already drawn with, in another context of the share group).
// None of them costs the GUI thread more the first time than the next:
// nothing is compiled there. A software rasteriser compiles a variant for
// a kind of texture met for the first time (a side a power of two or not,
// among others), and in each context the set-up of the triangles for each
// layout of a program's inputs: milliseconds each.
TEST(CanvasContextWarmUp, TheCanvasFirstDrawsAtTheWindowSizesCompileNothingOnTheGuiThread)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    // A canvas of a window's size, neither side a power of two.
    const QSize size(901, 517);
    QOpenGLFramebufferObjectFormat frameFormat;
    frameFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // The painter's program of this thread, drawn in another context, as
    // the first picture's warm-up has the driver compile it before the
    // window.
    {
        QOpenGLContext other;
        other.setFormat(format);
        other.setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(other.create());
        ASSERT_TRUE(other.makeCurrent(&surface));
        QOpenGLFramebufferObject frame(size, frameFormat);
        FramePaintDevice device(frame);
        QPainter painter(&device);
        paintPlainFill(painter);
        painter.end();
        other.doneCurrent();
    }
    CanvasContextWarmUp warmUp(format, QOpenGLContext::globalShareContext(), 0);
    CanvasContextWarmUp::Made made = warmUp.take();
    ASSERT_NE(made.context, nullptr) << "the thread made no context";
    ASSERT_TRUE(made.drawn);
    ASSERT_TRUE(made.context->makeCurrent(&surface));
    auto* f = made.context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->initializeOpenGLFunctions());
    {
        CanvasPainter painter(1.0f, size.width(), size.height(), [] { return 10; }, same, same);
        painter.initGL(made.context.get(), &surface, std::move(made.program));
        ASSERT_TRUE(painter.isGLInitialised());
        QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(255, 177, 27));
        GLuint texture = 0;
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.constBits());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        QOpenGLFramebufferObject frame(size, frameFormat);
        ASSERT_TRUE(frame.isValid());
        const GLuint drawable = made.context->defaultFramebufferObject();
        struct Draw
        {
            const char* what;
            std::function<void()> draw;
        };
        const Draw draws[] = {
            {"the picture as it is into the kept frame",
             [&] {
                 frame.bind();
                 f->glViewport(0, 0, size.width(), size.height());
                 f->glDisable(GL_SCISSOR_TEST);
                 f->glDisable(GL_BLEND);
                 painter.drawTexture(f, texture, true);
             }},
            {"the picture blended under a scissor into the kept frame",
             [&] {
                 frame.bind();
                 f->glViewport(0, 0, size.width(), size.height());
                 f->glEnable(GL_SCISSOR_TEST);
                 f->glScissor(10, 10, 200, 100);
                 f->glEnable(GL_BLEND);
                 f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                 painter.drawTexture(f, texture, true);
                 f->glDisable(GL_SCISSOR_TEST);
                 f->glDisable(GL_BLEND);
             }},
            {"the kept frame copied to the drawable",
             [&] {
                 f->glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.handle());
                 f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawable);
                 f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
                 f->glBindFramebuffer(GL_FRAMEBUFFER, drawable);
             }},
            {"the painter's plain fill into the kept frame",
             [&] {
                 FramePaintDevice device(frame);
                 QPainter painter(&device);
                 paintPlainFill(painter);
             }},
        };
        for (const Draw& d : draws) {
            double cost[2] = {0, 0};
            for (double& c : cost) {
                const double before = threadCpuMs();
                d.draw();
                f->glFinish();
                c = threadCpuMs() - before;
            }
            // A compile costs the thread several milliseconds; a draw of what
            // is compiled, about one at most the first time.
            EXPECT_LT(cost[0], cost[1] + 3.0) << d.what << ": " << cost[0] << " ms the first time, " << cost[1]
                                              << " ms the next";
            EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR)) << d.what;
        }
        const QImage drawn = frame.toImage();
        EXPECT_EQ(drawn.pixelColor(size.width() / 2, size.height() / 2), QColor(255, 177, 27))
            << "the picture was not drawn into the kept frame";
        f->glDeleteTextures(1, &texture);
        painter.releaseGL();
    }
    made.context->doneCurrent();
}

// A warm-up nobody took from: its context and program go with it, on the
// GUI thread, with nothing left current.
TEST(CanvasContextWarmUp, WhatNobodyTookGoesWithTheWarmUp)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    QPointer<QOpenGLContext> context;
    {
        CanvasContextWarmUp warmUp(format, QOpenGLContext::globalShareContext(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return warmUp.isFinished(); }, 30000));
        context = warmUp.madeContext();
        ASSERT_FALSE(context.isNull());
    }
    EXPECT_TRUE(context.isNull()) << "the context outlived its warm-up";
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

} // namespace
} // namespace OV2::test
