#include "app/Groups/grouppresetslink.h"

#include <QDebug>

namespace OV2 {

namespace {
GroupPresetsLink* installedLink = nullptr;
} // namespace

GroupPresetsLink* GroupPresetsLink::installed() { return installedLink; }

void GroupPresetsLink::install(GroupPresetsLink* link) { installedLink = link; }

std::vector<std::shared_ptr<PresetTarget>> GroupPresetsLink::effectTargets(OV_GroupContent& group)
{
    return installedLink ? installedLink->makeEffectTargets(group) : std::vector<std::shared_ptr<PresetTarget>>();
}

std::shared_ptr<GroupPresetTarget> GroupPresetsLink::groupTarget(OV_GroupContent& group)
{
    return installedLink ? installedLink->makeGroupTarget(group) : nullptr;
}

std::shared_ptr<GroupPropertiesPresetTarget> GroupPresetsLink::propertiesTarget(OV_GroupContent& group)
{
    return installedLink ? installedLink->makePropertiesTarget(group) : nullptr;
}

void GroupPresetsLink::openMenu(const QPoint& globalPoint, OV_GroupContent& group, bool properties)
{
    if (!installedLink) {
        qWarning() << "No presets to open a group's presets menu on";
        return;
    }
    installedLink->open(globalPoint, group, properties);
}

} // namespace OV2
