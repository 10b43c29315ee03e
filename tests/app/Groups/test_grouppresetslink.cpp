// How a group gets its preset targets and opens its presets menus: through
// the link the presets install. The effects backend hands out the targets
// the link made for it, once for the group's life; the group keeps its
// group and group-properties targets; the QML backend's slots ask the link
// to open the menu. While no link is installed there is no target and no
// menu.

#include "support_groupfixture.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/grouppresetslink.h"
#include "app/presets/presettargetgroup.h"
#include "app/presets/support_idlepresettarget.h"

#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

class RecordingPresetsLink final : public GroupPresetsLink
{
public:
    struct Opened
    {
        QPoint at;
        OV_GroupContent* group;
        bool properties;
    };
    int effectTargetsMade = 0;
    std::vector<PresetTarget*> made;
    std::vector<Opened> opened;

protected:
    std::vector<std::shared_ptr<PresetTarget>> makeEffectTargets(OV_GroupContent&) override
    {
        ++effectTargetsMade;
        std::vector<std::shared_ptr<PresetTarget>> targets;
        for (int type = 0; type < 8; ++type) {
            targets.push_back(std::make_shared<IdlePresetTarget>());
            made.push_back(targets.back().get());
        }
        return targets;
    }
    std::shared_ptr<GroupPresetTarget> makeGroupTarget(OV_GroupContent& group) override
    {
        return std::make_shared<GroupPresetTarget>(&group);
    }
    std::shared_ptr<GroupPropertiesPresetTarget> makePropertiesTarget(OV_GroupContent& group) override
    {
        return std::make_shared<GroupPropertiesPresetTarget>(&group);
    }
    void open(const QPoint& at, OV_GroupContent& group, bool properties) override
    {
        opened.push_back({at, &group, properties});
    }
};

class GroupPresetsLinkTest : public OneGroupFixture
{
protected:
    void TearDown() override
    {
        GroupPresetsLink::install(nullptr);
        OneGroupFixture::TearDown();
    }
    GroupEffectsBackend& effects() { return *group->groupEffectsBackend(); }
};

TEST_F(GroupPresetsLinkTest, WithoutALinkThereIsNoTargetAndNoMenu)
{
    ASSERT_EQ(GroupPresetsLink::installed(), nullptr);
    EXPECT_EQ(effects().presetTarget(0), nullptr);
    EXPECT_EQ(group->groupPresetTarget(), nullptr);
    EXPECT_EQ(group->propertiesPresetTarget(), nullptr);
    group->groupBackend()->openGlobalPresetsMenuAt(QPoint(1, 2));

    // A link installed later still gives the group its targets.
    RecordingPresetsLink link;
    GroupPresetsLink::install(&link);
    EXPECT_NE(effects().presetTarget(0), nullptr);
    EXPECT_NE(group->groupPresetTarget(), nullptr);
}

TEST_F(GroupPresetsLinkTest, TheEffectsHandOutTheLinksTargetsByType)
{
    RecordingPresetsLink link;
    GroupPresetsLink::install(&link);
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(effects().presetTarget(type), link.made.at(std::size_t(type))) << "type " << type;
    EXPECT_EQ(effects().presetTarget(8), nullptr) << "the group-wide and shader kinds are not the effects'";
    EXPECT_EQ(effects().presetTarget(-1), nullptr);
    EXPECT_EQ(link.effectTargetsMade, 1) << "made once for the group's life";
}

TEST_F(GroupPresetsLinkTest, TheGroupKeepsItsTwoTargets)
{
    RecordingPresetsLink link;
    GroupPresetsLink::install(&link);
    GroupPresetTarget* whole = group->groupPresetTarget();
    GroupPropertiesPresetTarget* properties = group->propertiesPresetTarget();
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(group->groupPresetTarget(), whole);
    EXPECT_EQ(group->propertiesPresetTarget(), properties);
}

TEST_F(GroupPresetsLinkTest, TheBackendsSlotsAskTheLinkForTheMenus)
{
    RecordingPresetsLink link;
    GroupPresetsLink::install(&link);
    group->groupBackend()->openGlobalPresetsMenuAt(QPoint(3, 4));
    group->groupBackend()->openPropertiesPresetsMenuAt(QPoint(5, 6));
    ASSERT_EQ(link.opened.size(), 2u);
    EXPECT_EQ(link.opened[0].at, QPoint(3, 4));
    EXPECT_EQ(link.opened[0].group, group);
    EXPECT_FALSE(link.opened[0].properties);
    EXPECT_EQ(link.opened[1].at, QPoint(5, 6));
    EXPECT_EQ(link.opened[1].group, group);
    EXPECT_TRUE(link.opened[1].properties);
}

} // namespace
