#pragma once

// A running render pipeline at 320 x 180 drawing one sequence with one
// group, which holds a player for the player tests or the shapes a test
// adds: the scene they draw into and read back. The test adds its shapes
// (the player first), then makes the sequence and its group; it tears down
// its own parts, then calls stopRendering().

#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/playergroupobject.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "support/drawingrenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <memory>
#include <vector>

namespace OV2::test {

class PlayerScene : public ::testing::Test
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    // The GL manager on its render thread, the effects side and one map.
    void startRendering()
    {
        qRegisterMetaType<SceneID>();
        qRegisterMetaType<RenderGroupID>();
        gl = startDrawingRenderSide(QSize(kWidth, kHeight), before);
        ASSERT_NE(gl, nullptr);
        gl->setRenderingResolution(kWidth, kHeight);
        setMappingGLManager(gl.get());
        effectsSide = std::make_shared<GLManagerEffectsRenderSide>(gl.get());
        setEffectsRenderSide(effectsSide);
        maps = std::make_unique<MappingManager>();
        mid = maps->addNewMapping();
    }

    // The shapes made on the map, in the order given.
    SharedMGOIDVec addShapes(std::vector<const MappingGeoObjectBlueprint*> shapes)
    {
        SharedMGOIDVec made;
        maps->mapping(mid)->addObjectsFromBlueprints([&](SharedMGOIDVec ids, std::function<void()>) { made = ids; },
                                                     std::move(shapes));
        EXPECT_TRUE(spinUntil([&] { return made != nullptr; }));
        return made;
    }

    // A sequence on a new scene, showing the map, with one empty group.
    void makeSequence()
    {
        undo = std::make_unique<UndoRedoStack>();
        sequences = std::make_unique<SequenceManager>();
        std::atomic<quint32> scene{0};
        gl->addScene([&](SceneID id) { scene = id.value(); });
        ASSERT_TRUE(spinUntil([&] { return scene.load() != 0; }));
        sceneId = SceneID(scene.load());
        sequence = sequences->addSequence(sceneId);
        sequence->setMappingId(mid);
        sequence->setInitialized(true);
        bool made = false;
        sequence->createGroupContent(1, QColor(Qt::white), [&](OV_GroupContent* g) {
            group = g;
            made = true;
        });
        ASSERT_TRUE(spinUntil([&] { return made; }));
        ASSERT_NE(group, nullptr);
    }

    // Adds the shape to the group and waits for the completion, once.
    void addToGroup(MappingGeoObjectID shape)
    {
        int calls = 0;
        group->addGroupObject(shape, [&] { ++calls; });
        ASSERT_TRUE(spinUntil([&] { return calls == 1; }));
    }

    // The sequence, its group holding the player shape.
    void makeSequenceWithPlayer(MappingGeoObjectID player)
    {
        makeSequence();
        if (::testing::Test::HasFatalFailure())
            return;
        addToGroup(player);
        if (::testing::Test::HasFatalFailure())
            return;
        playerObject = qobject_cast<PlayerGroupObject*>(group->findGroupObject(player));
        ASSERT_NE(playerObject, nullptr);
        ASSERT_TRUE(spinUntil([&] { return playerObject->textureAppearanceID().value() != 0; }));
    }

    // A player with these corners (y up, one unit is half the output's
    // height), the map's only shape, in a new sequence's group.
    void makeSequenceWithPlayerAt(std::vector<Coordinates> corners, MappingGeoObjectID& made)
    {
        MappingGeoObjectBlueprint player;
        player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
        player.pointsCoordinates = std::move(corners);
        const SharedMGOIDVec ids = addShapes({&player});
        ASSERT_TRUE(ids && !ids->empty());
        made = ids->at(0);
        makeSequenceWithPlayer(made);
    }

    void showSequence()
    {
        gl->setDisplayedScene(sceneId);
        gl->setRenderingEnabled(true);
    }

    // Everything startRendering() and makeSequenceWithPlayer() set up, and
    // the process-wide state they changed.
    void stopRendering()
    {
        if (gl)
            gl->setRenderingEnabled(false);
        sequences.reset();
        undo.reset();
        Mapping::setEditorAccess({});
        MappingManager::setServices({});
        maps.reset();
        resetEffectsRenderSide(effectsSide.get());
        setMappingGLManager(nullptr);
        stopDrawingRenderSide(gl, before);
    }

    // The picture of the last frame sent to the outputs (before any, the
    // scene manager's output texture).
    QImage output()
    {
        QImage picture;
        gl->post([&] {
            GLContextGuard guard(gl->context(), gl->surface());
            const GLuint sent = gl->renderer()->lastOutputTexture();
            const GLuint shown = sent != 0 ? sent : gl->sceneManager()->outputTexture();
            picture = GLRenderer::textureToImage(shown, guard.functions());
        }, true);
        return picture;
    }

    RenderSideBefore before;
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effectsSide;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
    MappingID mid;
    SceneID sceneId;
    SequenceBackend* sequence = nullptr;
    OV_GroupContent* group = nullptr;
    PlayerGroupObject* playerObject = nullptr;
};

} // namespace OV2::test
