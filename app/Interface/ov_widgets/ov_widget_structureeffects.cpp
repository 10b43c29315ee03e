#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"

#include <iterator>

namespace {

const ModeButtonSpec kButtons[] = {
    {"pb_radial_glow", 1, 1, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "<html><head/><body><p>Radial Glow</p></body></html>"), "transformation_structure_radialGlow", 16, "Radial Glow", "RadialGlow"},
    {"pb_wireframe", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Wireframe"), "transformation_structure_wireFrame", 17, "Wire Frame", "WireFrame"},
    {"pb_origami", 2, 2, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Origami"), "transformation_structure_origami", 20, "Origami", "Origami"},
    {"pb_elastic", 2, 3, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Elastic (position)"), "transformation_structure_elastic", 21, "Elastic", "Elastic"},
    {"pb_strokes", 2, 1, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Stroke"), "transformation_structure_strokes", 19, "Strokes", "Strokes"},
    {"pb_round_trip", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Round Trip"), "transformation_structure_roundTrip", 18, "Round Trip", "RoundTrip"},
};

const ModeSelectorSpec kSpec = {"OV_Widget_StructureEffects", "frame_panel", 134, false, 10, 8, true, false, false,
                                kButtons, int(std::size(kButtons)), 0,
                                "onButtonStructureModeToggled()", "onButtonStructureModeClicked()"};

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

void OV_Widget_StructureEffects::setLearnableNames()
{
    registerModeCommands(QStringLiteral("SelectedSeq / SelectedGroup / Transformation / "), QStringLiteral(" / Select"), true);
}

std::list<int> OV_Widget_StructureEffects::values()
{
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
    modeButtonToggled(sender());
}

void OV_Widget_StructureEffects::onButtonStructureModeClicked()
{
    modeButtonClicked();
}

void OV_Widget_StructureEffects::changeCenterDisplay()
{
    updateModeTitle();
    emit structureSpecialModeChanged();
}
