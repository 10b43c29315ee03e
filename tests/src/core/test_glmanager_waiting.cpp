// Commands whose caller blocks, and completions on failure: a waiting command
// posted behind a long batch of ordinary tasks returns long before the batch
// has run; every completion runs exactly once also when its command is
// refused; commands given null pointers, zero or unknown identifiers are
// refused or skipped without ending the program; previews reach their
// callback as pixmaps made on the GUI thread; work the render thread posts
// for later runs after the task that posts it.

#include "src/core/glmanager.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/geoobject.h"
#include "src/media/media.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/typedressource.h"

#include "support/testsupport.h"
#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test_glmanager_waiting {

using namespace OV2;
using test::Calls;

namespace {

// A ressource whose value is fixed at 0.25. The tests here need its identifier and its list of
// clients, not its value, so a constant is enough.
class FloatSource : public TypedRessource<RessourceClient::Float>
{
public:
    AnyValue value() const override { return AnyValue(0.25f); }
};

class GLManagerWaiting : public test::GLManagerTest
{
protected:
    RessourceID addSource() { return addRessource(new FloatSource); }
    SceneObjectID addObject(SceneID scene, RenderGroupID group)
    {
        // The qualification is needed: this two-argument addObject hides the inherited one of the
        // same name, so an unqualified call with three arguments would not compile.
        return GLManagerTest::addObject(scene, group, new test::Triangle);
    }
    bool connected(RessourceID id, const RessourceClient* client)
    {
        bool result = false;
        manager->post([&] { result = manager->ressourceManager()->hasClient(id, client); }, true);
        return result;
    }
};

// ---- Waiting commands never queue behind a full batch.

struct WaitingCase
{
    const char* name;
    // Runs the waiting command; checks right after it returned that its work
    // is done.
    std::function<void(GLManager&, RessourceID, RessourceClient&)> run;
    // Called on the test's thread as soon as run has returned and before the batch is drained, so
    // it sees what the command had finished by then, not what a later task completes.
    std::function<bool(RessourceManager&, RessourceID, RessourceClient&)> done;
};

// Single-threaded, every command runs at once on the caller: only the render
// thread has a queue to jump.
class GLManagerWaitingBatch : public GLManagerWaiting
{
};

// Each round queues the batch without waiting, issues one waiting command behind it and then
// compares two facts: the command's effect is visible, yet only a small part of the batch has been
// counted. A command that took its place at the end of the queue would return with ran near 5000
// and fail the second check.
TEST_P(GLManagerWaitingBatch, WaitingCommandsRunAheadOfALongBatch)
{
    const std::vector<WaitingCase> cases = {
        {"registerClientForRessource",
         [](GLManager& m, RessourceID id, RessourceClient& c) { m.registerClientForRessource(id, &c); },
         [](RessourceManager& r, RessourceID id, RessourceClient& c) { return r.hasClient(id, &c); }},
        {"unregisterClientForRessource",
         [](GLManager& m, RessourceID id, RessourceClient& c) {
             // Registered first so that the removal has something to undo. The matching check also
             // asks that the ressource still exists, since a missing ressource has no client
             // either and would pass for the wrong reason.
             m.registerClientForRessource(id, &c);
             m.unregisterClientForRessource(id, &c);
         },
         [](RessourceManager& r, RessourceID id, RessourceClient& c) { return r.contains(id) && !r.hasClient(id, &c); }},
        {"removeRessource", [](GLManager& m, RessourceID id, RessourceClient&) { m.removeRessource(id); },
         [](RessourceManager& r, RessourceID id, RessourceClient&) { return !r.contains(id); }},
    };
    // With 20 microseconds per task, 5000 tasks keep the render thread busy for at least 100 ms.
    // Lowering either number narrows the margin that the comparison with Batch / 5 relies on.
    constexpr int Batch = 5000;
    for (const WaitingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ressource and client for each case, because the last case removes its ressource
        // and the others change its clients.
        const RessourceID id = addSource();
        RessourceClient client(RessourceClient::Float, [](const AnyValue&) {});
        // The queued tasks hold a reference to this counter, so it has to outlive them. The
        // waitForPendingTasks call further down keeps the round from ending while tasks still
        // refer to it.
        std::atomic<int> ran{0};
        for (int i = 0; i < Batch; ++i)
            manager->post([&ran] {
                // Slow enough that the whole batch takes far longer than
                // one task: about 100 ms in all.
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
                // Spins instead of sleeping: a sleep this short is commonly stretched by the
                // scheduler, which would make the length of the batch unpredictable.
                while (std::chrono::steady_clock::now() < until) {
                }
                ++ran;
            }, false);
        c.run(*manager, id, client);
        // Read before anything else, as the batch goes on running and the count grows while the
        // checks below are made.
        const int ranAtReturn = ran.load();
        // The command's work is done when it returns, although most of the
        // batch queued before it has not run yet.
        bool workDone = false;
        {
            RessourceManager* ressources = manager->ressourceManager();
            workDone = c.done(*ressources, id, client);
        }
        EXPECT_TRUE(workDone);
        // The limit is 5000 / 5 = 1000 tasks, or about 20 ms of spinning. It leaves room for tasks
        // that run while the batch is still being posted and before the command gets its turn.
        EXPECT_LT(ranAtReturn, Batch / 5);
        manager->waitForPendingTasks();
        EXPECT_EQ(ran.load(), Batch);
        // The removeRessource case has already taken its ressource away; the other cases clean up
        // here.
        if (manager->hasRessource(id))
            manager->removeRessource(id);
    }
}

// ---- Completions that run on failure.

TEST_P(GLManagerWaiting, RefusedAppearanceCommandsStillCompleteOnceOnTheCaller)
{
    const SceneID scene = addScene();
    const RenderGroupID group = addGroup(scene);
    const SceneObjectID object = addObject(scene, group);
    const RessourceID source = addSource();
    // Compared again at the end: a refused command must leave the count of modifications as it
    // was.
    const int marksBefore = modified.load();

    struct Address
    {
        SceneID scene;
        RenderGroupID group;
        SceneObjectID object;
        GLAppearanceID appearance;
        const char* message;
    };
    // The test adds no appearance to the object, so this identifier is unknown there.
    const GLAppearanceID absent(7);
    // Each row breaks the path at one step further down: null scene, unknown scene, group, object,
    // and at last only the appearance. The appearance is absent in every row, so the expected
    // message also shows that the first broken step is the one reported. Adding 50 to a valid
    // identifier gives one that is not null but was not handed out here.
    const std::vector<Address> addresses = {
        {SceneID(), group, object, absent, "Invalid ID"},
        {SceneID(scene.value() + 50), group, object, absent, "Invalid sceneID"},
        {scene, RenderGroupID(group.value() + 50), object, absent, "Invalid renderGroupID"},
        {scene, group, SceneObjectID(object.value() + 50), absent, "Invalid soid"},
        {scene, group, object, absent, "Invalid aid"},
    };
    QThread* caller = QThread::currentThread();
    for (const Address& a : addresses) {
        SCOPED_TRACE(a.message);
        // Made anew for each row, so that the count below covers this row's messages alone.
        test::MessageCapture capture;
        Calls removed, bound;
        manager->removeAppearance(removed.fn(), a.scene, a.group, a.object, a.appearance);
        manager->bindAppearanceParameterToRessource(source, a.scene, a.group, a.object, a.appearance, "color",
                                                    bound.fn(), true);
        // This command takes no completion; its refusal shows only in the message count below.
        manager->setAppearanceParameter(a.scene, a.group, a.object, a.appearance, "color", AnyValue(1.0f));
        // At once, on the calling thread, once each.
        EXPECT_EQ(removed.count.load(), 1);
        EXPECT_EQ(removed.thread.load(), caller);
        EXPECT_EQ(bound.count.load(), 1);
        EXPECT_EQ(bound.thread.load(), caller);
        // One message from each of the three commands: remove, bind and set.
        EXPECT_EQ(capture.count(QString::fromLatin1(a.message)), 3);
        manager->waitForPendingTasks();
        // Counted a second time after the queue has drained, to catch a completion that was run at
        // once and also posted.
        EXPECT_EQ(removed.count.load(), 1);
        EXPECT_EQ(bound.count.load(), 1);
    }
    EXPECT_EQ(modified.load(), marksBefore);
}

TEST_P(GLManagerWaiting, SecondInitializationAnswersFalseAtOnce)
{
    std::atomic<int> first{0}, second{0};
    // Both results start at the opposite of the expected answer, so a callback that never stored
    // its argument cannot pass.
    std::atomic<bool> firstResult{false}, secondResult{true};
    std::atomic<QThread*> firstThread{nullptr};
    // The returned true says that the request was accepted. The outcome arrives later through the
    // callback, which is why the test spins on first below.
    ASSERT_TRUE(manager->initializeGL(std::function<void(bool)>([&](bool ok) {
        firstResult = ok;
        firstThread = QThread::currentThread();
        ++first;
    })));
    EXPECT_FALSE(manager->initializeGL(std::function<void(bool)>([&](bool ok) {
        secondResult = ok;
        ++second;
    })));
    // Checked without waiting: the refusal has to run its callback before initializeGL returns.
    EXPECT_EQ(second.load(), 1);
    EXPECT_FALSE(secondResult.load());
    ASSERT_TRUE(test::spinUntil([&] { return first.load() == 1; }));
    EXPECT_TRUE(firstResult.load());
    EXPECT_EQ(firstThread.load(), manager->renderThread());
    // After the initialisation, too.
    EXPECT_FALSE(manager->initializeGL(std::function<void(bool)>([&](bool ok) {
        secondResult = ok;
        ++second;
    })));
    // Draining first gives a repeated callback time to show. The expected counts are one for the
    // accepted request and two for the two refused ones.
    manager->waitForPendingTasks();
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 2);
    manager->stop();
}

// ---- Nothing a command receives ends the program.

TEST_P(GLManagerWaiting, NullAndUnknownArgumentsAreRefusedOrSkippedWithOneCompletion)
{
    const SceneID scene = addScene();
    const RenderGroupID group = addGroup(scene);
    const SceneObjectID object = addObject(scene, group);
    const RessourceID unknown(4242);
    const MediaID noMedia(777);
    test::MessageCapture capture;

    // Every callback below must run exactly once.
    std::vector<std::unique_ptr<Calls>> calls;
    // Runs parallel to calls: entry i names the command behind counter i, and is printed when that
    // counter is wrong.
    std::vector<const char*> names;
    // The callbacks keep plain pointers to these counters, so each one lives in its own heap
    // allocation: growing the vector moves the unique_ptrs but not the Calls they own. Every call
    // adds a counter that must reach exactly one.
    auto once = [&](const char* what) -> Calls& {
        names.push_back(what);
        calls.push_back(std::make_unique<Calls>());
        return *calls.back();
    };

    // The init-capture calls once() when the lambda is created, not when it runs. The counter is
    // therefore listed even if the callback is dropped, and the wait below then fails instead of
    // overlooking it.
    manager->addRessource([c = &once("addRessource null")](RessourceID id) { EXPECT_TRUE(id.isNull()); c->hit(); },
                          nullptr, true);
    // The null identifier and an unknown one are tried separately, since they may be refused at
    // different points; both must answer with a null pointer.
    manager->takeRessource(RessourceID(), [c = &once("takeRessource 0")](Ressource* r) { EXPECT_EQ(r, nullptr); c->hit(); });
    manager->takeRessource(unknown, [c = &once("takeRessource unknown")](Ressource* r) { EXPECT_EQ(r, nullptr); c->hit(); });
    manager->addAppearance([c = &once("addAppearance null")](GLAppearanceID id) { EXPECT_TRUE(id.isNull()); c->hit(); },
                           scene, group, object, nullptr);
    manager->unregisterAllClientsOfRessource(RessourceID(), once("unregisterAllClients 0").fn());
    manager->unregisterAllClientsOfRessource(unknown, once("unregisterAllClients unknown").fn());
    manager->unbindAppearanceParameterFromRessource(
        unknown, scene, group, object, GLAppearanceID(3), "x",
        [c = &once("unbind absent look")](bool detached) { EXPECT_FALSE(detached); c->hit(); });
    manager->reserveMediaId(MediaID(), [c = &once("reserve 0")](bool ok) { EXPECT_FALSE(ok); c->hit(); });
    manager->setMediaLoopMode(noMedia, MediaLoopMode::StopAtEnd,
                              [c = &once("loop mode absent")](bool changed, MediaLoopMode) {
                                  EXPECT_FALSE(changed);
                                  c->hit();
                              });
    manager->restartMedia(noMedia, once("restart absent").fn());
    manager->seekVideo(noMedia, 0.5f, once("seek absent").fn());
    manager->setStreamDevice(noMedia, QStringLiteral("none"), once("stream absent").fn());
    manager->setShaderEffectActivated(GLShaderEffectId(99), false, once("activate absent effect").fn());
    manager->reloadShaderEffect(GLShaderEffectId(99), QString(), QString(), once("reload absent effect").fn());
    manager->switchToMidiDevice("no such device", [c = &once("midi device")](bool ok) { EXPECT_FALSE(ok); c->hit(); });

    // No completion: these must only not crash.
    manager->registerClientForRessource(unknown, nullptr);
    manager->unregisterClientForRessource(unknown, nullptr);
    manager->unregisterClientFromAllRessources(nullptr);
    manager->registerClientForSceneTextureRessource(scene, nullptr, {});
    manager->removeRessource(unknown);
    manager->removeRessourceIfNoClient(unknown);
    manager->setRessourceValue(unknown, AnyValue(1.0f));
    manager->setLFOMin(unknown, 0.5f);
    manager->setKeyboardBinding(unknown, binding::Key());
    manager->startOSCLearning(unknown);
    manager->removeMedia(noMedia);
    manager->removeMediaFromPlaylist(noMedia, MediaID(778));
    manager->playNextPlaylistMember(noMedia);
    manager->setText(noMedia, QStringLiteral("text"));
    manager->moveAppearanceShaderEffect(scene, group, object, GLAppearanceID(3), 0, 1);
    manager->removeAppearanceShaderEffect(scene, group, object, GLAppearanceID(3), GLShaderEffectId(1));
    manager->resetAppearanceContinuity(scene, group, object, GLAppearanceID(3));
    manager->moveSceneShaderEffect(SceneID(scene.value() + 9), 0, 1);
    manager->registerRenderGroupClientForRessource(unknown, scene, group);
    EXPECT_FALSE(manager->isAppearanceParameterBoundToRessource(unknown, scene, group, object, GLAppearanceID(3), "x"));
    ThreadAwareLocker guard;
    EXPECT_EQ(manager->ressource(unknown, guard), nullptr);
    EXPECT_FALSE(manager->hasMedia(noMedia));

    manager->waitForPendingTasks();
    ASSERT_TRUE(test::spinUntil([&] {
        for (const auto& c : calls)
            if (c->count.load() == 0)
                return false;
        return true;
    }));
    // The wait above stops once each counter is at least one. Draining again lets a second
    // completion arrive before the exact comparison.
    manager->waitForPendingTasks();
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i]->count.load(), 1) << names[i];
    // One message for each kind of null pointer passed above: ressource, appearance and client.
    EXPECT_TRUE(capture.contains(QStringLiteral("Res is nullptr")));
    EXPECT_TRUE(capture.contains(QStringLiteral("Null appearance")));
    EXPECT_TRUE(capture.contains(QStringLiteral("Null ressource client")));
}

// ---- Previews: images on the render side, pixmaps on the GUI thread.

TEST_P(GLManagerWaiting, PreviewsArePixmapsMadeOnTheGuiThread)
{
    QThread* gui = QCoreApplication::instance()->thread();
    // Only count and thread are atomic. The callback fills the plain members first and increments
    // count last, and the test reads them after it has seen the count, so the increment is what
    // makes them visible. Moving it up in the callback would create a data race.
    struct Preview
    {
        std::atomic<int> count{0};
        std::atomic<QThread*> thread{nullptr};
        QSize size;
        bool isNull = true;
    };
    Preview absent;
    manager->requestMediaPreview(MediaID(999), [&](QPixmap&& pixmap) {
        absent.size = pixmap.size();
        absent.isNull = pixmap.isNull();
        absent.thread = QThread::currentThread();
        ++absent.count;
    });
    ASSERT_TRUE(test::spinUntil([&] { return absent.count.load() == 1; }));
    EXPECT_EQ(absent.thread.load(), gui);
    // An unknown medium still gets an answer: a picture of 100 by 100 that is not null.
    EXPECT_EQ(absent.size, QSize(100, 100));
    EXPECT_FALSE(absent.isNull);

    // Holds the identifiers of both the medium and its ressource, which are taken apart below.
    // Zero stands for no answer yet.
    std::atomic<quint64> created{0};
    manager->addTextMedia([&](OpaqueMediaID id) { created = id; });
    ASSERT_TRUE(test::spinUntil([&] { return created.load() != 0; }));
    const MediaID text = mediaIdOf(created.load());
    EXPECT_FALSE(ressourceIdOf(created.load()).isNull());
    Preview shown;
    manager->requestMediaPreview(text, [&](QPixmap&& pixmap) {
        shown.size = pixmap.size();
        shown.isNull = pixmap.isNull();
        shown.thread = QThread::currentThread();
        ++shown.count;
    });
    ASSERT_TRUE(test::spinUntil([&] { return shown.count.load() == 1; }));
    EXPECT_EQ(shown.thread.load(), gui);
    EXPECT_FALSE(shown.isNull);
    EXPECT_GT(shown.size.width(), 0);
    manager->waitForPendingTasks();
    // Drains the GUI thread's events as well as the render queue, because a second delivery could
    // be pending in either.
    QCoreApplication::processEvents();
    EXPECT_EQ(absent.count.load(), 1);
    EXPECT_EQ(shown.count.load(), 1);
}

// Work the render thread asks for itself runs after the task that asks,
// there too, also after a delay; from another thread it is an ordinary post.
TEST_P(GLManagerWaiting, TasksPostedForLaterRunOnTheRenderThreadAfterTheTaskThatPostsThem)
{
    // Guards order, which the tasks append to while the test's thread polls its size.
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> offThread{0};
    // Counts a call on the wrong thread and leaves the judgement to the end of the test, so a
    // stray task still adds its entry and the wait for four entries can finish.
    auto note = [&](const char* what) {
        if (QThread::currentThread() != render)
            ++offThread;
        std::lock_guard<std::mutex> guard(mutex);
        order.emplace_back(what);
    };
    manager->post([&] {
        manager->postLater([&] { note("later"); });
        manager->postLater([&] { note("delayed"); }, 5);
        // Noted last in the task but expected first in order: if postLater ran its work on the
        // spot, "later" would come before it.
        note("posting task");
    }, false);
    manager->postLater([&] { note("from the test"); });
    // Waiting for all four entries also keeps the captured locals alive until the last task has
    // used them. Only the first place is checked afterwards; the other three may come in any
    // order.
    ASSERT_TRUE(test::spinUntil([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return order.size() == 4;
    }));
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(order.front(), "posting task");
    EXPECT_NE(std::find(order.begin(), order.end(), "later"), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), "delayed"), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), "from the test"), order.end());
    EXPECT_EQ(offThread.load(), 0);
}

// The parameter is true for single-threaded running, so false alone keeps this suite on a real
// render thread.
INSTANTIATE_TEST_SUITE_P(RenderThread, GLManagerWaitingBatch, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Threading, GLManagerWaiting, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

} // namespace

} // namespace test_glmanager_waiting
