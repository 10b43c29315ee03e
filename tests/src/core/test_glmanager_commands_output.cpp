// The GL manager's renderer and output commands and its lookups, on the
// installed render pipeline with a real GL side (render thread and
// single-threaded).

#include "src/core/base/anyvalue.h"
#include "src/core/abstracttexturesender.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/core/spoutsyphontexturesender.h"
#include "src/geometry/geoobject.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"
#include "support/glmanagerfixture.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <atomic>
#include <memory>

namespace test_glmanager_commands_output {

using namespace OV2;

namespace {

// Counts the fake library's calls from outside it, since the library deletes itself in release()
// and could not be asked afterwards. The counters are atomic because the calls can come from the
// render thread while the test thread reads them.
struct SharingLog
{
    std::atomic<int> creates{0};
    std::atomic<int> releases{0};
};

// Takes the place of the real sharing library: creating and sending succeed without doing
// anything, so the sender's life cycle can be followed through the log alone.
class FakeSharing : public SpoutSyphonTextureSender::Library
{
public:
    explicit FakeSharing(SharingLog& log) : m_log(log) {}
    void setSenderName(const char*) override {}
    bool createSender(const char*, unsigned, unsigned, unsigned) override
    {
        ++m_log.creates;
        return true;
    }
    bool sendTexture(GLuint, GLenum, unsigned, unsigned, bool, GLuint) override { return true; }
    void releaseSender(unsigned) override { ++m_log.releases; }
    // The factory makes the object with new and hands it over; release() is its end, so nothing
    // may use the library after this call.
    void release() override { delete this; }

private:
    SharingLog& m_log;
};

class Shape : public TestMesh
{
public:
    Shape() : m_outline{Coordinates(0.0f, 0.0f), Coordinates(1.0f, 0.0f), Coordinates(0.0f, 1.0f)} {}
    const std::vector<Coordinates>& outline() const override { return m_outline; }

private:
    std::vector<Coordinates> m_outline;
};

class FloatSource : public Ressource
{
public:
    bool isType(int type) const override { return type == RessourceClient::Float; }
    AnyValue value() const override { return AnyValue(0.0f); }
};

class GLManagerOutputCommands : public test::GLManagerTest
{
protected:
    GLManagerOutputCommands() : GLManagerTest(Options::installedPipeline(true)) {}

    void SetUp() override
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
        // Set before the fixture's own set-up, so that a sender made from there on gets the fake.
        // The factory captures this fixture, which is why TearDown() has to take it away again.
        SpoutSyphonTextureSender::setLibraryFactory([this] { return new FakeSharing(log); });
        GLManagerTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse order of SetUp(): whatever the base tear-down still does with the senders
        // finds the fake in place, and the factory goes before the fixture and its log do.
        GLManagerTest::TearDown();
        SpoutSyphonTextureSender::setLibraryFactory({});
    }

    // Runs the checks where the renderer lives. The true makes post() wait until they are done,
    // which is what allows capturing f and the test's locals by reference.
    template<class F>
    void onRender(F f)
    {
        manager->post([&] { f(*manager->renderer()); }, true);
    }
    bool slow()
    {
        bool s = false;
        manager->post([&] { s = manager->worker()->slowMode(); }, true);
        return s;
    }

    SharingLog log;
};

} // namespace

TEST_P(GLManagerOutputCommands, SendersAreSetUpOnceAndRecomputeTheRenderingMode)
{
    manager->updateRenderingMode();
    EXPECT_TRUE(slow());
    manager->setSpoutOutputEnabled(true);
    manager->setSpoutOutputEnabled(true);
    // No separate updateRenderingMode: the command ends with it.
    EXPECT_FALSE(slow());
    EXPECT_EQ(log.creates.load(), 1);
    onRender([](GLRenderer& r) {
        EXPECT_TRUE(r.isOutputSenderEnabled(GLRenderer::SpoutSenderEntry));
        EXPECT_TRUE(r.outputSender(GLRenderer::SpoutSenderEntry)->isInitialized());
        EXPECT_FALSE(r.isOutputSenderEnabled(GLRenderer::NdiSenderEntry));
    });
    bool rendering = false;
    manager->post([&] { rendering = manager->worker()->isRenderingRequested(); }, true);
    EXPECT_TRUE(rendering);

    manager->setSpoutOutputEnabled(false);
    // Switching off ends the sender as well as its flag: one release, and slow mode is back
    // without a further command.
    EXPECT_TRUE(slow());
    EXPECT_EQ(log.releases.load(), 1);
    // Off on a sender never set up only clears its flag.
    manager->setNdiOutputEnabled(false);
    onRender([](GLRenderer& r) {
        EXPECT_FALSE(r.isOutputSenderEnabled(GLRenderer::NdiSenderEntry));
        EXPECT_FALSE(r.outputSender(GLRenderer::NdiSenderEntry)->isInitialized());
        EXPECT_FALSE(r.outputSender(GLRenderer::SpoutSenderEntry)->isInitialized());
    });
    // Neither the switching off nor the NDI command made a second sender, and none of the output
    // commands counted as an edit.
    EXPECT_EQ(log.creates.load(), 1);
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerOutputCommands, RendererSettingsReachTheRenderer)
{
    manager->setFxaaEnabled(true);
    manager->setMsaaEnabled(true);
    manager->setMasterOpacity(0.25f);
    manager->setMasterShadersClipping(true);
    manager->setRenderingResolution(640, 360);
    onRender([&](GLRenderer& r) {
        EXPECT_TRUE(r.fxaaEnabled());
        EXPECT_TRUE(r.multisampling());
        EXPECT_FLOAT_EQ(r.masterOpacity(), 0.25f);
        EXPECT_TRUE(r.masterShadersClipped());
        EXPECT_EQ(r.width(), 640);
        EXPECT_EQ(r.height(), 360);
    });
    // The first size is the window's, no edit; a change is one.
    EXPECT_EQ(modified.load(), 0);
    manager->setRenderingResolution(1280, 720);
    // Setting the size it already has is not an edit: modified goes from 0 to 1 with 1280 x 720
    // and stays there on the repeat.
    manager->setRenderingResolution(1280, 720);
    EXPECT_EQ(modified.load(), 1);
    onRender([&](GLRenderer& r) {
        EXPECT_EQ(r.width(), 1280);
        EXPECT_EQ(r.height(), 720);
    });
    manager->setFxaaEnabled(false);
    onRender([](GLRenderer& r) { EXPECT_FALSE(r.fxaaEnabled()); });
}

TEST_P(GLManagerOutputCommands, ResetRenderClockStartsTimeAndFramesAgain)
{
    // The clock and the frame count are moved off zero and checked first; otherwise the zeros
    // after the reset would prove nothing.
    onRender([](GLRenderer& r) {
        r.resetClock();
        r.advanceClockFixedStep(40.0);
        r.countFrame();
        r.countFrame();
        EXPECT_GT(r.time(), 0.0);
        EXPECT_GT(r.frameIndex(), 0);
    });
    manager->resetRenderClock();
    onRender([](GLRenderer& r) {
        EXPECT_EQ(r.time(), 0.0);
        EXPECT_EQ(r.timeDelta(), 0.0);
        EXPECT_EQ(r.frameIndex(), 0);
    });
}

TEST_P(GLManagerOutputCommands, ClearedOutputGoesToTheClient)
{
    manager->setRenderingResolution(64, 32);
    // Paint the output opaque red first, so that clearing shows.
    unsigned texture = 0;
    manager->post([&] {
        SceneManager* scenes = manager->sceneManager();
        texture = scenes->outputTexture();
        manager->makeCurrent();
        auto* f = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        f->glBindFramebuffer(GL_FRAMEBUFFER, scenes->outputFramebuffer());
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        f->glClearColor(1.f, 0.f, 0.f, 1.f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Waits until GL has really painted the red before the clearing command is given.
        f->glFinish();
    }, true);
    ASSERT_NE(texture, 0u);

    std::atomic<int> values{0}, changes{0};
    // Starts at -1, which no valid texture name gives, so that a value that never arrives cannot
    // pass for the right one.
    std::atomic<int> received{-1};
    RessourceClient client(RessourceClient::Int, [&](const AnyValue& v) {
        received = anyCast<int>(v);
        ++values;
    });
    client.setChangeCallback([&] { ++changes; });
    manager->pushClearedOutputToClient(&client);
    QImage image;
    manager->post([&] {
        manager->makeCurrent();
        image = GLRenderer::textureToImage(texture, manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>());
    }, true);
    EXPECT_EQ(values.load(), 1);
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(received.load(), int(texture));
    ASSERT_FALSE(image.isNull());
    // Painted red, the pixel would be (255, 0, 0, 255). Zero in all four channels, near one corner
    // and in the opposite one, shows that the alpha was cleared too and not only part of the
    // image.
    EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 0, 0, 0));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(0, 0, 0, 0));

    test::MessageCapture capture;
    manager->pushClearedOutputToClient(nullptr);
    EXPECT_EQ(capture.count(QStringLiteral("Null ressource client")), 1);
}

TEST_P(GLManagerOutputCommands, LookupsOfGeometryIdentifiersAndRessources)
{
    // Asking for an identifier uses it up: the two differ, and the object added below gets
    // neither. Asking registers nothing, though, so hasGeoObject(first) stays false.
    const GeoObjectID first = manager->nextGeoObjectId();
    const GeoObjectID second = manager->nextGeoObjectId();
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(first, second);
    std::atomic<quint32> added{0};
    manager->addGeoObject([&](GeoObjectID id) { added = id.value(); }, new Shape);
    // The identifier arrives through a callback that may run later on another thread; 0 stands for
    // not yet.
    ASSERT_TRUE(test::spinUntil([&] { return added.load() != 0; }));
    EXPECT_NE(GeoObjectID(added.load()), first);
    EXPECT_NE(GeoObjectID(added.load()), second);
    EXPECT_FALSE(manager->hasGeoObject(first));

    EXPECT_FALSE(manager->hasRessource(RessourceID()));
    FloatSource source;
    RessourceID id;
    // The source is a local of this test, so it is taken out of the manager again before the test
    // returns.
    manager->post([&] { id = manager->ressourceManager()->addRessource(&source, false); }, true);
    EXPECT_TRUE(manager->hasRessource(id));
    EXPECT_FALSE(manager->hasRessource(RessourceID(id.value() + 100)));
    manager->post([&] { manager->ressourceManager()->removeRessource(id); }, true);
    EXPECT_FALSE(manager->hasRessource(id));
}

// Each test runs twice; the parameter picks the mode: false for a render thread, true for
// everything on one thread.
INSTANTIATE_TEST_SUITE_P(Threading, GLManagerOutputCommands, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace test_glmanager_commands_output
