#pragma once

// Edits one colour parameter of an effect: a fixed colour, or an animation
// between a left and a right colour driven by an LFO shape (at a speed or a
// tempo multiplier) or by an audio band. The mode combo box chooses which;
// the swatches open the shared colour picker, and each opening that changed
// a colour is one Edited signal with the colours before and after.

#include "app/Interface/ov_widgets/abstractanimableinterface.h"
#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/colorvec4.h"
#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <memory>
#include <QStringList>

class QComboBox;
class QFrame;
class QPushButton;
class OV_Widget_ColorDisplay;
class OV_Widget_TempoSpinbox;

namespace OV2 {
class LfoSpeedControls;
class OV_CustomSpinBox;
class RessourceClient;
} // namespace OV2

class OV_Widget_Color : public OV_EffectSubGroupProperties, public AbstractAnimableInterface<glm::vec4>
{
    Q_OBJECT
public:
    // The mode list: text and icon stem of each index.
    using ModeEntry = OV2::AnimationModeEntry;
    static const ModeEntry kModes[11];

    explicit OV_Widget_Color(QWidget* parent = nullptr);
    ~OV_Widget_Color() override;

    bool event(QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    glm::vec4 value() const override;
    void setValue(glm::vec4 color) override;
    glm::vec4 leftValue() const override;
    glm::vec4 rightValue() const override;
    void setLeftValue(glm::vec4 color) override;
    void setRightValue(glm::vec4 color) override;
    int parameterAnimationMode() const override { return m_animationMode; }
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

    // Mode, then the fixed colour's channels (0..255), or the left and the
    // right colour's in the animated modes.
    std::list<int> values() override;
    void connectControls() override;

    // The tempo box answers controllers under "<prefix> / Color Tempo Mult.".
    void setTempoMultiplierLearnableName(const QString& prefix, bool withOscAddress);
    // The names setTempoMultiplierLearnableName registers.
    static QStringList commandNames(const QString& prefix);

    // An int from a ressource (a controller value 0..127) sets the fixed
    // colour, on the GUI thread.
    OV2::RessourceClient* ressourceClient() const { return m_client.get(); }

    QComboBox* modeBox() const { return m_mode; }
    OV_Widget_ColorDisplay* simpleSwatch() const { return m_simple; }
    OV_Widget_ColorDisplay* leftSwatch() const { return m_left; }
    OV_Widget_ColorDisplay* rightSwatch() const { return m_right; }
    QFrame* gradientFrame() const { return m_gradient; }
    QWidget* modeLine() const { return m_line; }
    QWidget* lfoSettings() const { return m_lfoSettings; }
    QWidget* doubleFrame() const { return m_doubleFrame; }
    QPushButton* tempoButton() const;
    QPushButton* timeButton() const;
    OV_Widget_TempoSpinbox* tempoBox() const;
    OV2::OV_CustomSpinBox* speedBox() const;
    OV2::OV_CustomSpinBox* phaseBox() const;
    // The LFO's speed, tempo and phase boxes; its phaseEdited(old, new), in
    // cycles, is each phase edit of the operator's, for their undo steps.
    OV2::LfoSpeedControls* lfoControls() const { return m_lfo; }

public slots:
    void updateColors();
    void updateTempo(int value);
    void hideDouble(bool state);
    void displayMode(int mode);

signals:
    void toggled(bool state);
    void parameterAnimationModeChanged(int mode);
    void tempoMultiplierChanged(float tempoMultiplier);
    void frequencyChanged(float value);
    void phaseChanged(float phase);
    void speedOrTempoModeChanged(bool speedOrTempo);
    void colorEdited(glm::vec4 oldC, glm::vec4 newC);
    void leftColorEdited(glm::vec4 oldC, glm::vec4 newC);
    void rightColorEdited(glm::vec4 oldC, glm::vec4 newC);
    void parameterAnimationModeEdited(int oldMode, int newMode);
    void tempoMultiplierEdited(float oldTempo, float newTempo);
    void frequencyEdited(float oldFrequency, float newFrequency);
    void speedOrTempoModeEdited(bool newSpeedOrTempo);
    void invertAudioInterpolatorEdited(bool invert);

private slots:
    void on_pb_modeTempo_toggled(bool checked);
    void on_pb_modeTime_toggled(bool checked);
    void on_sb_lfoTempo_valueChanged(int value);
    void onSbLfoSpeedValueChanged(int value);
    void onSbLfoPhaseValueChanged(int value);
    // The tempo changed: in tempo mode the multiplier is reported again.
    void onTempoChanged(int value);
    void onAnimationModeActivated(int mode);

private:
    void build();
    void watchEdits(OV_Widget_ColorDisplay* swatch, glm::vec4& before,
                    void (OV_Widget_Color::*edited)(glm::vec4, glm::vec4));

    QWidget* m_line = nullptr;
    QComboBox* m_mode = nullptr;
    QWidget* m_simpleRow = nullptr;
    OV_Widget_ColorDisplay* m_simple = nullptr;
    QWidget* m_doubleFrame = nullptr;
    OV_Widget_ColorDisplay* m_left = nullptr;
    QFrame* m_gradient = nullptr;
    OV_Widget_ColorDisplay* m_right = nullptr;
    QWidget* m_lfoSettings = nullptr;
    OV2::LfoSpeedControls* m_lfo = nullptr;

    bool m_valuesEnabled = false;
    int m_animationMode = -1;
    int m_previousAnimationMode = 0;
    // Set by a change of the combo box's index, read by the activation
    // that follows a pick: picking the mode shown is no edit.
    bool m_modeChangedByPick = false;
    std::unique_ptr<OV2::RessourceClient> m_client;
    glm::vec4 m_valueBeforeEdit {0.f};
    glm::vec4 m_leftValueBeforeEdit {0.f};
    glm::vec4 m_rightValueBeforeEdit {0.f};
};

namespace OV2 {
// The six records that keep grouped colour editors in step: the colours,
// the mode, the tempo multiplier, the frequency, the phase and the speed or
// tempo switch.
void describeControlsGroup(ControlsGroup<OV_Widget_Color>& group, OV_Widget_Color*);
} // namespace OV2
