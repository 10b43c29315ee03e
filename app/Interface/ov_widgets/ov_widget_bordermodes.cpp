/*
 * Describes the four border modes in constant tables and leaves the selector's work to
 * OV_EffectModeSelector. The methods here give that generic behaviour border names: they read and
 * set its mode code, complete the command prefix, and re-emit its changes and edits as border
 * signals.
 */
#include "app/Interface/ov_widgets/ov_widget_bordermodes.h"

#include <iterator>

namespace {

// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves it as it is; a later
// lookup must use the same context, "OV_Widget_BorderModes".
const ModeButtonSpec kButtons[] = {
    {"pb_normal", 1, 0, QT_TRANSLATE_NOOP("OV_Widget_BorderModes", "<html><head/><body><p>Basic</p></body></html>"), "outline_border_basic", 0, "Basic", "Basic / Select"},
    {"pb_altern", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_BorderModes", "<html><head/><body><p>Blinking</p></body></html>"), "outline_border_blinking", 1, "Blinking", "Blinking / Select"},
    {"pb_oneOutOfTwo", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_BorderModes", "<html><head/><body><p>Half</p></body></html>"), "outline_border_half", 2, "Half", "Half / Select"},
    {"pb_oneOutOfFour", 1, 4, QT_TRANSLATE_NOOP("OV_Widget_BorderModes", "<html><head/><body><p>Quarter</p></body></html>"), "outline_border_quarter", 3, "Quarter", "Quarter / Select"},
};

// The button count comes from the table, so a new row needs no change here. The two slot
// signatures are plain strings that the compiler does not check: renaming either slot means
// changing its string too.
const ModeSelectorSpec kSpec = {"OV_Widget_BorderModes", "frameBorderMode", 92, true, 10, 10, true, true, true,
                                kButtons, int(std::size(kButtons)), 0,
                                "onButtonBorderModeToggled()", "onButtonBorderModeClicked()"};

} // namespace

OV_Widget_BorderModes::OV_Widget_BorderModes(QWidget* parent) : OV_EffectModeSelector(kSpec, parent)
{
    connectControls();
    setLearnableNames(QString::fromLatin1(learnBase), true);
}

int OV_Widget_BorderModes::borderMode() const
{
    return modeCode();
}

void OV_Widget_BorderModes::setBorderMode(int mode)
{
    setModeCode(mode);
}

// A constant pointer to a literal, set before any code runs, so the constructor can use it
// although it is defined further down.
const char* const OV_Widget_BorderModes::learnBase = "SelectedSeq / SelectedGroup / Outline / Border";

QStringList OV_Widget_BorderModes::commandNames(const QString& prefix)
{
    return OV_EffectModeSelector::commandNames(kSpec, prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / "),
                                               QString());
}

// Must complete the prefix just as commandNames does, or the listed names and the registered ones
// would differ.
void OV_Widget_BorderModes::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    registerModeCommands(prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / "), QString(), withOscAddress);
}

std::list<int> OV_Widget_BorderModes::values()
{
    return {modeCode()};
}

// Listeners of the specific signal are told before those of the general valueChanged.
void OV_Widget_BorderModes::emitModeChanged()
{
    emit borderModeChanged();
    emit valueChanged();
}

void OV_Widget_BorderModes::emitModeEdited(int oldCode, int newCode)
{
    emit borderModeEdited(oldCode, newCode);
}

void OV_Widget_BorderModes::setCssButtonChecked(bool effectIsActivated)
{
    OV_EffectModeSelector::setCssButtonChecked(effectIsActivated);
}

void OV_Widget_BorderModes::hideOrShowSettings()
{
    OV_EffectModeSelector::hideOrShowSettings();
}

void OV_Widget_BorderModes::onButtonBorderModeToggled()
{
    // sender() is valid only inside a slot that a signal invoked, so it is read here and the
    // button is passed on.
    modeButtonToggled(sender());
}

void OV_Widget_BorderModes::onButtonBorderModeClicked()
{
    modeButtonClicked();
}
