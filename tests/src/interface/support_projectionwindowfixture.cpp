/*
 * Runs real projection windows against a GL manager and compares what reaches the screen. A test
 * shows a window, feeds it a texture and then draws and reads. GL work and frames go through
 * onRender, whose results are read right after it returns, so the code relies on that call having
 * finished. The textures live on the manager's context and are collected for deletion in TearDown.
 */
#include "support_projectionwindowfixture.h"

#include "src/core/base/glcontextguard.h"
#include "src/interface/glprojectionwindowbackend.h"
#include "src/ressource/ressourceclient.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QThread>

namespace OV2::test {

void ProjectionWindowFixture::SetUp()
{
    GLManagerTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // here before the manager is used.
    if (HasFatalFailure())
        return;
    projections = std::make_unique<ProjectionManager>(manager.get());
    scene = addScene();
    ASSERT_FALSE(scene.isNull());
}

void ProjectionWindowFixture::TearDown()
{
    // The projections hold a plain pointer to the manager and may still show the textures, so they
    // go before both.
    projections.reset();
    if (!textures.empty()) {
        onRender([this] {
            if (!manager->makeCurrent())
                return;
            auto* f = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
            for (GLuint t : textures)
                f->glDeleteTextures(1, &t);
        });
    }
    GLManagerTest::TearDown();
}

ProjectionWindow* ProjectionWindowFixture::window(ProjectionID id) const
{
    // Null when the projection is of another kind than a window.
    return dynamic_cast<ProjectionWindow*>(projections->projection(id));
}

bool ProjectionWindowFixture::readyToDraw(ProjectionWindow* w)
{
    bool ready = false;
    onRender([&] {
        QOpenGLContext* context = nullptr;
        QSurface* surface = nullptr;
        w->backend()->contextAndSurface(context, surface);
        // A Qt context can be made current only on the thread it belongs to, so a window whose
        // context has not yet moved to the thread running this check is not ready. The null tests
        // come first because the later ones use the pointers.
        ready = context && surface && w->backend()->isInitialized() && !w->backend()->cannotRender()
                && context->thread() == QThread::currentThread();
    });
    return ready;
}

bool ProjectionWindowFixture::waitReady(ProjectionWindow* w)
{
    return spinUntil([&] { return readyToDraw(w); });
}

ProjectionWindow* ProjectionWindowFixture::showWindow(QRect geometry, ProjectionID* id)
{
    const ProjectionID made = projections->createProjection(0);
    if (id)
        *id = made;
    ProjectionWindow* w = window(made);
    w->showWindowed(geometry);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value: a
    // timeout is recorded and the window is still returned.
    EXPECT_TRUE(waitReady(w));
    return w;
}

GLuint ProjectionWindowFixture::makeTexture(int width, int height, const std::function<QColor(int, int)>& colour)
{
    std::vector<unsigned char> data(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QColor c = colour(x, y);
            unsigned char* p = &data[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(c.red());
            p[1] = static_cast<unsigned char>(c.green());
            p[2] = static_cast<unsigned char>(c.blue());
            // Always opaque: the alpha of the given colour is dropped, unlike in GLFrame::texture.
            p[3] = 255;
        }
    // Stays 0 if the context cannot be made current. The 0 is still stored below, which does no
    // harm, as glDeleteTextures ignores it.
    GLuint name = 0;
    onRender([&] {
        if (!manager->makeCurrent())
            return;
        auto* f = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        f->glGenTextures(1, &name);
        f->glBindTexture(GL_TEXTURE_2D, name);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        // Visible to the windows' contexts before they sample it.
        f->glFinish();
    });
    textures.push_back(name);
    return name;
}

void ProjectionWindowFixture::feed(ProjectionWindow* w, GLuint texture)
{
    // The scene is set first and its pending work waited for, so the texture is handed over after
    // that work and not in the middle of it.
    w->setScene(scene);
    manager->waitForPendingTasks();
    onRender([&] { w->sceneTextureClient()->setValue(AnyValue(unsigned(texture))); });
}

Pixels ProjectionWindowFixture::drawAndRead(ProjectionWindow* w)
{
    onRender([&] { w->render(); });
    // What the window shows on the screen: the X server's picture of it.
    GLProjectionWindowBackend* window = w->glBackend();
    QScreen* screen = window->screen();
    // This format fixes the byte order in memory to red, green, blue, alpha, the order Pixels::at
    // reads. The size below comes from the picture, not from the geometry asked for.
    const QImage shot = screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGBA8888);
    Pixels p;
    p.width = shot.width();
    p.height = shot.height();
    p.data.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y) {
        // Rows from the bottom, as the other pixel tests read them.
        const uchar* row = shot.constScanLine(p.height - 1 - y);
        std::copy(row, row + std::size_t(p.width) * 4, p.data.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(p.width) * 4));
    }
    return p;
}

Pixels ProjectionWindowFixture::drawAndReadUntil(ProjectionWindow* w, const std::function<bool(const Pixels&)>& shown)
{
    Pixels p;
    // Each try draws a new frame. The outcome of the wait is not reported: after a timeout the
    // caller gets the last picture, and its own checks have to fail on it.
    spinUntil(
        [&] {
            p = drawAndRead(w);
            return shown(p);
        });
    return p;
}

Pixels ProjectionWindowFixture::drawAndReadUntil(ProjectionWindow* w, int x, int y, const QColor& colour, int tolerance)
{
    return drawAndReadUntil(w, [&](const Pixels& p) {
        // Pixels::at does not check its range, so a picture too small for the point counts as not
        // shown yet and the wait goes on.
        return x < p.width && y < p.height && near(p.at(x, y), colour, tolerance);
    });
}

} // namespace OV2::test
