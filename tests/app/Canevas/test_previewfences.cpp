// The canvas preview's read of a scene's image against a real render thread
// that writes the scene as the renderer does (its render texture locked, the
// frame drawn in two halves, marked written): every read sees a whole frame,
// never one the render thread is still writing.
#include "app/Canevas/scenetextureread.h"
#include "src/core/glrendertexture.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "support/glmanagerfixture.h"
#include "support/sharedguicontext.h"

#include <QOpenGLFunctions_3_3_Core>

#include <atomic>
#include <thread>

namespace OV2::test {
namespace {

class PreviewFences : public GLManagerTest
{
public:
    PreviewFences() : GLManagerTest(Options::installedPipeline(false)) {}
};

GLuint framebufferOn(QOpenGLFunctions_3_3_Core* f, GLuint texture)
{
    GLuint fbo = 0;
    f->glGenFramebuffers(1, &fbo);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return fbo;
}

TEST_P(PreviewFences, EveryReadSeesAWholeFrame)
{
    const SceneID id = addScene();
    ASSERT_FALSE(id.isNull());
    Scene* scene = nullptr;
    GLuint image = 0;
    int w = 0;
    int h = 0;
    inspect([&](SceneManager& scenes) {
        scene = scenes.scene(id);
        // The renderer makes the picture at the first frame that draws; the
        // writer below draws as that frame does.
        if (scene && scene->mainRenderTexture() && manager->makeCurrent()) {
            scene->mainRenderTexture()->prepareTexture(
                manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>());
            image = scene->mainRenderTexture()->mainTexture();
            w = scene->mainRenderTexture()->width();
            h = scene->mainRenderTexture()->height();
        }
    });
    ASSERT_NE(image, 0u);
    ASSERT_GT(h, 4);

    // The render thread writes frames, alternately red and green, until
    // the reads are done.
    std::atomic<bool> stop {false};
    // Declared before the guard below, so that they outlive the writer.
    std::atomic<bool> writing {false};
    std::atomic<int> frames {0};
    // The writer stops however the test leaves.
    struct StopOnExit
    {
        std::atomic<bool>& stop;
        GLManager& manager;
        ~StopOnExit()
        {
            stop = true;
            manager.waitForPendingTasks();
        }
    } stopOnExit {stop, *manager};
    manager->post(
        [&] {
            if (!manager->makeCurrent())
                return;
            auto* f = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
            const GLuint fbo = framebufferOn(f, image);
            for (int frame = 0; !stop.load(); ++frame) {
                scene->lockRenderTexture(f, true);
                writing = true;
                const float red = frame % 2 ? 1.0f : 0.0f;
                f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
                f->glViewport(0, 0, w, h);
                f->glClearColor(red, 1.0f - red, 0.0f, 1.0f);
                f->glEnable(GL_SCISSOR_TEST);
                f->glScissor(0, h / 2, w, h - h / 2);
                f->glClear(GL_COLOR_BUFFER_BIT);
                // The first half reaches the GPU before the second is drawn.
                f->glFlush();
                f->glScissor(0, 0, w, h / 2);
                f->glClear(GL_COLOR_BUFFER_BIT);
                f->glDisable(GL_SCISSOR_TEST);
                f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
                scene->mainRenderTexture()->markWritten(f);
                writing = false;
                scene->unlockRenderTexture(f, false);
                ++frames;
                std::this_thread::yield();
            }
            f->glDeleteFramebuffers(1, &fbo);
        },
        false);

    // The canvas's side: its own context, sharing the scene's image.
    OV2::test::SharedGuiContext gui;
    QOpenGLFunctions_3_3_Core* f = gui.makeCurrent();
    ASSERT_NE(f, nullptr);
    const GLuint fbo = framebufferOn(f, image);
    ASSERT_TRUE(spinUntil([&] { return frames.load() > 0; }));

    int reads = 0;
    int duringWrite = 0;
    int torn = 0;
    int writtenWhileRead = 0;
    const int firstFrame = frames.load();
    // Enough reads, spread over enough frames written between them.
    while (reads < 200 || frames.load() - firstFrame < 50) {
        SceneTextureRead read(manager.get(), f, id);
        // Refused while the writer holds the texture: the read never waits.
        if (read.isBusy()) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_TRUE(read.isActive());
        const std::uint64_t written = scene->mainRenderTexture()->writtenCount();
        if (writing.load())
            ++duringWrite;
        unsigned char top[4] = {};
        unsigned char bottom[4] = {};
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        f->glReadPixels(w / 2, h - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
        f->glReadPixels(w / 2, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        if (top[0] != bottom[0] || top[1] != bottom[1])
            ++torn;
        if (scene->mainRenderTexture()->writtenCount() != written)
            ++writtenWhileRead;
        read.end();
        ++reads;
        std::this_thread::yield();
    }
    f->glDeleteFramebuffers(1, &fbo);
    gui.context.doneCurrent();

    EXPECT_EQ(duringWrite, 0);
    EXPECT_EQ(writtenWhileRead, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GE(reads, 200);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, PreviewFences, ::testing::Values(false));

} // namespace
} // namespace OV2::test
