#include "app/startup.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <atomic>

namespace {

// Paints itself red and tells the stencil bits of the frame buffer it paints
// into.
class RedGLWidget : public QOpenGLWidget
{
public:
    explicit RedGLWidget(QWidget* parent) : QOpenGLWidget(parent)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        setFormat(format);
    }
    std::atomic<int> paints{0};
    std::atomic<int> stencilBits{-1};

protected:
    void paintGL() override
    {
        QOpenGLFunctions* f = context()->functions();
        GLint bits = -1;
        f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
        stencilBits = bits;
        f->glClearColor(1.f, 0.f, 0.f, 1.f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        ++paints;
    }
};

} // namespace

// The main window's surface only composes its children's pictures: it is
// made without a depth or stencil buffer, while a GL child keeps its own,
// draws with it and shows in the composed window. The default format stays
// as it was, and a window already made is left alone.
TEST(ComposingWindow, IsMadeWithoutDepthOrStencilWhileItsGLChildKeepsThem)
{
    const QSurfaceFormat before = QSurfaceFormat::defaultFormat();
    QWidget window;
    window.resize(120, 80);
    auto* child = new RedGLWidget(&window);
    child->setGeometry(0, 0, 120, 80);
    OV2::createComposingWindow(window);
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->requestedFormat().depthBufferSize(), 0);
    EXPECT_EQ(handle->requestedFormat().stencilBufferSize(), 0);
    EXPECT_EQ(QSurfaceFormat::defaultFormat(), before);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return child->paints.load() > 0; }));
    EXPECT_EQ(child->stencilBits.load(), 8) << "the child's frame buffer keeps its stencil";
    QScreen* screen = handle->screen();
    ASSERT_NE(screen, nullptr);
    QImage shown;
    const bool red = OV2::test::spinUntil([&] {
        QCoreApplication::processEvents();
        shown = screen->grabWindow(window.winId()).toImage();
        return !shown.isNull() && shown.pixelColor(60, 40) == QColor(255, 0, 0);
    });
    EXPECT_TRUE(red) << "the window shows its child: " << shown.pixelColor(60, 40).name().toStdString();

    // Made already: its format is not touched again.
    QSurfaceFormat asked = handle->requestedFormat();
    OV2::createComposingWindow(window);
    EXPECT_EQ(window.windowHandle(), handle);
    EXPECT_EQ(handle->requestedFormat(), asked);
}
