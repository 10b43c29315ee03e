// The renderer's two output senders: switched before the GL side exists,
// set up with it, resized with the rendering resolution, fed with the final
// texture and released with the GL side.
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/nditexturesender.h"
#include "src/core/spoutsyphontexturesender.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <memory>
#include <string>

namespace {

using OV2::GLRenderer;

// What the fake library was asked to do. It lives in the fixture, not in the fake, because the
// fake deletes itself on release and the counts are read after that.
struct SharingLog
{
    std::string createdName;
    unsigned createdWidth = 0, createdHeight = 0;
    int creates = 0;
    int sends = 0;
    GLuint lastTexture = 0;
    unsigned sentWidth = 0, sentHeight = 0;
    int releases = 0;
};

// Stands in for the real texture-sharing library: each request succeeds and is only recorded, so
// the tests need no receiver and no driver support.
class FakeSharing : public OV2::SpoutSyphonTextureSender::Library
{
public:
    explicit FakeSharing(SharingLog& log) : m_log(log) {}
    void setSenderName(const char*) override {}
    bool createSender(const char* name, unsigned w, unsigned h, unsigned) override
    {
        ++m_log.creates;
        m_log.createdName = name;
        m_log.createdWidth = w;
        m_log.createdHeight = h;
        return true;
    }
    bool sendTexture(GLuint texture, GLenum, unsigned w, unsigned h, bool, GLuint) override
    {
        ++m_log.sends;
        m_log.lastTexture = texture;
        m_log.sentWidth = w;
        m_log.sentHeight = h;
        return true;
    }
    void releaseSender(unsigned) override { ++m_log.releases; }
    // The library object is created with new by the factory and ends its own life here, so its
    // user must call this once and not touch it afterwards.
    void release() override { delete this; }

private:
    SharingLog& m_log;
};

class RenderOutputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OV2::initCoreResources();
        // The sender's name is built from the application name, which gives the \"Orvane-output\"
        // expected below.
        QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
        // The factory captures the fixture, so TearDown has to remove it before the fixture dies.
        // It must be in place before a renderer sets up its senders.
        OV2::SpoutSyphonTextureSender::setLibraryFactory([this] { return new FakeSharing(log); });
        f = OV2::test::makeOffscreenContext(*context, *surface, true);
        ASSERT_NE(f, nullptr);
        f->glGenFramebuffers(1, &fbo);
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        // The texture is deliberately not the size of the rendering resolution: 32x18 here against
        // 640x360 later. The size passed to the sender can thus be told apart from the texture's
        // own.
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 18, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }

    void TearDown() override
    {
        // The renderer under test is already gone by now, and its release may have left another
        // context or none current.
        context->makeCurrent(surface.get());
        f->glDeleteTextures(1, &texture);
        f->glDeleteFramebuffers(1, &fbo);
        OV2::SpoutSyphonTextureSender::setLibraryFactory(nullptr);
    }

    SharingLog log;
    std::unique_ptr<QOpenGLContext> context = std::make_unique<QOpenGLContext>();
    std::unique_ptr<QOffscreenSurface> surface = std::make_unique<QOffscreenSurface>();
    QOpenGLFunctions_3_3_Core* f = nullptr;
    GLuint fbo = 0;
    GLuint texture = 0;
};

// Follows one sender through its whole life, with the log's running totals checked after each
// step. The counts build on each other, so a step can't be moved or dropped without adjusting the
// later ones.
TEST_F(RenderOutputs, SenderSwitchedOnEarlyIsSetUpResizedFedAndReleased)
{
    GLRenderer renderer;
    renderer.setRenderingResolution(320, 180);
    // Switching on before there is a GL context only stores the choice; initializeGL acts on it.
    renderer.setOutputSenderEnabled(GLRenderer::SpoutSenderEntry, true);
    EXPECT_EQ(renderer.outputSender(GLRenderer::SpoutSenderEntry), nullptr) << "no sender before the GL side";
    EXPECT_EQ(log.creates, 0);

    renderer.initializeGL(context.get(), surface.get());
    ASSERT_NE(renderer.outputSender(GLRenderer::SpoutSenderEntry), nullptr);
    EXPECT_EQ(renderer.outputSender(GLRenderer::SpoutSenderEntry)->name(), QStringLiteral("Orvane-output"));
    EXPECT_EQ(log.creates, 1);
    EXPECT_EQ(log.createdName, "Orvane-output");
    EXPECT_EQ(log.createdWidth, 320u);
    EXPECT_EQ(log.createdHeight, 180u);
    EXPECT_TRUE(renderer.hasInitializedOutputSender());
    EXPECT_FALSE(renderer.outputSender(GLRenderer::NdiSenderEntry)->isInitialized()) << "NDI stays off";

    // The sender already exists at 320x180. The next send must report the new size.
    renderer.setRenderingResolution(640, 360);
    renderer.clearToTextureAndSend(fbo, texture);
    EXPECT_EQ(log.sends, 1);
    EXPECT_EQ(log.lastTexture, texture);
    EXPECT_EQ(log.sentWidth, 640u);
    EXPECT_EQ(log.sentHeight, 360u);

    renderer.setOutputSenderEnabled(GLRenderer::SpoutSenderEntry, false);
    EXPECT_EQ(log.releases, 1);
    EXPECT_FALSE(renderer.hasInitializedOutputSender());
    // Same call as before, but the total stays at 1, so switching off really cuts the sender from
    // the output path.
    renderer.clearToTextureAndSend(fbo, texture);
    EXPECT_EQ(log.sends, 1) << "a sender that is off gets nothing";

    renderer.setOutputSenderEnabled(GLRenderer::SpoutSenderEntry, true);
    // One creation for the first set-up and one for this switch-on: the resize in between made no
    // new sender.
    EXPECT_EQ(log.creates, 2);
    renderer.releaseGL();
    EXPECT_EQ(log.releases, 2) << "the GL side takes the senders down with it";
    EXPECT_TRUE(renderer.isOutputSenderEnabled(GLRenderer::SpoutSenderEntry)) << "the choice outlives the GL side";
}

// An output that can't work must not disturb rendering, whether its entry is valid or not.
TEST_F(RenderOutputs, UnavailableSenderAndBadEntryNeverStopTheRenderer)
{
    GLRenderer renderer;
    renderer.initializeGL(context.get(), surface.get());
    OV2::test::MessageCapture capture;
    renderer.setOutputSenderEnabled(GLRenderer::NdiSenderEntry, true);
    // Reports the stored choice, not whether a sender is running, so it holds even where NDI is
    // not available.
    EXPECT_TRUE(renderer.isOutputSenderEnabled(GLRenderer::NdiSenderEntry));
    // An entry out of range is reported and ignored. Asking for its state afterwards answers
    // false.
    renderer.setOutputSenderEnabled(7, true);
    EXPECT_TRUE(capture.contains(QStringLiteral("No such output sender 7")));
    EXPECT_FALSE(renderer.isOutputSenderEnabled(7));
    renderer.clearToTextureAndSend(fbo, texture);
    EXPECT_EQ(log.sends, 0);
    // glGetError returns the oldest recorded error, so this covers the GL calls of the whole test
    // up to here.
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
