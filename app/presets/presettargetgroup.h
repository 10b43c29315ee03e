#pragma once

// The two group-wide preset targets of one group: the group target takes
// the group's effects and its render-group properties together (group
// presets), the properties target the properties alone (group-properties
// presets). Neither randomizes. An undoable application is one undo step
// that undoes to the state saved when the presets menu opened (or, when
// nothing was saved, just before the first application). GUI thread; every
// operation calls its completion exactly once, also when the group is gone.

#include "app/presets/grouppreset.h"
#include "app/presets/presettarget.h"

#include <memory>

namespace OV2 {

// What tells the two targets apart: the preset and record they take, how a
// record is captured from and applied to the group, and the defaults.
struct GroupPresetKind
{
    using PresetClass = GroupPreset;
    using Blueprint = GroupPresetBlueprint;
    static std::shared_ptr<Blueprint> capture(OV_GroupContent& group);
    // The effects first, then the properties; done when both are in.
    static void apply(OV_GroupContent& group, const std::shared_ptr<Blueprint>& blueprint, std::function<void()> done);
    static std::shared_ptr<Blueprint> defaults();
};

struct GroupPropertiesPresetKind
{
    using PresetClass = GroupPropertiesPreset;
    using Blueprint = GroupPropertiesBlueprint;
    static std::shared_ptr<Blueprint> capture(OV_GroupContent& group);
    static void apply(OV_GroupContent& group, const std::shared_ptr<Blueprint>& blueprint, std::function<void()> done);
    static std::shared_ptr<Blueprint> defaults();
};

// The body both targets share, over their kind. Instantiated for the two
// kinds above only (in the source file).
template<class Kind>
class GroupWidePresetTarget : public PresetTarget
{
public:
    using BlueprintPtr = std::shared_ptr<typename Kind::Blueprint>;

    explicit GroupWidePresetTarget(OV_GroupContent* group);

    // The group's record now; null once the group is gone.
    BlueprintPtr captureBlueprint() const;
    std::unique_ptr<typename Kind::PresetClass> createPresetFrom() const;

    bool canRandomize() const override { return false; }
    void randomize(bool undoable, Done done) override;
    void applyPreset(Preset* preset, bool undoable, Done done) override;
    void saveCurrentState() override;
    void restoreSavedState(Done done) override;
    void resetToDefaults(bool undoable, Done done) override;
    bool isCompatibleWithPreset(const Preset& preset) const override;

    void applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done);
    const BlueprintPtr& savedState() const { return m_savedState; }

private:
    ObjectGuard<OV_GroupContent> m_group;
    BlueprintPtr m_savedState;
};

extern template class GroupWidePresetTarget<GroupPresetKind>;
extern template class GroupWidePresetTarget<GroupPropertiesPresetKind>;

class GroupPresetTarget : public GroupWidePresetTarget<GroupPresetKind>
{
    Q_OBJECT

public:
    explicit GroupPresetTarget(OV_GroupContent* group) : GroupWidePresetTarget(group) {}
};

class GroupPropertiesPresetTarget : public GroupWidePresetTarget<GroupPropertiesPresetKind>
{
    Q_OBJECT

public:
    explicit GroupPropertiesPresetTarget(OV_GroupContent* group) : GroupWidePresetTarget(group) {}
};

} // namespace OV2
