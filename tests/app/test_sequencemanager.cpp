// The sequence manager as the maps meet it: which sequence the apply
// operations reach and which locks they take off the GUI thread, and what the
// edited sequence says about the visibility of points and shapes and about
// its current group, alone and through the map side's hooks. Shapes live in
// a real map on a real render side; their group objects are small views.
#include "app/Groups/abstractgroupobject.h"
#include "app/sequences/playbackengine.h"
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

#include "support_sequencemanagerfixture.h"

namespace OV2::test {
namespace {

TEST_F(SequenceManagerTest, ApplyReachesOnlyAnAvailableEditedSequence)
{
    SequenceBackend* ready = addSequence(S1, mid);
    SequenceBackend* settingUp = addSequence(S2, mid, false);
    EXPECT_EQ(sequences->addSequence(S1), nullptr) << "a scene holds one sequence";
    EXPECT_EQ(sequences->addSequence(SceneID()), nullptr);
    QSignalSpy unedited(sequences.get(), &SequenceManager::sequenceUnedited);
    QSignalSpy changed(sequences.get(), &SequenceManager::editedSequenceChanged);

    struct Case
    {
        const char* name;
        SceneID edited;
        const SequenceBackend* reached;
    };
    const std::vector<Case> cases = {
        {"nothing edited", SceneID(), nullptr},
        {"edited and initialised", S1, ready},
        {"edited, still setting up", S2, nullptr},
        // Reported; S2, still setting up, stays the edited one.
        {"an unknown identifier changes nothing", SceneID(99), nullptr},
    };
    for (const Case& c : cases) {
        sequences->setEditedSequence(c.edited);
        const SequenceBackend* reached = nullptr;
        const bool ran = sequences->applyOnEditedSequence([&](SequenceBackend& s) { reached = &s; });
        EXPECT_EQ(ran, c.reached != nullptr) << c.name;
        EXPECT_EQ(reached, c.reached) << c.name;
    }
    // S1 was edited and left for S2, which the unknown identifier kept.
    ASSERT_EQ(unedited.count(), 1);
    EXPECT_EQ(unedited.at(0).at(0).value<SceneID>(), S1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(sequences->isEditedSequence(S2));

    settingUp->setInitialized(true);
    EXPECT_TRUE(sequences->applyOnSequence(S2, [](SequenceBackend&) {}));
    sequences->setEditedSequence(S2);
    sequences->eraseSequence(S2);
    ASSERT_NE(sequences->editedSequence(), nullptr) << "the first other sequence is edited";
    EXPECT_EQ(sequences->editedSequence()->id(), S1);
    EXPECT_FALSE(sequences->applyOnSequence(S2, [](SequenceBackend&) { ADD_FAILURE() << "removed sequence"; }));
    EXPECT_FALSE(sequences->hasSequence(S2));
}

TEST_F(SequenceManagerTest, CurrentGroupOfTheEditedSequence)
{
    GroupStandIn first, second;
    SequenceBackend* s = addSequence(S1, mid);
    QSignalSpy relayed(sequences.get(), &SequenceManager::currentGroupChanged);
    OV_GroupContent* reached = nullptr;
    auto apply = [&] {
        reached = nullptr;
        return sequences->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& g) { reached = &g; });
    };

    EXPECT_FALSE(apply()) << "nothing edited";
    sequences->setEditedSequence(S1);
    EXPECT_FALSE(apply()) << "no current group";

    QSignalSpy changes(s, &SequenceBackend::currentGroupChanged);
    s->setCurrentGroupContent(first.content(), G1);
    EXPECT_TRUE(apply());
    EXPECT_EQ(reached, first.content());
    s->setCurrentGroupContent(second.content(), G2);
    EXPECT_TRUE(apply());
    EXPECT_EQ(reached, second.content());
    // A null group is refused and leaves the current one.
    s->setCurrentGroupContent(nullptr, G1);
    EXPECT_EQ(s->currentGroupId(), G2);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<RenderGroupID>(), G1);
    EXPECT_EQ(changes.at(1).at(1).value<RenderGroupID>(), G2);
    EXPECT_GE(relayed.count(), 2) << "the manager relays the sequence's changes";

    s->clearCurrentGroup();
    EXPECT_FALSE(apply());
}

TEST_F(SequenceManagerTest, VisibilityFollowsTheGroupObjectsOfTheEditedScene)
{
    addSequence(S1, mid);
    addSequence(S2, mid);
    show(A, S1, G1, true);
    show(B, S1, G1, false);
    show(P, S2, G2, true);
    GroupObjectView* bInS2 = show(B, S2, G2, false);
    MappingPoint* shared = pointAt({0.0f, 0.2f}, 2);
    MappingPoint* onlyB = pointAt({0.4f, 0.2f}, 1);
    MappingPoint* onlyA = pointAt({-0.4f, 0.2f}, 1);
    ASSERT_NE(shared, nullptr) << "A and B share the vertex of their common edge";
    ASSERT_NE(onlyB, nullptr);
    ASSERT_NE(onlyA, nullptr);

    struct Case
    {
        const char* name;
        SceneID edited;
        bool a, b, p;
        bool sharedPoint, pointOfB, pointOfA;
    };
    const std::vector<Case> cases = {
        // A shown, B hidden: the shared vertex stays visible through A.
        {"S1", S1, true, false, false, true, false, true},
        // Only P is shown in S2 (A has no group object there).
        {"S2", S2, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        sequences->setEditedSequence(c.edited);
        EXPECT_EQ(sequences->isObjectVisibleInEditedSequence(shape(A)), c.a) << c.name;
        EXPECT_EQ(sequences->isObjectVisibleInEditedSequence(shape(B)), c.b) << c.name;
        EXPECT_EQ(sequences->isObjectVisibleInEditedSequence(shape(P)), c.p) << c.name;
        EXPECT_EQ(sequences->isVisibleInEditedSequence(*shared), c.sharedPoint) << c.name;
        EXPECT_EQ(sequences->isVisibleInEditedSequence(*onlyB), c.pointOfB) << c.name;
        EXPECT_EQ(sequences->isVisibleInEditedSequence(*onlyA), c.pointOfA) << c.name;
    }
    // Showing B in S2 shows the shared vertex there too.
    bInS2->visible = true;
    EXPECT_TRUE(sequences->isVisibleInEditedSequence(*shared));
    EXPECT_TRUE(sequences->isObjectVisibleInSequence(S2, shape(B)));
    EXPECT_FALSE(sequences->isObjectVisibleInSequence(S1, shape(B)));

    sequences->setEditedSequence(SceneID());
    EXPECT_FALSE(sequences->isObjectVisibleInEditedSequence(shape(A)));
}

TEST_F(SequenceManagerTest, MissingMapOfTheEditedSequenceWarnsAtMostTwentyTimes)
{
    addSequence(S1, MappingID(mid.value() + 40));
    sequences->setEditedSequence(S1);
    MappingPoint* point = *map->mappingPoints().begin();
    MessageCapture capture;
    int visible = 0;
    for (int i = 0; i < 45; ++i)
        visible += sequences->isVisibleInEditedSequence(*point) ? 1 : 0;
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(capture.count(QStringLiteral("SequenceManager::isVisibleInEditedSequence Current mappingID is not ok !")), 20);
}

TEST_F(SequenceManagerTest, CurrentGroupHoldsAShape)
{
    GroupStandIn group;
    SequenceBackend* s = addSequence(S1, mid);
    addSequence(S2, mid);
    sequences->setEditedSequence(S1);
    show(A, S1, G1, true);
    show(B, S1, G1, false);
    show(P, S1, G1, false);

    struct Case
    {
        const char* name;
        RenderGroupID current;
        bool a, b, p;
    };
    const std::vector<Case> cases = {
        // A hidden curve is not in the group for editing; a hidden player is.
        {"their group is current", G1, true, false, true},
        {"another group is current", G2, false, false, false},
    };
    EXPECT_FALSE(sequences->isInCurrentGroupOfEditedSequence(shape(A))) << "no current group";
    for (const Case& c : cases) {
        s->setCurrentGroupContent(group.content(), c.current);
        EXPECT_EQ(sequences->isInCurrentGroupOfEditedSequence(shape(A)), c.a) << c.name;
        EXPECT_EQ(sequences->isInCurrentGroupOfEditedSequence(shape(B)), c.b) << c.name;
        EXPECT_EQ(sequences->isInCurrentGroupOfEditedSequence(shape(P)), c.p) << c.name;
    }
    // The same render-group number in another scene is another group.
    s->setCurrentGroupContent(group.content(), G1);
    sequences->setEditedSequence(S2);
    sequences->sequence(S2)->setCurrentGroupContent(group.content(), G1);
    EXPECT_FALSE(sequences->isInCurrentGroupOfEditedSequence(shape(A)));
}

// The map side through its hooks: everything visible while nothing is edited
// (and without a manager), the edited sequence's answers once one is.
TEST_F(SequenceManagerTest, MapHooksAskTheEditedSequence)
{
    Mapping::EditorAccess access;
    SequenceManager::completeEditorAccess(access);
    Mapping::setEditorAccess(access);
    MappingManager::Services services;
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(services);

    GroupStandIn group;
    SequenceBackend* s = addSequence(S1, mid);
    s->setCurrentGroupContent(group.content(), G1);
    show(A, S1, G1, true);
    show(B, S1, G1, false);
    show(P, S1, G1, true);
    MappingPoint* onlyB = pointAt({0.4f, 0.2f}, 1);
    ASSERT_NE(onlyB, nullptr);

    map->setAllSelected(true, true);
    const auto allThree = std::vector<MappingGeoObjectID>{A, B, P};
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), allThree) << "nothing edited: all visible";
    EXPECT_TRUE(access.isPointVisible(*onlyB));
    EXPECT_FALSE(access.isInCurrentGroup(shape(A)));
    bool ranOnMap = false;
    EXPECT_FALSE(maps->applyToCurrentMapping([&](Mapping&) { ranOnMap = true; }));

    sequences->setEditedSequence(S1);
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{A, P}));
    EXPECT_FALSE(access.isPointVisible(*onlyB));
    EXPECT_TRUE(access.isShapeVisible(shape(A)));
    EXPECT_TRUE(access.isInCurrentGroup(shape(A)));
    EXPECT_TRUE(maps->applyToCurrentMapping([&](Mapping& m) { ranOnMap = &m == map; }));
    EXPECT_TRUE(ranOnMap);
    quint32 sequenceId = 0;
    MappingID mapping;
    ASSERT_TRUE(services.editedSequence(sequenceId, mapping));
    EXPECT_EQ(sequenceId, S1.value());
    EXPECT_EQ(mapping, mid);
    // The map's own query of the current group goes through the hook.
    map->setAllSelected(false, true);
    map->setMappingGeoObjectSelected(P, true, false, true);
    EXPECT_TRUE(map->isSingleSelectedPlayerInCurrentGroup());
    EXPECT_FALSE(map->isSingleSelectedShapeInCurrentGroup());

    sequences.reset();
    EXPECT_TRUE(access.isPointVisible(*onlyB)) << "no manager: all visible";
    EXPECT_FALSE(access.isInCurrentGroup(shape(A)));
    EXPECT_FALSE(services.editedSequence(sequenceId, mapping));
}

// The manager announces a sequence before it deletes it, so the playback
// engine never keeps a displayed sequence that is gone.
TEST_F(SequenceManagerTest, RemovingTheDisplayedSequenceLeavesNothingDisplayed)
{
    SequenceDisplayerPrivate engine;
    ASSERT_TRUE(engine.followSequenceRemovals(sequences.get()));
    SequenceBackend* shown = addSequence(SceneID(91), mid);
    addSequence(SceneID(92), mid);
    engine.setDisplayedSequence(shown);
    ASSERT_EQ(engine.displayedSequence(), shown);
    sequences->eraseSequence(SceneID(92));
    EXPECT_EQ(engine.displayedSequence(), shown);
    sequences->eraseSequence(SceneID(91));
    EXPECT_EQ(engine.displayedSequence(), nullptr);
}

} // namespace
} // namespace OV2::test
