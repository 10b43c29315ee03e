#pragma once

// The presets as the groups see them: the preset targets a group keeps for
// its life (the eight effect targets of its effects backend, its group and
// group-properties targets) and the presets menu its QML backend opens on
// the last two. The presets install their link when their manager is made
// and take it out when it goes, so the groups name no preset; while none is
// installed a group gets no target and opens no menu (a log line tells).
// GUI thread.

#include "app/installedlink.h"

#include <QPoint>

#include <memory>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class GroupPresetTarget;
class GroupPropertiesPresetTarget;
class PresetTarget;

class GroupPresetsLink : public InstalledLink<GroupPresetsLink>
{
public:
    virtual ~GroupPresetsLink() = default;

    // The group's effect targets by preset type 0 to 7; empty without a
    // link.
    static std::vector<std::shared_ptr<PresetTarget>> effectTargets(OV_GroupContent& group);
    // Null without a link.
    static std::shared_ptr<GroupPresetTarget> groupTarget(OV_GroupContent& group);
    static std::shared_ptr<GroupPropertiesPresetTarget> propertiesTarget(OV_GroupContent& group);
    // The presets menu of group presets (properties false) or of
    // group-properties presets on the group's target, at the global point.
    static void openMenu(const QPoint& globalPoint, OV_GroupContent& group, bool properties);

protected:
    virtual std::vector<std::shared_ptr<PresetTarget>> makeEffectTargets(OV_GroupContent& group) = 0;
    virtual std::shared_ptr<GroupPresetTarget> makeGroupTarget(OV_GroupContent& group) = 0;
    virtual std::shared_ptr<GroupPropertiesPresetTarget> makePropertiesTarget(OV_GroupContent& group) = 0;
    virtual void open(const QPoint& globalPoint, OV_GroupContent& group, bool properties) = 0;
};

} // namespace OV2
