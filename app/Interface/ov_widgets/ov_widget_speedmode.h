#pragma once

// The head row of a foldable section whose animation runs at a free speed
// (clock) or locked to the tempo (beat): a fold arrow, a title naming the
// mode ("Tempo" or "Speed") and a two-button switch. The mode is which
// button is checked; a click that switches it is an edit.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

class QPushButton;
class OV_SettingsSectionTitleBar;

class OV_Widget_SpeedMode : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_SpeedMode(QWidget* parent = nullptr);

    // No edit.
    void setSpeedMode(bool speed);
    bool isTempoMode() const;
    // [1] in speed mode, [0] in tempo mode.
    std::list<int> values() override;
    void connectControls() override;

    QPushButton* tempoButton() const { return m_modeTempo; }
    QPushButton* timeButton() const { return m_modeTime; }
    QPushButton* foldButton() const { return m_fold; }
    OV_SettingsSectionTitleBar* titleBar() const { return m_titleBar; }

public slots:
    void modeChanged();
    void hideOrShowSettings();

signals:
    void foldOrUnfold();
    void tempoMode(bool);
    // Whether the editor is in tempo mode, before and after the click.
    void valueEdited(bool oldValue, bool newValue);

private slots:
    // The fold button's release asks the holder to fold or unfold.
    void on_pb_foldIcon_released();
    // A click that switched the mode is an edit; the button already
    // checked stays so: no change, no edit (an undo step would set the
    // other mode).
    void onButtonClicked(bool checked);

private:
    QPushButton* m_fold = nullptr;
    OV_SettingsSectionTitleBar* m_titleBar = nullptr;
    QPushButton* m_modeTempo = nullptr;
    QPushButton* m_modeTime = nullptr;
    bool m_tempoAtPress = true;
};
