#pragma once

// What the GL manager command tests share: a recorder for the commands'
// callbacks, and a fixture that runs every test twice, on a real render
// thread and single-threaded, with the render side the tests ask for.

#include "src/core/base/glcontextguard.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/geoobject.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSettings>
#include <QSize>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace OV2::test {

// One callback's calls, its thread and its last value (written before the
// count, read after it).
template<class T>
struct Reply
{
    std::atomic<int> calls{0};
    std::atomic<QThread*> thread{nullptr};
    T value{};
    std::function<void(T)> fn()
    {
        return [this](T v) {
            value = v;
            thread = QThread::currentThread();
            calls.fetch_add(1, std::memory_order_release);
        };
    }
    bool wait() { return spinUntil([this] { return calls.load(std::memory_order_acquire) > 0; }); }
};

// Counts a completion's calls; remembers the thread of the last one and,
// given the manager, whether its lock was held there.
struct Calls
{
    GLManager* manager = nullptr;
    std::atomic<int> count{0};
    std::atomic<QThread*> thread{nullptr};
    std::atomic<bool> locked{false};
    void hit()
    {
        thread = QThread::currentThread();
        if (manager)
            locked = manager->isLockedByCurrentThread();
        ++count;
    }
    std::function<void()> fn()
    {
        return [this] { hit(); };
    }
};

// A triangle with one handle on each corner.
class Triangle : public TestMesh
{
public:
    Triangle() : m_positions{Coordinates(0.0f, 0.0f), Coordinates(1.0f, 0.0f), Coordinates(0.0f, 1.0f)}
    {
        for (int i = 0; i < 3; ++i)
            addHandle(HandleID(quint32(i + 1)), [this, i]() -> Coordinates& { return m_positions[size_t(i)]; });
        recomputeBoundingBox();
    }
    const std::vector<Coordinates>& outline() const override { return m_positions; }

private:
    std::vector<Coordinates> m_positions;
};

// What the render side of a GLManagerTest is made of.
struct GLManagerTestOptions
{
    // Without the pipeline: also a renderer (media textures need one) and a
    // ressource manager on the sample clock.
    bool renderer = false;
    bool ressourceManager = true;
    // The installed render pipeline in place of the managers above.
    bool pipeline = false;
    // Whether the rendering mode source says the outputs are ready.
    bool renderingReady = false;
    // The rendering resolution while the test runs (the program's own when
    // not valid): a test that does not look at the size renders fewer
    // pixels.
    QSize resolution;

    static GLManagerTestOptions withRenderer()
    {
        GLManagerTestOptions options;
        options.renderer = true;
        return options;
    }
    static GLManagerTestOptions withoutRessourceManager()
    {
        GLManagerTestOptions options;
        options.ressourceManager = false;
        return options;
    }
    static GLManagerTestOptions installedPipeline(bool renderingReady, QSize resolution = QSize())
    {
        GLManagerTestOptions options;
        options.pipeline = true;
        options.renderingReady = renderingReady;
        options.resolution = resolution;
        return options;
    }
};

// A GL manager made for each test, with the "singleThreaded" setting from the
// parameter. Its render side is either the managers these tests choose
// (always a scene manager and the shader-effect stacks' manager) or, with
// `pipeline`, the installed render pipeline with GL initialised.
class GLManagerTest : public ::testing::TestWithParam<bool>
{
public:
    using Options = GLManagerTestOptions;

    explicit GLManagerTest(Options options = Options()) : m_options(options) {}

protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        m_previousSteps = GLWorker::renderSteps();
        // Resolution commands set the process-wide resolution.
        m_previousResolution = renderingResolution();
        if (m_options.resolution.isValid())
            setRenderingResolution(m_options.resolution);
        if (m_options.pipeline)
            installRenderPipeline();
        else
            GLWorker::setRenderSteps(renderSteps(m_options));
        if (m_options.renderingReady)
            GLManager::setRenderingModeSource([] {
                GLManager::RenderingMode mode;
                mode.ready = true;
                return mode;
            });
        modified = 0;
        GLManager::setModifiedNotifier([this] { noteModified(); });
        manager = std::make_unique<GLManager>();
        render = manager->renderThread();
        if (m_options.pipeline) {
            std::atomic<bool> ready{false};
            ASSERT_TRUE(manager->initializeGL([&] { ready = true; }));
            // Compiling the built-in programs under the thread sanitizer on a
            // loaded machine can take longer than the usual wait.
            ASSERT_TRUE(spinUntil([&] { return ready.load(); }, 120000));
        } else {
            // The render side makes its managers when its thread starts.
            manager->post([] {}, true);
        }
        ASSERT_NE(manager->sceneManager(), nullptr);
        if (m_options.ressourceManager) {
            ASSERT_NE(manager->ressourceManager(), nullptr);
        }
    }
    void TearDown() override
    {
        if (manager && m_options.pipeline)
            manager->stop();
        manager.reset();
        GLManager::setModifiedNotifier({});
        // Also when a test installed its own.
        GLManager::setRenderingModeSource({});
        // The next test finds the steps the program had.
        GLWorker::setRenderSteps(m_previousSteps);
        setRenderingResolution(m_previousResolution);
        QSettings().remove(QStringLiteral("singleThreaded"));
    }

    // Every project-modified notification, on whichever thread it comes.
    virtual void noteModified() { ++modified; }

    bool singleThreaded() const { return GetParam(); }

    // Runs f on the render thread after every task posted so far.
    void onRender(const std::function<void()>& f) { manager->post(f, true); }
    // The same, with the scene manager's lock.
    template<class F>
    void inspect(F f)
    {
        manager->post([&] {
            ThreadAwareLocker guard = manager->sceneManager()->lock();
            f(*manager->sceneManager());
        }, true);
    }

    // The centre pixel of the picture last sent to the outputs (before any,
    // the scene manager's output texture), read on the render thread after
    // every task posted so far.
    QColor outputCentre()
    {
        QColor colour;
        manager->post([&] {
            GLContextGuard guard(manager->context(), manager->surface());
            const GLuint sent = manager->renderer()->lastOutputTexture();
            const GLuint shown = sent != 0 ? sent : manager->sceneManager()->outputTexture();
            const QImage image = GLRenderer::textureToImage(shown, guard.functions());
            colour = image.pixelColor(image.width() / 2, image.height() / 2);
        }, true);
        return colour;
    }

    // Made on the render thread without the command.
    SceneID makeScene()
    {
        SceneID id;
        onRender([&] { id = manager->sceneManager()->addScene(SceneID()); });
        return id;
    }
    // Made through the commands; each completion must run once.
    SceneID addScene()
    {
        Reply<SceneID> reply;
        manager->addScene(reply.fn());
        EXPECT_TRUE(reply.wait());
        return reply.value;
    }
    RenderGroupID addGroup(SceneID scene, RenderGroupID requested = RenderGroupID())
    {
        Reply<RenderGroupID> reply;
        manager->addRenderGroup(reply.fn(), scene, requested);
        EXPECT_TRUE(reply.wait());
        manager->waitForPendingTasks();
        EXPECT_EQ(reply.calls.load(), 1);
        return reply.value;
    }
    SceneObjectID addObject(SceneID scene, RenderGroupID group, GeoObject* shape)
    {
        Reply<GeoObjectID> geometry;
        manager->addGeoObject(geometry.fn(), shape);
        EXPECT_TRUE(geometry.wait());
        Reply<SceneObjectID> object;
        manager->addSceneObject(object.fn(), geometry.value, scene, group, -1);
        EXPECT_TRUE(object.wait());
        return object.value;
    }
    RessourceID addRessource(Ressource* ressource, bool owned = true)
    {
        Reply<RessourceID> reply;
        manager->addRessource(reply.fn(), ressource, owned);
        EXPECT_TRUE(reply.wait());
        return reply.value;
    }

    std::unique_ptr<GLManager> manager;
    QThread* render = nullptr;
    std::atomic<int> modified{0};

private:
    static GLWorker::RenderSteps renderSteps(Options options)
    {
        GLWorker::RenderSteps steps;
        steps.createManagers = [options](GLManager& manager) {
            if (options.renderer)
                manager.setRenderer(std::make_shared<GLRenderer>());
            manager.setSceneManager(std::make_shared<SceneManager>());
            if (options.ressourceManager)
                manager.setRessourceManager(std::make_shared<RessourceManager>(manager.sampleClock()));
            ShaderEffectStack::setShaderEffectManager(manager.shaderEffectManager());
        };
        steps.destroyManagers = [options](GLManager& manager) {
            ShaderEffectStack::setShaderEffectManager(nullptr);
            if (options.ressourceManager)
                manager.setRessourceManager(nullptr);
            manager.setSceneManager(nullptr);
            if (options.renderer)
                manager.setRenderer(nullptr);
        };
        return steps;
    }

    Options m_options;
    GLWorker::RenderSteps m_previousSteps;
    QSize m_previousResolution;
};

} // namespace OV2::test
