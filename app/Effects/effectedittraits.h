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
#include <functional>
#include <type_traits>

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

namespace detail {

// The value an Edited signal carries: the type of its (before, after) pair,
// or of the new state of a switch.
template<class Signal>
struct EditedValue;
template<class Editor, class V>
struct EditedValue<void (Editor::*)(V, V)>
{
    using type = V;
};
template<class Editor>
struct EditedValue<void (Editor::*)(bool)>
{
    using type = bool;
};

} // namespace detail

// The traits of one Edited signal: its value comes from the signal, and
// Show (an editor's member setter, or a function of the editor and the
// value) brings the editor's display to a value.
template<auto Signal, auto Show>
struct EditedSignalTraits
{
    using Value = typename detail::EditedValue<decltype(Signal)>::type;
    static constexpr auto signal = Signal;
    template<class Editor>
    static void refresh(Editor& editor, Value value)
    {
        std::invoke(Show, editor, value);
    }
};

// The displays that need a conversion of the signal's value.
namespace editshow {
// Slider position (phase, percentage).
inline void phase(OV_Widget_Phase& editor, float value) { editor.setValue(int(std::lround(value))); }
// OV2::Direction, 1 or 3.
inline void direction(OV_Widget_SensRotation& editor, int value) { editor.setDirection(value == RIGHT); }
// The checked button, 0 to 2.
inline void threeChoices(OV_Widget_ToggleThreeChoices& editor, int value)
{
    editor.setValue(ThreeChoice(std::clamp(value, 0, 2)));
}
// The signal carries true for speed; the editor is set to tempo.
template<class Editor>
void speedOrTempo(Editor& editor, bool speed)
{
    editor.setTempoMode(!speed);
}
// The colour editor shows no invert toggle of its own to bring back.
inline void nothing(OV_Widget_Color&, bool) {}
} // namespace editshow

template<>
struct EffectEditTraits<OV_Widget_Phase> : EditedSignalTraits<&OV_Widget_Phase::valueEdited, &editshow::phase> {};
template<>
struct EffectEditTraits<OV_Widget_Number>
    : EditedSignalTraits<&OV_Widget_Number::valueEdited, &OV_Widget_Number::setValue> {};
template<>
struct EffectEditTraits<OV_Widget_Number, EditMultiplier>
    : EditedSignalTraits<&OV_Widget_Number::multiplierEdited, &OV_Widget_Number::setMultiplier> {};
template<>
struct EffectEditTraits<OV_Widget_SensRotation>
    : EditedSignalTraits<&OV_Widget_SensRotation::valueEdited, &editshow::direction> {};
// Custom centre chosen.
template<>
struct EffectEditTraits<OV_Widget_Center>
    : EditedSignalTraits<&OV_Widget_Center::valueEdited, &OV_Widget_Center::setCustomCenter> {};
template<>
struct EffectEditTraits<OV_Widget_ToggleThreeChoices>
    : EditedSignalTraits<&OV_Widget_ToggleThreeChoices::valueEdited, &editshow::threeChoices> {};
// The structure effect chosen (a completion-form setter: switching effects
// completes later).
template<>
struct EffectEditTraits<OV_Widget_StructureEffects>
    : EditedSignalTraits<&OV_Widget_StructureEffects::structureSpecialModeEdited,
                         &OV_Widget_StructureEffects::setStructureMode> {};

// The animable editors: the fixed value and the two ends of its animation
// differ per editor (AnimableEditSignals), the timing settings share their
// names; one specialisation per tag serves both editors.
template<class Editor>
struct AnimableEditSignals;
template<>
struct AnimableEditSignals<OV_Widget_Color>
{
    static constexpr auto value = &OV_Widget_Color::colorEdited;
    static constexpr auto lfoMin = &OV_Widget_Color::leftColorEdited;
    static constexpr auto lfoMax = &OV_Widget_Color::rightColorEdited;
    static constexpr auto showInvert = &editshow::nothing;
};
template<>
struct AnimableEditSignals<OV_Widget_SlidersMode>
{
    static constexpr auto value = &OV_Widget_SlidersMode::valueEdited;
    static constexpr auto lfoMin = &OV_Widget_SlidersMode::lfoMinEdited;
    static constexpr auto lfoMax = &OV_Widget_SlidersMode::lfoMaxEdited;
    static constexpr auto showInvert = &OV_Widget_SlidersMode::setInvertAudioInterpolator;
};

template<>
struct EffectEditTraits<OV_Widget_Color>
    : EditedSignalTraits<AnimableEditSignals<OV_Widget_Color>::value, &OV_Widget_Color::setValue> {};
template<>
struct EffectEditTraits<OV_Widget_SlidersMode>
    : EditedSignalTraits<AnimableEditSignals<OV_Widget_SlidersMode>::value, &OV_Widget_SlidersMode::setValue> {};
template<class Editor>
struct EffectEditTraits<Editor, EditLfoMin>
    : EditedSignalTraits<AnimableEditSignals<Editor>::lfoMin, &Editor::setLeftValue> {};
template<class Editor>
struct EffectEditTraits<Editor, EditLfoMax>
    : EditedSignalTraits<AnimableEditSignals<Editor>::lfoMax, &Editor::setRightValue> {};
template<class Editor>
struct EffectEditTraits<Editor, EditAnimationMode>
    : EditedSignalTraits<&Editor::parameterAnimationModeEdited, &Editor::setParameterAnimationMode> {};
template<class Editor>
struct EffectEditTraits<Editor, EditTempoMultiplier>
    : EditedSignalTraits<&Editor::tempoMultiplierEdited, &Editor::setTempoMultiplier> {};
template<class Editor>
struct EffectEditTraits<Editor, EditFrequency>
    : EditedSignalTraits<&Editor::frequencyEdited, &Editor::setFrequency> {};
template<class Editor>
struct EffectEditTraits<Editor, EditSpeedOrTempo>
    : EditedSignalTraits<&Editor::speedOrTempoModeEdited, &editshow::speedOrTempo<Editor>> {};
template<class Editor>
struct EffectEditTraits<Editor, EditInvert>
    : EditedSignalTraits<&Editor::invertAudioInterpolatorEdited, AnimableEditSignals<Editor>::showInvert> {};

// Each LFO phase edit of an animable editor as one undo step, recorded as
// connectEffectEdited records the other edits: the sliders editor tells its
// phase edits itself, the colour editor through its LFO boxes. In cycles.
template<class Editor>
void connectPhaseEdited(Editor* editor, bool* refreshing, const EffectSetter<float>& setter)
{
    auto record = [editor, refreshing, setter](float before, float after) {
        recordEffectEdit<Editor, float>(
            editor, refreshing, setter, [](Editor& e, float v) { e.setPhase(v); }, before, after);
    };
    if constexpr (std::is_same_v<Editor, OV_Widget_Color>)
        QObject::connect(editor->lfoControls(), &LfoSpeedControls::phaseEdited, editor, record);
    else
        QObject::connect(editor, &Editor::phaseEdited, editor, record);
}

} // namespace OV2
