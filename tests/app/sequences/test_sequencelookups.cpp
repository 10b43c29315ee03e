// What a sequence hands the rest of the program about its groups, on a real
// render side: the selected objects, visibility of a group's objects, group
// effects applied from a record, the post-shaders of its players, its render
// scene, and what the layers panel is told as groups come, go and change.

#include "app/Groups/support_groupfixture.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/layers/sceneviewcontroller.h"
#include "src/core/sceneglobject.h"

#include <QSignalSpy>

using namespace OV2;
using namespace OV2::test;

namespace {

// Adds to the one-group fixture a way to read an object's hidden state where it is drawn, so that
// a test can compare the group's own visible flag with what the render side holds.
class SequenceLookups : public OneGroupFixture
{
protected:
    // Goes from the shape to its group object, and by that object's sceneObjectID to the
    // SceneGLObject that is asked. The shape must be in g, since the found object is dereferenced
    // at once. The callback writes to a local by reference, so it has to run before onSceneObject
    // returns.
    bool hiddenOnRenderSide(OV_GroupContent& g, MappingGeoObjectID shape)
    {
        bool hidden = false;
        onSceneObject(g.renderGroupID(), g.findGroupObject(shape)->sceneObjectID,
                      [&](RenderGroup&, SceneGLObject& object) { hidden = object.hidden(); });
        return hidden;
    }
};

TEST_F(SequenceLookups, SelectedObjectsAndTheVisibilityFlagFollowTheMapAndReachTheRenderSide)
{
    // A and B share the fixture's group while C sits in a second one, so both the order across
    // groups and the reach of a flag change become visible.
    add(*group, A);
    add(*group, B);
    OV_GroupContent* other = addGroup();
    ASSERT_NE(other, nullptr);
    add(*other, C);
    EXPECT_TRUE(sequence->selectedObjects().empty());

    // A is selected before C, yet the list expected below is {C, A}: the order follows the groups,
    // not the order of selection.
    maps->setMappingGeoObjectSelected(mid, A, true);
    maps->setMappingGeoObjectSelected(mid, C, true);
    std::vector<MappingGeoObjectID> selected;
    for (AbstractGroupObject* o : sequence->selectedObjects())
        selected.push_back(o->shapeID());
    // Groups front to back: the newer group first.
    EXPECT_EQ(selected, (std::vector<MappingGeoObjectID> {C, A}));

    // Hiding deselects the shape first; only the named group is touched.
    sequence->setObjectsFlag(group->renderGroupID(), {A, C}, false);
    // The flag in the group object and the hidden state in the scene object are two separate
    // values, so both are checked, and only after settle().
    settle();
    EXPECT_FALSE(group->findGroupObject(A)->visible);
    EXPECT_TRUE(hiddenOnRenderSide(*group, A));
    EXPECT_FALSE(map->mappingGeoObject(A)->selected());
    // C was named in the same call but lives in the other group, so it keeps its visibility and
    // its selection. B is in the right group but was not named.
    EXPECT_TRUE(other->findGroupObject(C)->visible);
    EXPECT_TRUE(map->mappingGeoObject(C)->selected());
    EXPECT_TRUE(group->findGroupObject(B)->visible);

    sequence->setObjectsFlag(group->renderGroupID(), {A}, true);
    settle();
    EXPECT_TRUE(group->findGroupObject(A)->visible);
    EXPECT_FALSE(hiddenOnRenderSide(*group, A));
    // A render group no group has changes nothing.
    sequence->setObjectsFlag(RenderGroupID(999), {C}, false);
    settle();
    EXPECT_TRUE(other->findGroupObject(C)->visible);
}

// Effects are applied from a record by two routes: by render group on the sequence, and by scene
// and group ID on the manager. The bool returned at once says whether there was something to apply
// and somewhere to apply it; the completion reports the outcome.
TEST_F(SequenceLookups, GroupEffectsFromARecordReachTheGroupAndAnUnknownGroupStillCompletes)
{
    add(*group, A);
    // Kept in a variable because two of the failing calls further down reuse it; those differ from
    // a working call only in the ID they name.
    auto record = GroupEffectsBlueprint::makeDefault({Effect::PlainColorNormal});
    int calls = 0;
    bool ok = false;
    EXPECT_TRUE(sequence->applyGroupEffectsBlueprint(group->renderGroupID(), record, [&](bool success) {
        ++calls;
        ok = success;
    }));
    // The completion may arrive after the call has returned, so the test spins until the first
    // one. settle() then gives a second, unwanted one the chance to show up before the count is
    // compared with 1.
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    GroupEffectsBackend* effects = group->groupEffectsBackend();
    EXPECT_EQ(effects->activeEffects(), (std::vector<Effect> {Effect::PlainColorNormal}));
    AbstractGroupObject* object = group->findGroupObject(A);
    EXPECT_TRUE(object->hasEffect(toInt(Effect::PlainColorNormal)));
    EXPECT_FALSE(object->hasEffect(toInt(Effect::Border)));

    // The manager's form, by group id, lands in the same place.
    calls = 0;
    // A record replaces the active effects and does not add to them: after this call Border stands
    // alone and PlainColorNormal is gone.
    EXPECT_TRUE(sequences->applyGroupEffectsBlueprint(sceneId, group->groupId,
                                                      GroupEffectsBlueprint::makeDefault({Effect::Border}),
                                                      [&](bool) { ++calls; }));
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    settle();
    EXPECT_EQ(effects->activeEffects(), (std::vector<Effect> {Effect::Border}));

    // Nowhere to go: the completion runs once, failed, and nothing changes.
    for (auto unknown : {std::function<bool(std::function<void(bool)>)>([&](std::function<void(bool)> c) {
                             // The three cases are an unknown render group, a null record for a
                             // group that exists, and a group ID the scene does not have. Each
                             // lambda has its own type, so they are wrapped in one std::function
                             // type to fit into a single list.
                             return sequence->applyGroupEffectsBlueprint(RenderGroupID(999), record, std::move(c));
                         }),
                         std::function<bool(std::function<void(bool)>)>([&](std::function<void(bool)> c) {
                             return sequence->applyGroupEffectsBlueprint(group->renderGroupID(), nullptr, std::move(c));
                         }),
                         std::function<bool(std::function<void(bool)>)>([&](std::function<void(bool)> c) {
                             return sequences->applyGroupEffectsBlueprint(sceneId, 42, record, std::move(c));
                         })}) {
        calls = 0;
        // Starts as true so that the check for false below can only pass if the completion has
        // written it.
        ok = true;
        EXPECT_FALSE(unknown([&](bool success) {
            ++calls;
            ok = success;
        }));
        // Nothing spins between the call and this check: on failure the completion has already run
        // when the call returns.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
    }
    settle();
    EXPECT_EQ(effects->activeEffects(), (std::vector<Effect> {Effect::Border}));
}

TEST_F(SequenceLookups, APlayersPostShadersAreFoundByPlayerNameAndByEffectOrShaderName)
{
    GroupObject* object = add(*group, P);
    auto* player = dynamic_cast<PlayerGroupObject*>(object);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->backend(), nullptr);
    PostshaderListBackend* list = player->backend()->postshaderListBackend();
    ASSERT_TRUE(addPassthroughShader(*list));
    ASSERT_TRUE(addPassthroughShader(*list));
    settle();
    // The entry at index 1 is looked up, so a search that simply returned the player's first
    // post-shader would fail.
    const GLShaderEffectId second = list->effectAt(1);
    const QString secondName = list->shaderName(1);
    ASSERT_FALSE(secondName.isEmpty());

    // Player names match lower-cased and without blanks.
    for (const QString& name : {QStringLiteral("P"), QStringLiteral(" p ")}) {
        SCOPED_TRACE(name.toStdString());
        const PostshaderEntry* byId = sequence->findPlayerPostshader(name, second);
        ASSERT_NE(byId, nullptr);
        EXPECT_EQ(byId->effect, second);
        ASSERT_NE(byId->interface, nullptr);
        // The shader name is given in upper case and without spaces, so it must match as loosely
        // as the player name. The pointers are compared: both lookups have to end at the very same
        // entry.
        const PostshaderEntry* byName =
            sequence->findPlayerPostshaderByName(name, secondName.toUpper().remove(QChar(0x20)));
        EXPECT_EQ(byName, byId);
    }
    // The first entry is found by its name too, so the two shaders must carry different names
    // although the same helper added both.
    EXPECT_EQ(sequence->findPlayerPostshaderByName(QStringLiteral("P"), list->shaderName(0))->effect,
              list->effectAt(0));

    // One part is wrong at a time: the player, then the effect ID, then the shader name. Each miss
    // gives a null pointer.
    EXPECT_EQ(sequence->findPlayerPostshader(QStringLiteral("Q"), second), nullptr);
    EXPECT_EQ(sequence->findPlayerPostshader(QStringLiteral("P"), GLShaderEffectId(9999)), nullptr);
    EXPECT_EQ(sequence->findPlayerPostshaderByName(QStringLiteral("P"), QStringLiteral("nothing")), nullptr);
    // A face of that name is no player.
    add(*group, A);
    EXPECT_EQ(sequence->findPlayerPostshader(QStringLiteral("A"), second), nullptr);
}

TEST_F(SequenceLookups, TheSceneIsTheRenderSidesSceneOfTheSequence)
{
    // The guard is handed to scene() and stays alive to the end of the test, so the Scene pointer
    // is used only while it is held.
    ThreadAwareLocker guard;
    Scene* scene = sequence->scene(guard);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->id(), sceneId);
    EXPECT_TRUE(scene->renderGroups().contains(group->renderGroupID()));
}

TEST_F(SequenceLookups, TheLayersPanelIsToldOfGroupsAddedRemovedClearedAndMadeCurrent)
{
    // QSignalSpy stores signal arguments as QVariants, so the pointer type must be known to Qt's
    // meta-type system before a spy can record it.
    qRegisterMetaType<GroupBackend*>();
    SceneViewController layers;
    QSignalSpy added(&layers, &SceneViewController::groupAdded);
    QSignalSpy removed(&layers, &SceneViewController::groupSoonRemoved);
    QSignalSpy active(&layers, &SceneViewController::activeGroupChanged);

    OV_GroupContent* second = addGroup();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toUInt(), sceneId.value());
    EXPECT_EQ(added.at(0).at(1).value<GroupBackend*>(), second->groupBackend());
    // Adding a group also makes it the current one, so one addGroup() gives one groupAdded and one
    // activeGroupChanged.
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(0).toUInt(), sceneId.value());
    EXPECT_EQ(active.at(0).at(1).toUInt(), second->groupId);

    active.clear();
    sequence->setCurrentGroup(group->groupId);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(1).toUInt(), group->groupId);
    // Already current: nothing to tell.
    sequence->setCurrentGroup(group->groupId);
    EXPECT_EQ(active.count(), 1);

    // The current group goes: the panel hears of it before the hand-over.
    active.clear();
    // Copied before the removal, so that the check does not read the ID from a group that has
    // gone.
    const quint32 goneId = group->groupId;
    sequence->removeGroup(goneId, false);
    settle();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toUInt(), goneId);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(1).toUInt(), second->groupId);

    // Clearing tells of every group, and a clear that adds nothing leaves
    // no row behind.
    addGroup();
    addGroup();
    removed.clear();
    // The IDs are collected before the clear, while the groups still exist. Comparing vectors
    // checks the order as well: the panel must be told in the order of groupContents().
    std::vector<uint> expected;
    for (OV_GroupContent* g : sequence->groupContents())
        expected.push_back(g->groupId);
    sequence->clearGroups();
    settle();
    std::vector<uint> told;
    for (const QList<QVariant>& call : removed)
        told.push_back(call.at(1).toUInt());
    EXPECT_EQ(told, expected);
    EXPECT_EQ(sequence->groupCount(), 0);
    EXPECT_FALSE(sequence->hasCurrentGroup());
}

TEST_F(SequenceLookups, SwitchingTheMapClearsTheSelectionAndReannouncesTheCurrentGroup)
{
    // The panel's deselection works on the edited sequence's map.
    MappingManager::Services services = MappingManager::services();
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(std::move(services));
    SceneViewController layers;
    add(*group, A);
    sequence->setCurrentGroup(group->groupId);
    maps->setMappingGeoObjectSelected(mid, A, true);
    ASSERT_TRUE(map->mappingGeoObject(A)->selected());
    // The spy is created after setCurrentGroup(), so the single signal expected below can only
    // come from the change of map.
    QSignalSpy active(&layers, &SceneViewController::activeGroupChanged);
    bool done = false;
    sequence->changeMapping(mid, false, false, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    settle();
    EXPECT_FALSE(map->mappingGeoObject(A)->selected());
    // The current group keeps its ID through the switch and is announced all the same.
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(1).toUInt(), group->groupId);
}

} // namespace
