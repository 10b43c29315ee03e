/*
 * Offers the colour fillings as a set of buttons and translates between the button codes of the
 * base selector and OV2::FillingEffect values. Reading and setting the mode go through effectOf
 * and codeOf, and the base class calls back into emitModeChanged and emitModeEdited, which turn
 * codes into typed signals. The table, the two translators and the slot names in the spec have to
 * agree.
 */
#include "app/Interface/ov_widgets/ov_widget_fillingmodes.h"

#include <iterator>

namespace {

// The number after the icon name is the mode code. It has to match codeOf and effectOf: 30 for
// plain, 40 plus the gradient mode for gradients, 50 for random.
const ModeButtonSpec kButtons[] = {
    {"pb_normal", 0, 1, QT_TRANSLATE_NOOP("OV_Widget_FillingModes", "Plain Color"), "filling_color_plain", 30, "Plain Color", "Normal"},
    {"pb_gradientLinear", 0, 2, QT_TRANSLATE_NOOP("OV_Widget_FillingModes", "Linear Gradient"), "filling_color_gradientLinear", 40, "Linear Gradient", "GradientLinear"},
    {"pb_gradientRadial", 0, 3, QT_TRANSLATE_NOOP("OV_Widget_FillingModes", "Radial Gradient"), "filling_color_gradientRadial", 41, "Radial Gradient", "GradientRadial"},
    {"pb_gradientAngular", 1, 1, QT_TRANSLATE_NOOP("OV_Widget_FillingModes", "Angular Gradient"), "filling_color_gradientAngular", 42, "Angular Gradient", "GradientAngular"},
    {"pb_gradientDiamond", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_FillingModes", "Diamond Gradient"), "filling_color_gradientDiamond", 43, "Diamond Gradient", "GradientDiamond"},
    {"pb_random", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_FillingModes", "Random Colors"), "filling_color_random", 50, "Random", "Random"},
};

// Each button answers under "<before><its word><after>".
const char* const kLearnBefore = "SelectedSeq / SelectedGroup / Filling / Color / ";
const char* const kLearnAfter = " / Select";

// The slots are named as text, so renaming one in the class means changing it here too.
const ModeSelectorSpec kSpec = {"OV_Widget_FillingModes", "frameFillMode", 130, false, -1, -1, false, false, false,
                                kButtons, int(std::size(kButtons)), 0,
                                "onButtonFillingModeToggled()", "onButtonFillingModeClicked()"};

// A gradient without a mode counts as mode 0, giving 40; mode 2 gives 42, the angular button.
// Other effects give -1, which no button carries.
int codeOf(const OV2::FillingEffect& mode)
{
    switch (mode.effect) {
    case OV2::Effect::PlainColorNormal:
        return 30;
    case OV2::Effect::PlainColorGradient:
        return 40 + mode.gradientMode.value_or(0);
    case OV2::Effect::PlainColorRandom:
        return 50;
    default:
        return -1;
    }
}

// Inverse of codeOf for the codes in the table: 43 becomes a gradient of mode 3. A code outside 40
// to 49 and other than 50, -1 included, becomes plain colour.
OV2::FillingEffect effectOf(int code)
{
    if (code >= 40 && code < 50)
        return OV2::FillingEffect(OV2::Effect::PlainColorGradient, code - 40);
    return OV2::FillingEffect(code == 50 ? OV2::Effect::PlainColorRandom : OV2::Effect::PlainColorNormal);
}

} // namespace

OV_Widget_FillingModes::OV_Widget_FillingModes(QWidget* parent) : OV_EffectModeSelector(kSpec, parent)
{
    connectControls();
    qRegisterMetaType<OV2::FillingEffect>("OV2::FillingEffect");
    setLearnableNames();
}

OV2::FillingEffect OV_Widget_FillingModes::fillingMode() const
{
    return effectOf(modeCode());
}

void OV_Widget_FillingModes::setFillingMode(OV2::FillingEffect mode)
{
    setModeCode(codeOf(mode));
}

QStringList OV_Widget_FillingModes::commandNames()
{
    return OV_EffectModeSelector::commandNames(kSpec, QString::fromLatin1(kLearnBefore), QString::fromLatin1(kLearnAfter));
}

void OV_Widget_FillingModes::setLearnableNames()
{
    registerModeCommands(QString::fromLatin1(kLearnBefore), QString::fromLatin1(kLearnAfter), true);
}

// Holds the checked index, not the mode code, and is empty when the index is negative.
std::list<int> OV_Widget_FillingModes::values()
{
    const int index = checkedIndex();
    if (index < 0)
        return {};
    return {index};
}

void OV_Widget_FillingModes::emitModeChanged()
{
    emit colorModeChanged();
}

void OV_Widget_FillingModes::emitModeEdited(int oldCode, int newCode)
{
    emit colorModeEdited(effectOf(oldCode), effectOf(newCode));
}

void OV_Widget_FillingModes::setCssButtonChecked(bool effectIsActivated)
{
    OV_EffectModeSelector::setCssButtonChecked(effectIsActivated);
}

void OV_Widget_FillingModes::hideOrShowSettings()
{
    OV_EffectModeSelector::hideOrShowSettings();
}

// sender() is only set while a signal is being delivered, so this slot can't be called directly.
void OV_Widget_FillingModes::onButtonFillingModeToggled()
{
    modeButtonToggled(sender());
}

void OV_Widget_FillingModes::onButtonFillingModeClicked()
{
    modeButtonClicked();
}
