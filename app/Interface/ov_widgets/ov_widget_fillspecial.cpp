/*
 * Offers the effects of the Special type as a set of buttons, with the button table derived from
 * the effect type at compile time. The button codes are the integer values of OV2::Effect, so
 * getter, setter and signals convert with toInt and toEffect alone. Choices arrive at the two
 * slots, pass through the base selector and come back through the emit overrides.
 */
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"

namespace {

constexpr auto kButtons = effectModeButtons<OV2::EffectType::Special>();
// Stops the build if the generated table and the button places no longer fit together.
static_assert(eachButtonHasAPlace(kButtons), "one place for each button of the selector");

// Each button answers under "<before><its word><after>".
const char* const kLearnBefore = "SelectedSeq / SelectedGroup / Filling / Special / ";
const char* const kLearnAfter = " / Select";

// The spec points into kButtons, which has static storage and so stays valid for it. The index is
// looked up by effect, so it follows FillInside if the table's order changes.
const ModeSelectorSpec kSpec = {"OV_Widget_FillSpecial", "frame_panel", 134, false, 10, 8, true, false, false,
                                kButtons.data(), int(kButtons.size()), effectButtonIndex(kButtons, OV2::Effect::FillInside),
                                "onButtonFillSpecialToggled()", "onButtonFillSpecialClicked()", OV2::EffectType::Special};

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

QStringList OV_Widget_FillSpecial::commandNames()
{
    return OV_EffectModeSelector::commandNames(kSpec, QString::fromLatin1(kLearnBefore), QString::fromLatin1(kLearnAfter));
}

void OV_Widget_FillSpecial::setLearnableNames()
{
    registerModeCommands(QString::fromLatin1(kLearnBefore), QString::fromLatin1(kLearnAfter), true);
}

// Holds the checked index, not the effect's integer value; a negative index gives an empty list.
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

// Listeners of the inherited valueChanged are told first, then those of the typed signal.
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

// Relies on sender(), so it has to be reached through a signal.
void OV_Widget_FillSpecial::onButtonFillSpecialToggled()
{
    modeButtonToggled(sender());
}

void OV_Widget_FillSpecial::onButtonFillSpecialClicked()
{
    modeButtonClicked();
}
