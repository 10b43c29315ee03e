/*
 * Static entry points that hand each request to the installed link's own virtual method; without a
 * link they answer with an empty list or null.
 */
#include "app/Groups/grouppresetslink.h"

#include <QDebug>

namespace OV2 {

std::vector<std::shared_ptr<PresetTarget>> GroupPresetsLink::effectTargets(OV_GroupContent& group)
{
    return installed() ? installed()->makeEffectTargets(group) : std::vector<std::shared_ptr<PresetTarget>>();
}

std::shared_ptr<GroupPresetTarget> GroupPresetsLink::groupTarget(OV_GroupContent& group)
{
    return installed() ? installed()->makeGroupTarget(group) : nullptr;
}

std::shared_ptr<GroupPropertiesPresetTarget> GroupPresetsLink::propertiesTarget(OV_GroupContent& group)
{
    return installed() ? installed()->makePropertiesTarget(group) : nullptr;
}

// Unlike the target getters, which fall back silently, this logs the missing link, since a user's
// request would otherwise vanish without trace.
void GroupPresetsLink::openMenu(const QPoint& globalPoint, OV_GroupContent& group, bool properties)
{
    if (!installed()) {
        qWarning() << "No presets to open a group's presets menu on";
        return;
    }
    installed()->open(globalPoint, group, properties);
}

} // namespace OV2
