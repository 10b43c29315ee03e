/*
 * SetUp() starts a render side, builds one map with three shapes, welds their common corners and
 * then makes the sequence manager; TearDown() undoes this in reverse. Tests add sequences with
 * addSequence() and place shapes in their groups with show(), which makes a view that is both a
 * group object and a view of the map's shape. The fixture owns the views, the map and the manager,
 * so the pointers its helpers return are borrowed.
 */
#pragma once

// The sequence manager tests' fixture: a map with shapes drawn inside the
// groups of its sequences.

#include "app/Groups/abstractgroupobject.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/support_blueprints.h"
#include "support/maprenderside.h"
#include "support/testsupport.h"
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <memory>
#include <vector>

namespace OV2::test {
namespace {

// A shape drawn inside one group of one sequence.
class GroupObjectView : public AbstractGroupObject, public MappingGeoObjectView
{
public:
    // The scene object id is 1 for each view, so views are told apart by shape, scene and group.
    GroupObjectView(MappingGeoObject* shape, SceneID scene, RenderGroupID group, bool visible)
        : AbstractGroupObject(scene, group, SceneObjectID(1), group.value(), 0, visible)
        , MappingGeoObjectView(shape, shape->mappingId())
    {
    }
    std::unique_ptr<GroupObjectBlueprint> groupObjectBlueprint() const override { return {}; }
    // There is no mask to draw, so the completion runs at once, inside the call; dropping it would
    // leave a caller waiting.
    void onMaskChanged(std::function<void()> completion) override { completion(); }
    void onLockedChanged() override {}
    void onSelectedChanged() override {}
    void onNameChanged() override {}
    void onClippedChanged() override {}
    void onMappingGeoObjectAboutToBeDeleted() override {}
};

// Groups are not built here: an address stands for the current group's
// content, which the manager only hands on.
struct GroupStandIn
{
    alignas(8) unsigned char bytes[8] = {};
    OV_GroupContent* content() { return reinterpret_cast<OV_GroupContent*>(bytes); }
};

const SceneID S1(11);
const SceneID S2(12);
const RenderGroupID G1(21);
const RenderGroupID G2(22);

class SequenceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<SceneID>();
        qRegisterMetaType<RenderGroupID>();
        gl = startMapRenderSide(false);
        maps = std::make_unique<MappingManager>();
        mid = maps->addNewMapping();
        map = maps->mapping(mid);
        // A and B share their edge x = 0; P is a player to the right.
        auto a = polygon(square(-0.4f, 0.2f, 0.4f));
        auto b = polygon(square(0.0f, 0.2f, 0.4f));
        MappingGeoObjectBlueprint player;
        player.type = MappingGeoObjectBlueprint::PlayerFromCorners;
        player.pointsCoordinates = square(0.5f, 0.2f, 0.3f);
        bool done = false;
        // The ids come in the order of the blueprints, which is how A, B and P get theirs. They
        // may arrive after the call returns, hence the wait on done.
        map->addObjectsFromBlueprints(
            [&](SharedMGOIDVec ids, std::function<void()>) {
                A = ids->at(0);
                B = ids->at(1);
                P = ids->at(2);
                done = true;
            },
            {a.get(), b.get(), &player});
        ASSERT_TRUE(spinUntil([&] { return done; }));
        // A ends at x = -0.4 + 0.4 = 0, where B starts, so their corners there coincide. A corner
        // held by both is then found by pointAt() with shapes = 2.
        map->weldCoincidentPoints();
        sequences = std::make_unique<SequenceManager>();
    }
    void TearDown() override
    {
        // The views are built on shapes the map owns, so they go before the map does.
        views.clear();
        sequences.reset();
        Mapping::setEditorAccess({});
        MappingManager::setServices({});
        maps.reset();
        stopMapRenderSide(gl);
    }

    // An initialised sequence of the map.
    SequenceBackend* addSequence(SceneID id, MappingID mapping, bool initialized = true)
    {
        SequenceBackend* s = sequences->addSequence(id);
        s->setMappingId(mapping);
        s->setInitialized(initialized);
        return s;
    }
    // The view stays owned by the fixture. Growing the vector moves only the smart pointers, so
    // earlier results stay valid until TearDown().
    GroupObjectView* show(MappingGeoObjectID shape, SceneID scene, RenderGroupID group, bool visible)
    {
        views.push_back(std::make_unique<GroupObjectView>(map->mappingGeoObject(shape), scene, group, visible));
        return views.back().get();
    }
    MappingGeoObject& shape(MappingGeoObjectID id) { return *map->mappingGeoObject(id); }
    // The point at the position that the shapes hold.
    MappingPoint* pointAt(Coordinates c, size_t shapes)
    {
        for (MappingPoint* p : map->mappingPoints())
            if (p->kind() == MappingPointKind::Vertex && p->coordinates() == c && p->mappingGeoObjectIDs().size() == shapes)
                return p;
        return nullptr;
    }

    std::unique_ptr<GLManager> gl;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<SequenceManager> sequences;
    std::vector<std::unique_ptr<GroupObjectView>> views;
    MappingID mid;
    Mapping* map = nullptr;
    MappingGeoObjectID A, B, P;
};

} // namespace
} // namespace OV2::test
