/*
 * Puts a three-way mode choice on top of OV_EffectModeSelector, which does the shared work from
 * the tables below. Clicks and toggles arrive at this class's slots and are handed to the base.
 * Its emitModeChanged and emitModeEdited hooks are turned here into this selector's own signals.
 */
#include "app/Interface/ov_widgets/ov_widget_linemode.h"

#include <iterator>

namespace {

const ModeButtonSpec kButtons[] = {
    {"pb_normal", 1, 0, QT_TRANSLATE_NOOP("OV_Widget_LineMode", "Normal"), "outline_line_normal", 0, "Normal", "Normal / Select"},
    {"pb_boomerang", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_LineMode", "Boomerang"), "outline_line_boomerang", 1, "Boomerang", "Boomerang / Select"},
    {"pb_yoyo", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_LineMode", "Yoyo"), "outline_line_yoyo", 2, "Yoyo", "Yoyo / Select"},
};

// The last two entries name slots of this class as text, so a slot that is renamed or given
// parameters must be changed here too; the compiler does not check the match.
const ModeSelectorSpec kSpec = {"OV_Widget_LineMode", "frameLineMode", 92, true, 10, 10, true, true, false,
                                kButtons, int(std::size(kButtons)), 0,
                                "onButtonLineModeToggled()", "onButtonLineModeClicked()"};

} // namespace

OV_Widget_LineMode::OV_Widget_LineMode(QWidget* parent) : OV_EffectModeSelector(kSpec, parent)
{
    connectControls();
    setLearnableNames(QString::fromLatin1(learnBase), true);
}

int OV_Widget_LineMode::lineMode() const
{
    return modeCode();
}

void OV_Widget_LineMode::setLineMode(int mode)
{
    setModeCode(mode);
}

const char* const OV_Widget_LineMode::learnBase = "SelectedSeq / SelectedGroup / Outline / Line";

QStringList OV_Widget_LineMode::commandNames(const QString& prefix)
{
    // The separator is added only to a non-empty prefix, so no name starts with " / ".
    // setLearnableNames builds its prefix the same way, and the two must stay alike for the listed
    // names to match the registered ones.
    return OV_EffectModeSelector::commandNames(kSpec, prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / "),
                                               QString());
}

void OV_Widget_LineMode::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    registerModeCommands(prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / "), QString(), withOscAddress);
}

std::list<int> OV_Widget_LineMode::values()
{
    return {modeCode()};
}

void OV_Widget_LineMode::emitModeChanged()
{
    // The general signal goes out before the specific one, so listeners of valueChanged run first
    // when directly connected.
    emit valueChanged();
    emit lineModeChanged();
}

void OV_Widget_LineMode::emitModeEdited(int oldCode, int newCode)
{
    emit lineModeEdited(oldCode, newCode);
}

void OV_Widget_LineMode::setCssButtonChecked(bool effectIsActivated)
{
    OV_EffectModeSelector::setCssButtonChecked(effectIsActivated);
}

void OV_Widget_LineMode::hideOrShowSettings()
{
    OV_EffectModeSelector::hideOrShowSettings();
}

void OV_Widget_LineMode::onButtonLineModeToggled()
{
    // sender() knows the button only while a signal is running this slot; a direct call would pass
    // null.
    modeButtonToggled(sender());
}

void OV_Widget_LineMode::onButtonLineModeClicked()
{
    modeButtonClicked();
}
