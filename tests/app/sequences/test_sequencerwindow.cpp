// The sequencer in the running window: the main window owns the sequence
// manager with a first sequence, edited and displayed; a sequence created in
// a cell and played by a timeline cue becomes the displayed one, its groups
// on the render side.
#include "app/Actions/undoredostack.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/settings.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/autopilotbackend.h"
#include "app/qml/mastershaderspanel.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/timelinebackend.h"
#include "app/startup.h"
#include "app/Groups/groupcontent.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"

#include "app/support_mainwindowfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace OV2;
using namespace OV2::test;

TEST_F(MainWindowTest, ASequenceCreatedInACellAndPlayedIsDisplayed)
{
    OV2::installControllersFabric();
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(SequenceManager::exists());
    SequenceManager* sequences = SequenceManager::instance();
    ASSERT_TRUE(spinUntil([&] { return sequences->sequenceIds().size() == 1 && sequences->editedSequence(); }));
    const SceneID first = sequences->editedSequence()->id();
    ASSERT_TRUE(spinUntil([&] { return window->playbackEngine()->displayedSequence() != nullptr; }));
    EXPECT_EQ(window->playbackEngine()->displayedSequence()->id(), first) << "the first sequence is displayed";

    sequences->addSequenceAt(sequences->editedSequencesGrid()->id(), QPoint(1, 0), false);
    ASSERT_EQ(sequences->sequenceIds().size(), 2u);
    const SceneID added = sequences->editedSequence()->id();
    EXPECT_NE(added, first);
    EXPECT_TRUE(window->undoRedoStack()->canUndo());

    TimelineBackend* timeline = window->timeline();
    ASSERT_NE(timeline, nullptr);
    timeline->addPlaySequenceCueAtTimestamp(0, added);
    timeline->play();
    ASSERT_TRUE(spinUntil([&] {
        const SequenceBackend* shown = window->playbackEngine()->displayedSequence();
        return shown && shown->id() == added;
    }));
    // What is shown is the sequence's scene with the render group of each
    // of its groups.
    const SequenceBackend* shown = window->playbackEngine()->displayedSequence();
    ASSERT_GE(shown->groupCount(), 1);
    std::vector<RenderGroupID> renderGroups;
    for (const OV_GroupContent* g : shown->groupContents())
        renderGroups.push_back(g->renderGroupID());
    bool allThere = false;
    window->glManager()->post([&] {
        const Scene* scene = window->glManager()->sceneManager()->scene(added);
        allThere = scene != nullptr;
        for (RenderGroupID rid : renderGroups)
            allThere = allThere && scene->renderGroups().contains(rid);
    }, true);
    EXPECT_TRUE(allThere);
    timeline->stop();
    ASSERT_TRUE(spinUntil([&] { return timeline->isStopped(); }));

    OV2::applicationPostRoutine();
    EXPECT_EQ(OV2::installedMainWindow(), nullptr);
    EXPECT_FALSE(SequenceManager::exists());
    controllersFabricInstance.reset();
}

// The Playback menu of the window: the auto-pilot walks the manager's grid
// over the window's engine, and Resync resets the bar through the network
// session (off: on this computer alone, at once).
TEST_F(MainWindowTest, ThePlaybackMenuDrivesTheAutoPilotAndTheBar)
{
    OV2::installControllersFabric();
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    SequenceManager* sequences = SequenceManager::instance();
    ASSERT_TRUE(spinUntil([&] { return window->playbackEngine()->displayedSequence() != nullptr; }));
    const SceneID first = window->playbackEngine()->displayedSequence()->id();
    sequences->addSequenceAt(sequences->editedSequencesGrid()->id(), QPoint(1, 0), false);
    ASSERT_EQ(sequences->sequenceIds().size(), 2u);

    SequenceDisplayer* displayer = window->sequenceDisplayer();
    ASSERT_NE(displayer, nullptr);
    EXPECT_EQ(displayer->engine(), window->playbackEngine());
    ASSERT_TRUE(NetSynchronizer::exists());
    EXPECT_FALSE(NetSynchronizer::instance()->isEnabled());

    QAction* resync = window->findChild<QAction*>(QStringLiteral("actionResyncTempo"));
    ASSERT_NE(resync, nullptr);
    // The render clock, read where it runs; -1 before there is a renderer.
    GLManager* gl = window->glManager();
    auto renderTime = [gl] {
        double t = -1.0;
        gl->post([gl, &t] {
            if (gl->renderer())
                t = gl->renderer()->time();
        }, true);
        return t;
    };
    // Off screen the window has no output asking for frames: they are asked
    // for here.
    gl->setRenderingEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return renderTime() > 1000.0; })) << "the renderer's clock runs";
    const double before = renderTime();
    // The window's engine resets the bar: the render clock restarts.
    QSignalSpy engineResets(window->playbackEngine(), &SequenceDisplayerPrivate::barReseted);
    window->playbackEngine()->resetBar();
    ASSERT_TRUE(spinUntil([&] { return engineResets.count() >= 1; }));
    EXPECT_TRUE(spinUntil([&] {
        const double t = renderTime();
        return t >= 0.0 && t < before;
    })) << "the bar reset restarts the render clock";
    QSignalSpy resets(displayer, &SequenceDisplayer::barReseted);
    resync->trigger();
    ASSERT_TRUE(spinUntil([&] { return resets.count() >= 1; }));

    AutoPilotBackend* pilot = displayer->autoPilotBackend();
    pilot->setUsesTimeDuration(true);
    pilot->setTimeDuration(150);
    QAction* autoPilot = window->findChild<QAction*>(QStringLiteral("actionAutoPilot"));
    ASSERT_NE(autoPilot, nullptr);
    autoPilot->trigger();
    EXPECT_TRUE(pilot->isActive());
    ASSERT_TRUE(spinUntil([&] {
        const SequenceBackend* shown = window->playbackEngine()->displayedSequence();
        return shown && shown->id() != first;
    }));
    // Each step makes the shown sequence the edited one.
    ASSERT_TRUE(spinUntil([&] {
        const SequenceBackend* shown = window->playbackEngine()->displayedSequence();
        return shown && sequences->editedSequence() == shown;
    }));
    autoPilot->trigger();
    EXPECT_FALSE(pilot->isActive());

    OV2::applicationPostRoutine();
    EXPECT_EQ(OV2::installedMainWindow(), nullptr);
    controllersFabricInstance.reset();
}

// The window's "Master Shaders" dock shows the master list and its clipping
// box is the manager's flag; the Playback menu offers the edited sequence's
// sound.
TEST_F(MainWindowTest, TheMasterShadersDockIsTheWindowsMasterList)
{
    OV2::installControllersFabric();
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    SequenceManager* sequences = SequenceManager::instance();

    auto* panel = window->findChild<MasterShadersPanel*>(QStringLiteral("masterShadersPanel"));
    ASSERT_NE(panel, nullptr);
    // Its document comes with its first show.
    window->findChild<QAbstractButton*>(QStringLiteral("pb_masterShadersPanel"))->click();
    ASSERT_TRUE(test::spinUntil([&] { return panel->isVisible(); }));
    ASSERT_TRUE(panel->errors().isEmpty());
    QQuickItem* root = panel->rootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("list").value<QObject*>(), static_cast<QObject*>(window->masterShadersListBackend()));
    QObject* box = root->property("clipBox").value<QObject*>();
    ASSERT_NE(box, nullptr);
    const bool initial = sequences->areMasterShadersClipped();
    box->setProperty("checked", !initial);
    QMetaObject::invokeMethod(box, "toggled");
    EXPECT_EQ(sequences->areMasterShadersClipped(), !initial);
    sequences->toggleMasterShadersClipping(initial);

    for (const char* name : {"actionSequenceAudioFile", "actionRemoveSequenceAudioFile"})
        EXPECT_NE(window->findChild<QAction*>(QLatin1String(name)), nullptr) << name;

    OV2::applicationPostRoutine();
    EXPECT_EQ(OV2::installedMainWindow(), nullptr);
    controllersFabricInstance.reset();
}


// The Playback menu reaches the edited sequence's transition and post-shader
// choices: a transition chosen there is one step of the window's undo
// history, is saved in the project and comes back when it is opened again,
// and its removal brings the fade back, one step too (how they play is
// shown on the render side by the sequence settings' own tests).
TEST_F(MainWindowTest, ThePlaybackMenuChoosesAndRemovesTheEditedSequencesTransition)
{
    OV2::installControllersFabric();
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    SequenceManager* sequences = SequenceManager::instance();
    ASSERT_TRUE(spinUntil([&] { return sequences->editedSequence() != nullptr; }));

    // The window's own choosers open the shader library: these stand in for
    // it until the test ends, and choose what the test says.
    int transitionAsked = 0, shadersAsked = 0;
    QString transitionAnswer;
    const PostshaderListBackend::Prompts former = PostshaderListBackend::prompts();
    PostshaderListBackend::Prompts prompts = former;
    prompts.chooseShaderFiles = [&] { ++shadersAsked; return QStringList(); };
    PostshaderListBackend::setPrompts(prompts);
    SequenceSettings::setTransitionChooser([&] {
        ++transitionAsked;
        return transitionAnswer;
    });

    auto* pick = window->findChild<QAction*>(QStringLiteral("actionSequenceTransition"));
    auto* drop = window->findChild<QAction*>(QStringLiteral("actionRemoveSequenceTransition"));
    auto* add = window->findChild<QAction*>(QStringLiteral("actionAddSequenceShaders"));
    ASSERT_NE(pick, nullptr);
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(add, nullptr);
    SequenceSettings* settings = sequences->editedSequence()->settings();
    const int count = settings->postshaderListBackend()->count();

    UndoRedoStack& undo = *UndoRedoStack::instance();
    ASSERT_TRUE(spinUntil([&] { return settings->transition() != nullptr; }));
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade")) << "a new sequence's";
    const std::size_t steps = undo.doneCount();

    pick->trigger();
    EXPECT_EQ(transitionAsked, 1);
    add->trigger();
    EXPECT_EQ(shadersAsked, 1);
    EXPECT_EQ(settings->postshaderListBackend()->count(), count) << "nothing chosen, nothing added";
    EXPECT_EQ(undo.doneCount(), steps);

    // Chosen: the edited sequence's transition, as one step.
    transitionAnswer = QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/Transitions/Wipe.fs");
    pick->trigger();
    ASSERT_TRUE(spinUntil([&] { return undo.doneCount() == steps + 1; }));
    ASSERT_NE(settings->transition(), nullptr);
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Wipe"));
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("transition.ov"));
    ASSERT_TRUE(window->projectManager()->writeProjectFile(project));

    // Removed: the fade again, one step; once more, nothing to remove.
    drop->trigger();
    ASSERT_TRUE(spinUntil([&] { return undo.doneCount() == steps + 2; }));
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));
    drop->trigger();
    EXPECT_EQ(undo.doneCount(), steps + 2);
    undo.undoLastDoneAction();
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Wipe"));
    undo.undoLastDoneAction();
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));
    undo.redoLastUndoneAction();
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Wipe"));
    undo.redoLastUndoneAction();
    EXPECT_EQ(settings->transition()->name(), QStringLiteral("Fade"));

    // The saved project opens with the wipe.
    bool loaded = false;
    window->projectManager()->loadProject(project, false, [&] { loaded = true; });
    ASSERT_TRUE(spinUntil([&] { return loaded && !window->projectManager()->isLoading(); }));
    ASSERT_TRUE(spinUntil([&] {
        const SequenceBackend* edited = sequences->editedSequence();
        const TransitionShaderBackend* t = edited ? edited->settings()->transition() : nullptr;
        return t && t->name() == QLatin1String("Wipe");
    })) << "the transition comes back with the project";

    PostshaderListBackend::setPrompts(former);
    SequenceSettings::setTransitionChooser({});
    OV2::applicationPostRoutine();
    controllersFabricInstance.reset();
}
