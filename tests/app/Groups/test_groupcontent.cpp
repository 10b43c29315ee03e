// Group content: objects at the front of their sublist and renumbered,
// removals, a shape turned into a mask and records.

#include "support_groupfixture.h"

#include "app/Effects/effect.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/playergroupobject.h"

using namespace OV2;
using namespace OV2::test;

namespace {

using GroupContent = OneGroupFixture;

TEST_F(GroupContent, ANewGroupIsNamedAfterItsIdWithItsBorderOn)
{
    EXPECT_EQ(group->name, QStringLiteral("Group 3"));
    EXPECT_EQ(group->order, 0);
    // The three flags are joined by "or", so a false result means that none of them is set.
    EXPECT_FALSE(group->folded || group->masksFolded || group->shapesFolded);
    EXPECT_TRUE(group->groupEffectsBackend()->hasEffect(Effect::Border));
    EXPECT_EQ(sequence->getGroupContent(3), group);
}

TEST_F(GroupContent, ObjectsEnterAtTheFrontAndEveryOrderIsItsIndex)
{
    // Each shape is pushed to the front: A, then B A, then C B A. The orders are renumbered each
    // time, so the newest shape has 0 and the oldest 2.
    for (MappingGeoObjectID s : {A, B, C})
        ASSERT_NE(add(*group, s), nullptr);
    EXPECT_EQ(idsOf(group->shapes), (std::vector<MappingGeoObjectID>{C, B, A}));
    EXPECT_EQ(idsOf(group->objects), (std::vector<MappingGeoObjectID>{C, B, A}));
    EXPECT_EQ(ordersOf(group->shapes), (std::vector<quint32>{0, 1, 2}));
    EXPECT_TRUE(group->masks.empty());
    // The render group draws them front first as well.
    std::vector<SceneObjectID> expected;
    // The render group knows scene object ids and not shapes, so the expected drawing order is
    // built from the ids the group's objects hold.
    for (AbstractGroupObject* o : group->shapes)
        expected.push_back(o->sceneObjectID);
    EXPECT_EQ(drawingOrder(group->renderGroupID()), expected);
    // The player is an object of its own kind, with its texture look.
    GroupObject* player = add(*group, P);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->type(), 1);
    EXPECT_NE(qobject_cast<PlayerGroupObject*>(player), nullptr);
    EXPECT_TRUE(player->hasEffect(Effect::PlayerTexture));
    EXPECT_FALSE(player->hasEffect(Effect::Border)) << "players carry no generative look";
}

TEST_F(GroupContent, AddingAShapeTwiceOrOneOfNoMapCompletesWithoutAnObject)
{
    ASSERT_NE(add(*group, A), nullptr);
    // The helper waits for the completion and expects it once, so adding a shape again must still
    // answer. It then finds the object made the first time.
    EXPECT_EQ(add(*group, A), group->findGroupObject(A));
    EXPECT_EQ(group->objects.size(), 1u);
    int calls = 0;
    group->addGroupObject(MappingGeoObjectID(999), [&] { ++calls; });
    // Nothing is waited for here: for a shape the map does not know, the completion has to run
    // before the call returns.
    EXPECT_EQ(calls, 1) << "at once";
    EXPECT_EQ(group->objects.size(), 1u);
}

TEST_F(GroupContent, RemovingAnObjectLowersTheOrdersBehindIt)
{
    for (MappingGeoObjectID s : {A, B, C, P})
        ASSERT_NE(add(*group, s), nullptr);
    // The orders are now P 0, C 1, B 2 and A 3. Removing C leaves P alone and lowers B to 1 and A
    // to 2.
    ASSERT_EQ(idsOf(group->shapes), (std::vector<MappingGeoObjectID>{P, C, B, A}));
    AbstractGroupObject* removed = group->findGroupObject(C);
    // Copied now, because the object must not be read once it has been removed.
    const SceneObjectID soid = removed->sceneObjectID;
    int announced = 0;
    // The announcement is counted right after the removal, without turning the event loop, so
    // listeners must hear of it within the call.
    QObject::connect(group->findGroupObject(C), &GroupObject::aboutToBeDeleted, [&](const GroupObject&) { ++announced; });
    group->removeGroupObject(C, true, false);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(idsOf(group->shapes), (std::vector<MappingGeoObjectID>{P, B, A}));
    EXPECT_EQ(ordersOf(group->shapes), (std::vector<quint32>{0, 1, 2}));
    settle();
    const std::vector<SceneObjectID> drawn = drawingOrder(group->renderGroupID());
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), soid), 0) << "its scene object is gone";
    // Removing a shape that has already left the group changes nothing; the three others stay.
    group->removeGroupObject(C, true, false);
    EXPECT_EQ(group->objects.size(), 3u);
}

TEST_F(GroupContent, AShapeTurnedIntoAMaskIsRebuiltAtTheFrontOfTheMasks)
{
    for (MappingGeoObjectID s : {A, B, C})
        ASSERT_NE(add(*group, s), nullptr);
    const SceneObjectID before = group->findGroupObject(B)->sceneObjectID;
    bool done = false;
    // The change is made on the map's shape, not on the group. The group follows it by itself, and
    // the completion comes once it has done so.
    map->mappingGeoObject(B)->setMask(true, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    settle();
    EXPECT_EQ(idsOf(group->shapes), (std::vector<MappingGeoObjectID>{C, A}));
    EXPECT_EQ(ordersOf(group->shapes), (std::vector<quint32>{0, 1}));
    ASSERT_EQ(idsOf(group->masks), (std::vector<MappingGeoObjectID>{B}));
    // The object is replaced and not converted, so a scene object id kept from before the change
    // no longer stands for this shape.
    EXPECT_NE(group->findGroupObject(B)->sceneObjectID, before) << "a new scene object";
    EXPECT_FALSE(group->findGroupObject(B)->hasEffect(Effect::Border)) << "masks carry no look";
}

TEST_F(GroupContent, ARecordRestoresOrderVisibilityAndNamesAndCompletesOnce)
{
    for (MappingGeoObjectID s : {A, B, C})
        ASSERT_NE(add(*group, s), nullptr);
    group->findGroupObject(B)->setVisible(false);
    group->setName(QStringLiteral("Main"));
    group->setFolded(true);
    const std::shared_ptr<GroupContentBlueprint> record = group->blueprint();
    ASSERT_EQ(record->groupObjects.size(), 3u);
    // The record lists the objects front first. As objects normally enter at the front, adding
    // them one by one in this order would give A, B, C; the restored group must nevertheless end
    // as C, B, A.
    EXPECT_EQ(record->groupObjects[0]->mappingGeoObjectID, C);
    EXPECT_EQ(record->groupEffects != nullptr, true);

    // The record is applied to a second group, so the name, fold state and visibility checked
    // below can only have come from the record.
    OV_GroupContent* other = makeGroup(4);
    ASSERT_NE(other, nullptr);
    int calls = 0;
    other->restoreFromBlueprint(record, [&] { ++calls; });
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other->name, QStringLiteral("Main"));
    EXPECT_TRUE(other->folded);
    EXPECT_EQ(idsOf(other->shapes), (std::vector<MappingGeoObjectID>{C, B, A}));
    EXPECT_FALSE(other->findGroupObject(B)->visible);
    EXPECT_TRUE(other->findGroupObject(A)->visible);
}

TEST_F(GroupContent, ShapesJoiningAGroupThatHasAClipShapeAllMarkItsRegion)
{
    GroupObject* first = add(*group, A);
    ASSERT_NE(first, nullptr);
    // The first shape already marks the clip region. Later ones must join that marking, or the
    // region would cover just part of the group.
    onSceneObject(group->renderGroupID(), first->sceneObjectID,
                  [](RenderGroup&, SceneGLObject& o) { EXPECT_TRUE(o.clipShape()); });
    // A player's warp grid marks it by itself.
    for (MappingGeoObjectID shape : {B, P, C}) {
        GroupObject* object = add(*group, shape);
        ASSERT_NE(object, nullptr);
        onSceneObject(group->renderGroupID(), object->sceneObjectID, [&](RenderGroup&, SceneGLObject& o) {
            EXPECT_TRUE(o.clipShape()) << object->name().toStdString();
            // Marking the clip region is separate from being a mask, so a shape that joins the
            // region must not turn into one.
            EXPECT_FALSE(o.mask());
        });
    }
    // The earlier clip shape keeps its part of the region.
    onSceneObject(group->renderGroupID(), first->sceneObjectID,
                  [](RenderGroup&, SceneGLObject& o) { EXPECT_TRUE(o.clipShape()); });
}

TEST_F(GroupContent, AnOlderSnakeStoredAsAStrokeFollowsTheVisibleShapesItCrosses)
{
    for (MappingGeoObjectID s : {A, B, C})
        ASSERT_NE(add(*group, s), nullptr);
    group->findGroupObject(B)->setVisible(false);
    std::shared_ptr<GroupContentBlueprint> record = group->blueprint();
    // The effect is switched on in the record and not in the group, so it takes hold during the
    // restore, when the shapes to follow exist.
    record->groupEffects->activatedEffects.push_back(Effect::Snake);
    // Older files keep the stroke drawn over the map in place of the shapes:
    // from C, over the hidden B, to A.
    QByteArray text = record->toXml();
    // The points are a flat list of x;y pairs at the same height: 0.1 lies in C, -0.35 in B and
    // -0.75 in A.
    const QByteArray stroke = "<pathPoints>0.1;0.35;-0.35;0.35;-0.75;0.35</pathPoints>";
    // An empty element may be written in either form. The check makes sure one of them is there,
    // as the replacement would otherwise silently leave the text as it was.
    ASSERT_TRUE(text.contains("<snakeObjects></snakeObjects>") || text.contains("<snakeObjects/>"));
    text.replace("<snakeObjects></snakeObjects>", stroke).replace("<snakeObjects/>", stroke);
    const std::shared_ptr<GroupContentBlueprint> older = GroupContentBlueprint::fromXml(text);
    ASSERT_TRUE(older);

    OV_GroupContent* other = makeGroup(4);
    ASSERT_NE(other, nullptr);
    int calls = 0;
    other->restoreFromBlueprint(older, [&] { ++calls; });
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    settle();
    EXPECT_EQ(calls, 1);
    const SnakeEffectParameters& snake = other->groupEffectsBackend()->snake();
    std::vector<MappingGeoObjectID> path;
    for (AbstractGroupObject* o : snake.pathObjects())
        path.push_back(o->shapeID());
    // The stroke crosses C, B and A in that order; B is hidden and is left out, and the direction
    // of the stroke is kept.
    EXPECT_EQ(path, (std::vector<MappingGeoObjectID>{C, A}));
    // The parameters now hold shape ids in path order, so a later record of this group no longer
    // needs the points.
    EXPECT_EQ(snake.snakeObjects, (std::vector<quint32>{C.value(), A.value()})) << "stored as shapes from now on";
}

TEST_F(GroupContent, RestoringAnEmptyRecordAppliesEffectsThenPropertiesThenCompletes)
{
    // With no objects to add there is nothing to wait for on their side, yet the completion must
    // still come exactly once.
    auto record = std::make_shared<GroupContentBlueprint>();
    record->name = QStringLiteral("Empty");
    record->properties = std::make_shared<GroupPropertiesBlueprint>();
    int calls = 0;
    group->restoreFromBlueprint(record, [&] { ++calls; });
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(group->name, QStringLiteral("Empty"));
}

// A record's post-shaders replace the group's, in a group that never had
// any as in one that has some; a record without any clears them.
TEST_F(GroupContent, ARecordsPostShadersReplaceTheGroupsOnesAndAnEmptyRecordClearsThem)
{
    // Group 3 gets its shader directly, while group 4 below gets one only through a record. This
    // covers a list that has been used and one that has not.
    ASSERT_TRUE(addPassthroughShader(*group->groupBackend()->postshadersListBackend()));
    settle();
    const std::shared_ptr<GroupContentBlueprint> withShader = group->blueprint();
    ASSERT_EQ(withShader->properties->postshaders.size(), 1u);
    OV_GroupContent* other = makeGroup(4);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->blueprint()->properties->postshaders.empty());
    // A failed ASSERT inside the lambda returns from the lambda only, so the checks after each
    // call still run.
    auto restore = [&](OV_GroupContent& target, const std::shared_ptr<GroupContentBlueprint>& record) {
        int calls = 0;
        target.restoreFromBlueprint(record, [&] { ++calls; });
        ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
    };
    restore(*other, withShader);
    EXPECT_EQ(other->groupBackend()->postshadersListBackend()->count(), 1);
    EXPECT_EQ(other->blueprint()->properties->postshaders.size(), 1u);
    // Group 3 already has one shader and the record brings one. Adding instead of replacing would
    // give 2.
    restore(*group, other->blueprint());
    EXPECT_EQ(group->groupBackend()->postshadersListBackend()->count(), 1) << "replaced, not added";
    // The properties are present but list no shaders, which means "none" and so clears the list.
    auto empty = std::make_shared<GroupContentBlueprint>();
    empty->properties = std::make_shared<GroupPropertiesBlueprint>();
    restore(*group, empty);
    EXPECT_EQ(group->groupBackend()->postshadersListBackend()->count(), 0);
    EXPECT_TRUE(group->blueprint()->properties->postshaders.empty());
}

// A capture reads the four render-group properties at once: each lands in
// its own field, as the render group holds it.
TEST_F(GroupContent, ARecordHoldsEachRenderGroupPropertyTheRenderSideShows)
{
    struct Case
    {
        int blendMode;
        bool msaa;
        bool effectsClipped;
        bool shadersClipped;
    };
    GroupEffectsBackend* effects = group->groupEffectsBackend();
    ASSERT_NE(effects, nullptr);
    // The three switches never move together: any two of them differ in at least one case. Two
    // swapped fields would therefore show up. The blend mode changes in each round, so a value
    // left from the round before would show as well.
    for (const Case& c : {Case {3, true, false, true}, Case {1, false, true, false}, Case {2, true, true, false}}) {
        bool shown = false;
        // Only the blend mode reports its completion here. The settle after the wait lets the
        // three other writes reach the render side before the record is taken.
        effects->setBlendMode(c.blendMode, [&] { shown = true; });
        effects->setMsaaCorrection(c.msaa);
        effects->setEffectsClipped(c.effectsClipped);
        effects->setShadersClipped(c.shadersClipped);
        ASSERT_TRUE(spinUntil([&] { return shown; }));
        settle();
        const std::shared_ptr<GroupContentBlueprint> record = group->blueprint();
        ASSERT_NE(record->properties, nullptr);
        EXPECT_EQ(record->properties->blendMode, c.blendMode);
        EXPECT_EQ(record->properties->msaaCorrection, c.msaa);
        EXPECT_EQ(record->properties->effectsClipping, c.effectsClipped);
        EXPECT_EQ(record->properties->shadersClipping, c.shadersClipped);
        // The combined read gives blend mode, MSAA correction, effects clipping and shaders
        // clipping in that order, and must agree with the four single getters.
        EXPECT_EQ(effects->renderGroupProperties(),
                  (std::array<int, 4> {effects->blendMode(), int(effects->msaaCorrection()),
                                       int(effects->effectsClipped()), int(effects->shadersClipped())}));
    }
}

TEST_F(GroupContent, SequenceGroupsAreFoundByIdAndRemovedWithTheirObjects)
{
    ASSERT_NE(add(*group, A), nullptr);
    const SceneObjectID soid = group->findGroupObject(A)->sceneObjectID;
    // Both ids are copied before the removal, since the group and its object may not be used after
    // it.
    const RenderGroupID renderGroup = group->renderGroupID();
    bool ran = false;
    EXPECT_TRUE(sequences->applyOnGroupOfSequence(sceneId, 3, [&](OV_GroupContent& g) { ran = &g == group; }));
    EXPECT_TRUE(ran);
    // An unknown group id gives false, and the function passed in is not needed.
    EXPECT_FALSE(sequences->applyOnGroupOfSequence(sceneId, 9, [](OV_GroupContent&) {}));
    sequence->removeGroupContent(3);
    settle();
    // Removed objects are deleted on the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<SceneObjectID> drawn = drawingOrder(renderGroup);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), soid), 0);
    EXPECT_TRUE(map->mappingGeoObject(A)->views().empty());
}

} // namespace
