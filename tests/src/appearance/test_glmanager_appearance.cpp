// The GL manager's appearance and appearance-parameter commands on the
// installed render pipeline with a real GL side, on the render thread and
// single-threaded: the checks on the calling thread, what the tasks change
// in the scene tree and on screen, and where completions run.

#include "src/appearance/blankappearance.h"
#include "src/appearance/borderappearance.h"
#include "src/appearance/cornersappearance.h"
#include "src/appearance/elasticappearance.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/insideoutsideappearances.h"
#include "src/appearance/linesappearance.h"
#include "src/appearance/mosaicappearance.h"
#include "src/appearance/origamiappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/slidingbandappearances.h"
#include "src/appearance/stairshypnoappearances.h"
#include "src/appearance/structureappearances.h"
#include "src/appearance/textureappearance.h"
#include "src/geometry/curve.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/geoobject.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"
#include "support/framehold.h"
#include "support/glmanagerfixture.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QThread>

#include <glm/vec4.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace OV2;

namespace {

class FloatSource : public Ressource
{
public:
    bool isType(int type) const override { return type == RessourceClient::Float; }
    AnyValue value() const override { return AnyValue(0.5f); }
};

// A plain colour look that records its continuity resets.
class CountingLook : public PlainColorAppearance
{
public:
    void resetContinuityOffsets() override
    {
        thread = QThread::currentThread();
        ++resets;
    }
    std::atomic<int> resets{0};
    std::atomic<QThread*> thread{nullptr};
};

// Counts its GL builds and those made while the thread held the GL
// manager's lock.
template<class Look>
class LockWitness : public Look
{
public:
    struct Counts
    {
        std::atomic<int> built{0};
        std::atomic<int> underLock{0};
    };
    LockWitness(const GLManager& manager, Counts& counts) : m_manager(manager), m_counts(counts) {}

protected:
    void initializeGLResources(QOpenGLFunctions_3_3_Core* f) override
    {
        ++m_counts.built;
        if (m_manager.isLockedByCurrentThread())
            ++m_counts.underLock;
        Look::initializeGLResources(f);
    }

private:
    const GLManager& m_manager;
    Counts& m_counts;
};

// Records the thread every message containing `text` was written on.
class MessageThreads
{
public:
    explicit MessageThreads(QString text)
    {
        s_text = std::move(text);
        s_threads.clear();
        m_previous = qInstallMessageHandler(&MessageThreads::handle);
    }
    ~MessageThreads() { qInstallMessageHandler(m_previous); }
    static std::vector<QThread*> threads()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_threads;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (message.contains(s_text))
            s_threads.push_back(QThread::currentThread());
    }
    static inline std::mutex s_mutex;
    static inline QString s_text;
    static inline std::vector<QThread*> s_threads;
    QtMessageHandler m_previous = nullptr;
};

struct Address
{
    SceneID scene;
    RenderGroupID group;
    SceneObjectID object;
    GLAppearanceID look;
};

class GLManagerAppearance : public test::GLManagerTest
{
protected:
    // The output is only sampled at its centre: a small one will do.
    GLManagerAppearance() : GLManagerTest(Options::installedPipeline(true, QSize(320, 180))) {}

    void TearDown() override
    {
        if (manager)
            manager->setRenderingEnabled(false);
        GLManagerTest::TearDown();
    }

    // A shape over the whole rendering area unless one is given.
    SceneObjectID addObject(SceneID scene, RenderGroupID group, GeoObject* shape = nullptr)
    {
        if (!shape) {
            shape = new TestMesh();
            shape->setTessellation({{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, {0, 1, 2, 0, 2, 3});
        }
        return GLManagerTest::addObject(scene, group, shape);
    }
    GLAppearanceID addLook(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearance* look)
    {
        std::atomic<int> calls{0};
        std::atomic<quint32> id{0};
        manager->addAppearance([&](GLAppearanceID given) { id = given.value(); ++calls; }, scene, group, object,
                               look);
        EXPECT_TRUE(test::spinUntil([&] { return calls.load() == 1; }));
        manager->waitForPendingTasks();
        EXPECT_EQ(calls.load(), 1);
        return GLAppearanceID(id.load());
    }
    // A scene with one group, one object over the frame and a plain look.
    Address plainLookScene(GLAppearance* look = nullptr)
    {
        Address a;
        a.scene = makeScene();
        a.group = addGroup(a.scene);
        a.object = addObject(a.scene, a.group);
        a.look = addLook(a.scene, a.group, a.object, look ? look : new PlainColorAppearance());
        return a;
    }
    SceneGLObject* object(SceneManager& scenes, const Address& a)
    {
        return scenes.scene(a.scene)->renderGroup(a.group)->sceneObject(a.object);
    }
    GLAppearance* look(SceneManager& scenes, const Address& a)
    {
        return static_cast<GLAppearance*>(object(scenes, a)->appearances().at(a.look));
    }
    float uploadedFloat(GLAppearance* look, const char* name)
    {
        GLContextGuard guard(manager->context(), manager->surface());
        QOpenGLFunctions_3_3_Core* f = guard.functions();
        const GLuint program = look->program()->programId();
        float value = -1.0f;
        f->glGetUniformfv(program, f->glGetUniformLocation(program, name), &value);
        return value;
    }
};

} // namespace

TEST_P(GLManagerAppearance, AFailedAddressCheckPostsNothingAndLeavesTheProjectUnmarked)
{
    const Address a = plainLookScene();
    struct Case {
        const char* name;
        Address address;
        QString message;
    };
    const Case cases[] = {
        {"a zero identifier", {a.scene, a.group, SceneObjectID(), a.look}, QStringLiteral("Invalid ID")},
        {"unknown scene", {SceneID(a.scene.value() + 50), a.group, a.object, a.look}, QStringLiteral("Invalid sceneID")},
        {"unknown group", {a.scene, RenderGroupID(a.group.value() + 50), a.object, a.look},
         QStringLiteral("Invalid renderGroupID")},
        {"unknown object", {a.scene, a.group, SceneObjectID(a.object.value() + 50), a.look},
         QStringLiteral("Invalid soid")},
        {"unknown look", {a.scene, a.group, a.object, GLAppearanceID(a.look.value() + 50)},
         QStringLiteral("Invalid aid")},
    };
    modified = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageCapture capture;
        manager->setAppearanceParameter(c.address.scene, c.address.group, c.address.object, c.address.look,
                                        "mainOpacity", AnyValue(0.0f));
        // A removal that is refused ends at once, here, and removes nothing.
        std::atomic<int> done{0};
        std::atomic<QThread*> doneOn{nullptr};
        manager->removeAppearance([&] { doneOn = QThread::currentThread(); ++done; }, c.address.scene,
                                  c.address.group, c.address.object, c.address.look);
        EXPECT_EQ(done.load(), 1);
        EXPECT_EQ(doneOn.load(), QThread::currentThread());
        manager->waitForPendingTasks();
        EXPECT_EQ(capture.count(c.message), 2);
        EXPECT_EQ(capture.count(QStringLiteral("ov_verify failed : ")), 2) << "one line per refused command";
        EXPECT_EQ(modified.load(), 0);
    }
    inspect([&](SceneManager& scenes) {
        ASSERT_TRUE(object(scenes, a)->appearances().contains(a.look));
        const RessourceClient* opacity = look(scenes, a)->clients().client("mainOpacity");
        ASSERT_NE(opacity, nullptr);
        // The look keeps its descriptor's default: the refused 0 never came.
        ASSERT_TRUE(opacity->value().has_value());
        EXPECT_FLOAT_EQ(anyCast<float>(opacity->value()), anyCast<float>(opacity->descriptor().defaultValue));
        EXPECT_NE(anyCast<float>(opacity->value()), 0.0f) << "no value reached the look";
    });
}

TEST_P(GLManagerAppearance, ASetValueIsDirtyUntilTheNextFrameUploadsIt)
{
    const Address a = plainLookScene();
    manager->setDisplayedScene(a.scene);
    modified = 0;
    manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, "plainColor", AnyValue(glm::vec4(1, 0, 0, 1)));
    manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, "mainOpacity", AnyValue(0.75f));
    EXPECT_EQ(modified.load(), 2);
    inspect([&](SceneManager& scenes) {
        GLAppearance* l = look(scenes, a);
        EXPECT_TRUE(l->clients().client("mainOpacity")->isDirty());
        EXPECT_NE(uploadedFloat(l, "mainOpacity"), 0.75f) << "nothing reaches GL before a frame draws it";
    });

    manager->setRenderingEnabled(true);
    bool uploaded = false;
    ASSERT_TRUE(test::spinUntil([&] {
        inspect([&](SceneManager& scenes) { uploaded = !look(scenes, a)->clients().client("mainOpacity")->isDirty(); });
        return uploaded;
    }));
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    inspect([&](SceneManager& scenes) { EXPECT_FLOAT_EQ(uploadedFloat(look(scenes, a), "mainOpacity"), 0.75f); });
    const QColor centre = outputCentre();
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 30);
    EXPECT_LT(centre.blue(), 30);
}

TEST_P(GLManagerAppearance, RefusedNamesAndValuesWarnOnTheRenderThreadAndChangeNothing)
{
    const Address a = plainLookScene();
    manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, "mainOpacity", AnyValue(0.5f));
    manager->waitForPendingTasks();
    struct Case {
        const char* name;
        std::string uniform;
        AnyValue value;
        QString message;
    };
    const Case cases[] = {
        {"no such uniform", "noSuchUniform", AnyValue(1.0f),
         QStringLiteral("No such ressource name (noSuchUniform) for wich to set a value !")},
        {"a label is not a name here", "Opacity", AnyValue(1.0f),
         QStringLiteral("No such ressource name (Opacity) for wich to set a value !")},
        {"text for a float", "mainOpacity", AnyValue(std::string("full")),
         QStringLiteral("Wrong value type for uniform mainOpacity")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageThreads threads(c.message);
        manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, c.uniform, c.value);
        manager->waitForPendingTasks();
        ASSERT_EQ(MessageThreads::threads().size(), 1u) << "warned once";
        EXPECT_EQ(MessageThreads::threads().front(), render);
        inspect([&](SceneManager& scenes) {
            const RessourceClient* opacity = look(scenes, a)->clients().client("mainOpacity");
            EXPECT_EQ(std::any_cast<float>(opacity->value()), 0.5f);
        });
    }
}

TEST_P(GLManagerAppearance, BindingIsExclusiveOnlyWhenAsked)
{
    const Address a = plainLookScene();
    std::vector<RessourceID> sources;
    for (int i = 0; i < 3; ++i) {
        std::atomic<quint32> id{0};
        manager->addRessource([&](RessourceID given) { id = given.value(); }, new FloatSource(), true);
        ASSERT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        sources.push_back(RessourceID(id.load()));
    }
    modified = 0;
    auto bind = [&](RessourceID source, const std::string& name, bool exclusive) {
        std::atomic<int> done{0};
        std::atomic<QThread*> doneOn{nullptr};
        manager->bindAppearanceParameterToRessource(source, a.scene, a.group, a.object, a.look, name,
                                                    [&] { doneOn = QThread::currentThread(); ++done; }, exclusive);
        EXPECT_TRUE(test::spinUntil([&] { return done.load() == 1; }));
        manager->waitForPendingTasks();
        EXPECT_EQ(done.load(), 1);
        EXPECT_EQ(doneOn.load(), render);
    };
    auto listening = [&] {
        std::vector<bool> on;
        inspect([&](SceneManager& scenes) {
            const RessourceClient* opacity = look(scenes, a)->clients().client("mainOpacity");
            for (RessourceID id : sources)
                on.push_back(manager->ressourceManager()->hasClient(id, opacity));
        });
        return on;
    };
    bind(sources[0], "mainOpacity", false);
    bind(sources[1], "Opacity", false); // found by its label
    EXPECT_EQ(listening(), (std::vector<bool>{true, true, false}));
    bind(sources[2], "mainOpacity", true);
    EXPECT_EQ(listening(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(modified.load(), 3);
    {
        test::MessageCapture capture;
        bind(sources[0], "noSuchUniform", true); // done still runs
        EXPECT_EQ(capture.count(QStringLiteral("Collection does not contain client with such name or label: noSuchUniform")),
                  1);
    }
    EXPECT_EQ(listening(), (std::vector<bool>{false, false, true}));
}

TEST_P(GLManagerAppearance, RefusedBindingsEndAtOnceOnTheCallingThread)
{
    const Address a = plainLookScene();
    struct Case {
        const char* name;
        RessourceID source;
        SceneID scene;
        QString message;
    };
    const Case cases[] = {
        {"unknown ressource", RessourceID(4242), a.scene, QStringLiteral("Invalid ID")},
        {"scene 0", RessourceID(4242), SceneID(), QStringLiteral("Invalid ID")},
    };
    modified = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageCapture capture;
        std::atomic<int> done{0};
        std::atomic<QThread*> doneOn{nullptr};
        manager->bindAppearanceParameterToRessource(c.source, c.scene, a.group, a.object, a.look, "mainOpacity",
                                                    [&] { doneOn = QThread::currentThread(); ++done; }, true);
        EXPECT_EQ(done.load(), 1);
        EXPECT_EQ(doneOn.load(), QThread::currentThread());
        manager->waitForPendingTasks();
        EXPECT_EQ(done.load(), 1) << "exactly once";
        EXPECT_EQ(capture.count(c.message), 1);
        EXPECT_EQ(modified.load(), 0);
    }
}

// The render loop holds the shader-effect manager's and the scene manager's
// locks for its frame: the commands' address checks and the lookups on the
// calling thread (the GUI's) must not wait for it.
TEST_P(GLManagerAppearance, ChecksAndLookupsDoNotWaitForTheFrame)
{
    if (GetParam())
        GTEST_SKIP() << "single-threaded, the frame runs on the calling thread";
    const Address a = plainLookScene();
    std::atomic<quint32> source{0};
    manager->addRessource([&](RessourceID given) { source = given.value(); }, new FloatSource(), true);
    ASSERT_TRUE(test::spinUntil([&] { return source.load() != 0; }));
    modified = 0;
    std::atomic<int> bound{0};
    std::atomic<int> refused{0};
    {
        test::FrameHold frame(*manager);
        ASSERT_TRUE(frame.started());
        manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, "plainColor", AnyValue(glm::vec4(0, 1, 0, 1)));
        manager->bindAppearanceParameterToRessource(RessourceID(source.load()), a.scene, a.group, a.object, a.look,
                                                    "mainOpacity", [&] { ++bound; }, false);
        {
            test::MessageCapture capture;
            manager->removeAppearance([&] { ++refused; }, a.scene, a.group, a.object, GLAppearanceID(a.look.value() + 50));
            EXPECT_EQ(refused.load(), 1) << "a refusal still ends at once, here";
            EXPECT_EQ(capture.count(QStringLiteral("Invalid aid")), 1);
        }
        {
            ThreadAwareLocker guard;
            EXPECT_NE(manager->scene(a.scene, guard), nullptr);
        }
        EXPECT_EQ(manager->masterShaderEffectIndex(GLShaderEffectId(4242)), 0u) << "the empty master stack's length";
        EXPECT_TRUE(frame.holding()) << "a command waited for the frame";
        EXPECT_EQ(bound.load(), 0) << "the binding waits for its task";
    }
    EXPECT_TRUE(test::spinUntil([&] { return bound.load() == 1; }));
    manager->waitForPendingTasks();
    EXPECT_EQ(modified.load(), 2) << "the refusal leaves the project unmarked";
    inspect([&](SceneManager& scenes) {
        const RessourceClient* opacity = look(scenes, a)->clients().client("mainOpacity");
        EXPECT_TRUE(manager->ressourceManager()->hasClient(RessourceID(source.load()), opacity));
        EXPECT_EQ(anyCast<glm::vec4>(look(scenes, a)->clients().client("plainColor")->value()), glm::vec4(0, 1, 0, 1));
    });
}

TEST_P(GLManagerAppearance, AddedLooksTakeTheNextIdentifierAndAreDrawnByTypeHighestFirst)
{
    const SceneID scene = makeScene();
    const RenderGroupID group = addGroup(scene);
    const SceneObjectID grid = addObject(scene, group, new BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 2, 2, 4));
    struct Step {
        GLAppearance* look;
        GLAppearanceID expectedId;
        std::vector<GLAppearanceID> expectedOrder;
    };
    const GLAppearanceID one(1), two(2), three(3);
    modified = 0;
    std::vector<Step> steps = {
        {new TextureAppearance(), one, {one}},
        {new PlainColorAppearance(), two, {two, one}},
        {new TextureAppearance(), three, {two, one, three}},
    };
    for (const Step& s : steps) {
        const QPointer<GLAppearance> watched(s.look);
        EXPECT_EQ(addLook(scene, group, grid, s.look), s.expectedId);
        ASSERT_FALSE(watched.isNull());
        EXPECT_EQ(watched->thread(), render) << "adopted looks live on the render thread";
        inspect([&](SceneManager& scenes) {
            Scene* sc = scenes.scene(scene);
            SceneGLObject* o = sc->renderGroup(group)->sceneObject(grid);
            const auto& ids = o->appearances().ids();
            EXPECT_EQ(std::vector<GLAppearanceID>(ids.begin(), ids.end()), s.expectedOrder);
            auto* added = static_cast<GLAppearance*>(o->appearances().at(s.expectedId));
            EXPECT_EQ(added->sceneObject(), o);
            EXPECT_TRUE(added->isInitialized()) << "the object's GL side is set up, so is the look's";
            EXPECT_EQ(added->projection(), sc->projection());
            EXPECT_EQ(added->resolution(), QSize(sc->width(), sc->height()));
        });
    }
    EXPECT_EQ(modified.load(), 3);
}

// A project of thousands of shapes adds thousands of objects and looks, each
// compiling its programs; the GUI thread's commands check their addresses
// under the GL manager's lock meanwhile and must not wait for the compiles.
TEST_P(GLManagerAppearance, NewObjectsAndLooksBuildTheirProgramsWithoutTheManagersLock)
{
    const SceneID scene = makeScene();
    const RenderGroupID group = addGroup(scene);
    LockWitness<BlankAppearance>::Counts defaults;
    setDefaultSceneLookFactory([&] { return std::make_unique<LockWitness<BlankAppearance>>(*manager, defaults); });
    const SceneObjectID shape = addObject(scene, group);
    installDefaultSceneLook();
    LockWitness<PlainColorAppearance>::Counts looks;
    const GLAppearanceID look = addLook(scene, group, shape, new LockWitness<PlainColorAppearance>(*manager, looks));
    ASSERT_FALSE(look.isNull());
    EXPECT_EQ(defaults.built.load(), 1) << "the object's default look";
    EXPECT_EQ(looks.built.load(), 1);
    EXPECT_EQ(defaults.underLock.load(), 0);
    EXPECT_EQ(looks.underLock.load(), 0);
    inspect([&](SceneManager& scenes) {
        auto* built = static_cast<GLAppearance*>(object(scenes, {scene, group, shape, look})->appearances().at(look));
        ASSERT_NE(built->program(), nullptr);
        EXPECT_TRUE(built->program()->isLinked());
    });
}

TEST_P(GLManagerAppearance, AFailedAddGivesZeroAndTheLookStaysWithTheCaller)
{
    const SceneID scene = makeScene();
    const RenderGroupID group = addGroup(scene);
    auto look = std::make_unique<PlainColorAppearance>();
    modified = 0;
    test::MessageCapture capture;
    std::atomic<int> calls{0};
    std::atomic<quint32> given{99};
    std::atomic<QThread*> calledOn{nullptr};
    manager->addAppearance([&](GLAppearanceID id) { given = id.value(); calledOn = QThread::currentThread(); ++calls; },
                           scene, group, SceneObjectID(), look.get());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(given.load(), 0u);
    EXPECT_EQ(calledOn.load(), QThread::currentThread());
    EXPECT_EQ(look->thread(), QThread::currentThread());
    EXPECT_EQ(look->sceneObject(), nullptr);
    manager->waitForPendingTasks();
    EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 1);
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerAppearance, RemovalDeletesTheLookAndFreesItsClients)
{
    const Address a = plainLookScene();
    std::atomic<quint32> source{0};
    manager->addRessource([&](RessourceID given) { source = given.value(); }, new FloatSource(), true);
    ASSERT_TRUE(test::spinUntil([&] { return source.load() != 0; }));
    std::atomic<int> bound{0};
    manager->bindAppearanceParameterToRessource(RessourceID(source.load()), a.scene, a.group, a.object, a.look,
                                                "mainOpacity", [&] { ++bound; }, true);
    ASSERT_TRUE(test::spinUntil([&] { return bound.load() == 1; }));
    QPointer<GLAppearance> watched;
    inspect([&](SceneManager& scenes) { watched = look(scenes, a); });

    std::atomic<int> done{0};
    std::atomic<QThread*> doneOn{nullptr};
    modified = 0;
    manager->removeAppearance([&] { doneOn = QThread::currentThread(); ++done; }, a.scene, a.group, a.object, a.look);
    EXPECT_EQ(modified.load(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return done.load() == 1; }));
    manager->waitForPendingTasks();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(doneOn.load(), render);
    inspect([&](SceneManager& scenes) {
        EXPECT_FALSE(object(scenes, a)->appearances().contains(a.look));
        EXPECT_TRUE(watched.isNull()) << "the look is deleted, not only unlinked";
        Ressource* r = manager->ressourceManager()->ressource(RessourceID(source.load()));
        EXPECT_EQ(r->clientCount(), 0u) << "its client left the ressource as it went";
    });
}

TEST_P(GLManagerAppearance, ContinuityResetReachesTheLookOnTheRenderThread)
{
    auto* counting = new CountingLook();
    const Address a = plainLookScene(counting);
    modified = 0;
    {
        test::MessageCapture capture;
        manager->resetAppearanceContinuity(a.scene, a.group, a.object, GLAppearanceID());
        manager->waitForPendingTasks();
        EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 1);
    }
    manager->resetAppearanceContinuity(a.scene, a.group, a.object, a.look);
    manager->waitForPendingTasks();
    EXPECT_EQ(counting->resets.load(), 1);
    EXPECT_EQ(counting->thread.load(), render);
    EXPECT_EQ(modified.load(), 0) << "a phase restart is not a project change";
}

// Every look can be put on a shape through the manager and steered by
// name: the value reaches the look's client on the render thread.
TEST_P(GLManagerAppearance, EveryLookIsReachableThroughTheCommands)
{
    struct Case {
        const char* name;
        std::function<GLAppearance*()> make;
        const char* parameter;
        AnyValue value;
    };
    const Case cases[] = {
        {"gradient", [] { return new GradientAppearance(); }, "gradientMode", AnyValue(4)},
        {"stripes", [] { return new StripesAppearance(); }, "width", AnyValue(0.25f)},
        {"double stripes", [] { return new DoubleStripesAppearance(); }, "speed2", AnyValue(1.5f)},
        {"swipe", [] { return new SwipeAppearance(); }, "fillPercentage", AnyValue(0.75f)},
        {"border", [] { return new BorderAppearance(); }, "borderThickness", AnyValue(0.05f)},
        {"mosaic", [] { return new MosaicAppearance(); }, "mosaicSparkleFrequency", AnyValue(2.0f)},
        {"inside", [] { return new InsideAppearance(); }, "insideSmooth", AnyValue(0.25f)},
        {"outside", [] { return new OutsideAppearance(); }, "outsideSmooth", AnyValue(0.75f)},
        {"radial glow", [] { return new RadialGlowAppearance(); }, "strokes", AnyValue(4)},
        {"round trip", [] { return new RoundTripAppearance(); }, "depth", AnyValue(0.5f)},
        {"wireframe", [] { return new WireFrameAppearance(); }, "path", AnyValue(1)},
        {"strokes", [] { return new StrokesAppearance(); }, "thickness", AnyValue(0.2f)},
        {"lines", [] { return new LinesAppearance(); }, "linesMode", AnyValue(2)},
        {"corners", [] { return new CornersAppearance(); }, "fillPercentage", AnyValue(0.5f)},
        {"stairs", [] { return new StairsAppearance(); }, "stairsStepsNumber", AnyValue(4.0f)},
        {"hypno", [] { return new HypnoAppearance(); }, "bandsNb", AnyValue(12.0f)},
        {"origami", [] { return new OrigamiAppearance(); }, "instances", AnyValue(3)},
        {"elastic", [] { return new ElasticAppearance(); }, "stringToggled", AnyValue(true)},
    };
    const SceneID scene = makeScene();
    const RenderGroupID group = addGroup(scene);
    const SceneObjectID shape =
        addObject(scene, group, new Curve(std::vector<Coordinates>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Address a{scene, group, shape, addLook(scene, group, shape, c.make())};
        ASSERT_FALSE(a.look.isNull());
        manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, c.parameter, c.value);
        manager->waitForPendingTasks();
        inspect([&](SceneManager& scenes) {
            GLAppearance* l = look(scenes, a);
            ASSERT_TRUE(l->isInitialized());
            ASSERT_NE(l->program(), nullptr);
            EXPECT_TRUE(l->program()->isLinked());
            RessourceClient* client = l->clients().client(c.parameter);
            ASSERT_NE(client, nullptr);
            EXPECT_EQ(client->value().type(), c.value.type());
        });
    }
}

// A look that moves by a rate of its own (a speed, a frequency, a turn
// about an axis), with nothing else moving, keeps the frames coming; at
// rate zero, or turning about no axis, the render side rests, also once the
// look has moved.
TEST_P(GLManagerAppearance, ALookMovingWithTimeKeepsFramesComingAndAStillOneRests)
{
    struct Setting
    {
        const char* parameter;
        AnyValue value;
        bool moves;
    };
    struct Case
    {
        const char* name;
        std::function<GLAppearance*()> make;
        std::vector<Setting> settings; // in order, from a look at rest
    };
    const AnyValue still(0.0f);
    const AnyValue rate(1.5f);
    const Case cases[] = {
        {"stripes", [] { return new StripesAppearance(); },
         {{"speed", still, false}, {"speed", rate, true}, {"speed", still, false}}},
        {"mosaic", [] { return new MosaicAppearance(); },
         {{"mosaicSparkleFrequency", still, false}, {"mosaicSparkleFrequency", rate, true},
          {"mosaicSparkleFrequency", still, false}}},
        {"double stripes", [] { return new DoubleStripesAppearance(); },
         {{"speed1", still, true}, {"speed2", still, false}, {"speed2", rate, true}, {"speed2", still, false}}},
        {"plain colour turning", [] { return new PlainColorAppearance(); },
         {{"rotationFrequency", rate, false}, {"rotationZActive", AnyValue(true), true},
          {"rotationFrequency", still, false}}},
    };
    const auto frames = [this] { return manager->worker()->renderedFrames(); };
    // The frame count once no frame has come for 150 ms (a moving look
    // never settles: the count then is the one after 20 frames).
    const auto settled = [&] {
        std::uint64_t last = frames();
        for (int k = 0; k < 20 && test::spinUntil([&] { return frames() > last; }, 150); ++k)
            last = frames();
        return last;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A curve: the mosaic draws only on one.
        Address a;
        a.scene = makeScene();
        a.group = addGroup(a.scene);
        a.object = addObject(a.scene, a.group,
                             new Curve(std::vector<Coordinates>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}}));
        a.look = addLook(a.scene, a.group, a.object, c.make());
        manager->setDisplayedScene(a.scene);
        manager->setRenderingEnabled(true);
        for (const Setting& s : c.settings) {
            SCOPED_TRACE(s.parameter);
            const std::uint64_t before = frames();
            manager->setAppearanceParameter(a.scene, a.group, a.object, a.look, s.parameter, s.value);
            ASSERT_TRUE(test::spinUntil([&] { return frames() > before; })) << "the change renders a frame";
            if (s.moves) {
                const std::uint64_t start = settled();
                EXPECT_TRUE(test::spinUntil([&] { return frames() >= start + 12; }))
                    << "the moving look froze";
            } else {
                // The frames the change owes may come late on a loaded
                // machine; a look at rest is one whose frames stop, so a
                // 400 ms stretch with none must come.
                const auto quietStretch = [&] {
                    const std::uint64_t last = frames();
                    return !test::spinUntil([&] { return frames() > last; }, 400);
                };
                EXPECT_TRUE(test::spinUntil(quietStretch)) << "frames kept coming at rest";
            }
        }
        manager->setRenderingEnabled(false);
        manager->waitForPendingTasks();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GLManagerAppearance, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
