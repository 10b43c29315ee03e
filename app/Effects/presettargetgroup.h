#pragma once

// The two group-wide preset targets of one group: the group target takes
// the group's effects and its render-group properties together (group
// presets), the properties target the properties alone (group-properties
// presets). Neither randomizes. An undoable application is one undo step
// that undoes to the state saved when the presets menu opened (or, when
// nothing was saved, just before the first application). GUI thread; every
// operation calls its completion exactly once, also when the group is gone.

#include "app/Effects/grouppreset.h"
#include "app/Effects/presettarget.h"

#include <memory>

namespace OV2 {

class GroupPresetTarget : public PresetTarget
{
    Q_OBJECT

public:
    using BlueprintPtr = std::shared_ptr<GroupPresetBlueprint>;

    explicit GroupPresetTarget(OV_GroupContent* group);

    // The group's effects and properties now; null once the group is gone.
    BlueprintPtr captureBlueprint() const;
    std::unique_ptr<GroupPreset> createPresetFrom() const;

    bool canRandomize() const override { return false; }
    void randomize(bool undoable, Done done) override;
    void applyPreset(Preset* preset, bool undoable, Done done) override;
    void saveCurrentState() override;
    void restoreSavedState(Done done) override;
    void resetToDefaults(bool undoable, Done done) override;
    bool isCompatibleWithPreset(OV2::Preset* preset) const override;

    void applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done);
    const BlueprintPtr& savedState() const { return m_savedState; }

private:
    ObjectGuard<OV_GroupContent> m_group;
    BlueprintPtr m_savedState;
};

class GroupPropertiesPresetTarget : public PresetTarget
{
    Q_OBJECT

public:
    using BlueprintPtr = std::shared_ptr<GroupPropertiesBlueprint>;

    explicit GroupPropertiesPresetTarget(OV_GroupContent* group);

    BlueprintPtr captureBlueprint() const;
    std::unique_ptr<GroupPropertiesPreset> createPresetFrom() const;

    bool canRandomize() const override { return false; }
    void randomize(bool undoable, Done done) override;
    void applyPreset(Preset* preset, bool undoable, Done done) override;
    void saveCurrentState() override;
    void restoreSavedState(Done done) override;
    void resetToDefaults(bool undoable, Done done) override;
    bool isCompatibleWithPreset(OV2::Preset* preset) const override;

    void applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done);
    const BlueprintPtr& savedState() const { return m_savedState; }

private:
    ObjectGuard<OV_GroupContent> m_group;
    BlueprintPtr m_savedState;
};

} // namespace OV2
