#pragma once

// The Edited signals of the effect editors, for connectEffectEdited: per
// editor class (and, for the animable editor, per signal) the value it
// carries and how an undo or redo shows that value again. Include this
// header, not the editors' own, where edits are connected.

#include "app/Effects/effect.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"

#include <algorithm>
#include <cmath>

namespace OV2 {

// The tags of the editors with more than one Edited signal.
struct EditMultiplier;
struct EditLfoMin;
struct EditLfoMax;
struct EditAnimationMode;
struct EditTempoMultiplier;
struct EditFrequency;
// true: speed, false: tempo.
struct EditSpeedOrTempo;
struct EditInvert;

// Slider position (phase, percentage).
template<>
struct EffectEditTraits<OV_Widget_Phase>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_Phase::valueEdited;
    static void refresh(OV_Widget_Phase& editor, Value value) { editor.setValue(int(std::lround(value))); }
};

template<>
struct EffectEditTraits<OV_Widget_Number>
{
    using Value = int;
    static constexpr auto signal = &OV_Widget_Number::valueEdited;
    static void refresh(OV_Widget_Number& editor, Value value) { editor.setValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Number, EditMultiplier>
{
    using Value = int;
    static constexpr auto signal = &OV_Widget_Number::multiplierEdited;
    static void refresh(OV_Widget_Number& editor, Value value) { editor.setMultiplier(value); }
};

// OV2::Direction, 1 or 3.
template<>
struct EffectEditTraits<OV_Widget_SensRotation>
{
    using Value = int;
    static constexpr auto signal = &OV_Widget_SensRotation::valueEdited;
    static void refresh(OV_Widget_SensRotation& editor, Value value) { editor.setDirection(value == RIGHT); }
};

// Custom centre chosen.
template<>
struct EffectEditTraits<OV_Widget_Center>
{
    using Value = bool;
    static constexpr auto signal = &OV_Widget_Center::valueEdited;
    static void refresh(OV_Widget_Center& editor, Value value) { editor.setCustomCenter(value); }
};

// The checked button, 0 to 2.
template<>
struct EffectEditTraits<OV_Widget_ToggleThreeChoices>
{
    using Value = int;
    static constexpr auto signal = &OV_Widget_ToggleThreeChoices::valueEdited;
    static void refresh(OV_Widget_ToggleThreeChoices& editor, Value value)
    {
        editor.setValue(ThreeChoice(std::clamp(value, 0, 2)));
    }
};

// The structure effect chosen (a completion-form setter: switching effects
// completes later).
template<>
struct EffectEditTraits<OV_Widget_StructureEffects>
{
    using Value = Effect;
    static constexpr auto signal = &OV_Widget_StructureEffects::structureSpecialModeEdited;
    static void refresh(OV_Widget_StructureEffects& editor, Value value) { editor.setStructureMode(value); }
};

// The colour editor: the fixed colour and the two ends of its animation,
// with the animable editor's timing settings.
template<>
struct EffectEditTraits<OV_Widget_Color>
{
    using Value = glm::vec4;
    static constexpr auto signal = &OV_Widget_Color::colorEdited;
    static void refresh(OV_Widget_Color& editor, Value value) { editor.setValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Color, EditLfoMin>
{
    using Value = glm::vec4;
    static constexpr auto signal = &OV_Widget_Color::leftColorEdited;
    static void refresh(OV_Widget_Color& editor, Value value) { editor.setLeftValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Color, EditLfoMax>
{
    using Value = glm::vec4;
    static constexpr auto signal = &OV_Widget_Color::rightColorEdited;
    static void refresh(OV_Widget_Color& editor, Value value) { editor.setRightValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Color, EditAnimationMode>
{
    using Value = int;
    static constexpr auto signal = &OV_Widget_Color::parameterAnimationModeEdited;
    static void refresh(OV_Widget_Color& editor, Value value) { editor.setParameterAnimationMode(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Color, EditTempoMultiplier>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_Color::tempoMultiplierEdited;
    static void refresh(OV_Widget_Color& editor, Value value) { editor.setTempoMultiplier(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Color, EditFrequency>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_Color::frequencyEdited;
    static void refresh(OV_Widget_Color& editor, Value value) { editor.setFrequency(value); }
};
template<>
struct EffectEditTraits<OV_Widget_Color, EditSpeedOrTempo>
{
    using Value = bool;
    static constexpr auto signal = &OV_Widget_Color::speedOrTempoModeEdited;
    static void refresh(OV_Widget_Color& editor, Value speed) { editor.setTempoMode(!speed); }
};
// The colour editor shows no invert toggle of its own to bring back.
template<>
struct EffectEditTraits<OV_Widget_Color, EditInvert>
{
    using Value = bool;
    static constexpr auto signal = &OV_Widget_Color::invertAudioInterpolatorEdited;
    static void refresh(OV_Widget_Color&, Value) {}
};


// The animable editor, in its own units.
template<>
struct EffectEditTraits<OV_Widget_SlidersMode>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_SlidersMode::valueEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditLfoMin>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_SlidersMode::lfoMinEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setLeftValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditLfoMax>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_SlidersMode::lfoMaxEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setRightValue(value); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditAnimationMode>
{
    using Value = int;
    static constexpr auto signal = &OV_Widget_SlidersMode::parameterAnimationModeEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setParameterAnimationMode(value); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditTempoMultiplier>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_SlidersMode::tempoMultiplierEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setTempoMultiplier(value); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditFrequency>
{
    using Value = float;
    static constexpr auto signal = &OV_Widget_SlidersMode::frequencyEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setFrequency(value); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditSpeedOrTempo>
{
    using Value = bool;
    static constexpr auto signal = &OV_Widget_SlidersMode::speedOrTempoModeEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value speed) { editor.setTempoMode(!speed); }
};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode, EditInvert>
{
    using Value = bool;
    static constexpr auto signal = &OV_Widget_SlidersMode::invertAudioInterpolatorEdited;
    static void refresh(OV_Widget_SlidersMode& editor, Value value) { editor.setInvertAudioInterpolator(value); }
};

} // namespace OV2
