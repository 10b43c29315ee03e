// The presets' side of the groups' link: while a provider lives (the presets
// manager keeps one) a group's effects hand out one effect target per
// family kind, the group keeps its group and group-properties targets, and
// its QML backend's slots open the installed presets menu on those two with
// their kinds. A provider puts back the link it replaced when it goes.

#include "app/Groups/support_groupfixture.h"
#include "support_presetsmenurequests.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/presets/grouppresetsprovider.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/presetsmenuopener.h"
#include "app/presets/presettarget.h"
#include "app/presets/presettargetgroup.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

using GroupPresetsProviderTest = OneGroupFixture;

TEST_F(GroupPresetsProviderTest, AProviderIsInstalledWhileItLivesAndPutsBackTheOneBefore)
{
    ASSERT_EQ(GroupPresetsLink::installed(), nullptr);
    {
        GroupPresetsProvider outer;
        EXPECT_EQ(GroupPresetsLink::installed(), &outer);
        {
            GroupPresetsProvider inner;
            EXPECT_EQ(GroupPresetsLink::installed(), &inner);
        }
        EXPECT_EQ(GroupPresetsLink::installed(), &outer);
    }
    EXPECT_EQ(GroupPresetsLink::installed(), nullptr);

    // The presets manager keeps one.
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    auto manager = std::make_unique<PresetsManager>(library.path() + QLatin1Char('/'));
    EXPECT_NE(GroupPresetsLink::installed(), nullptr);
    EXPECT_NE(group->groupEffectsBackend()->presetTarget(0), nullptr);
    manager.reset();
    EXPECT_EQ(GroupPresetsLink::installed(), nullptr);
}

TEST_F(GroupPresetsProviderTest, TheEffectsTargetsAreOnePerFamilyKind)
{
    GroupPresetsProvider presets;
    GroupEffectsBackend& effects = *group->groupEffectsBackend();
    for (PresetType type : {PresetType::GroupEffectsPreset, PresetType::BorderEffectPreset,
                            PresetType::LinesEffectPreset, PresetType::ColorEffectPreset,
                            PresetType::SpecialEffectPreset, PresetType::SnakeEffectPreset,
                            PresetType::RotationEffectPreset, PresetType::StructureEffectPreset}) {
        auto* target = dynamic_cast<EffectPresetTarget*>(effects.presetTarget(int(type)));
        ASSERT_NE(target, nullptr) << int(type);
        EXPECT_EQ(target->type(), type);
        // Each works on this group: a capture holds its effects.
        EXPECT_NE(target->captureBlueprint(), nullptr) << int(type);
    }
    EXPECT_NE(group->groupPresetTarget()->captureBlueprint(), nullptr);
    EXPECT_NE(group->propertiesPresetTarget()->captureBlueprint(), nullptr);
}

TEST_F(GroupPresetsProviderTest, TheBackendsSlotsOpenTheMenuOnTheGroupsTargets)
{
    test::PresetsMenuRequests menus;
    std::vector<test::PresetsMenuRequests::Request>& requests = menus.requests;
    GroupPresetsProvider presets;

    struct Case
    {
        void (GroupBackend::*open)(QPoint);
        PresetType type;
        PresetTarget* target;
    };
    for (const Case& c : {Case{&GroupBackend::openGlobalPresetsMenuAt, PresetType::GroupPreset, group->groupPresetTarget()},
                          Case{&GroupBackend::openPropertiesPresetsMenuAt, PresetType::GroupPropertiesPreset,
                               group->propertiesPresetTarget()}}) {
        requests.clear();
        (group->groupBackend()->*c.open)(QPoint(8, 9));
        ASSERT_EQ(requests.size(), 1u) << int(c.type);
        EXPECT_EQ(requests[0].at, QPoint(8, 9));
        EXPECT_EQ(requests[0].type, c.type);
        ASSERT_NE(c.target, nullptr);
        EXPECT_EQ(requests[0].target, c.target);
    }
}

} // namespace
