/*
 * Gives each test a controller whose services are lambdas over the fixture's own fields, so a test
 * steers the controller by filling those fields and reads back what it did from the counters and
 * lists. Additions and restores answer later, so the helpers start one, spin until its callback
 * has run and then return. State on the render side is read through withMedia, which first lets
 * the queued tasks finish. SetUp builds base, panel, controller and connection in that order, and
 * TearDown depends on its own order too.
 */
#pragma once

// A media controller on a real GL manager (render thread or single-threaded)
// with a sources panel, and sequencer and network services the tests set:
// which sequences exist, which run a transition, the edited one, and a
// record of the distributed restart and of the local-thread switches.

#include "app/Actions/deletesourcesaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/globalaccessors.h"
#include "app/media/mediacontroller.h"
#include "app/media/sourcespanelconnection.h"
#include "src/core/base/beats.h"
#include "src/media/media.h"

#include "support/glmanagerfixture.h"

#include <QImage>
#include <QTemporaryDir>

#include <mutex>
#include <set>

namespace OV2::test {

class MediaControllerTest : public GLManagerTest
{
protected:
    MediaControllerTest() : GLManagerTest(Options::withRenderer()) {}

    void SetUp() override
    {
        // The provider is static state shared by the whole process, so TearDown replaces it with
        // an empty one as its last step.
        Beats::setTempoProvider([] { return 120; });
        GLManagerTest::SetUp();
        // A failed assertion leaves SetUp here with panel and controller still null. TearDown runs
        // all the same, and reset() on a null pointer does nothing.
        ASSERT_TRUE(dir.isValid());
        // The settings panels, made as the main window makes them.
        OV_Source::setSettingsPanelMaker(&OV_SourcesSettings::makeFloating);
        panel = std::make_unique<OV_SourcesBinPanel>();
        MediaController::Services s;
        // The lambdas look into the sets when they are called, so a test may change sequences,
        // transitions or edited at any time after SetUp.
        s.sequenceExists = [this](SceneID id) { return sequences.count(id.value()) != 0; };
        // Only the scene counts: with sequences = {1}, a player in scene 1 exists whatever its
        // group and object.
        s.playerExists = [this](const ConnectedPlayer& p) { return sequences.count(p.sceneID.value()) != 0; };
        s.transitionRunning = [this](SceneID id) { return transitions.count(id.value()) != 0; };
        s.editedSequence = [this] { return edited; };
        // The function handed back counts the broadcast and then runs the handler at once on the
        // calling thread, with no network between.
        s.registerRestartAll = [this](std::function<void()> handler) {
            restartHandler = handler;
            return std::function<void()>([this] {
                ++broadcasts;
                restartHandler();
            });
        };
        s.setLocalThread = [this](QThread* t) {
            // Calls can come from the render thread as well as the GUI thread, hence the lock. A
            // null thread is recorded too, as the entry for a clearing.
            std::lock_guard<std::mutex> guard(localMutex);
            localThreads.push_back(t);
        };
        s.showMediaError = [this](const QString& title, const QString&) { errors << title; };
        // The operator's additions go on the undo history of a test that has one.
        s.recordAddition = [this](std::list<MediaID> ids, bool standsAlone) {
            if (UndoRedoStack::exists())
                UndoRedoStack::instance()->pushAction(
                    DeleteSourcesAction::additionOf(controller.get(), std::move(ids), standsAlone), true);
        };
        services = s;
        controller = std::make_unique<MediaController>(manager.get(), s);
        connectSourcesPanel(*panel, *controller);
    }
    void TearDown() override
    {
        // The controller goes first, while the manager and the panel it was connected to still
        // exist; the panel follows only once the queued render tasks are done.
        controller.reset();
        OV_Source::setSettingsPanelMaker({});
        if (manager)
            manager->waitForPendingTasks();
        panel.reset();
        GLManagerTest::TearDown();
        Beats::setTempoProvider({});
    }

    QString png(const QString& name)
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    OV_Source* addText(MediaID playlist = MediaID(), MediaID requested = MediaID())
    {
        // Stays null if the callback does not come in time; the expectation then fails without
        // stopping the test, and the caller gets a null pointer.
        MediaID made;
        controller->addTextSource([&](MediaID id) { made = id; }, requested, playlist);
        EXPECT_TRUE(spinUntil([&] { return !made.isNull(); }));
        return made.isNull() ? nullptr : controller->sourceById(made);
    }
    OV_SourcePlaylist* addPlaylist()
    {
        OV_SourcePlaylist* made = nullptr;
        controller->addPlaylistSource([&](OV_SourcePlaylist& p) { made = &p; }, MediaID());
        EXPECT_TRUE(spinUntil([&] { return made != nullptr; }));
        return made;
    }
    bool restore(const SourceBlueprint& bp)
    {
        // A count and not a flag: the spin ends at the first completion, then the render tasks and
        // GUI events are run out so that a second one would show up as 2.
        int done = 0;
        controller->createSource(bp, [&] { ++done; });
        const bool ok = spinUntil([&] { return done > 0; });
        manager->waitForPendingTasks();
        QCoreApplication::processEvents();
        EXPECT_EQ(done, 1);
        return ok;
    }
    // The media's state on the render side, after every task posted so far.
    template<class F>
    void withMedia(MediaID id, F f)
    {
        manager->waitForPendingTasks();
        // The media pointer is meant for use inside f only, while the guard is held. Results leave
        // through f's captures, as in displaying().
        onRender([&] {
            ThreadAwareLocker guard;
            f(manager->media(id, guard));
        });
    }
    bool displaying(MediaID id)
    {
        bool on = false;
        // An identifier without media counts as not displaying.
        withMedia(id, [&](Media* m) { on = m && m->isDisplaying(); });
        return on;
    }
    std::vector<QThread*> localThreadRecord()
    {
        std::lock_guard<std::mutex> guard(localMutex);
        return localThreads;
    }

    QTemporaryDir dir;
    std::unique_ptr<OV_SourcesBinPanel> panel;
    MediaController::Services services;
    std::unique_ptr<MediaController> controller;
    std::set<quint32> sequences;
    std::set<quint32> transitions;
    SceneID edited;
    std::function<void()> restartHandler;
    int broadcasts = 0;
    std::mutex localMutex;
    std::vector<QThread*> localThreads;
    QStringList errors;
};

} // namespace OV2::test
