// The GL manager's scene, render-group and scene-object commands with a real
// render thread (and the same tests single-threaded): the caller-side checks,
// where and how often completions run, what reaches the scene tree, and
// commands that name objects which are gone.

#include "src/core/glmanager.h"
#include "src/core/gltransition.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/geoobject.h"

#include "support/testsupport.h"
#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace OV2;
using test::Calls;

namespace {

// The tests act through manager and read the scene tree inside inspect(). The base class supplies
// both, together with render, the thread completions are expected on, and the counter modified.
class GLManagerCommands : public test::GLManagerTest
{
protected:
    GLManagerCommands() : GLManagerTest(Options::withoutRessourceManager()) {}
    void TearDown() override
    {
        GLManagerTest::TearDown();
        // Both hooks are static and outlive the test, while the lambdas a test installs refer to
        // its local variables. Emptying them keeps the next test from calling into those.
        GLManager::setDisplayedSequenceSceneSource({});
        GLManager::setClosingCheck({});
    }

    // A null shape means a new triangle. The shape is handed on as a raw pointer and this class
    // never deletes it.
    SceneObjectID addObject(SceneID scene, RenderGroupID group, GeoObject* shape = nullptr)
    {
        return GLManagerTest::addObject(scene, group, shape ? shape : new test::Triangle);
    }
    // Checks nothing, so the scene must exist, and the pointer is meant for use inside inspect()
    // only.
    RenderGroup* group(SceneManager& scenes, SceneID scene, RenderGroupID id)
    {
        return scenes.scene(scene)->renderGroup(id);
    }
    // An object's clip shape, mask, clipped and hidden flags, in that order.
    std::vector<bool> clippingFlags(SceneID scene, RenderGroupID g, SceneObjectID id)
    {
        std::vector<bool> out;
        // The flags are copied out, so the comparisons later do not touch the tree. Index 3 is the
        // hidden flag.
        inspect([&](SceneManager& scenes) {
            const SceneGLObject* o = group(scenes, scene, g)->sceneObject(id);
            out = {o->clipShape(), o->mask(), o->clipped(), o->hidden()};
        });
        return out;
    }
    std::vector<RenderGroupID> groupOrder(SceneID scene)
    {
        std::vector<RenderGroupID> ids;
        inspect([&](SceneManager& scenes) {
            const auto& order = scenes.scene(scene)->renderGroups().ids();
            // Copies the identifiers in drawing-list order, which is not necessarily the order of
            // their numbers.
            ids.assign(order.begin(), order.end());
        });
        return ids;
    }
};

} // namespace

TEST_P(GLManagerCommands, FailedChecksCompleteAtOnceAndPostNothing)
{
    const SceneID scene = makeScene();
    test::MessageCapture capture;
    std::atomic<int> calls{0};
    // Starts at 99 so that the 0 of an empty identifier can be told from a callback that never
    // ran.
    std::atomic<quint32> given{99};
    QThread* caller = QThread::currentThread();
    std::atomic<QThread*> calledOn{nullptr};
    manager->addRenderGroup([&](RenderGroupID id) { given = id.value(); calledOn = QThread::currentThread(); ++calls; },
                            SceneID());
    // Read straight after the call with no wait, so the completion must have run inside it, on the
    // caller's thread.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(given.load(), 0u);
    EXPECT_EQ(calledOn.load(), caller);

    Calls opacity{manager.get()}, blend{manager.get()};
    manager->setRenderGroupOpacity(scene, RenderGroupID(), 50.0f, opacity.fn());
    manager->setRenderGroupBlendMode(SceneID(), RenderGroupID(1), 2, blend.fn());
    EXPECT_EQ(opacity.count.load(), 1);
    EXPECT_EQ(opacity.thread.load(), caller);
    EXPECT_EQ(blend.count.load(), 1);
    manager->removeRenderGroup(scene, RenderGroupID());
    manager->removeSceneObject(SceneID(), RenderGroupID(1), SceneObjectID(1));
    manager->removeScene(SceneID());
    manager->setAdditionalSceneRendered(SceneID(), true);
    // Gives a task posted by mistake time to run before the checks that nothing changed.
    manager->waitForPendingTasks();
    // One message for each command above: the add, the opacity, the blend mode, three removals and
    // the additional scene.
    EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 7);
    EXPECT_EQ(modified.load(), 0);
    EXPECT_EQ(groupOrder(scene).size(), 0u);
}

TEST_P(GLManagerCommands, RenderGroupSettingsReachTheGroupAndCompleteOnceOnTheRenderThread)
{
    const SceneID scene = makeScene();
    const RenderGroupID first = addGroup(scene);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(addGroup(scene, RenderGroupID(30)), RenderGroupID(30));
    {
        // A requested identifier that is taken leaves its group alone.
        test::MessageCapture capture;
        // The request is not refused: the new group is made under another identifier, and a
        // message says so.
        const RenderGroupID again = addGroup(scene, RenderGroupID(30));
        EXPECT_FALSE(again.isNull());
        EXPECT_NE(again, RenderGroupID(30));
        EXPECT_EQ(capture.count(QStringLiteral("Requested render group id already in use : 30")), 1);
    }
    // Three groups were added, and making the scene did not count.
    EXPECT_EQ(modified.load(), 3);

    Calls blend{manager.get()}, opacity{manager.get()}, msaa{manager.get()}, effects{manager.get()},
        shaders{manager.get()};
    manager->setRenderGroupBlendMode(scene, first, 5, blend.fn());
    manager->setRenderGroupOpacity(scene, first, 40.0f, opacity.fn());
    manager->setRenderGroupMsaaCorrection(scene, first, true, msaa.fn());
    manager->setRenderGroupEffectsClipped(scene, first, true, effects.fn());
    manager->setRenderGroupShadersClipped(scene, first, true, shaders.fn());
    // Five setters on top of the three adds. The value is read without waiting, so a command
    // counts when it is called and not when its task runs.
    EXPECT_EQ(modified.load(), 8);
    inspect([&](SceneManager& scenes) {
        RenderGroup* g = group(scenes, scene, first);
        EXPECT_EQ(g->blendMode(), 5);
        EXPECT_FLOAT_EQ(g->opacity(), 40.0f);
        EXPECT_TRUE(g->msaaCorrection());
        EXPECT_TRUE(g->effectsClipped());
        EXPECT_TRUE(g->shadersClipped());
    });
    for (Calls* c : {&blend, &opacity, &msaa, &effects, &shaders}) {
        EXPECT_EQ(c->count.load(), 1);
        // Completions of accepted commands run on the render thread, unlike those of the failed
        // checks, which run on the caller's.
        EXPECT_EQ(c->thread.load(), render);
    }
    // The blend mode completes before its task lets the lock go; the others
    // after.
    EXPECT_TRUE(blend.locked.load());
    EXPECT_FALSE(opacity.locked.load());
    EXPECT_FALSE(shaders.locked.load());
}

TEST_P(GLManagerCommands, GroupOrderSortsStablyByAscendingOrder)
{
    const SceneID scene = makeScene();
    const RenderGroupID a = addGroup(scene), b = addGroup(scene), c = addGroup(scene);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{a, b, c}));
    // With its order at 2, a goes behind b and c, which have not been given one.
    manager->setRenderGroupOrder(scene, a, 2);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{b, c, a}));
    // b at 1 lands between c, which still sorts below it, and a at 2.
    manager->setRenderGroupOrder(scene, b, 1);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{c, b, a}));
    // Groups that reach an equal order keep their places.
    manager->setRenderGroupOrder(scene, c, 1);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{c, b, a}));
    // All three are now at 1. The sort is stable, so c, b, a stays as it was and does not fall
    // back to the order of creation.
    manager->setRenderGroupOrder(scene, a, 1);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{c, b, a}));
    // Only b moves, to the front; c and a are still equal and keep their places.
    manager->setRenderGroupOrder(scene, b, 0);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{b, c, a}));
}

TEST_P(GLManagerCommands, BatchedGroupsAndOrdersDoWhatTheSingleCommandsDo)
{
    const SceneID scene = makeScene();
    EXPECT_EQ(addGroup(scene, RenderGroupID(30)), RenderGroupID(30));
    using Ids = std::vector<RenderGroupID>;
    // Sends one batch and returns its reply. The second wait lets a completion that ran twice show
    // up before the calls are counted.
    auto batch = [&](SceneID target, Ids requested) {
        test::Reply<Ids> reply;
        manager->addRenderGroups(reply.fn(), target, std::move(requested));
        EXPECT_TRUE(reply.wait());
        manager->waitForPendingTasks();
        EXPECT_EQ(reply.calls.load(), 1);
        return reply.value;
    };
    test::MessageCapture capture;
    const int modifiedBefore = modified.load();
    // The reply keeps the order of the requests: a free identifier, an empty one, one in use and
    // another free one.
    const Ids made = batch(scene, {RenderGroupID(40), RenderGroupID(), RenderGroupID(30), RenderGroupID(41)});
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0], RenderGroupID(40));
    EXPECT_EQ(made[3], RenderGroupID(41));
    // A new identifier for the empty request and for the one in use.
    for (RenderGroupID id : {made[1], made[2]}) {
        EXPECT_FALSE(id.isNull());
        EXPECT_NE(id, RenderGroupID(30));
    }
    EXPECT_NE(made[1], made[2]);
    EXPECT_EQ(capture.count(QStringLiteral("Requested render group id already in use : 30")), 1);
    // A batch of four groups counts as one modification.
    EXPECT_EQ(modified.load(), modifiedBefore + 1);
    // The group made at the start plus the four of the batch.
    EXPECT_EQ(groupOrder(scene).size(), 5u);
    // Nothing made: one empty identifier per request, also for a scene gone.
    EXPECT_EQ(batch(SceneID(), Ids(2)), Ids(2));
    EXPECT_EQ(batch(SceneID(77), {RenderGroupID(5)}), Ids(1));
    EXPECT_EQ(capture.count(QStringLiteral("No scene with given id : 77")), 1);

    // Orders in one task land as the same orders sent one by one; a group
    // that is gone is skipped with its message.
    const SceneID other = makeScene();
    const RenderGroupID a = addGroup(other), b = addGroup(other), c = addGroup(other);
    // Gives a = 2 and b = 1 and leaves c alone, so the result is c, b, a. The missing group in the
    // middle must not stop the entry behind it.
    manager->setRenderGroupOrders(other, {{a, 2}, {RenderGroupID(99), 0}, {b, 1}});
    EXPECT_EQ(groupOrder(other), (std::vector<RenderGroupID>{c, b, a}));
    EXPECT_EQ(capture.count(QStringLiteral("No render group 99 in scene %1").arg(other.value())), 1);

    // A scene with its groups in one task: the same groups as a scene made,
    // then its groups.
    using Made = std::pair<SceneID, Ids>;
    auto withGroups = [&](SceneID requested, Ids groups) {
        test::Reply<Made> reply;
        // The completion takes two arguments but Reply stores one value, so the lambda packs them
        // into a pair. It holds its own copy of the reply's function.
        manager->addSceneWithRenderGroups([fn = reply.fn()](SceneID id, Ids ids) { fn({id, std::move(ids)}); },
                                          requested, std::move(groups));
        EXPECT_TRUE(reply.wait());
        manager->waitForPendingTasks();
        EXPECT_EQ(reply.calls.load(), 1);
        return reply.value;
    };
    // Asks for 7 twice in one request. The first group takes it, so the last one counts as a clash
    // and gets a new identifier.
    const Made both = withGroups(SceneID(), {RenderGroupID(7), RenderGroupID(), RenderGroupID(7)});
    ASSERT_FALSE(both.first.isNull());
    ASSERT_EQ(both.second.size(), 3u);
    EXPECT_EQ(both.second[0], RenderGroupID(7));
    for (RenderGroupID id : {both.second[1], both.second[2]}) {
        EXPECT_FALSE(id.isNull());
        EXPECT_NE(id, RenderGroupID(7));
    }
    // The reply lists the groups in the order in which they lie in the scene.
    EXPECT_EQ(groupOrder(both.first), both.second);
    EXPECT_EQ(capture.count(QStringLiteral("Requested render group id already in use : 7")), 1);

    // A scene asked for under an identifier in use gets a new one; the scene
    // stored under it keeps its groups.
    const Made again = withGroups(both.first, {RenderGroupID()});
    ASSERT_FALSE(again.first.isNull());
    EXPECT_NE(again.first, both.first);
    EXPECT_EQ(groupOrder(both.first), both.second);
    EXPECT_EQ(groupOrder(again.first), again.second);
    EXPECT_EQ(capture.count(QStringLiteral("Requested scene id already in use : %1").arg(both.first.value())), 1);
}

TEST_P(GLManagerCommands, CommandsForObjectsThatAreGoneSkipWithOneMessageAndStillComplete)
{
    const SceneID scene = makeScene();
    const RenderGroupID kept = addGroup(scene);
    const RenderGroupID gone = addGroup(scene);
    const SceneObjectID object = addObject(scene, kept);
    manager->removeRenderGroup(scene, gone);
    manager->removeSceneObject(scene, kept, object);
    // The removals must be through before the capture starts, so the messages counted below come
    // from the later commands alone.
    manager->waitForPendingTasks();

    test::MessageCapture capture;
    Calls opacity{manager.get()}, clipped{manager.get()}, mask{manager.get()}, shaders{manager.get()},
        duration{manager.get()};
    manager->setRenderGroupOpacity(scene, gone, 10.0f, opacity.fn());
    manager->setSceneObjectClipped(scene, kept, object, true, clipped.fn());
    manager->setSceneObjectMask(scene, kept, object, true, mask.fn());
    manager->moveSceneObject(scene, kept, object, 0);
    manager->setSceneObjectHidden(scene, kept, object, true);
    manager->setSceneShadersClipped(SceneID(77), true, shaders.fn());
    manager->setSceneTransitionDuration(SceneID(77), 100, duration.fn());
    manager->removeRenderGroup(scene, gone);
    manager->removeScene(SceneID(77));
    manager->waitForPendingTasks();
    // The identifiers are not empty, so these commands pass the caller's checks and find out only
    // on the render thread that the target is gone. Their completions run there, once each.
    for (Calls* c : {&opacity, &clipped, &mask, &shaders, &duration}) {
        EXPECT_EQ(c->count.load(), 1);
        EXPECT_EQ(c->thread.load(), render);
    }
    const QString noGroup = QStringLiteral("No render group %1 in scene %2").arg(gone.value()).arg(scene.value());
    const QString noObject =
        QStringLiteral("No scene object %1 in render group %2").arg(object.value()).arg(kept.value());
    // From the opacity and from removing the group a second time.
    EXPECT_EQ(capture.count(noGroup), 2);
    // From clipped, mask, move and hidden.
    EXPECT_EQ(capture.count(noObject), 4);
    // From the clipped shaders, the transition duration and the removal.
    EXPECT_EQ(capture.count(QStringLiteral("No scene with given id : 77")), 3);
    EXPECT_EQ(groupOrder(scene), (std::vector<RenderGroupID>{kept}));
}

TEST_P(GLManagerCommands, ClippingFlagsFollowTheirRules)
{
    const SceneID scene = makeScene();
    const RenderGroupID g = addGroup(scene);
    const SceneObjectID a = addObject(scene, g);
    const SceneObjectID b = addObject(scene, g);
    const SceneObjectID c = addObject(scene, g);
    Calls done{manager.get()};
    auto flags = [&](SceneObjectID id) { return clippingFlags(scene, g, id); };
    manager->setSceneObjectClipShape(scene, g, a, true, done.fn());
    manager->setSceneObjectMask(scene, g, a, true, done.fn());
    // Clip shape and mask exclude each other: setting the mask took the clip shape away.
    EXPECT_EQ(flags(a), (std::vector<bool>{false, true, false, false}));
    manager->setSceneObjectClipShape(scene, g, a, true, done.fn());
    // The same the other way round, the clip shape clearing the mask.
    EXPECT_EQ(flags(a), (std::vector<bool>{true, false, false, false}));
    manager->setSceneObjectClipped(scene, g, a, true, done.fn());
    // Being clipped can stand beside being a clip shape.
    EXPECT_EQ(flags(a), (std::vector<bool>{true, false, true, false}));
    manager->resetSceneObjectClipping(scene, g, a, done.fn());
    // The reset clears the clip shape and the clipped flag in one command.
    EXPECT_EQ(flags(a), (std::vector<bool>{false, false, false, false}));
    manager->setSceneObjectHidden(scene, g, a, true);
    EXPECT_EQ(flags(a), (std::vector<bool>{false, false, false, true}));
    manager->setSceneObjectHidden(scene, g, a, false);
    EXPECT_EQ(flags(a), (std::vector<bool>{false, false, false, false}));
    // Two clip shapes, one mask, one clipped and one reset. Hiding takes no completion, so it adds
    // nothing.
    EXPECT_EQ(done.count.load(), 5);

    // Positions past the end mean the last one.
    std::vector<SceneObjectID> order;
    auto objectOrder = [&] {
        inspect([&](SceneManager& scenes) {
            const auto& ids = group(scenes, scene, g)->sceneObjects().ids();
            order.assign(ids.begin(), ids.end());
        });
        return order;
    };
    // The starting order is read from the scene instead of being assumed, so the moves below are
    // described by position.
    const std::vector<SceneObjectID> before = objectOrder();
    ASSERT_EQ(before.size(), 3u);
    // Position 50 of three objects is cut to the last place, giving the second, the third, the
    // first.
    manager->moveSceneObject(scene, g, before[0], 50);
    EXPECT_EQ(objectOrder(), (std::vector<SceneObjectID>{before[1], before[2], before[0]}));
    // Puts the third object in front of the other two, which keep their order.
    manager->moveSceneObject(scene, g, before[2], 0);
    EXPECT_EQ(objectOrder(), (std::vector<SceneObjectID>{before[2], before[1], before[0]}));
    Q_UNUSED(b);
    Q_UNUSED(c);
}

TEST_P(GLManagerCommands, DisplayedSceneFollowsSetClearAndRemoval)
{
    const SceneID a = makeScene();
    const SceneID b = makeScene();
    // Reads the identifier and the pointer within one task, so no change can fall between them.
    // They must agree: no identifier means no pointer, and otherwise the scene carries that
    // identifier.
    auto displayed = [&] {
        SceneID id;
        Scene* pointer = nullptr;
        manager->post([&] {
            id = manager->displayedSceneId();
            pointer = manager->displayedScene();
        }, true);
        EXPECT_EQ(id.isNull(), pointer == nullptr);
        if (pointer) {
            EXPECT_EQ(pointer->id(), id);
        }
        return id;
    };
    EXPECT_TRUE(displayed().isNull());
    manager->setDisplayedScene(a);
    EXPECT_EQ(displayed(), a);
    manager->setDisplayedScene(b);
    EXPECT_EQ(displayed(), b);
    // The scene shown before is remembered as the one a transition to b starts from.
    inspect([&](SceneManager& scenes) { EXPECT_EQ(scenes.scene(b)->transitionBeginScene(), scenes.scene(a)); });
    manager->setDisplayedScene(SceneID());
    EXPECT_TRUE(displayed().isNull());
    manager->setDisplayedScene(a);
    manager->clearDisplayedScene();
    EXPECT_TRUE(displayed().isNull());

    // Removing the displayed scene leaves none displayed, nothing rendered
    // after it, and no scene pointing back at it.
    manager->setDisplayedScene(a);
    manager->setDisplayedScene(b);
    manager->setAdditionalSceneRendered(a, true);
    manager->setAdditionalSceneRendered(b, true);
    // Adding a scene that is already in the list must not list it twice, so the size below is 2
    // and not 3.
    manager->setAdditionalSceneRendered(a, true);
    std::vector<Scene*> extra;
    manager->post([&] { extra = manager->additionalScenes(); }, true);
    EXPECT_EQ(extra.size(), 2u);
    const int marked = modified.load();
    manager->removeScene(b);
    // Removal counts as one modification, even though it also clears the displayed scene and the
    // list entry.
    EXPECT_EQ(modified.load(), marked + 1);
    EXPECT_TRUE(displayed().isNull());
    manager->post([&] { extra = manager->additionalScenes(); }, true);
    ASSERT_EQ(extra.size(), 1u);
    {
        // Starts empty and is filled by scene() when it finds the scene, so the pointer is used
        // while the lock is held. The inner block ends that hold before the next removal.
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->scene(a, guard), extra[0]);
        EXPECT_TRUE(guard.holds());
    }
    manager->removeScene(a);
    manager->post([&] { extra = manager->additionalScenes(); }, true);
    EXPECT_TRUE(extra.empty());
    inspect([&](SceneManager& scenes) { EXPECT_TRUE(scenes.sceneIds().empty()); });
    test::MessageCapture capture;
    {
        ThreadAwareLocker guard;
        EXPECT_EQ(manager->scene(a, guard), nullptr);
        // When no scene is found, the guard comes back empty and the caller is left holding
        // nothing.
        EXPECT_FALSE(guard.holds());
    }
    EXPECT_EQ(capture.count(QStringLiteral("No scene with given id : ") + QString::number(a.value())), 1);
}

TEST_P(GLManagerCommands, DisplayedSequenceChangeFollowsTheSequenceUnlessExportingOrClosing)
{
    const SceneID a = makeScene();
    std::atomic<quint32> sequenceScene{a.value()};
    std::atomic<bool> closing{false};
    // Stands in for the program's current sequence: the test changes sequenceScene and then
    // announces the change.
    GLManager::setDisplayedSequenceSceneSource([&] { return SceneID(sequenceScene.load()); });
    GLManager::setClosingCheck([&] { return closing.load(); });
    auto displayed = [&] {
        SceneID id;
        manager->post([&] { id = manager->displayedSceneId(); }, true);
        return id;
    };
    manager->onDisplayedSequenceChanged();
    EXPECT_EQ(displayed(), a);
    // 0 makes an empty scene identifier, so each announcement from here on would clear the display
    // unless something prevents it.
    sequenceScene = 0;
    closing = true;
    manager->onDisplayedSequenceChanged();
    // The closing check holds the change back, so a is still shown.
    EXPECT_EQ(displayed(), a);
    closing = false;
    manager->setFixedStepMode(true);
    // The mode is waited for, so the announcement after it is judged with the mode already in
    // force.
    manager->waitForPendingTasks();
    manager->onDisplayedSequenceChanged();
    EXPECT_EQ(displayed(), a);
    manager->setFixedStepMode(false);
    manager->waitForPendingTasks();
    manager->onDisplayedSequenceChanged();
    // With neither closing nor fixed steps in the way, the same announcement now clears the
    // display.
    EXPECT_TRUE(displayed().isNull());
    // Changing what is displayed does not count as a modification.
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerCommands, TransitionsRestartOnlyWhenAnotherSceneWasShown)
{
    const SceneID a = makeScene();
    const SceneID b = makeScene();
    Calls set{manager.get()}, duration{manager.get()};
    manager->setSceneTransition(b, QStringLiteral("transition.fs"), 500, GLShaderEffectId(), set.fn());
    manager->setDisplayedScene(a);
    // Going from a to b starts the transition that b carries, with a as its beginning and b as its
    // end.
    manager->setDisplayedScene(b);
    inspect([&](SceneManager& scenes) {
        GLTransition* t = scenes.scene(b)->transition();
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isRunning());
        EXPECT_EQ(t->beginSceneField(), scenes.scene(a));
        EXPECT_EQ(t->endSceneField(), scenes.scene(b));
        // Leaves a mark of 100 on the running transition, which a restart would put back to the
        // beginning.
        t->advance(100);
    });
    // Shown again after itself: the transition goes on where it was.
    manager->setDisplayedScene(b);
    inspect([&](SceneManager& scenes) { EXPECT_EQ(scenes.scene(b)->transition()->elapsed(), 100); });
    // A duration of 0 is accepted and stored as it is.
    manager->setSceneTransitionDuration(b, 0, duration.fn());
    inspect([&](SceneManager& scenes) { EXPECT_EQ(scenes.scene(b)->transition()->duration(), 0); });
    manager->clearSceneTransition(b);
    inspect([&](SceneManager& scenes) { EXPECT_EQ(scenes.scene(b)->transition(), nullptr); });
    EXPECT_EQ(set.count.load(), 1);
    EXPECT_EQ(set.thread.load(), render);
    EXPECT_FALSE(set.locked.load());
    EXPECT_EQ(duration.count.load(), 1);
    // The duration completes before its task lets the lock go.
    EXPECT_TRUE(duration.locked.load());
    // Setting the transition, its duration and clearing it make three; showing the scenes adds
    // none.
    EXPECT_EQ(modified.load(), 3);
}

TEST_P(GLManagerCommands, WarpGridObjectsKeepTheirClipShapeAndStayHiddenWhileFolded)
{
    const SceneID scene = makeScene();
    const RenderGroupID g = addGroup(scene);
    // The right corners crossed: a bow tie, which folds over itself.
    auto* folded = new BilinearPatch(Coordinates(0.0f, 1.0f), Coordinates(1.0f, 0.0f), Coordinates(0.0f, 0.0f),
                                     Coordinates(1.0f, 1.0f), 2, 2, 4);
    // The same square with its corners uncrossed, as the counterpart that can be displayed.
    auto* flat = new BilinearPatch(Coordinates(0.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(0.0f, 0.0f),
                                   Coordinates(1.0f, 0.0f), 2, 2, 4);
    // The rest relies on one patch being folded and the other not, so this is settled before
    // either is handed to the manager.
    ASSERT_FALSE(folded->isDisplayable());
    ASSERT_TRUE(flat->isDisplayable());
    const SceneObjectID foldedObject = addObject(scene, g, folded);
    const SceneObjectID flatObject = addObject(scene, g, flat);
    auto flags = [&](SceneObjectID id) { return clippingFlags(scene, g, id); };
    Calls done{manager.get()};
    manager->setSceneObjectHidden(scene, g, foldedObject, true);
    manager->setSceneObjectHidden(scene, g, foldedObject, false);
    // Asking to show a folded grid does not show it: the hidden flag stays set although the last
    // command cleared it.
    EXPECT_TRUE(flags(foldedObject)[3]);
    manager->setSceneObjectHidden(scene, g, flatObject, true);
    manager->setSceneObjectHidden(scene, g, flatObject, false);
    EXPECT_FALSE(flags(flatObject)[3]);

    manager->setSceneObjectClipped(scene, g, flatObject, true, done.fn());
    // Clipping the grid takes away the clip shape it had from the start.
    EXPECT_EQ(flags(flatObject), (std::vector<bool>{false, false, true, false}));
    manager->setSceneObjectClipped(scene, g, flatObject, false, done.fn());
    // Ending the clipping brings the clip shape back, where a triangle would be left with no flag
    // set.
    EXPECT_EQ(flags(flatObject), (std::vector<bool>{true, false, false, false}));
    manager->setSceneObjectMask(scene, g, flatObject, true, done.fn());
    manager->resetSceneObjectClipping(scene, g, flatObject, done.fn());
    // A reset returns the grid to its own starting state, with the mask gone and the clip shape
    // set, instead of to all flags clear.
    EXPECT_EQ(flags(flatObject), (std::vector<bool>{true, false, false, false}));
    // Two clipped commands, one mask and one reset.
    EXPECT_EQ(done.count.load(), 4);
}

// Runs each test of the suite twice, once per threading mode. GoogleTest gathers parameterised
// tests at start-up, so those defined below this line are included.
INSTANTIATE_TEST_SUITE_P(Threading, GLManagerCommands, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // These names become part of the test names, in which GoogleTest
                             // accepts only letters, digits and underscores.
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

TEST_P(GLManagerCommands, AReservedSceneIdentifierIsMadeUnderItAndNeverHandedOutTwice)
{
    // Reserving hands out a number without making a scene, so the two calls must already differ.
    const SceneID first = manager->reserveSceneId();
    const SceneID second = manager->reserveSceneId();
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(first, second);
    // A scene made without a request gets none of them.
    const SceneID plain = addScene();
    EXPECT_FALSE(plain.isNull());
    EXPECT_NE(plain, first);
    EXPECT_NE(plain, second);
    // Asked for under it, a reserved identifier is the scene's.
    test::Reply<SceneID> reply;
    // Being reserved is not the same as being in use: a request for the number is met and not
    // replaced by a new one.
    manager->addScene(reply.fn(), second);
    ASSERT_TRUE(reply.wait());
    EXPECT_EQ(reply.value, second);
    // An identifier asked for counts when it is asked for, before the render
    // thread makes its scene: none handed out after it is it or below it.
    const SceneID asked(second.value() + 50);
    test::Reply<SceneID> later;
    manager->addScene(later.fn(), asked);
    // Called before the reply is waited for, so the number must have been noted by addScene()
    // itself. Everything reserved from here on is above it.
    EXPECT_GT(manager->reserveSceneId().value(), asked.value());
    ASSERT_TRUE(later.wait());
    EXPECT_EQ(later.value, asked);
    // Two threads reserving at once never get the same one.
    std::vector<SceneID> mine(2000), theirs(2000);
    std::thread other([&] {
        for (SceneID& id : theirs)
            id = manager->reserveSceneId();
    });
    for (SceneID& id : mine)
        id = manager->reserveSceneId();
    other.join();
    std::set<SceneID> all(mine.begin(), mine.end());
    all.insert(theirs.begin(), theirs.end());
    // A set drops duplicates, so 2000 from each side leave 4000 only if no number was given out
    // twice.
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_FALSE(all.count(asked));
}

// A render-group identifier is held back in its scene, one there or one only
// reserved: groups made without a request never take it, a group asked for
// under it gets it, and a scene that is neither gives none.
TEST_P(GLManagerCommands, AReservedRenderGroupIdentifierIsMadeUnderItAndTakenByNoOtherGroup)
{
    using Ids = std::vector<RenderGroupID>;
    // Through the commands: the scene identifiers handed out below are past it.
    const SceneID scene = addScene();
    const RenderGroupID before = addGroup(scene);
    const RenderGroupID held = manager->reserveRenderGroupId(scene);
    EXPECT_FALSE(held.isNull());
    EXPECT_NE(held, before);
    // Every call holds back another identifier, also while the first is still unused.
    EXPECT_NE(manager->reserveRenderGroupId(scene), held);
    const RenderGroupID plain = addGroup(scene);
    EXPECT_NE(plain, held);
    // Asked for by name, the reserved identifier is given to the group, although the unrequested
    // group before it had to avoid it.
    EXPECT_EQ(addGroup(scene, held), held);

    // Handed out before the scene is made, they are held back in it from the
    // task that makes it, here with a group under the second.
    const SceneID reserved = manager->reserveSceneId();
    // The scene has been reserved but not made, which is enough for holding back group identifiers
    // in it.
    const RenderGroupID a = manager->reserveRenderGroupId(reserved);
    const RenderGroupID b = manager->reserveRenderGroupId(reserved);
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(a, b);
    test::Reply<std::pair<SceneID, Ids>> made;
    // Uses only b, so a stays reserved while the scene is made and afterwards.
    manager->addSceneWithRenderGroups([fn = made.fn()](SceneID id, Ids ids) { fn({id, std::move(ids)}); }, reserved,
                                      {b});
    ASSERT_TRUE(made.wait());
    EXPECT_EQ(made.value, (std::pair<SceneID, Ids>{reserved, {b}}));
    const RenderGroupID after = addGroup(reserved);
    EXPECT_NE(after, a);
    EXPECT_NE(after, b);
    EXPECT_EQ(addGroup(reserved, a), a);
    // Places follow the making of the groups, not the handing out of numbers: a was reserved first
    // but made last.
    EXPECT_EQ(groupOrder(reserved), (Ids{b, after, a}));

    test::MessageCapture capture;
    // An empty scene identifier gives an empty group identifier.
    EXPECT_TRUE(manager->reserveRenderGroupId(SceneID()).isNull());
    // 1000 past the newest reservation, so this number is neither a scene nor reserved for one.
    const SceneID unknown(manager->reserveSceneId().value() + 1000);
    EXPECT_TRUE(manager->reserveRenderGroupId(unknown).isNull());
    EXPECT_EQ(capture.count(QStringLiteral("No scene with given id : %1").arg(unknown.value())), 1);
}
