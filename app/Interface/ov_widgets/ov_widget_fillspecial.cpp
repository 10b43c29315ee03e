#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"

#include <iterator>

namespace {

const ModeButtonSpec kButtons[] = {
    {"pb_swipe_solo", 0, 3, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Swipe (solo)"), "filling_special_swipeSolo", 9, "Swipe (solo)", "Swipe"},
    {"pb_inside", 0, 0, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Inside"), "filling_special_inside", 6, "Inside", "Inside"},
    {"pb_outside", 0, 1, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Outside"), "filling_special_outside", 7, "Outside", "Outside"},
    {"pb_corner", 0, 2, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Corner"), "filling_special_corner", 8, "Corner", "Corner"},
    {"pb_stairs", 1, 0, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Stairs"), "filling_special_stairs", 11, "Stairs", "Stairs"},
    {"pb_swipe_global", 0, 4, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Swipe (global)"), "filling_special_swipeGlobal", 10, "Swipe (global)", "SwipeGlobal"},
    {"pb_hypnotic", 1, 1, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Hypnotic"), "filling_special_hypnotic", 12, "Hypnotic", "Hypnotic"},
    {"pb_stripes", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Stripes"), "filling_special_stripes", 13, "Stripes", "Stripes"},
    {"pb_mosaic", 1, 4, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Mosaic"), "filling_special_mosaic", 15, "Mosaic", "Mosaic"},
    {"pb_double_stripes", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Double Stripes"), "filling_special_doubleStripes", 14, "Double Stripes", "DoubleStripes"},
};

const ModeSelectorSpec kSpec = {"OV_Widget_FillSpecial", "frame_panel", 134, false, 10, 8, true, false, false,
                                kButtons, int(std::size(kButtons)), 1,
                                "onButtonFillSpecialToggled()", "onButtonFillSpecialClicked()"};

} // namespace

OV_Widget_FillSpecial::OV_Widget_FillSpecial(QWidget* parent) : OV_EffectModeSelector(kSpec, parent)
{
    connectControls();
    OV2::registerEffectMetaTypes();
    m_editorName = QStringLiteral("fillSpecial");
    setLearnableNames();
}

OV2::Effect OV_Widget_FillSpecial::fillSpecialMode() const
{
    return OV2::toEffect(modeCode());
}

void OV_Widget_FillSpecial::setFillSpecialMode(const OV2::Effect& mode)
{
    setModeCode(OV2::toInt(mode));
}

void OV_Widget_FillSpecial::setLearnableNames()
{
    registerModeCommands(QStringLiteral("SelectedSeq / SelectedGroup / Filling / Special / "), QStringLiteral(" / Select"), true);
}

std::list<int> OV_Widget_FillSpecial::values()
{
    const int index = checkedIndex();
    if (index < 0)
        return {};
    return {index};
}

void OV_Widget_FillSpecial::reset()
{
    setModeCode(OV2::toInt(OV2::Effect::FillInside));
}

void OV_Widget_FillSpecial::emitModeChanged()
{
    emit valueChanged();
    emit fillSpecialModeChanged();
}

void OV_Widget_FillSpecial::emitModeEdited(int oldCode, int newCode)
{
    emit fillSpecialModeEdited(OV2::toEffect(oldCode), OV2::toEffect(newCode));
}

void OV_Widget_FillSpecial::setCssButtonChecked(bool effectIsActivated)
{
    OV_EffectModeSelector::setCssButtonChecked(effectIsActivated);
}

void OV_Widget_FillSpecial::hideOrShowSettings()
{
    OV_EffectModeSelector::hideOrShowSettings();
}

void OV_Widget_FillSpecial::onButtonFillSpecialToggled()
{
    modeButtonToggled(sender());
}

void OV_Widget_FillSpecial::onButtonFillSpecialClicked()
{
    modeButtonClicked();
}
