#pragma once

// What a preset is applied to and captured from. The presets menu previews
// presets on a target (not undoable), applies one for good (undoable),
// randomizes it, resets it to the defaults and puts back the state saved
// when the menu opened. The effect targets serve one group's effects: the
// whole set (preset type 0) or one family of effects (types 1 to 7); a
// family target changes only its family's parameter sets and activation.
// GUI thread. Every operation calls its completion exactly once.

#include "app/Effects/effect.h"
#include "app/presets/preset.h"
#include "app/Groups/groupcontent.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class GroupEffectsBlueprint;

class PresetTarget : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void()>;

    PresetTarget();
    ~PresetTarget() override;

    virtual bool canRandomize() const { return true; }
    virtual void randomize(bool undoable, Done done) = 0;
    virtual void applyPreset(Preset* preset, bool undoable, Done done) = 0;
    virtual void saveCurrentState() = 0;
    virtual void restoreSavedState(Done done) = 0;
    virtual void resetToDefaults(bool undoable, Done done) = 0;

public slots:
    // Whether the preset is of a kind this target takes (and, for shaders,
    // of its shader). Virtual: invoking it by name runs the override.
    virtual bool isCompatibleWithPreset(const Preset& preset) const = 0;
};

class EffectPresetTarget : public PresetTarget
{
    Q_OBJECT

public:
    using BlueprintPtr = std::shared_ptr<GroupEffectsBlueprint>;

    EffectPresetTarget(OV_GroupContent* group, PresetType type);

    PresetType type() const { return m_type; }
    // The family's effects in family order; every effect for type 0.
    const std::vector<Effect>& family() const;

    // A new record of the group's 23 sets and active effects; null once the
    // group is gone.
    BlueprintPtr captureBlueprint() const;
    // A new preset of this target's kind holding a capture of the group.
    std::unique_ptr<EffectPreset> createPresetFrom() const;

    bool isCompatibleWithPreset(const Preset& preset) const override;
    void saveCurrentState() override;
    void restoreSavedState(Done done) override;
    void applyPreset(Preset* preset, bool undoable, Done done) override;
    void randomize(bool undoable, Done done) override;
    void resetToDefaults(bool undoable, Done done) override;
    const BlueprintPtr& savedState() const { return m_savedState; }

    // The family's sets go from source to destination; type 0 takes the
    // whole source. The snake's shape list of destination is kept.
    virtual void moveFamilyParameters(BlueprintPtr& source, BlueprintPtr& destination) const;
    // The family's effects become active in destination as in source (a
    // single effect is only ever switched on).
    virtual void copyFamilyActivation(const BlueprintPtr& source, BlueprintPtr& destination) const;
    // Switches the family on in destination: its one effect, or one of the
    // family at random.
    virtual void activateFamily(BlueprintPtr& destination) const;

private:
    // Which of the family's effects a source leaves active: those active in
    // the source, or the family switched on (activateFamily).
    enum class Activation { AsInSource, Family };

    bool isSingle() const;
    // The family's sets of source over current, the effects switched as
    // activation says, applied; done alone when either is missing.
    void applyFamilyOf(BlueprintPtr source, BlueprintPtr current, Activation activation, bool undoable, Done done);
    void applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done);

    ObjectGuard<OV_GroupContent> m_group;
    PresetType m_type;
    BlueprintPtr m_savedState;
};

#define OV_EFFECT_PRESET_TARGET(Class, Type)                                                                            \
    class Class : public EffectPresetTarget                                                                            \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(OV_GroupContent* group) : EffectPresetTarget(group, PresetType::Type) {}                        \
    };
OV_EFFECT_PRESET_TARGET(GroupEffectsPresetTarget, GroupEffectsPreset)
OV_EFFECT_PRESET_TARGET(BorderEffectPresetTarget, BorderEffectPreset)
OV_EFFECT_PRESET_TARGET(LinesEffectPresetTarget, LinesEffectPreset)
OV_EFFECT_PRESET_TARGET(ColorEffectPresetTarget, ColorEffectPreset)
OV_EFFECT_PRESET_TARGET(SpecialEffectPresetTarget, SpecialEffectPreset)
OV_EFFECT_PRESET_TARGET(SnakeEffectPresetTarget, SnakeEffectPreset)
OV_EFFECT_PRESET_TARGET(RotationEffectPresetTarget, RotationEffectPreset)
OV_EFFECT_PRESET_TARGET(StructureEffectPresetTarget, StructureEffectPreset)
#undef OV_EFFECT_PRESET_TARGET

// The eight effect targets of one group, by preset type 0 to 7.
std::vector<std::unique_ptr<EffectPresetTarget>> makeEffectPresetTargets(OV_GroupContent* group);

} // namespace OV2
