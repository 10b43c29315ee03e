// The GL manager's ressource commands with a real render thread (and the
// same tests single-threaded): what the caller-side checks refuse and answer
// at once, where callbacks run, which commands wait, how removals treat
// controller bindings and clients, the scene-texture clients and the LFO and
// envelope settings.

#include "src/core/glmanager.h"
#include "src/core/glrendertexture.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sinelfo.h"
#include "src/ressource/typedressource.h"

#include "support/testsupport.h"
#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace OV2;
using test::Reply;

namespace {

// A float source that says when it is deleted.
class Probe : public TypedRessource<0>
{
public:
    // The flag is borrowed, not owned, and has to outlive the probe. It is atomic because an owned
    // probe may be destroyed on the render thread while the test thread reads the flag. Null means
    // that nobody asks about the deletion.
    explicit Probe(std::atomic<bool>* deleted = nullptr) : m_deleted(deleted) {}
    ~Probe() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    // The source's own value is constant, so a 0.25 or 42 that reaches a client must have come
    // from setRessourceValue.
    AnyValue value() const override { return AnyValue(0.5f); }

private:
    std::atomic<bool>* m_deleted = nullptr;
};

// A texture source other than the scenes'.
class TextureSource : public TypedRessource<10>
{
public:
    // An unsigned value under its own ressource type. The client that attaches to it ignores what
    // it receives, so the number itself is not checked.
    AnyValue value() const override { return AnyValue(7u); }
};

// The bool parameter of the suite selects the threading mode, so each test body runs once with a
// render thread and once without. Tests must therefore wait explicitly where a command may still
// be queued.
class GLManagerRessources : public test::GLManagerTest
{
protected:
    // Reaches past the command interface to look at registrations directly. The tests read it from
    // their own thread, so a queued command has to be waited for before its effect is checked
    // here.
    RessourceManager& ressources() { return *manager->ressourceManager(); }
};

} // namespace

// The commands with a reply come first and are checked straight after the call, without waiting.
// Those without a reply follow, and their refusal shows in the message counts and the unchanged
// state at the end.
TEST_P(GLManagerRessources, RefusedArgumentsAnswerAtOnceAndPostNothing)
{
    // Baseline for the last checks: a refused command must leave the number of ressources as it
    // found it.
    const std::size_t before = ressources().size();
    QThread* caller = QThread::currentThread();
    test::MessageCapture capture;

    Reply<RessourceID> added;
    manager->addRessource(added.fn(), nullptr, true);
    EXPECT_EQ(added.calls.load(), 1);
    EXPECT_TRUE(added.value.isNull());
    EXPECT_EQ(added.thread.load(), caller);

    Reply<Ressource*> taken;
    // A non-null marker that is never dereferenced. Finding nullptr afterwards proves that the
    // callback delivered it, rather than the reply having kept its initial value.
    taken.value = reinterpret_cast<Ressource*>(1);
    manager->takeRessource(RessourceID(), taken.fn());
    EXPECT_EQ(taken.calls.load(), 1);
    EXPECT_EQ(taken.value, nullptr);
    EXPECT_EQ(taken.thread.load(), caller);

    std::atomic<int> done{0};
    // The counter is read on the next line with no wait, so the callback has to run inside the
    // call itself, even though the ID is refused.
    manager->unregisterAllClientsOfRessource(RessourceID(), [&] { ++done; });
    EXPECT_EQ(done.load(), 1);

    Reply<bool> unbound;
    // Starts as true so that the false checked below must come from the reply.
    unbound.value = true;
    // Only the render group is null here, and the query after it has only a null scene object. One
    // null ID among valid ones is enough for a refusal.
    manager->unbindAppearanceParameterFromRessource(RessourceID(3), SceneID(1), RenderGroupID(), SceneObjectID(1),
                                                   GLAppearanceID(1), "amount", unbound.fn());
    EXPECT_EQ(unbound.calls.load(), 1);
    EXPECT_FALSE(unbound.value);
    EXPECT_EQ(unbound.thread.load(), caller);
    EXPECT_FALSE(manager->isAppearanceParameterBoundToRessource(RessourceID(3), SceneID(1), RenderGroupID(1),
                                                                SceneObjectID(), GLAppearanceID(1), "amount"));

    RessourceClient client(RessourceClient::Float, [](const AnyValue&) {});
    manager->removeRessource(RessourceID());
    manager->removeRessourceIfNoClient(RessourceID());
    manager->registerClientForRessource(RessourceID(), &client);
    // This ID is not null but belongs to no ressource. It is reported with the same message as a
    // null one, which is why registering counts twice in the tally of 11.
    manager->registerClientForRessource(RessourceID(4242), &client);
    manager->unregisterClientForRessource(RessourceID(), &client);
    manager->unregisterClientForSceneTextureRessource(SceneID(), &client, [](LockPtrWrapper&) {
        ADD_FAILURE() << "the lock callback of a refused command ran";
        return true;
    });
    manager->registerRenderGroupClientForRessource(RessourceID(1), SceneID(1), RenderGroupID());
    // Gives a command that was posted by mistake the chance to run, so that its message, mark or
    // registration would show in the checks below.
    manager->waitForPendingTasks();

    EXPECT_EQ(capture.count(QStringLiteral("Res is nullptr")), 1);
    // takeRessource, unregisterAll, unbind, isBound, remove, removeIfNoClient,
    // register twice, unregister, scene texture, render group.
    EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 11);
    // A refused command does not count as a modification either.
    EXPECT_EQ(modified.load(), 0);
    EXPECT_EQ(ressources().size(), before);
    EXPECT_TRUE(client.ressources().empty());
}

TEST_P(GLManagerRessources, RegisteringForAnUnknownIdNeverBlocksTheCaller)
{
    if (manager->isSingleThreaded())
        GTEST_SKIP() << "without a render thread nothing can hold the caller";
    // The render thread is held: a command that posted and waited could not
    // return before the gate opens.
    std::promise<void> gate;
    // The task takes a copy of the shared future by value, so it holds its own reference to the
    // state it waits on.
    std::shared_future<void> opened = gate.get_future().share();
    // This post must return without waiting for its task. Otherwise the test thread would hang
    // here, since it opens the gate itself further down.
    manager->post([opened] { opened.wait(); }, false);
    RessourceClient client(RessourceClient::Float, [](const AnyValue&) {});
    // The command runs on a helper thread, so a call that blocks holds up that thread while the
    // test can still time out and report it.
    auto call = std::async(std::launch::async, [&] { manager->registerClientForRessource(RessourceID(777), &client); });
    // The result is taken while the gate is still closed. Ready within three seconds means the
    // command returned without any help from the render thread.
    const bool returned = call.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    // The gate opens before the wait on the helper and before the expectation. If the command did
    // block, this releases it; in the opposite order the test would hang instead of failing.
    gate.set_value();
    call.wait();
    EXPECT_TRUE(returned);
}

TEST_P(GLManagerRessources, AddedRessourcesLiveOnTheRenderSideUntilTakenOrRemoved)
{
    std::atomic<bool> deleted{false};
    Reply<RessourceID> added;
    manager->addRessource(added.fn(), new Probe(&deleted), true);
    ASSERT_TRUE(added.wait());
    // An accepted command answers on the render thread, in contrast to a refused one, which
    // answers on the caller's.
    EXPECT_EQ(added.thread.load(), render);
    const RessourceID owned = added.value;
    ASSERT_FALSE(owned.isNull());
    EXPECT_TRUE(manager->hasRessource(owned));
    {
        // The guard is passed to the lookup and covers the use of the returned pointer. The block
        // ends its life before the next commands, which need the render thread to make progress.
        ThreadAwareLocker guard;
        Ressource* found = manager->ressource(owned, guard);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id(), owned);
    }

    // An owned QObject ressource moves to the render thread.
    auto* input = new KeyboardFloatRessource();
    const RessourceID inputId = addRessource(input);
    EXPECT_EQ(input->thread(), render);

    // Not owned: taken with a report, and handed over all the same.
    Probe kept;
    // The probe lives on the stack, so it has to be added as not owned: a manager that owned it
    // would delete it.
    const RessourceID keptId = addRessource(&kept, false);
    test::MessageCapture capture;
    Reply<Ressource*> taken;
    manager->takeRessource(keptId, taken.fn());
    ASSERT_TRUE(taken.wait());
    EXPECT_EQ(taken.value, &kept);
    EXPECT_EQ(taken.thread.load(), render);
    EXPECT_EQ(capture.count(QStringLiteral("Ressource should be owned by RessourceManager")), 1);
    EXPECT_FALSE(manager->hasRessource(keptId));

    manager->removeRessource(owned);
    // Waiting: done when the call returns.
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(manager->hasRessource(owned));
    // The lookup of a removed ID returns nullptr, so callers have to check the result even for an
    // ID that was valid before.
    ThreadAwareLocker guard;
    EXPECT_EQ(manager->ressource(owned, guard), nullptr);

    // Tasks that arrive after their ressource was removed are harmless; the
    // callback still runs.
    Reply<Ressource*> late;
    late.value = reinterpret_cast<Ressource*>(1);
    manager->setRessourceValue(owned, AnyValue(1.0f));
    // The ID is stale but not null, so it passes the caller-side check and the lookup fails later,
    // in the task. That is why this reply comes from the render thread, unlike the one for a null
    // ID.
    manager->takeRessource(owned, late.fn());
    ASSERT_TRUE(late.wait());
    EXPECT_EQ(late.value, nullptr);
    EXPECT_EQ(late.thread.load(), render);
    manager->removeRessource(inputId);
}

TEST_P(GLManagerRessources, RemovalFromInsideATaskIsDoneWhenTheCallReturns)
{
    std::atomic<bool> deleted{false};
    const RessourceID id = addRessource(new Probe(&deleted));
    std::atomic<int> checked{0};
    std::atomic<bool> goneAtReturn{false};
    // The task uses the test's locals by reference and is posted without waiting, so the test has
    // to see the counter rise before it may return.
    manager->post([&] {
        // A removal normally waits for the render thread. Called from a task already running
        // there, it would wait for itself, so the work has to be done within the call.
        manager->removeRessource(id);
        // Stored before the counter is raised. The test thread reads this flag only after it has
        // seen the counter at 1, so it sees the final result.
        goneAtReturn = deleted.load() && !manager->ressourceManager()->contains(id);
        ++checked;
    }, false);
    ASSERT_TRUE(test::spinUntil([&] { return checked.load() == 1; }));
    EXPECT_TRUE(goneAtReturn.load());
}

TEST_P(GLManagerRessources, RemovalDropsTheControllerBindingUnlessAClientRemains)
{
    KeyboardManager& keys = KeyboardManager::instance();
    // Two different keys, so that each removal command has a binding of its own to check. The
    // keyboard manager is a shared instance, and both bindings are gone again when the test
    // succeeds.
    constexpr int kept = 91001, dropped = 91002;
    // Not owned, so they outlive their removal: an input that is deleted
    // leaves its manager on its own, which would hide a binding left behind.
    auto firstInput = std::make_unique<KeyboardFloatRessource>();
    auto secondInput = std::make_unique<KeyboardFloatRessource>();
    // Plain pointers for comparing with what the keyboard manager returns; the unique pointers
    // above keep the ownership.
    KeyboardFloatRessource* first = firstInput.get();
    KeyboardFloatRessource* second = secondInput.get();
    const RessourceID firstId = addRessource(first, false);
    const RessourceID secondId = addRessource(second, false);
    ASSERT_TRUE(keys.addActionInput(kept, first));
    ASSERT_TRUE(keys.addActionInput(dropped, second));

    RessourceClient client(RessourceClient::Float, [](const AnyValue&) {});
    manager->registerClientForRessource(firstId, &client);
    EXPECT_TRUE(ressources().hasClient(firstId, &client));

    // A ressource that still has a client stays, with its binding.
    manager->removeRessourceIfNoClient(firstId);
    // The conditional removal may still be queued when its call returns. Without this wait the
    // ressource would be found present simply because nothing had run yet.
    manager->waitForPendingTasks();
    EXPECT_TRUE(manager->hasRessource(firstId));
    EXPECT_EQ(keys.actionInput(kept), first);

    manager->unregisterClientForRessource(firstId, &client);
    EXPECT_TRUE(client.ressources().empty());
    // The same command as before, now with no client left: this time the ressource goes and takes
    // its key binding with it.
    manager->removeRessourceIfNoClient(firstId);
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasRessource(firstId));
    EXPECT_EQ(keys.actionInput(kept), nullptr);

    // The unconditional removal is complete when the call returns, so the checks follow without a
    // wait.
    manager->removeRessource(secondId);
    EXPECT_FALSE(manager->hasRessource(secondId));
    EXPECT_EQ(keys.actionInput(dropped), nullptr);
}

TEST_P(GLManagerRessources, ClientsRegisterReceiveAndLeave)
{
    // Not an LFO: nothing samples it between the pushes of the test.
    const RessourceID id = addRessource(new Probe());
    // Filled by the client's callback, which may run on the render thread. There is no lock, so
    // the test reads it only after waiting for the pending tasks.
    std::vector<float> received;
    RessourceClient client(RessourceClient::Float, [&](const AnyValue& v) { received.push_back(anyCast<float>(v)); });
    RessourceClient other(RessourceClient::Float, [](const AnyValue&) {});

    manager->registerClientForRessource(id, &client);
    manager->registerClientForRessource(id, &client);
    manager->registerClientForRessource(id, &other);
    // Registering the same client twice keeps one entry: three calls give 2 clients, yet the
    // modification counter rises by 3, once for each call.
    EXPECT_EQ(ressources().clientCount(id), 2u);
    EXPECT_EQ(modified.load(), 3);

    manager->setRessourceValue(id, AnyValue(0.25f));
    manager->waitForPendingTasks();
    ASSERT_FALSE(received.empty());
    // Only the latest value is compared; the test leaves open how many values arrived before it.
    EXPECT_FLOAT_EQ(received.back(), 0.25f);

    std::atomic<int> done{0};
    std::atomic<QThread*> doneOn{nullptr};
    manager->unregisterAllClientsOfRessource(id, [&] {
        // The thread is stored before the counter is raised, so once the test sees 1 the thread is
        // known too.
        doneOn = QThread::currentThread();
        ++done;
    });
    ASSERT_TRUE(test::spinUntil([&] { return done.load() == 1; }));
    EXPECT_EQ(doneOn.load(), render);
    EXPECT_EQ(ressources().clientCount(id), 0u);
    EXPECT_TRUE(client.ressources().empty());
    EXPECT_TRUE(other.ressources().empty());
    // Detaching two clients with one command adds a single modification, from 3 to 4.
    EXPECT_EQ(modified.load(), 4);

    // A second source, so that the detach below has to find the client in more than one place.
    auto* second = new Probe();
    const RessourceID secondId = addRessource(second);
    manager->registerClientForRessource(id, &client);
    manager->registerClientForRessource(secondId, &client);
    manager->unregisterClientFromAllRessources(&client);
    manager->waitForPendingTasks();
    EXPECT_TRUE(client.ressources().empty());
    EXPECT_FALSE(ressources().hasClient(id, &client));
    EXPECT_FALSE(ressources().hasClient(secondId, &client));
}

TEST_P(GLManagerRessources, RenderGroupClientFollowsTheRessource)
{
    const SceneID scene = addScene();
    Reply<RenderGroupID> group;
    manager->addRenderGroup(group.fn(), scene);
    ASSERT_TRUE(group.wait());
    const RessourceID id = addRessource(new Probe());
    // Taken after the setup, which may have counted modifications of its own, so that the next
    // check measures the registration alone.
    const int marks = modified.load();
    manager->registerRenderGroupClientForRessource(id, scene, group.value);
    EXPECT_EQ(modified.load(), marks + 1);
    // The registration ties the group's opacity to the ressource. The 42 arrives unchanged, so no
    // clamping to the range 0 to 1 takes place on the way.
    manager->setRessourceValue(id, AnyValue(42.0f));
    float opacity = 0.0f;
    // This runs behind the value command queued just before, so the opacity read here already
    // reflects it.
    onRender([&] {
        // The lock is held for as long as the scene and group pointers are in use.
        ThreadAwareLocker guard = manager->sceneManager()->lock();
        opacity = manager->sceneManager()->scene(scene)->renderGroup(group.value)->opacity();
    });
    EXPECT_FLOAT_EQ(opacity, 42.0f);
}

TEST_P(GLManagerRessources, SceneTextureClientsFollowTheLastRegisteredTextureAndTheLockCallback)
{
    const SceneID first = addScene();
    RessourceID firstTexture;
    // The ID is read once after each added scene because adding the second one registers the
    // render texture anew. The ID read here is outdated from then on, and commands for either
    // scene use the later one.
    onRender([&] { firstTexture = manager->sceneManager()->renderTexture1()->id(); });
    const SceneID second = addScene();
    RessourceID shared;
    onRender([&] { shared = manager->sceneManager()->renderTexture1()->id(); });
    ASSERT_FALSE(firstTexture.isNull());
    ASSERT_FALSE(shared.isNull());
    EXPECT_NE(shared, firstTexture);

    TextureSource elsewhere;
    const RessourceID elsewhereId = addRessource(&elsewhere, false);
    RessourceClient client(RessourceClient::Sampler2D, [](const AnyValue&) {});
    // The client starts out attached to another source, so the checks can tell a client that moved
    // from one that was left alone.
    manager->registerClientForRessource(elsewhereId, &client);

    {
        test::MessageCapture capture;
        manager->registerClientForSceneTextureRessource(SceneID(), &client, [](LockPtrWrapper&) {
            ADD_FAILURE() << "the lock callback ran for scene 0";
            return true;
        });
        manager->waitForPendingTasks();
        EXPECT_EQ(capture.count(QStringLiteral("registerClientForSceneTextureRessource : sid is null !")), 1);
    }

    // Cancelled: the client stays where it was.
    std::atomic<int> asked{0};
    // Returning false from the lock callback cancels the command. The counter shows that the
    // callback was asked exactly once, so the unchanged registration is due to its answer and not
    // to a command that never ran.
    manager->registerClientForSceneTextureRessource(first, &client, [&](LockPtrWrapper&) {
        ++asked;
        return false;
    });
    manager->waitForPendingTasks();
    EXPECT_EQ(asked.load(), 1);
    EXPECT_TRUE(ressources().hasClient(elsewhereId, &client));
    EXPECT_FALSE(ressources().hasClient(shared, &client));

    // The lock moved into the wrapper is held while the client moves over,
    // and released with the task.
    ThreadAwareMutex callerObject{LockRank::GroupContent};
    std::atomic<bool> heldWhileRegistering{false};
    manager->registerClientForSceneTextureRessource(first, &client, [&](LockPtrWrapper& wrapper) {
        // Moving the lock into the wrapper lets it outlive the callback. A lock kept in a local
        // variable would be released on return, before the client is moved.
        wrapper = ThreadAwareLocker(callerObject);
        heldWhileRegistering = callerObject.isHeldByCurrentThread();
        return true;
    });
    manager->waitForPendingTasks();
    EXPECT_TRUE(heldWhileRegistering.load());
    // Starts as true, so the false expected below must have been written by the task. The question
    // is asked on the render thread because the mutex answers for the thread that calls it.
    std::atomic<bool> heldAfterwards{true};
    onRender([&] { heldAfterwards = callerObject.isHeldByCurrentThread(); });
    EXPECT_FALSE(heldAfterwards.load());
    EXPECT_TRUE(ressources().hasClient(shared, &client));
    // Registering for the scene texture also took the client off its former source: it was moved,
    // not added a second time.
    EXPECT_FALSE(ressources().hasClient(elsewhereId, &client));
    // The one texture is known under one identifier only.
    EXPECT_FALSE(manager->hasRessource(firstTexture));

    // Either scene names the same texture ressource.
    manager->unregisterClientForSceneTextureRessource(second, &client, [](LockPtrWrapper&) { return true; });
    // The client was registered through the first scene and is removed through the second, which
    // works because both lead to the same ressource ID.
    manager->waitForPendingTasks();
    EXPECT_FALSE(ressources().hasClient(shared, &client));
    manager->registerClientForSceneTextureRessource(second, &client, [](LockPtrWrapper&) { return true; });
    manager->waitForPendingTasks();
    EXPECT_TRUE(ressources().hasClient(shared, &client));
    manager->unregisterClientFromAllRessources(&client);
    manager->removeRessource(elsewhereId);
    // Both are posted: the client and the source live on this stack, so the
    // render thread must be done with them before they go.
    manager->waitForPendingTasks();
}

// A client may go while commands that name it wait on the render thread
// (the canvas closes with its scene-texture registration still queued):
// they find it gone, and no ressource keeps its address.
TEST_P(GLManagerRessources, AClientGoneBeforeItsQueuedCommandsRunIsLeftAlone)
{
    if (manager->isSingleThreaded())
        GTEST_SKIP() << "without a render thread every command runs before the call returns";
    const SceneID scene = addScene();
    RessourceID texture;
    onRender([&] { texture = manager->sceneManager()->renderTexture1()->id(); });
    ASSERT_FALSE(texture.isNull());
    Probe source;
    const RessourceID sourceId = addRessource(&source, false);
    auto listener = std::make_unique<RessourceClient>(RessourceClient::Float, [](const AnyValue&) {});
    // Done while the render thread is still free, so the registration is in place before the gate
    // closes.
    manager->registerClientForRessource(sourceId, listener.get());
    ASSERT_EQ(ressources().clientCount(sourceId), 1u);

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // From here until the gate opens, commands pile up behind this task. The client is destroyed
    // in that interval.
    manager->post([opened] { opened.wait(); }, false);
    // The client's storage outlives the client, so that a command which
    // still used the destroyed client would attach it where this test sees.
    alignas(RessourceClient) unsigned char storage[sizeof(RessourceClient)];
    // Built in place in the storage above, so its destructor is called by hand and there must be
    // no delete. The storage remains valid memory until the test ends.
    auto* client = new (storage) RessourceClient(RessourceClient::Sampler2D, [](const AnyValue&) {});
    // Register, unregister, register: both kinds of command meet the destroyed client, and the
    // last one would leave it attached if it ran as usual. The lock callbacks agree, so the
    // client's absence is what has to stop them.
    manager->registerClientForSceneTextureRessource(scene, client, [](LockPtrWrapper&) { return true; });
    manager->unregisterClientForSceneTextureRessource(scene, client, [](LockPtrWrapper&) { return true; });
    manager->registerClientForSceneTextureRessource(scene, client, [](LockPtrWrapper&) { return true; });
    client->~RessourceClient();
    // The listener leaves its source itself as it goes, before its detach runs.
    manager->unregisterClientFromAllRessources(listener.get());
    // Destroys the listener while the detach command that names it is still queued.
    listener.reset();
    // Checked with the gate still closed, so the drop from 1 to 0 comes from the client's
    // destructor and not from the queued detach.
    EXPECT_EQ(ressources().clientCount(sourceId), 0u);
    gate.set_value();
    // Lets the queued commands run against the clients that are gone. The texture's client count
    // is meaningful only after that.
    manager->waitForPendingTasks();
    EXPECT_EQ(ressources().clientCount(texture), 0u);
    // The source lives on the stack and has to leave the manager before the test returns.
    manager->removeRessource(sourceId);
}

TEST_P(GLManagerRessources, LfoAndEnvelopeSettingsReachOnlyTheirKind)
{
    // The manager owns these objects. The plain pointers stay usable for reading because the test
    // does not remove the ressources, and the reads are done on the render thread.
    auto* lfo = new SineLFO(1.0f, 0.0f, 1.0f);
    auto* envelope = new CyclicEnveloppe(1.0f, 0.0f, 1.0f);
    const RessourceID lfoId = addRessource(lfo);
    const RessourceID envelopeId = addRessource(envelope);
    // A float source that is not an LFO: the wrong target for each setting in the table.
    auto* input = new KeyboardFloatRessource();
    const RessourceID inputId = addRessource(input);

    struct Setting
    {
        const char* name;
        std::function<void(RessourceID, float)> set;
        // Takes the common base, so that one signature fits both groups. The envelope getters cast
        // down without a check, which is valid because the loop passes them the envelope only.
        std::function<float(const LFO&)> get;
        // True for settings that a plain sine LFO has to refuse as well, not just the keyboard
        // input.
        bool envelopeOnly;
    };
    GLManager& m = *manager;
    const std::vector<Setting> settings = {
        {"frequency", [&](RessourceID id, float v) { m.setLFOFrequency(id, v); },
         [](const LFO& l) { return l.frequency(); }, false},
        {"phase offset", [&](RessourceID id, float v) { m.setLFOPhaseOffset(id, v); },
         [](const LFO& l) { return l.phaseOffset(); }, false},
        {"inter-set phase", [&](RessourceID id, float v) { m.setLFOInterSetPhaseFactor(id, v); },
         [](const LFO& l) { return l.interSetPhaseStep(); }, false},
        {"attack", [&](RessourceID id, float v) { m.setCyclicEnveloppeAttack(id, v); },
         [](const LFO& l) { return static_cast<const CyclicEnveloppe&>(l).attack(); }, true},
        {"decay", [&](RessourceID id, float v) { m.setCyclicEnveloppeDecay(id, v); },
         [](const LFO& l) { return static_cast<const CyclicEnveloppe&>(l).decay(); }, true},
        {"sustain", [&](RessourceID id, float v) { m.setCyclicEnveloppeSustain(id, v); },
         [](const LFO& l) { return static_cast<const CyclicEnveloppe&>(l).sustain(); }, true},
        {"release", [&](RessourceID id, float v) { m.setCyclicEnveloppeRelease(id, v); },
         [](const LFO& l) { return static_cast<const CyclicEnveloppe&>(l).release(); }, true},
        {"sustain level", [&](RessourceID id, float v) { m.setCyclicEnveloppeSustainLevel(id, v); },
         [](const LFO& l) { return static_cast<const CyclicEnveloppe&>(l).sustainLevel(); }, true},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        const int marks = modified.load();
        // Created anew in each round, so the message count below belongs to one setting.
        test::MessageCapture capture;
        // The envelope gets 0.375 and the wrong targets get 0.5. Both are exact in binary floating
        // point, and the difference would reveal a value that landed on the wrong object.
        s.set(envelopeId, 0.375f);
        s.set(inputId, 0.5f);
        // The sine LFO is tried only where it must refuse; the shared settings would be accepted
        // by it and add no error.
        if (s.envelopeOnly)
            s.set(lfoId, 0.5f);
        manager->waitForPendingTasks();
        float onEnvelope = 0.0f;
        onRender([&] { onEnvelope = s.get(*envelope); });
        EXPECT_FLOAT_EQ(onEnvelope, 0.375f);
        // An envelope setting fails on the keyboard input and on the sine LFO, which gives 2
        // errors. A shared setting fails on the input alone, which gives 1.
        EXPECT_EQ(capture.count(QStringLiteral("Dynamic cast error")), s.envelopeOnly ? 2 : 1);
        // Modifications are counted per call, even when the target turns out to be of the wrong
        // kind: 3 calls for an envelope setting, 2 for a shared one.
        EXPECT_EQ(modified.load(), marks + (s.envelopeOnly ? 3 : 2));
    }

    // The range never inverts: a lower end above the upper one gives an
    // empty range at the upper end, and the other way round.
    manager->setLFOMax(lfoId, 2.0f);
    // The upper end is 2, so asking for a lower end of 5 gives 2 to 2 rather than 5 to 2. The end
    // being set gives way and the other one stays.
    manager->setLFOMin(lfoId, 5.0f);
    float low = 0.0f, high = 0.0f;
    onRender([&] {
        low = lfo->minimum();
        high = lfo->maximum();
    });
    EXPECT_FLOAT_EQ(low, 2.0f);
    EXPECT_FLOAT_EQ(high, 2.0f);
    // The range goes from 2 to 2 to 1 to 2. The upper end of 0.5 requested next lies below 1 and
    // is raised to it, which leaves 1 to 1.
    manager->setLFOMin(lfoId, 1.0f);
    manager->setLFOMax(lfoId, 0.5f);
    onRender([&] {
        low = lfo->minimum();
        high = lfo->maximum();
    });
    EXPECT_FLOAT_EQ(low, 1.0f);
    EXPECT_FLOAT_EQ(high, 1.0f);

    test::MessageCapture capture;
    // The keyboard input has a minimum of its own, but the LFO command must not reach it: the call
    // is reported as a wrong kind and the value stays at 0.
    manager->setLFOMin(inputId, 0.25f);
    manager->waitForPendingTasks();
    EXPECT_EQ(capture.count(QStringLiteral("Dynamic cast error")), 1);
    // Starts at a value other than the expected 0, so the check depends on the read having taken
    // place.
    float inputLow = -1.0f;
    onRender([&] { inputLow = input->minimum(); });
    EXPECT_FLOAT_EQ(inputLow, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Threads, GLManagerRessources, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Turns the parameter into a readable suffix for the test name: false
                             // runs with a render thread, true without one.
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });
