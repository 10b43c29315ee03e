#pragma once

// The main window tests' fixtures: the start-up settings a window reads set
// to known values, and windows built from a command line as main() does;
// and a main window started with its first project, its render thread
// drawing the edited sequence.

#include "app/Actions/createfaceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsdock.h"
#include "app/Effects/effectspanel.h"
#include "app/Groups/groupcontent.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/startup.h"
#include "app/qmlregistration.h"
#include "app/settings.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/gldriverpin.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "support/maprenderside.h"
#include "support/testcrashdumps.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QAbstractButton>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

namespace OV2::test {

inline QSettings& store()
{
    return OV2::currentSettings().store();
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store().remove("askConfirmationBeforeQuitting");
        store().remove("openProjectAtStartup");
        store().remove("startupProjectPath");
        store().setValue("lastSessionInfo", 2);
        // The first save's collect-or-save question is its own test's.
        store().setValue("askedForCollectAndSaved", true);
    }

    // The controllers the windows made go with the fabric, after them.
    void TearDown() override
    {
        if (m_ownFabric)
            controllersFabricInstance.reset();
    }

    std::unique_ptr<MainWindow> makeWindow(const QStringList& arguments = {"Orvane"})
    {
        // The QML module, registered once as main() registers it.
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        // The window's controllers live in the fabric, as in the program.
        if (!ControllersFabric::exists()) {
            installControllersFabric();
            m_ownFabric = true;
        }
        // The window may keep argv: it lives as long as the fixture.
        m_line = std::make_unique<CommandLine>(arguments);
        return std::make_unique<MainWindow>(nullptr, m_line->argc(), m_line->argv());
    }

    static bool showAndInitialize(MainWindow& window)
    {
        window.show();
        return spinUntil([&] { return window.isInitialized(); });
    }

    // Closes the window (whether the close was taken), deletes it, then its
    // controllers with the fabric, as the program ends.
    static bool closeWindow(std::unique_ptr<MainWindow>& window)
    {
        const bool closed = window && window->close();
        window.reset();
        if (controllersFabricInstance)
            controllersFabricInstance->destroyControllers();
        controllersFabricInstance.reset();
        return closed;
    }

private:
    std::unique_ptr<CommandLine> m_line;
    bool m_ownFabric = false;
};

// A main window started as the program starts it, with its first project:
// the edited sequence and its groups, the render thread drawing. Helpers
// draw faces into a group as the canvas does, reach the Group Effects panel
// through its menu-bar button and read the edited sequence's frame.
class StartedMainWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        store().setValue("askConfirmationBeforeQuitting", false);
        installControllersFabric();
        window = makeWindow();
        ASSERT_TRUE(showAndInitialize(*window));
        ASSERT_TRUE(spinUntil([] { return SequenceManager::instance()->editedSequence() != nullptr; }));
        ASSERT_TRUE(spinUntil([] { return !edited().groupContents().empty(); }));
    }
    void TearDown() override
    {
        closeWindow(window);
        MainWindowTest::TearDown();
    }

    static SequenceBackend& edited() { return *SequenceManager::instance()->editedSequence(); }
    static UndoRedoStack& undo() { return *UndoRedoStack::instance(); }
    static MappingID mapId() { return edited().mappingId(); }

    // A right triangle of side `side` with its right angle at (x, y), drawn
    // into the group through the undoable creation the canvas uses; its
    // shape id once the group holds it.
    MappingGeoObjectID addFace(quint32 groupId, float x, float y, float side = 0.1f)
    {
        MappingGeoObjectID created;
        undo().pushAction(std::make_unique<CreateFaceAction>(
            mapId(), qint32(MappingGeoObjectBlueprint::CurveFromVertices),
            std::vector<Coordinates>{{x, y}, {x + side, y}, {x, y + side}},
            CreateFaceAction::GroupAssignment{{edited().id(), groupId}}, MappingGeoObjectID(),
            [&created](MappingGeoObjectID id) { created = id; }, nullptr));
        EXPECT_TRUE(spinUntil([&] {
            if (created.isNull())
                return false;
            OV_GroupContent* g = edited().getGroupContent(groupId);
            return g && g->containsMappingGeoObject(created);
        }));
        return created;
    }

    // The Group Effects panel, shown by a click on the right dock's "Effects"
    // button; null when the button or the panel is missing.
    EffectsPanel* showEffectsPanel()
    {
        auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Effects"));
        auto* area = window->findChild<EffectsPanelArea*>();
        if (!button || !area)
            return nullptr;
        if (!button->isChecked())
            QTest::mouseClick(button, Qt::LeftButton);
        EffectsPanel* panel = area->panel();
        if (!panel || !spinUntil([panel] { return panel->isVisible(); }))
            return nullptr;
        return panel;
    }

    // Every render task posted so far and the replies it queued here have run.
    bool settle() { return settleRenderSide(*window->glManager()); }

    // The edited sequence's scene drawn now, read back top row first; null
    // when the scene is missing.
    QImage renderedFrame()
    {
        if (!settle())
            return QImage();
        return drawnSceneFrame(*window->glManager(), edited().id());
    }
    // Where a canvas position falls in such a frame.
    static QPoint framePixel(const QImage& frame, Coordinates canvas)
    {
        const glm::vec2 p = glToPixel(canvas, frame.width(), frame.height());
        return QPoint(int(p.x), int(p.y));
    }

    std::unique_ptr<MainWindow> window;
};

// The main of a program whose tests build main windows: the application
// object of the program, as main() makes it, with its GUI-thread calls
// connected (the render side's completions come back through them).
inline int runWithApplication(int argc, char** argv)
{
    pinGlDriverForLeakCheck();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    registerMetaTypes();
    registerQmlTypes();
    OV_Orvane app(argc, argv);
    app.connectInternalSignals();
    ::testing::InitGoogleTest(&argc, argv);
    installTestCrashDumps();
    return RUN_ALL_TESTS();
}

} // namespace OV2::test
