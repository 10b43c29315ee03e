#pragma once

// The layers tests' fixture: the started main window (its sequence manager,
// maps and undo history, faces drawn into the groups of the edited sequence)
// with helpers for the groups, shapes and selection the layers panel shows.

#include "app/Actions/createfaceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/controllersfabric.h"
#include "app/qmlregistration.h"
#include "app/startup.h"
#include "src/core/base/gldriverpin.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/support_mainwindowfixture.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QSignalSpy>

#include <algorithm>
#include <tuple>
#include <vector>

namespace OV2::test {

class LayersTest : public StartedMainWindowTest
{
protected:
    static SceneViewController& layers() { return *SceneViewController::instance(); }
    static Mapping& map() { return *MappingManager::instance()->mapping(mapId()); }
    static std::vector<OV_GroupContent*> groups() { return edited().groupContents(); }
    static quint32 groupIdAt(size_t i) { return groups().at(i)->groupId; }

    void addGroup()
    {
        const size_t before = groups().size();
        SequenceManager::instance()->addGroupInCurrentSeq(true, -1);
        EXPECT_TRUE(spinUntil([&] { return groups().size() == before + 1; }));
    }
    void select(const std::vector<MappingGeoObjectID>& shapes)
    {
        MappingManager::instance()->setAllSelected(mapId(), false, true);
        for (MappingGeoObjectID id : shapes)
            MappingManager::instance()->setMappingGeoObjectSelected(mapId(), id, true);
    }
    // A player in the current group; its backend.
    PlayerBackend* addPlayer(float x)
    {
        MappingGeoObjectID created;
        const quint32 group = edited().currentGroupContent()->groupId;
        undo().pushAction(std::make_unique<CreateFaceAction>(
            mapId(), qint32(MappingGeoObjectBlueprint::PlayerFromCorners),
            std::vector<Coordinates>{{x, 0.0f}, {x + 0.3f, 0.0f}, {x + 0.3f, 0.2f}, {x, 0.2f}},
            CreateFaceAction::GroupAssignment{{edited().id(), group}}, MappingGeoObjectID(),
            [&created](MappingGeoObjectID id) { created = id; }, nullptr));
        PlayerBackend* player = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            OV_GroupContent* g = edited().getGroupContent(group);
            auto* object = g && !created.isNull() ? dynamic_cast<PlayerGroupObject*>(g->findGroupObject(created)) : nullptr;
            player = object ? object->backend() : nullptr;
            return player != nullptr;
        }));
        return player;
    }
    static bool idle() { return !layers().isActionPending() && !undo().isWaiting(); }

    // What the panel shows: per group (list order) its name and its objects
    // with their flags, in the group's list order.
    using ObjectState = std::tuple<quint32, bool, bool, bool>;
    using GroupState = std::tuple<quint32, QString, std::vector<ObjectState>>;
    static std::vector<GroupState> model()
    {
        std::vector<GroupState> state;
        for (OV_GroupContent* g : groups()) {
            std::vector<ObjectState> objects;
            for (const AbstractGroupObject* o : g->allGroupObjects()) {
                const MappingGeoObject* shape = map().mappingGeoObject(o->shapeID());
                objects.emplace_back(o->shapeID().value(), o->visible, shape && shape->locked(), o->isMask());
            }
            std::sort(objects.begin(), objects.end());
            state.emplace_back(g->groupId, g->name, objects);
        }
        return state;
    }
};

} // namespace OV2::test

// The main of a program whose tests build main windows.
#define ORVANE_LAYERS_TEST_MAIN                                                                                        \
    int main(int argc, char** argv) { return OV2::test::runWithApplication(argc, argv); }
