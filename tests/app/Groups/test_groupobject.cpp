// Group objects: one map shape in one group, its scene object's visibility
// and place, the looks its effects gave it, its record, and the shape's
// notifications.

#include "support_groupfixture.h"

#include "app/Effects/effect.h"

using namespace OV2;
using namespace OV2::test;

namespace {

// Each test starts with a fresh group and drives one shape's group object through its setters, its
// record and the shape's own signals. The usual path is to get the object from faceA(), change it,
// call settle() where the result has to reach the scene object or the group, then read the
// object's fields and signals or ask hidden() about the scene object. SetUp fills the group
// pointer that faceA() and the tests share, so nothing here works before it has run.
class GroupObjects : public GroupFixture
{
protected:
    // The base SetUp comes first because makeGroup() relies on the fixture's state. A fatal
    // failure here makes GoogleTest skip the test body, so tests use group without checking it.
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(1);
        ASSERT_NE(group, nullptr);
    }
    // ASSERT_NE can't be used in a function that returns a value, so a null is only recorded here
    // and each caller asserts again before it dereferences the pointer.
    GroupObject* faceA()
    {
        GroupObject* o = add(*group, A);
        EXPECT_NE(o, nullptr);
        return o;
    }
    // The answer stays false if the callback doesn't run, so false alone doesn't prove that a
    // scene object was found.
    bool hidden(GroupObject& o)
    {
        bool h = false;
        onSceneObject(o.renderGroupID, o.sceneObjectID, [&](RenderGroup&, SceneGLObject& so) { h = so.hidden(); });
        return h;
    }
    OV_GroupContent* group = nullptr;
};

TEST_F(GroupObjects, VisibilityChangesReachTheSceneObjectOnlyWhenTheyChangeSomething)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    QSignalSpy visible(o, &GroupObject::visibleChanged);
    o->setVisible(true);
    EXPECT_EQ(visible.count(), 0) << "already visible";
    o->setVisible(false);
    // The scene object is read only after settle(); the object's own field and signal don't prove
    // that the change got that far.
    settle();
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
    EXPECT_TRUE(hidden(*o));
    o->setVisible(true);
    settle();
    EXPECT_FALSE(hidden(*o));
}

TEST_F(GroupObjects, AnObjectMadeHiddenHidesItsSceneObjectAndSaysSo)
{
    GroupObject* shown = faceA();
    ASSERT_NE(shown, nullptr);
    // This second object, for shape B, names the scene object that A's object already uses. Its
    // last argument makes it start hidden, so the effect can be seen through shown.
    auto hiddenOne = std::make_unique<GroupObject>(group, GroupObject::Locator(), B, mid, sceneId,
                                                   group->renderGroupID(), shown->sceneObjectID, 1, 0, false);
    settle();
    EXPECT_FALSE(hiddenOne->visible);
    EXPECT_TRUE(hidden(*shown)) << "the scene object it names is hidden";
}

TEST_F(GroupObjects, OrderIsSentOnlyWhenItChangesOrWhenForced)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    QSignalSpy orders(o, &GroupObject::orderChanged);
    // The second argument allows the signal and the third forces it for an unchanged order: (same,
    // true, false) sends nothing, (same, true, true) sends one.
    o->setOrder(o->order, true, false);
    EXPECT_EQ(orders.count(), 0);
    o->setOrder(o->order, true, true);
    ASSERT_EQ(orders.count(), 1) << "forced";
    o->setOrder(3, false, false);
    EXPECT_EQ(o->order, 3u);
    EXPECT_EQ(orders.count(), 1) << "without notification";
}

TEST_F(GroupObjects, AppearanceEntriesKeepTheirFirstLookAndReportMissingOnes)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    // The group's border gave the object its first look.
    EXPECT_TRUE(o->hasEffect(Effect::Border));
    {
        MessageCapture capture;
        // A lookup that finds no entry returns 0 and logs the effect's number, so the expected
        // text depends on the value of Effect::FillMosaic.
        EXPECT_EQ(o->getAppearanceID(Effect::FillMosaic).value(), 0u);
        EXPECT_TRUE(capture.contains(QStringLiteral("Could not getAppearanceID of effect 15, no such effect in groupObject")));
    }
    {
        MessageCapture capture;
        // The first entry wins even when it is 0: the later 77 is dropped without a message. With
        // 40 and then 41 below, 40 stays and the refused 41 is reported as a leak.
        o->setAppearanceID(Effect::Rotation, GLAppearanceID());
        o->setAppearanceID(Effect::Rotation, GLAppearanceID(77));
        EXPECT_FALSE(capture.contains(QStringLiteral("GLAppearance leak !"))) << "an entry of 0 takes nothing";
        EXPECT_EQ(o->getAppearanceID(Effect::Rotation).value(), 0u);
        o->setAppearanceID(Effect::FillHypno, GLAppearanceID(40));
        o->setAppearanceID(Effect::FillHypno, GLAppearanceID(41));
        EXPECT_TRUE(capture.contains(QStringLiteral("GLAppearance leak !")));
        EXPECT_EQ(o->getAppearanceID(Effect::FillHypno).value(), 40u);
    }
    o->removeAppearanceID(Effect::FillHypno);
    // Removing an entry that is already gone has to be harmless.
    o->removeAppearanceID(Effect::FillHypno);
    EXPECT_FALSE(o->hasEffect(Effect::FillHypno));
}

TEST_F(GroupObjects, ColourAndSpecialLooksFollowTheirPriorityOrder)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    // The border look from the group is already present, yet it counts neither as a colour nor as
    // a special look.
    EXPECT_EQ(o->colorAppearanceID().value(), 0u);
    EXPECT_EQ(o->specialAppearanceID().value(), 0u);
    o->setAppearanceID(Effect::PlainColorRandom, GLAppearanceID(90));
    o->setAppearanceID(Effect::PlainColorGradient, GLAppearanceID(91));
    // With 90 and 91 both stored, the gradient outranks the random colour.
    EXPECT_EQ(o->colorAppearanceID().value(), 91u);
    o->setAppearanceID(Effect::FillDoubleStripes, GLAppearanceID(92));
    o->setAppearanceID(Effect::FillInside, GLAppearanceID(93));
    o->setAppearanceID(Effect::FillHypno, GLAppearanceID(94));
    EXPECT_EQ(o->specialAppearanceID().value(), 94u);
    o->removeAppearanceID(Effect::FillHypno);
    // Once 94 is removed, the choice falls to FillInside's 93, although FillDoubleStripes' 92 is
    // still stored.
    EXPECT_EQ(o->specialAppearanceID().value(), 93u);
}

TEST_F(GroupObjects, ARecordRestoresTheVisibilityAndCompletesOnce)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    std::shared_ptr<GroupObjectBlueprint> record(o->blueprint());
    EXPECT_EQ(record->type, 0);
    EXPECT_EQ(record->mappingGeoObjectID, A);
    EXPECT_EQ(record->sceneObjectID, o->sceneObjectID);
    EXPECT_EQ(record->sceneID, sceneId);
    EXPECT_FALSE(record->mediaID.has_value());
    // Visibility is the one field edited, so a hidden object afterwards shows that the record was
    // really applied.
    record->visible = false;
    const SceneObjectID soid = o->sceneObjectID;
    int calls = 0;
    o->initFromBlueprint(record, [&] { ++calls; });
    // There is no settle() before this check, so the callback must have run before
    // initFromBlueprint() returned.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(o->visible);
    EXPECT_EQ(o->sceneObjectID, soid) << "identifiers are fixed at construction";
}

TEST_F(GroupObjects, ShapeChangesAreRelayedAndDeletionIsAnnouncedOnce)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    QSignalSpy names(o, &GroupObject::nameChanged);
    QSignalSpy locks(o, &GroupObject::lockedChanged);
    QSignalSpy selections(o, &GroupObject::selectedChanged);
    int deleted = 0;
    // A counter is used because QSignalSpy stores arguments as QVariant, and a QObject passed by
    // reference can't be copied into one.
    QObject::connect(o, &GroupObject::aboutToBeDeleted, [&](const GroupObject&) { ++deleted; });
    MappingGeoObject* shape = map->mappingGeoObject(A);
    // The shape is changed, not the group object, and the counts are read without settle(), so the
    // relays have to be direct.
    shape->setName(QStringLiteral("Front"));
    shape->setLocked(true);
    shape->setSelected(true);
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), QStringLiteral("Front"));
    ASSERT_EQ(locks.count(), 1);
    EXPECT_TRUE(locks.at(0).at(0).toBool());
    EXPECT_EQ(selections.count(), 1);
    EXPECT_TRUE(o->isLocked());
    EXPECT_EQ(o->name(), QStringLiteral("Front"));

    o->notifyAboutToBeDeleted();
    o->notifyAboutToBeDeleted();
    EXPECT_EQ(deleted, 1);
}

TEST_F(GroupObjects, ADeletedShapeTakesItsObjectOutOfTheGroup)
{
    GroupObject* o = faceA();
    ASSERT_NE(o, nullptr);
    int deleted = 0;
    QObject::connect(o, &GroupObject::aboutToBeDeleted, [&](const GroupObject&) { ++deleted; });
    // After this call o is left alone; only the counter and the group are read, since the object's
    // lifetime may have ended with its shape.
    maps->removeMappingGeoObject(mid, A);
    settle();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(group->containsMappingGeoObject(A));
    EXPECT_TRUE(group->shapes.empty());
}

} // namespace
