#pragma once

// Controls that the animable editors (a float value, a colour) share: their
// small mode list (a fixed value, seven LFO shapes, three audio bands), the
// LFO's speed settings (the speed-or-tempo switch, the tempo multiplier, the
// speed and the phase), and the records that keep grouped editors' modes
// and speeds in step.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "src/interface/learnablecontrols.h"

#include <QIcon>
#include <QObject>

class QComboBox;
class QEvent;
class QHBoxLayout;
class QPushButton;
class QStyle;
class QWidget;
class OV_Widget_TempoSpinbox;

namespace OV2 {

class LearnableDoubleSpinBox;
class LearnableSpinBox;

// One entry of an editor's mode list: its text and icon stem.
struct AnimationModeEntry
{
    const char* text;
    const char* icon;
};
constexpr int kAnimationModeCount = 11;
// The shapes of the LFO; 0 is the fixed value, 8 to 10 the audio bands.
constexpr bool isLfoMode(int mode)
{
    return mode >= 1 && mode <= 7;
}

// The icon of a mode by its stem ("fixed", "sine", ... "high"): light in
// the list, dark on the selected row.
QIcon animationModeIcon(const char* stem);
// The "Windows" style of the editors' combo boxes, made once for all.
QStyle* editorComboStyle();

// An editor's mode list "cb_mode": 32 x 20 in the "Windows" style, the
// modes' icons at 19 x 9, rows of 34 x 20; texts translated in `context`.
// Its popup list (icons at that size, at least 110 wide) is made when it
// first opens: a panel holds dozens of editors whose lists mostly never do.
class AnimationModeBox : public LearnableComboBox
{
    Q_OBJECT
public:
    AnimationModeBox(QWidget* parent, const AnimationModeEntry (&modes)[kAnimationModeCount], const char* context);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The style of the speed-or-tempo buttons: grey on dark, the accent when
// checked, rounded outer corners.
extern const char* const kSpeedOrTempoButtonsStyle;
// What the editors' own style sheets share: white spin boxes on #282828,
// "Roboto Light" labels, the small transparent mode list and its popup.
extern const char* const kAnimableEditorStyle;

// Makes `host` carry the rules of every animable editor class, each scoped by
// its class name, after the host's own rules: the editors it holds then set
// no sheet of their own. A panel of dozens of editors parses the rules once
// and Qt styles its editors through one sheet. Call it once the host's own
// sheet is set and before its editors are shown; a later setStyleSheet on
// the host drops the rules.
void hostAnimableEditors(QWidget* host);

// Styles an animable editor on its first Polish event, which comes before
// its children's (a sheet set while it is built makes Qt restyle every child
// again once the editor is placed in its panel). The nearest ancestor with a
// style sheet decides: a host of the editors' rules styles it; any other
// gives the editor its own sheet (the shared rules, the speed or tempo
// buttons' unless the editor puts them on a row it makes late, and its
// class's), whose rules then outweigh the ancestors' as the host's do. A
// parent change re-checks. The editor calls it from event() and polishes
// itself before its size hints are read.
void styleAnimableEditorOnPolish(QWidget* editor, const QEvent* event);

// The LFO's speed settings of an animable editor, built into a row of it:
// "widget_speed" (the switch "pb_modeTempo" / "pb_modeTime" in
// "frame_timeMode", the multiplier "sb_lfoTempo", the speed "sb_lfoSpeed" in
// tenths of a hertz up to 100) and "widget_phase" (the phase "sb_lfoPhase" in
// hundredths of a cycle up to 360). Tempo mode at first. Setters emit the
// Changed signals; the operator's steps, typing and clicks that change
// something emit one Edited signal each.
class LfoSpeedControls : public QObject
{
    Q_OBJECT
public:
    struct Look
    {
        int tempoWidth;
        int speedWidth;
        // Of the speed and phase boxes; without decimals a frequency is set
        // rounded to a tenth of a hertz.
        int decimals;
        // Whether frequency() in tempo mode is the tempo's (multiplier x
        // beats per minute / 60) rather than the speed box's.
        bool frequencyFollowsTempo;
    };

    // The owner connects the tempo, speed and phase boxes' valueChanged and
    // the two mode buttons' toggled to slots of its own: the buttons' to
    // applySpeedMode (the time button with its state, the tempo button with
    // its negation), the boxes' to its change signals.
    LfoSpeedControls(QWidget* row, QHBoxLayout* rowLayout, const Look& look);

    bool isTempoMode() const;
    void setTempoMode(bool tempo);
    float tempoMultiplier() const;
    void setTempoMultiplier(float multiplier);
    float frequency() const;
    void setFrequency(float frequency);
    float phase() const;
    void setPhase(float phase);

    QWidget* speedRow() const { return m_speedRow; }
    QWidget* phaseRow() const { return m_phaseRow; }
    QPushButton* tempoButton() const { return m_modeTempo; }
    QPushButton* timeButton() const { return m_modeTime; }
    OV_Widget_TempoSpinbox* tempoBox() const { return m_tempo; }
    LearnableDoubleSpinBox* speedBox() const { return m_speed; }
    LearnableSpinBox* phaseBox() const { return m_phase; }

    // The tempo that tempo mode follows, in beats per minute: the one the
    // LFOs follow, set by the sequencer (120 until it sets one).
    static float currentTempo();

    // Shows the speed box (speed) or the tempo box, then reports the mode
    // and the frequency (speed) or the tempo multiplier.
    void applySpeedMode(bool speed);

signals:
    void speedOrTempoModeChanged(bool speed);
    void frequencyChanged(float frequency);
    void tempoMultiplierChanged(float multiplier);
    void speedOrTempoModeEdited(bool speed);
    void frequencyEdited(float oldFrequency, float newFrequency);
    void tempoMultiplierEdited(float oldMultiplier, float newMultiplier);
    void phaseEdited(float oldPhase, float newPhase);

private:
    Look m_look;
    QWidget* m_speedRow = nullptr;
    QWidget* m_phaseRow = nullptr;
    QPushButton* m_modeTempo = nullptr;
    QPushButton* m_modeTime = nullptr;
    OV_Widget_TempoSpinbox* m_tempo = nullptr;
    LearnableDoubleSpinBox* m_speed = nullptr;
    LearnableSpinBox* m_phase = nullptr;
};

// The records of grouped animable editors for their mode and LFO speed:
// mode, tempo multiplier, frequency, phase and the speed-or-tempo switch.
template<class W>
void describeAnimationRecords(ControlsGroup<W>& group)
{
    group.addCopyFunction(&W::parameterAnimationModeChanged,
                          [](const W& s, W& t) { t.setParameterAnimationMode(s.parameterAnimationMode()); });
    group.addCopyFunction(&W::tempoMultiplierChanged,
                          [](const W& s, W& t) { t.setTempoMultiplier(s.tempoMultiplier()); });
    group.addCopyFunction(&W::frequencyChanged, [](const W& s, W& t) { t.setFrequency(s.frequency()); });
    group.addCopyFunction(&W::phaseChanged, [](const W& s, W& t) { t.setPhase(s.phase()); });
    group.addCopyFunction(&W::speedOrTempoModeChanged, [](const W& s, W& t) { t.setTempoMode(s.isTempoMode()); });
}

} // namespace OV2
