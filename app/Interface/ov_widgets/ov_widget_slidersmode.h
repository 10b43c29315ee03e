#pragma once

// The animable value editor: one float effect parameter as a fixed value
// (slider and number box), an LFO of seven shapes between a minimum and a
// maximum at a speed or a tempo multiplier, or one of three audio bands
// (the same range plus an invert box). Setters emit the Changed signals;
// each gesture of the operator emits one Edited signal with the old and the
// new value. Its controls answer controllers under names made from the
// owner's prefix (setLearnableNames).

#include "app/Interface/ov_widgets/abstractanimableinterface.h"
#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class OV_Widget_DoubleSlider;
class OV_Widget_TempoSpinbox;

namespace OV2 {
class LearnableComboBox;
class LearnableDoubleSpinBox;
class LearnableSpinBox;
class RessourceClient;
} // namespace OV2

class OV_Widget_SlidersMode : public QWidget, public AbstractAnimableInterface<float>
{
    Q_OBJECT
public:
    // The mode list: index, text, icon stem.
    using ModeEntry = OV2::AnimationModeEntry;
    static const ModeEntry kModes[11];

    explicit OV_Widget_SlidersMode(QWidget* parent = nullptr);
    ~OV_Widget_SlidersMode() override;

    bool event(QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    float value() const override;
    // Clamped into the range; no Edited signal.
    void setValue(float value) override;
    void setValues(float value, float left, float right);
    void setRange(float minimum, float maximum);
    // The number boxes (value and LFO ends) show the range as running from
    // shownMinimum to shownMaximum, for an owner whose range is a share of
    // another; values, signals and sliders stay in the range's own numbers.
    void setShownRange(float shownMinimum, float shownMaximum);
    // A named fixed value without animation controls.
    void setEffectName(const QString& name);
    bool invertAudioInterpolator() const;
    void setInvertAudioInterpolator(bool invert);

    float leftValue() const override;
    float rightValue() const override;
    void setLeftValue(float value) override;
    void setRightValue(float value) override;
    int parameterAnimationMode() const override { return m_currentMode; }
    void setParameterAnimationMode(int mode) override;
    bool isTempoMode() const override;
    void setTempoMode(bool tempo) override;
    float tempoMultiplier() const override;
    void setTempoMultiplier(float multiplier) override;
    float frequency() const override;
    void setFrequency(float frequency) override;
    float phase() const override;
    void setPhase(float phase) override;
    void notifyParameterAnimationModeChanged(int mode) override { emit parameterAnimationModeChanged(mode); }
    void notifyFrequencyChanged(float value) override { emit frequencyChanged(value); }
    void notifyPhaseChanged(float phase) override { emit phaseChanged(phase); }
    void notifySpeedOrTempoModeChanged(bool speedOrTempo) override { emit speedOrTempoModeChanged(speedOrTempo); }

    // Registers every control under "<prefix> / <word>" ("Value", "LFO Min",
    // "LFO Max", "LFO Phase", "LFO Tempo", "LFO Speed", "LFO Mode"); the bare
    // words for an empty prefix. The controls of rows not made yet are
    // registered when the rows are made: until then their OSC addresses and
    // a binding a project brings for their names make the rows first.
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);
    // Renames the registered controls (the speed box keeps "LFO Speed").
    void setCommandNames(const QString& prefix);
    QString commandPrefix() const { return m_commandPrefix; }

    // The controls, for the owners' tests and layouts. The rows of the LFO
    // and the audio bands are made when first needed (a mode that shows
    // them, a speed, phase or invert setting, one of these accessors; the
    // range ends are kept until then): a panel holds dozens of editors that
    // mostly stay at a fixed value.
    OV2::LearnableComboBox* modeBox() const { return m_mode; }
    QSlider* slider() const { return m_slider; }
    OV2::LearnableDoubleSpinBox* numberBox() const { return m_number; }
    OV2::LearnableDoubleSpinBox* leftBox() const;
    OV2::LearnableDoubleSpinBox* rightBox() const;
    OV_Widget_DoubleSlider* doubleSlider() const;
    OV_Widget_TempoSpinbox* tempoBox() const;
    OV2::LearnableDoubleSpinBox* speedBox() const;
    OV2::LearnableSpinBox* phaseBox() const;
    QPushButton* tempoButton() const;
    QPushButton* timeButton() const;
    QCheckBox* invertBox() const;
    // Whether the LFO and audio rows exist yet.
    bool hasAnimationRows() const { return m_content != nullptr; }
    OV2::RessourceClient* ressourceClient() const { return m_client.get(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tempo that tempo mode follows, in beats per minute: the sequence
    // displayer's, 120 without a main window.
    static float currentTempo() { return OV2::LfoSpeedControls::currentTempo(); }

public slots:
    void displayMode(int mode);
    void emitSignalValuesChanged();

signals:
    void valueChanged();
    void valuesChanged();
    void lfoMinChanged();
    void lfoMaxChanged();
    void parameterAnimationModeChanged(int mode);
    void tempoMultiplierChanged(float value);
    void frequencyChanged(float value);
    void phaseChanged(float phase);
    void speedOrTempoModeChanged(bool speedOrTempo);
    void invertAudioInterpolatorChanged();
    void valueEdited(float oldValue, float newValue);
    void lfoMinEdited(float oldLfoMin, float newLfoMin);
    void lfoMaxEdited(float oldLfoMax, float newLfoMax);
    void parameterAnimationModeEdited(int oldMode, int newMode);
    void tempoMultiplierEdited(float oldValue, float newValue);
    void frequencyEdited(float oldValue, float newValue);
    void phaseEdited(float oldPhase, float newPhase);
    void speedOrTempoModeEdited(bool speedOrTempo);
    void invertAudioInterpolatorEdited(bool invert);

private slots:
    // In every mode: the box with the larger value becomes the right end,
    // then the values are reported changed.
    void onDoubleSliderChanged();
    void on_pb_modeTempo_toggled(bool checked);
    void on_pb_modeTime_toggled(bool checked);
    void on_sb_lfoTempo_valueChanged(int value);
    void onSbLfoSpeedValueChanged(float value);
    void onSbLfoPhaseValueChanged(float value);
    // The tempo changed: in tempo mode the multiplier is reported again.
    void onTempoChanged(int value);
    void onCheckBoxInvertChanged(bool checked);
    void onAnimationModeActivated(int index);
    // The press and the release of the slider: a drag that changed the
    // value is one edit.
    void onSimpleSliderPressed();
    void onSimpleSliderReleased();
    // The fixed value from the slider, without the number box's signals.
    void onSliderValueChanged(int value);
    void onSpinBoxValueChanged(float value);

private:
    void build();
    void connectControls();
    // Makes the range, LFO and invert rows with their connections, names
    // and visibility, once; const so that the accessors can call it.
    void ensureAnimationRows() const;
    void buildAnimationRows();
    void connectAnimationRows();
    // The names of the rows' controls under the prefix, in the order of
    // m_rowDelivery.
    QStringList rowCommandNames() const;
    void registerRowNames(bool withOscAddress);
    // Names given before the rows exist: their addresses, and the names
    // kept for the registry of controls made late.
    void deferRowNames(bool withOscAddress);
    void showRowsOf(int mode);
    void selectModeByCode(int mode);
    // An end of the LFO range set while the rows are unmade.
    void setUnmadeEnd(float& end, float v, void (OV_Widget_SlidersMode::*changed)());
    void onLeftShown(float v);
    void onRightShown(float v);
    void applyShownRange();

    QGridLayout* m_valuesGrid = nullptr;
    QVBoxLayout* m_slidersColumn = nullptr;
    QWidget* m_lfoInfo = nullptr;
    QLabel* m_effectName = nullptr;
    QWidget* m_line = nullptr;
    OV2::LearnableComboBox* m_mode = nullptr;
    QWidget* m_doubleSliderRow = nullptr;
    OV2::LearnableDoubleSpinBox* m_left = nullptr;
    OV_Widget_DoubleSlider* m_doubleSlider = nullptr;
    OV2::LearnableDoubleSpinBox* m_right = nullptr;
    QWidget* m_simpleSliderRow = nullptr;
    OV2::LearnableDoubleSpinBox* m_number = nullptr;
    QSlider* m_slider = nullptr;
    QWidget* m_invertRow = nullptr;
    QCheckBox* m_invert = nullptr;
    QWidget* m_content = nullptr;
    OV2::LfoSpeedControls* m_lfo = nullptr;

    // The range of the value and of the LFO's ends.
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    // The range ends until the rows are made: the first ones or the last
    // set, clamped into each range set since.
    // What the number boxes show for the range's ends (the ends themselves
    // unless setShownRange).
    bool m_shownRangeSet = false;
    float m_shownMinimum = 0.0f;
    float m_shownMaximum = 100.0f;
    float m_unmadeLeft = 20.0f;
    float m_unmadeRight = 80.0f;
    int m_currentMode = -1;
    int m_previousMode = -1;
    // A mode change by the operator's pick waits for its activated signal.
    bool m_modePicked = false;
    float m_valueAtPress = 0.0f;
    bool m_inDoubleSliderChange = false;
    // The range ends last reported, so that only real changes are shared.
    float m_shownLeft = 0.0f;
    float m_shownRight = 0.0f;
    QString m_commandPrefix;
    // The rows' controls wait for their registration until they are made.
    bool m_rowNamesPending = false;
    // What a controller value for each row control runs once registered:
    // the addresses added before the rows feed it.
    std::function<void(float)> m_rowDelivery[5];
    std::unique_ptr<OV2::RessourceClient> m_client;
};

namespace OV2 {
// The nine records that keep grouped animable editors in step.
void describeControlsGroup(ControlsGroup<OV_Widget_SlidersMode>& group, OV_Widget_SlidersMode*);
} // namespace OV2
