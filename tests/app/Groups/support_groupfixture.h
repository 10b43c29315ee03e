#pragma once

// The group tests' world: a map with three faces (A, B, C) and a player (P)
// on a render side without drawing (or one that draws, for a fixture that
// asks), a sequence of that map with a scene and render groups, the
// sequence manager and the undo history.

#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/support_blueprints.h"
#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace OV2::test {

// Adds the pass-through post-shader to a list; true once the list has
// answered that it was added.
inline bool addPassthroughShader(PostshaderListBackend& list)
{
    bool answered = false;
    bool added = false;
    list.addShader(QStringLiteral(":/shaders/postprocessing/core/passthrough.frag"), [&](bool ok) {
        answered = true;
        added = ok;
    });
    return spinUntil([&] { return answered; }) && added;
}

class GroupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<SceneID>();
        qRegisterMetaType<RenderGroupID>();
        gl = drawingResolution().isValid() ? startDrawingMapRenderSide(drawingResolution()) : startMapRenderSide(false);
        ASSERT_NE(gl, nullptr);
        effectsSide = std::make_shared<GLManagerEffectsRenderSide>(gl.get());
        setEffectsRenderSide(effectsSide);
        maps = std::make_unique<MappingManager>();
        mid = maps->addNewMapping();
        map = maps->mapping(mid);
        auto a = polygon(square(-0.9f, 0.5f, 0.3f), QStringLiteral("A"));
        auto b = polygon(square(-0.5f, 0.5f, 0.3f), QStringLiteral("B"));
        auto c = polygon(square(-0.1f, 0.5f, 0.3f), QStringLiteral("C"));
        MappingGeoObjectBlueprint player;
        player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
        player.pointsCoordinates = square(0.4f, 0.5f, 0.4f);
        player.name = QStringLiteral("P");
        bool done = false;
        map->addObjectsFromBlueprints(
            [&](SharedMGOIDVec ids, std::function<void()>) {
                A = ids->at(0);
                B = ids->at(1);
                C = ids->at(2);
                P = ids->at(3);
                done = true;
            },
            {a.get(), b.get(), c.get(), &player});
        ASSERT_TRUE(spinUntil([&] { return done; }));
        undo = std::make_unique<UndoRedoStack>();
        sequences = std::make_unique<SequenceManager>();
        gl->post([&] { sceneId = gl->sceneManager()->addScene(SceneID()); }, true);
        sequence = sequences->addSequence(sceneId);
        ASSERT_NE(sequence, nullptr);
        sequence->setMappingId(mid);
        sequence->setInitialized(true);
        sequences->setEditedSequence(sceneId);
    }
    void TearDown() override
    {
        sequences.reset();
        undo.reset();
        settle();
        resetEffectsRenderSide(effectsSide.get());
        Mapping::setEditorAccess({});
        MappingManager::setServices({});
        maps.reset();
        stopMapRenderSide(gl);
    }

    // A fixture that reads drawn frames gives their size: its render side
    // draws.
    virtual QSize drawingResolution() const { return QSize(); }

    // The sequence's scene drawn now, read back top row first (a fixture
    // whose render side draws).
    QImage drawnFrame()
    {
        settle();
        return drawnSceneFrame(*gl, sceneId);
    }

    // Every render task and the replies it queued here have run.
    void settle() { ASSERT_TRUE(settleRenderSide(*gl)); }
    // Runs the operation, given its completion, and waits for its one
    // answer and the render work it queued.
    template<class Op>
    void runOnce(Op op)
    {
        int calls = 0;
        op([&calls] { ++calls; });
        ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
    }

    // A group the sequence adds itself (its next id unless one is asked),
    // answered once.
    OV_GroupContent* addGroup(int requested = -1, RenderGroupID rid = RenderGroupID())
    {
        OV_GroupContent* made = nullptr;
        int calls = 0;
        sequence->addGroup(
            [&](OV_GroupContent* g) {
                made = g;
                ++calls;
            },
            requested, rid);
        EXPECT_TRUE(spinUntil([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
        return made;
    }

    // A new group of the sequence, with its own render group.
    OV_GroupContent* makeGroup(GroupID id)
    {
        OV_GroupContent* made = nullptr;
        bool done = false;
        sequence->createGroupContent(id, QColor(Qt::red), [&](OV_GroupContent* g) {
            made = g;
            done = true;
        });
        EXPECT_TRUE(spinUntil([&] { return done; }));
        settle();
        return made;
    }
    // Adds the shape and waits for the completion, which must run once.
    GroupObject* add(OV_GroupContent& group, MappingGeoObjectID shape)
    {
        int calls = 0;
        group.addGroupObject(shape, [&] { ++calls; });
        EXPECT_TRUE(spinUntil([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
        return group.findGroupObject(shape);
    }
    // The shapes of a sublist, front first.
    static std::vector<MappingGeoObjectID> idsOf(const std::list<AbstractGroupObject*>& list)
    {
        std::vector<MappingGeoObjectID> out;
        for (AbstractGroupObject* o : list)
            out.push_back(o->shapeID());
        return out;
    }
    static std::vector<quint32> ordersOf(const std::list<AbstractGroupObject*>& list)
    {
        std::vector<quint32> out;
        for (AbstractGroupObject* o : list)
            out.push_back(o->order);
        return out;
    }
    // The render side's view of a scene object of the sequence's scene.
    template<class F>
    void onSceneObject(RenderGroupID group, SceneObjectID object, F f)
    {
        gl->post([&] {
            Scene* scene = gl->sceneManager()->scene(sceneId);
            ASSERT_NE(scene, nullptr);
            RenderGroup* rg = scene->renderGroup(group);
            ASSERT_TRUE(rg->hasSceneObject(object));
            f(*rg, *rg->sceneObject(object));
        }, true);
    }
    // The scene objects of a render group, in drawing order.
    std::vector<SceneObjectID> drawingOrder(RenderGroupID group)
    {
        std::vector<SceneObjectID> out;
        gl->post([&] {
            RenderGroup* rg = gl->sceneManager()->scene(sceneId)->renderGroup(group);
            out = rg->sceneObjects().ids();
        }, true);
        return out;
    }

    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effectsSide;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
    MappingID mid;
    Mapping* map = nullptr;
    SceneID sceneId;
    SequenceBackend* sequence = nullptr;
    MappingGeoObjectID A, B, C, P;
};

// The fixture with one group, of id 3, made before each test.
class OneGroupFixture : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(3);
        ASSERT_NE(group, nullptr);
    }
    OV_GroupContent* group = nullptr;
};

} // namespace OV2::test
