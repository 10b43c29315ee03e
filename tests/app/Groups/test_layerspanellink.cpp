// What a group tells the layers panel, through the link the layers panel's
// controller installs while it lives: an object added or going, a changed
// order and the show-sublists flag reach the controller's signals as they
// did when the group called the controller itself.

#include "support_groupfixture.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/layerspanellink.h"
#include "app/layers/sceneviewcontroller.h"

#include <QSignalSpy>

#include <memory>

using namespace OV2;
using namespace OV2::test;

namespace {

using LayersPanelLinkTest = OneGroupFixture;

TEST_F(LayersPanelLinkTest, TheLayersControllerIsInstalledWhileItLives)
{
    EXPECT_EQ(LayersPanelLink::installed(), nullptr);
    auto layers = std::make_unique<SceneViewController>();
    EXPECT_NE(LayersPanelLink::installed(), nullptr);
    layers.reset();
    EXPECT_EQ(LayersPanelLink::installed(), nullptr);
    // With no controller a group tells nothing and still takes its objects.
    EXPECT_NE(add(*group, A), nullptr);
}

TEST_F(LayersPanelLinkTest, AGroupsObjectsAndOrderReachTheControllersSignals)
{
    SceneViewController layers;
    QSignalSpy added(&layers, &SceneViewController::groupObjectAdded);
    QSignalSpy removed(&layers, &SceneViewController::groupObjectSoonRemoved);
    QSignalSpy order(&layers, &SceneViewController::groupOrderChanged);

    // A shape, then a mask: their kind names as the panel's rows show them.
    GroupObject* face = add(*group, A);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(added.count(), 1);
    const QList<QVariant> told = added.at(0);
    EXPECT_EQ(told.at(0).toUInt(), sceneId.value());
    EXPECT_EQ(told.at(1).toUInt(), group->groupId);
    EXPECT_EQ(told.at(2).toUInt(), A.value());
    EXPECT_EQ(told.at(3).toString(), QStringLiteral("face"));
    EXPECT_EQ(told.at(4).toUInt(), face->sceneObjectID.value());
    EXPECT_EQ(told.at(5).toUInt(), uint(face->order));
    EXPECT_EQ(told.at(6).toString(), face->name());
    EXPECT_EQ(told.at(8).toBool(), face->visible);
    EXPECT_EQ(told.at(9).toBool(), face->isLocked());

    // A notified order is told; a quiet one and an unchanged one are not.
    group->setOrder(group->order + 1, true);
    ASSERT_EQ(order.count(), 1);
    EXPECT_EQ(order.at(0).at(1).toUInt(), group->groupId);
    EXPECT_EQ(order.at(0).at(2).toUInt(), uint(group->order));
    group->setOrder(group->order, true);
    group->setOrder(group->order + 1, false);
    EXPECT_EQ(order.count(), 1);

    const uint soid = face->sceneObjectID.value();
    group->removeGroupObject(A, true, false);
    settle();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toUInt(), group->groupId);
    EXPECT_EQ(removed.at(0).at(2).toString(), QStringLiteral("face"));
    EXPECT_EQ(removed.at(0).at(3).toUInt(), soid);
    EXPECT_FALSE(removed.at(0).at(4).toBool());
}

TEST_F(LayersPanelLinkTest, AGroupMadeWhileTheControllerLivesFollowsItsShowSublists)
{
    SceneViewController layers;
    OV_GroupContent* later = makeGroup(4);
    ASSERT_NE(later, nullptr);
    GroupBackend* backend = later->groupBackend();
    QSignalSpy changed(backend, &GroupBackend::showSublistsChanged);
    for (const bool shown : {true, false}) {
        layers.setShowSubLists(shown);
        EXPECT_EQ(backend->showSublists(), shown);
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.last().at(0).toBool(), shown);
    }
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
