/*
 * Fits the general OV_EffectModeSelector to the structure effects: the button table, kSpec and the
 * command name parts are handed to the base class, which holds the mode as an integer code. The
 * methods here convert between that code and OV2::Effect and turn mode changes and edits into this
 * class's own signals.
 */
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"

namespace {

constexpr auto kButtons = effectModeButtons<OV2::EffectType::Structure>();
static_assert(eachButtonHasAPlace(kButtons), "one place for each button of the selector");

// Each button answers under "<before><its word><after>".
const char* const kLearnBefore = "SelectedSeq / SelectedGroup / Transformation / ";
const char* const kLearnAfter = " / Select";

// The two slots are named as text, so renaming onButtonStructureModeToggled() or
// onButtonStructureModeClicked() means changing these strings too; the compiler will not notice.
// The index of StructRadialGlow is looked up, so it follows a reordered table.
const ModeSelectorSpec kSpec = {"OV_Widget_StructureEffects", "frame_panel", 134, false, 10, 8, true, false, false,
                                kButtons.data(), int(kButtons.size()), effectButtonIndex(kButtons, OV2::Effect::StructRadialGlow),
                                "onButtonStructureModeToggled()", "onButtonStructureModeClicked()", OV2::EffectType::Structure};

} // namespace

OV_Widget_StructureEffects::OV_Widget_StructureEffects(QWidget* parent) : OV_EffectModeSelector(kSpec, parent)
{
    connectControls();
    OV2::registerEffectMetaTypes();
    m_editorName = QStringLiteral("structureEffect");
    setLearnableNames();
}

OV2::Effect OV_Widget_StructureEffects::structureMode() const
{
    return OV2::toEffect(modeCode());
}

void OV_Widget_StructureEffects::setStructureMode(OV2::Effect mode)
{
    setModeCode(OV2::toInt(mode));
}

// Uses the same spec and name parts as setLearnableNames(), so the two must change together.
QStringList OV_Widget_StructureEffects::commandNames()
{
    return OV_EffectModeSelector::commandNames(kSpec, QString::fromLatin1(kLearnBefore), QString::fromLatin1(kLearnAfter));
}

void OV_Widget_StructureEffects::setLearnableNames()
{
    registerModeCommands(QString::fromLatin1(kLearnBefore), QString::fromLatin1(kLearnAfter), true);
}

std::list<int> OV_Widget_StructureEffects::values()
{
    // The list carries the code less 16, so code 18 gives [2]; setModeCode() takes the full code.
    return {modeCode() - 16};
}

void OV_Widget_StructureEffects::emitModeChanged()
{
    emit valueChanged();
    emit structureSpecialModeChanged();
}

void OV_Widget_StructureEffects::emitModeEdited(int oldCode, int newCode)
{
    emit structureSpecialModeEdited(OV2::toEffect(oldCode), OV2::toEffect(newCode));
}

void OV_Widget_StructureEffects::setCssButtonChecked(bool effectIsActivated)
{
    OV_EffectModeSelector::setCssButtonChecked(effectIsActivated);
}

void OV_Widget_StructureEffects::hideOrShowSettings()
{
    OV_EffectModeSelector::hideOrShowSettings();
}

void OV_Widget_StructureEffects::onButtonStructureModeToggled()
{
    // sender() is null outside a signal's delivery, so this slot is not for direct calls.
    modeButtonToggled(sender());
}

void OV_Widget_StructureEffects::onButtonStructureModeClicked()
{
    modeButtonClicked();
}

void OV_Widget_StructureEffects::changeCenterDisplay()
{
    // Unlike emitModeChanged(), this retitles and emits only the structure signal, without
    // valueChanged.
    updateModeTitle();
    emit structureSpecialModeChanged();
}
