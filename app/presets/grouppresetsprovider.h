#pragma once

// The presets' side of the groups' link: a group's effect targets, its group
// and group-properties targets, and the presets menu opened on them (through
// the installed presets menu opener). Made with the presets manager, it
// installs itself while it lives and puts back the link it replaced when it
// goes. GUI thread.

#include "app/Groups/grouppresetslink.h"

namespace OV2 {

class GroupPresetsProvider final : public GroupPresetsLink
{
public:
    GroupPresetsProvider();
    ~GroupPresetsProvider() override;

    GroupPresetsProvider(const GroupPresetsProvider&) = delete;
    GroupPresetsProvider& operator=(const GroupPresetsProvider&) = delete;

protected:
    std::vector<std::shared_ptr<PresetTarget>> makeEffectTargets(OV_GroupContent& group) override;
    std::shared_ptr<GroupPresetTarget> makeGroupTarget(OV_GroupContent& group) override;
    std::shared_ptr<GroupPropertiesPresetTarget> makePropertiesTarget(OV_GroupContent& group) override;
    void open(const QPoint& globalPoint, OV_GroupContent& group, bool properties) override;

private:
    GroupPresetsLink* m_replaced = nullptr;
};

} // namespace OV2
