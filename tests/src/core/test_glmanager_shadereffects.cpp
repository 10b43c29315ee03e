// The GL manager's shader-effect commands on the installed render pipeline
// with a real GL side, on the render thread and single-threaded: effects
// made into the master, scene, group and texture-look stacks, moved and
// removed there, configured one by one, and the synchronous lookups.

#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/textureappearance.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/core/texturecreation.h"
#include "src/geometry/bilinearpatch.h"

#include "support/testsupport.h"
#include "support/framehold.h"
#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLFunctions_3_3_Core>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

// A built-in effect from the Qt resources (the ":/" prefix), so the tests that only care about
// stacks and settings need no shader file of their own.
const QString kEffect = QStringLiteral(":/shaders/postprocessing/core/passthrough.frag");
const QString kPassthroughVertexIsf = QStringLiteral(":/shaders/postprocessing/core/passthrough.vs");
using Ids = std::vector<GLShaderEffectId>;

// Gives each test a scene with one render group and, through StackKind, one way to drive the
// master, scene and group stacks, so that the same checks run on all three. Commands are posted to
// the render side; the helpers wait for them and read the results back there. The texture looks'
// stack needs an object and an appearance first and has a test of its own.
class GLManagerShaderEffects : public test::GLManagerTest
{
protected:
    // Sizes are checked against the scene's own: a small output will do.
    GLManagerShaderEffects() : GLManagerTest(Options::installedPipeline(false, QSize(320, 180))) {}

    void SetUp() override
    {
        GLManagerTest::SetUp();
        // A fatal failure in the base set-up only leaves that function; without this check the
        // scene would be asked of a manager that may not be there.
        if (HasFatalFailure())
            return;
        scene = makeScene();
        group = addGroup(scene);
        ASSERT_NE(group.value(), 0u);
        // Only what the tests themselves change counts.
        modified = 0;
    }

    // One of the stacks the commands reach, with its add / move / remove.
    struct StackKind
    {
        const char* name;
        // The fixture is passed in rather than captured, because the table is built by a static
        // function.
        std::function<void(GLManagerShaderEffects&, std::function<void(GLShaderEffectId)>)> add;
        std::function<void(GLManagerShaderEffects&, unsigned, unsigned)> move;
        std::function<void(GLManagerShaderEffects&, GLShaderEffectId)> remove;
        std::function<ShaderEffectStack*(GLManagerShaderEffects&, SceneManager&)> stack;
    };
    // The master entry has to stay first: several tests take it with front(). The scene and group
    // entries read t.scene and t.group when called, so SetUp() has to have made them by then.
    static std::vector<StackKind> stackKinds()
    {
        return {
            {"master", [](GLManagerShaderEffects& t, auto cb) { t.manager->addMasterShaderEffect(kEffect, {}, cb); },
             [](GLManagerShaderEffects& t, unsigned from, unsigned to) { t.manager->moveMasterShaderEffect(from, to); },
             [](GLManagerShaderEffects& t, GLShaderEffectId id) { t.manager->removeMasterShaderEffect(id); },
             [](GLManagerShaderEffects&, SceneManager& s) { return s.masterEffects(); }},
            {"scene",
             [](GLManagerShaderEffects& t, auto cb) { t.manager->addSceneShaderEffect(t.scene, kEffect, {}, cb); },
             [](GLManagerShaderEffects& t, unsigned from, unsigned to) {
                 t.manager->moveSceneShaderEffect(t.scene, from, to);
             },
             [](GLManagerShaderEffects& t, GLShaderEffectId id) { t.manager->removeSceneShaderEffect(t.scene, id); },
             [](GLManagerShaderEffects& t, SceneManager& s) { return s.scene(t.scene)->effects(); }},
            {"render group",
             [](GLManagerShaderEffects& t, auto cb) {
                 t.manager->addRenderGroupShaderEffect(t.scene, t.group, kEffect, {}, cb);
             },
             [](GLManagerShaderEffects& t, unsigned from, unsigned to) {
                 t.manager->moveRenderGroupShaderEffect(t.scene, t.group, from, to);
             },
             [](GLManagerShaderEffects& t, GLShaderEffectId id) {
                 t.manager->removeRenderGroupShaderEffect(t.scene, t.group, id);
             },
             [](GLManagerShaderEffects& t, SceneManager& s) {
                 return s.scene(t.scene)->renderGroup(t.group)->effects();
             }},
        };
    }

    // Adds kEffect to the stack and returns its identifier once the callback has given it. The
    // callback writes to locals of this function, so it has to have run before the return.
    GLShaderEffectId added(const StackKind& kind)
    {
        std::atomic<int> calls{0};
        std::atomic<quint32> id{0};
        std::atomic<QThread*> on{nullptr};
        kind.add(*this, [&](GLShaderEffectId given) {
            id = given.value();
            on = QThread::currentThread();
            ++calls;
        });
        EXPECT_TRUE(test::spinUntil([&] { return calls.load() == 1; }));
        // The count is checked again after the pending tasks, which would show a callback that
        // runs twice.
        manager->waitForPendingTasks();
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(on.load(), render);
        return GLShaderEffectId(id.load());
    }
    // Reads the stack on the render side; the true makes post() wait, so out is filled before it
    // is returned.
    Ids ids(const StackKind& kind)
    {
        Ids out;
        manager->post([&] { out = kind.stack(*this, *manager->sceneManager())->ids(); }, true);
        return out;
    }
    // Identifiers of existing effects, through the synchronous lookup.
    Ids existing(const std::list<GLShaderEffectId>& wanted)
    {
        Ids out;
        // Stays alive to the end of the function, since the pointers in found are used under this
        // lock.
        ThreadAwareLocker held;
        const std::list<GLShaderEffect*> found = manager->existingShaderEffects(wanted, held);
        // The lookup returns pointers, not identifiers, so each pointer is traced back to the
        // identifier it belongs to. The outer loop goes through wanted, so the result is in that
        // order. hasShaderEffect() comes first in the condition, so shaderEffect() is not asked
        // for a deleted one.
        for (GLShaderEffectId id : wanted)
            for (GLShaderEffect* e : found) {
                ThreadAwareLocker guard;
                if (manager->hasShaderEffect(id) && manager->shaderEffect(id, guard) == e)
                    out.push_back(id);
            }
        return out;
    }

    SceneID scene;
    RenderGroupID group;
};

} // namespace

TEST_P(GLManagerShaderEffects, RefusedAddsAnswerZeroAtOnceAndMakeNothing)
{
    test::MessageCapture capture;
    const size_t before = manager->shaderEffectManager()->count();
    struct Case {
        const char* name;
        std::function<void(std::function<void(GLShaderEffectId)>)> add;
    };
    // Each case leaves a different identifier at zero: the scene's, the group's or the look's.
    const Case cases[] = {
        {"scene 0", [&](auto cb) { manager->addSceneShaderEffect(SceneID(), kEffect, {}, cb); }},
        {"group 0", [&](auto cb) { manager->addRenderGroupShaderEffect(scene, RenderGroupID(), kEffect, {}, cb); }},
        {"look 0", [&](auto cb) {
             manager->addAppearanceShaderEffect(scene, group, SceneObjectID(1), GLAppearanceID(), kEffect, {}, cb);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> calls{0};
        // Starts at 99, since 0 is the expected answer and must be told apart from no answer at
        // all.
        std::atomic<quint32> given{99};
        std::atomic<QThread*> on{nullptr};
        c.add([&](GLShaderEffectId id) {
            given = id.value();
            on = QThread::currentThread();
            ++calls;
        });
        // Checked without waiting: a refusal has to call back before the command returns, on the
        // thread that gave it, and not as a posted task.
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(given.load(), 0u);
        EXPECT_EQ(on.load(), QThread::currentThread());
    }
    manager->waitForPendingTasks();
    EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 3);
    EXPECT_EQ(manager->shaderEffectManager()->count(), before);
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerShaderEffects, ARequestedIdentifierIsTakenOnlyWhenFree)
{
    std::atomic<quint32> first{0}, second{0};
    manager->addMasterShaderEffect(kEffect, GLShaderEffectId(7), [&](GLShaderEffectId id) { first = id.value(); });
    ASSERT_TRUE(test::spinUntil([&] { return first.load() != 0; }));
    EXPECT_EQ(first.load(), 7u);
    test::MessageCapture capture;
    // 7 is in use by the master effect, and identifiers are shared between the stacks, so the
    // scene's effect gets another one. Asking for a taken one is no error: no message is expected
    // below.
    manager->addSceneShaderEffect(scene, kEffect, GLShaderEffectId(7), [&](GLShaderEffectId id) { second = id.value(); });
    ASSERT_TRUE(test::spinUntil([&] { return second.load() != 0; }));
    EXPECT_NE(second.load(), 7u);
    manager->waitForPendingTasks();
    EXPECT_TRUE(capture.messages().isEmpty()) << capture.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(manager->hasShaderEffect(GLShaderEffectId(7)));
    EXPECT_TRUE(manager->hasShaderEffect(GLShaderEffectId(second.load())));
    EXPECT_EQ(modified.load(), 2);
    // The scene's effect got the scene's render size.
    manager->post([&] {
        ThreadAwareLocker guard;
        GLShaderEffect* e = manager->shaderEffect(GLShaderEffectId(second.load()), guard);
        EXPECT_FLOAT_EQ(e->renderWidth(), float(manager->sceneManager()->scene(scene)->width()));
        EXPECT_FLOAT_EQ(e->renderHeight(), float(manager->sceneManager()->scene(scene)->height()));
    }, true);
}

TEST_P(GLManagerShaderEffects, StacksMoveClampedAndRemoveByDeleting)
{
    for (const StackKind& kind : stackKinds()) {
        SCOPED_TRACE(kind.name);
        const GLShaderEffectId a = added(kind), b = added(kind), c = added(kind);
        ASSERT_EQ(ids(kind), (Ids{a, b, c}));
        struct Move {
            unsigned from, to;
            Ids expected;
        };
        // Each move starts from the result of the one before. From a, b, c: 5 is clamped to the
        // last index, 2, so c goes to the front (c, a, b); 1 to 1 changes nothing; in 0 to 7 the 7
        // is clamped to 2 and c goes to the back again (a, b, c).
        const Move moves[] = {{5, 0, {c, a, b}}, {1, 1, {c, a, b}}, {0, 7, {a, b, c}}};
        for (const Move& m : moves) {
            modified = 0;
            kind.move(*this, m.from, m.to);
            manager->waitForPendingTasks();
            EXPECT_EQ(ids(kind), m.expected) << m.from << " -> " << m.to;
            EXPECT_EQ(modified.load(), 1) << "posted and marked even when nothing moves";
        }
        kind.remove(*this, b);
        manager->waitForPendingTasks();
        EXPECT_EQ(ids(kind), (Ids{a, c}));
        EXPECT_FALSE(manager->hasShaderEffect(b)) << "removal from its stack deletes the effect";
        {
            test::MessageCapture capture;
            // A second removal of the same identifier finds nothing: it is reported once with its
            // number and leaves a and c alone.
            kind.remove(*this, b);
            manager->waitForPendingTasks();
            EXPECT_EQ(capture.count(QStringLiteral("removeShaderEffect : impossible to find shader id %1").arg(b.value())),
                      1);
        }
        EXPECT_EQ(ids(kind), (Ids{a, c}));
        EXPECT_TRUE(manager->hasShaderEffect(a) && manager->hasShaderEffect(c));
    }
}

TEST_P(GLManagerShaderEffects, OwnersRelayTheirStacksChanges)
{
    std::atomic<int> master{0}, sceneChanges{0}, groupChanges{0};
    // The receiver belongs to the test thread, which makes signals from another thread queued
    // calls. It is declared after the counters and so destroyed first, which cuts the connections
    // before the counters go.
    QObject receiver;
    manager->post([&] {
        SceneManager* scenes = manager->sceneManager();
        QObject::connect(scenes, &SceneManager::masterShaderEffectsListChanged, &receiver, [&] { ++master; });
        QObject::connect(scenes->scene(scene), &Scene::shaderEffectsListChanged, &receiver, [&] { ++sceneChanges; });
        QObject::connect(scenes->scene(scene)->renderGroup(group), &RenderGroup::shaderEffectsListChanged, &receiver,
                         [&] { ++groupChanges; });
    }, true);
    const std::vector<StackKind> kinds = stackKinds();
    for (const StackKind& kind : kinds) {
        const GLShaderEffectId id = added(kind);
        // A move from 0 to 0 still emits, so each owner comes to three changes: add, move and
        // remove.
        kind.move(*this, 0, 0);
        kind.remove(*this, id);
    }
    manager->waitForPendingTasks();
    // Emitted on the render thread, received here as queued calls.
    EXPECT_TRUE(test::spinUntil([&] { return master == 3 && sceneChanges == 3 && groupChanges == 3; }))
        << master << " " << sceneChanges << " " << groupChanges;
}

TEST_P(GLManagerShaderEffects, MasterIndexAndTheListLookups)
{
    const StackKind master = stackKinds().front();
    const GLShaderEffectId a = added(master), b = added(master);
    std::atomic<quint32> loose{0};
    // Made on its own and put into no stack, to tell the lookup that searches the master stack
    // from those that search the effects themselves.
    manager->createShaderEffect(kEffect, {}, [&](GLShaderEffectId id) { loose = id.value(); });
    ASSERT_TRUE(test::spinUntil([&] { return loose.load() != 0; }));
    const GLShaderEffectId c(loose.load());

    EXPECT_EQ(manager->masterShaderEffectIndex(b), 1u);
    EXPECT_EQ(manager->masterShaderEffectIndex(c), 2u) << "not in the master stack: its length";
    {
        // The block ends the lock before the deletion below is waited for; a render thread needing
        // this lock could otherwise not get on.
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->shaderEffects({b, a, c}, guard).size(), 3u);
    }

    manager->deleteShaderEffect(b);
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasShaderEffect(b));
    EXPECT_EQ(existing({c, b, a}), (Ids{c, a})) << "the deleted one is skipped, the order kept";
    ThreadAwareLocker guard;
    EXPECT_EQ(manager->existingShaderEffects({b}, guard).size(), 0u);
}

// The GUI side reads an effect through its summary, which the render loop's
// frame (holding the effects' manager's lock) does not hold up; a reload
// replaces it and a deletion ends it.
TEST_P(GLManagerShaderEffects, TheSummaryFollowsTheEffectWithoutWaitingForTheFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString isf = dir.filePath("level.fs");
    // The comment at the top of the shader is its ISF header, in JSON. It declares one float
    // input, level, from 0.5 to 2.0, and the summary's inputs checked below come from it.
    test::writeAll(isf, R"(/*{"INPUTS":[{"NAME":"level","TYPE":"float","MIN":0.5,"MAX":2.0,"DEFAULT":1.0}]}*/
void main() { gl_FragColor = vec4(level); })");
    std::atomic<quint32> made{0};
    manager->createShaderEffect(isf, {}, [&](GLShaderEffectId id) { made = id.value(); });
    ASSERT_TRUE(test::spinUntil([&] { return made.load() != 0; }));
    const GLShaderEffectId id(made.load());

    std::shared_ptr<const ShaderEffectSummary> summary;
    if (GetParam()) {
        summary = manager->shaderEffectSummary(id);
    } else {
        // Keeps a frame open while the summary is asked for. If the summary needed the effect
        // manager's lock, it would come only after the frame had ended, and holding() would no
        // longer be true.
        test::FrameHold frame(*manager);
        ASSERT_TRUE(frame.started());
        summary = manager->shaderEffectSummary(id);
        EXPECT_TRUE(frame.holding()) << "the summary waited for the frame";
    }
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->fragmentPath, isf);
    EXPECT_TRUE(summary->compiled);
    ASSERT_TRUE(summary->isf);
    ASSERT_EQ(summary->inputs.size(), 1u);
    EXPECT_EQ(summary->inputs[0].input.name, "level");
    EXPECT_FLOAT_EQ(summary->inputs[0].input.max.floatValue, 2.0f);
    ThreadAwareLocker guard;
    EXPECT_EQ(summary->inputs[0].client, manager->shaderEffect(id, guard)->clients().client("level"));
    // Let go by hand before the blocking post() below: a reload on the render thread that needs
    // this lock would wait for this thread, which is waiting for the reload.
    guard.release();

    const QString broken = dir.filePath("broken.fs");
    test::writeAll(broken, "/*{}*/\nvoid main() { this does not compile }");
    {
        test::MessageCapture capture; // the failed build is reported
        manager->post([&] { manager->shaderEffectManager()->reloadShaderEffect(id, broken, kPassthroughVertexIsf); },
                      true);
    }
    // Asked for again, because the earlier pointer still refers to the summary from before the
    // reload. Even a failed build replaces it: the new path, compiled false and no inputs.
    summary = manager->shaderEffectSummary(id);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->fragmentPath, broken);
    EXPECT_FALSE(summary->compiled);
    EXPECT_TRUE(summary->inputs.empty());

    manager->deleteShaderEffect(id);
    manager->waitForPendingTasks();
    EXPECT_EQ(manager->shaderEffectSummary(id), nullptr);
}

TEST_P(GLManagerShaderEffects, SingleEffectSettings)
{
    const GLShaderEffectId id = added(stackKinds().front());
    // Passes the effect to read on the render side, under a lock of its own, and waits, so the
    // checks may follow the commands line by line.
    auto effect = [&](auto read) {
        manager->post([&] {
            ThreadAwareLocker guard;
            read(*manager->shaderEffect(id, guard));
        }, true);
    };

    manager->setShaderEffectActivated(id, false, {});
    manager->waitForPendingTasks();
    effect([](GLShaderEffect& e) { EXPECT_FALSE(e.isActivated()) << "an empty done still sets the flag"; });
    std::atomic<int> done{0};
    std::atomic<QThread*> doneOn{nullptr};
    manager->setShaderEffectActivated(id, true, [&] { doneOn = QThread::currentThread(); ++done; });
    ASSERT_TRUE(test::spinUntil([&] { return done.load() == 1; }));
    EXPECT_EQ(doneOn.load(), render);
    effect([](GLShaderEffect& e) { EXPECT_TRUE(e.isActivated()); });

    // The two sizes differ so that the second command shows: 300 x 200 first, then 640 x 360
    // through the list. Identifier 999 belongs to no effect and must not keep id, which comes
    // after it, from being set.
    manager->setShaderEffectSize(id, 300, 200);
    manager->setShaderEffectsSize({GLShaderEffectId(999), id}, 640, 360);
    manager->waitForPendingTasks();
    effect([](GLShaderEffect& e) {
        EXPECT_FLOAT_EQ(e.renderWidth(), 640.0f);
        EXPECT_FLOAT_EQ(e.renderHeight(), 360.0f);
    });

    // Reloading sets the effect up again; done runs with both locks held.
    std::atomic<int> reloaded{0};
    QObject receiver;
    effect([&](GLShaderEffect& e) { QObject::connect(&e, &GLShaderEffect::reloaded, &receiver, [&] { ++reloaded; }); });
    std::atomic<bool> lockedInDone{false};
    std::atomic<int> reloadDone{0};
    manager->reloadShaderEffect(id, kEffect, GLShaderEffectManager::vertexShaderPathFor(kEffect), [&] {
        lockedInDone = manager->isLockedByCurrentThread();
        ++reloadDone;
    });
    // The two counts come by different ways: done is called directly on the render side, while
    // reloaded reaches the receiver through this thread's event loop when a render thread emits
    // it. So both have to be waited for.
    ASSERT_TRUE(test::spinUntil([&] { return reloadDone.load() == 1 && reloaded.load() == 1; }));
    EXPECT_TRUE(lockedInDone.load());
    effect([](GLShaderEffect& e) { EXPECT_TRUE(e.isSuccessfullyCompiled()); });
}

TEST_P(GLManagerShaderEffects, BindingWithoutARessourceIsRefusedOnTheCallingThread)
{
    const GLShaderEffectId id = added(stackKinds().front());
    modified = 0;
    test::MessageCapture capture;
    manager->bindShaderEffectParameterToRessource(id, "hFlip", RessourceID());
    EXPECT_EQ(capture.count(QStringLiteral("Resid shouldnt be null")), 1) << "refused before anything is posted";
    manager->waitForPendingTasks();
    EXPECT_EQ(capture.count(QStringLiteral("ov_verify failed : ")), 1);
    EXPECT_EQ(modified.load(), 0);
    manager->post([&] {
        ThreadAwareLocker guard;
        RessourceClient* client = manager->shaderEffect(id, guard)->clients().client("hFlip");
        ASSERT_NE(client, nullptr);
        EXPECT_TRUE(client->ressources().empty());
    }, true);
}

TEST_P(GLManagerShaderEffects, TextureLooksKeepTheirOwnStack)
{
    std::atomic<quint32> look{0}, plain{0};
    const SceneObjectID o = addObject(scene, group, new BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 2, 2, 4));
    ASSERT_NE(o.value(), 0u);
    // Two looks on the same object: the texture look gets effects of its own, the plain one serves
    // for the refusal further down.
    manager->addAppearance([&](GLAppearanceID id) { look = id.value(); }, scene, group, o, new TextureAppearance());
    manager->addAppearance([&](GLAppearanceID id) { plain = id.value(); }, scene, group, o, new PlainColorAppearance());
    ASSERT_TRUE(test::spinUntil([&] { return look.load() != 0 && plain.load() != 0; }));
    const GLAppearanceID l(look.load());

    // Fetched on the render side and dereferenced only in posted tasks after that; the look stays
    // on its object for the whole test.
    TextureAppearance* texture = nullptr;
    manager->post([&] {
        texture = dynamic_cast<TextureAppearance*>(
            manager->sceneManager()->scene(scene)->renderGroup(group)->sceneObject(o)->appearances().at(l));
    }, true);
    ASSERT_NE(texture, nullptr);
    std::atomic<int> changes{0};
    QObject receiver;
    manager->post([&] {
        QObject::connect(texture, &TextureAppearance::shaderEffectsListChanged, &receiver, [&] { ++changes; });
    }, true);

    Ids effects;
    for (int i = 0; i < 3; ++i) {
        std::atomic<quint32> id{0};
        manager->addAppearanceShaderEffect(scene, group, o, l, kEffect, {}, [&](GLShaderEffectId given) { id = given.value(); });
        // The callback writes to an atomic of this loop round, so the round waits for it before
        // the variable goes. Waiting also fixes the order of the effects.
        ASSERT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        effects.push_back(GLShaderEffectId(id.load()));
    }
    auto stack = [&] {
        Ids out;
        manager->post([&] { out = texture->shaderEffectStack()->ids(); }, true);
        return out;
    };
    modified = 0;
    // Index 5 is clamped to 2, the last of three: effects 0, 1, 2 become 2, 0, 1. Removing effect
    // 0 then leaves 2, 1.
    manager->moveAppearanceShaderEffect(scene, group, o, l, 5, 0);
    manager->waitForPendingTasks();
    EXPECT_EQ(stack(), (Ids{effects[2], effects[0], effects[1]}));
    manager->removeAppearanceShaderEffect(scene, group, o, l, effects[0]);
    manager->waitForPendingTasks();
    EXPECT_EQ(stack(), (Ids{effects[2], effects[1]}));
    EXPECT_FALSE(manager->hasShaderEffect(effects[0]));
    EXPECT_EQ(modified.load(), 2);
    // Three adds, one move and one removal make five changes; modified was set to zero after the
    // adds and so counts two.
    EXPECT_TRUE(test::spinUntil([&] { return changes.load() == 5; })) << changes.load();
    int users = 0;
    manager->post([&] { users = TextureAppearance::postprocessUsers(); }, true);
    // Counts looks, not effects: two effects are left in the stack, but one look uses the shared
    // buffers.
    EXPECT_EQ(users, 1);

    {
        // Only texture looks have a stack of their own.
        test::MessageCapture capture;
        manager->moveAppearanceShaderEffect(scene, group, o, GLAppearanceID(plain.load()), 1, 0);
        manager->waitForPendingTasks();
        EXPECT_EQ(capture.count(QStringLiteral("Not a texture appearance")), 1);
    }
    for (GLShaderEffectId id : {effects[2], effects[1]})
        manager->removeAppearanceShaderEffect(scene, group, o, l, id);
    manager->waitForPendingTasks();
    manager->post([&] {
        users = TextureAppearance::postprocessUsers();
        EXPECT_EQ(TextureAppearance::postprocessFramebuffer(), 0u) << "the last look with effects frees the buffers";
    }, true);
    EXPECT_EQ(users, 0);
}

TEST_P(GLManagerShaderEffects, ATextureLooksEffectsRunBeforeItIsDrawn)
{
    // The source is static and outlives this test, so the last line puts an empty one back.
    GLManager::setRenderingModeSource([] {
        GLManager::RenderingMode mode;
        mode.ready = true;
        return mode;
    });
    std::atomic<quint32> look{0}, effect{0};
    const SceneObjectID o = addObject(scene, group, new BilinearPatch({-3, 3}, {3, 3}, {-3, -3}, {3, -3}, 2, 2, 4));
    ASSERT_NE(o.value(), 0u);
    manager->addAppearance([&](GLAppearanceID id) { look = id.value(); }, scene, group, o, new TextureAppearance());
    ASSERT_TRUE(test::spinUntil([&] { return look.load() != 0; }));
    const GLAppearanceID l(look.load());
    // An effect that swaps red and green shows that the image went through it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString swap = folder.filePath(QStringLiteral("swap.frag"));
    // The swizzle grba turns the green image (0, 255, 0, 255) into red (255, 0, 0, 255); drawn
    // without the effect, the centre would stay green.
    test::writeAll(swap, QByteArrayLiteral("#version 330 core\n"
                                           "in vec2 texCoords;\n"
                                           "out vec4 fragColor;\n"
                                           "uniform sampler2D processedImage;\n"
                                           "void main() { fragColor = texture(processedImage, texCoords).grba; }\n"));
    test::writeAll(folder.filePath(QStringLiteral("swap.xml")),
                   QByteArrayLiteral("<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>"));
    manager->addAppearanceShaderEffect(scene, group, o, l, swap, {}, [&](GLShaderEffectId id) { effect = id.value(); });
    ASSERT_TRUE(test::spinUntil([&] { return effect.load() != 0; }));

    // A green image, drawn through the effect and the shared buffers.
    GLuint image = 0;
    manager->post([&] {
        GLContextGuard guard(manager->context(), manager->surface());
        // Four RGBA pixels of four bytes each, for 2 x 2. description.data only points to them, so
        // green has to live until createTexture() has returned.
        const std::vector<unsigned char> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        TextureDescription description;
        description.width = 2;
        description.height = 2;
        description.data = green.data();
        createTexture(image, description, guard.functions());
    }, true);
    ASSERT_NE(image, 0u);
    manager->setAppearanceParameter(scene, group, o, l, "processedImage", AnyValue(unsigned(image)));
    manager->setDisplayedScene(scene);
    manager->setRenderingEnabled(true);
    QColor centre;
    // Frames come in their own time, so the centre is polled until it turns red. The last colour
    // read stays in centre for the checks and the message.
    const bool drawn = test::spinUntil([&] {
        centre = outputCentre();
        return centre.red() > 200;
    });
    // Stopped before the look is examined and its image deleted, so that no further frame draws
    // with that image.
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    EXPECT_TRUE(drawn) << "centre " << centre.name().toStdString();
    EXPECT_LT(centre.green(), 30);
    manager->post([&] {
        auto* texture = dynamic_cast<TextureAppearance*>(
            manager->sceneManager()->scene(scene)->renderGroup(group)->sceneObject(o)->appearances().at(l));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->texture(), image) << "the image is given back after the effect pass";
        EXPECT_NE(TextureAppearance::postprocessFramebuffer(), 0u);
        GLContextGuard guard(manager->context(), manager->surface());
        // The test made the texture itself, so it deletes it too, while the guard keeps the
        // context current.
        guard.functions()->glDeleteTextures(1, &image);
    }, true);
    GLManager::setRenderingModeSource({});
}

TEST_P(GLManagerShaderEffects, TheEffectManagersLockComesFirst)
{
    test::MessageCapture capture;
    test::LockInversionCapture inversions;
    {
        // The GL manager's lock is taken first here, which is the order to be reported; the block
        // below takes them the other way round and must add no message.
        ThreadAwareLocker outer = manager->lock();
        ThreadAwareLocker inner = manager->shaderEffectManager()->lock();
    }
    {
        ThreadAwareLocker inner = manager->shaderEffectManager()->lock();
        ThreadAwareLocker outer = manager->lock();
    }
    const int expected = GetParam() ? 0 : 1; // not checked single-threaded
    EXPECT_EQ(capture.count(QStringLiteral("GLManager lock should not be locked before GLShaderEffectManager lock")),
              expected);
    // The lock order says the same in every mode.
    EXPECT_EQ(inversions.messages(),
              QStringList{QStringLiteral("Lock order inversion: taking \"shader-effect manager\" (rank 200) while "
                                         "holding \"GL manager\" (rank 210)")});
}

// The parameter is what GetParam() gives in the tests: false for the render thread, true for
// single-threaded.
INSTANTIATE_TEST_SUITE_P(Modes, GLManagerShaderEffects, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
