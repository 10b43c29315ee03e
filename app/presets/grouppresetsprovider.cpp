/*
 * Builds preset targets for groups and opens presets menus on them, reached through the link it
 * installs on construction. The constructor and destructor work as a pair around the one installed
 * link, so the object's lifetime decides how long groups are served from here.
 */
#include "app/presets/grouppresetsprovider.h"

#include "app/Groups/groupcontent.h"
#include "app/presets/presetsmenuopener.h"
#include "app/presets/presettarget.h"
#include "app/presets/presettargetgroup.h"

namespace OV2 {

// The former link is read in the initialiser list, before the body installs this one; the other
// way round it would remember itself.
GroupPresetsProvider::GroupPresetsProvider() : m_replaced(GroupPresetsLink::installed())
{
    GroupPresetsLink::install(this);
}

GroupPresetsProvider::~GroupPresetsProvider()
{
    // If another link has been installed since, it stays in place.
    if (GroupPresetsLink::installed() == this)
        GroupPresetsLink::install(m_replaced);
}

std::vector<std::shared_ptr<PresetTarget>> GroupPresetsProvider::makeEffectTargets(OV_GroupContent& group)
{
    std::vector<std::shared_ptr<PresetTarget>> targets;
    // Each target moves from sole to shared ownership, in the order it was made.
    for (std::unique_ptr<EffectPresetTarget>& target : makeEffectPresetTargets(&group))
        targets.push_back(std::move(target));
    return targets;
}

std::shared_ptr<GroupPresetTarget> GroupPresetsProvider::makeGroupTarget(OV_GroupContent& group)
{
    return std::make_shared<GroupPresetTarget>(&group);
}

std::shared_ptr<GroupPropertiesPresetTarget> GroupPresetsProvider::makePropertiesTarget(OV_GroupContent& group)
{
    return std::make_shared<GroupPropertiesPresetTarget>(&group);
}

void GroupPresetsProvider::open(const QPoint& globalPoint, OV_GroupContent& group, bool properties)
{
    if (properties)
        openPresetsMenu(globalPoint, PresetType::GroupPropertiesPreset, group.propertiesPresetTarget());
    else
        openPresetsMenu(globalPoint, PresetType::GroupPreset, group.groupPresetTarget());
}

} // namespace OV2
