#pragma once

// A foldable section whose head is the speed-mode row: its arrow folds the
// section and its switch chooses speed or tempo for the section's
// animation, which the section passes on.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_foldablesection.h"

class OV_Widget_SpeedMode;

class OV_Widget_SimpleWidget_Toggle : public OV_FoldableSection
{
    Q_OBJECT
public:
    explicit OV_Widget_SimpleWidget_Toggle(QWidget* parent = nullptr);

    // True when the head's tempo button is not checked.
    bool usesSpeed() const;
    // Switches the head; with notify the section emits tempoMode, without
    // it nothing. Never an edit.
    void setTempoMode(bool useSpeed, bool notify);

    QWidget* addSpeedTempo();

    OV_Widget_SpeedMode* header() const { return m_header; }

signals:
    // True when the editors were shown.
    void foldOrUnfold(bool);
    // Part of the section's interface; the section itself never emits it
    // and tells of its folding through foldOrUnfold.
    void isUnfolded(bool);
    // True in tempo mode.
    void tempoMode(bool);
    // A click on the head's switch: tempo mode before and after.
    void tempoModeEdited(bool oldValue, bool newValue);

public slots:
    void emitValue() { emit valueChanged(); }
    void hideOrShowSettings() { toggleSettings(); }
    void emitTempoMode(bool tempo) { emit tempoMode(tempo); }

protected:
    void showFoldState(bool folded) override;
    void reportFold(bool unfolded) override { emit foldOrUnfold(unfolded); }

private:
    OV_Widget_SpeedMode* m_header = nullptr;
};

namespace OV2 {
// Grouped sections share the speed or tempo choice, without reports.
void describeControlsGroup(ControlsGroup<OV_Widget_SimpleWidget_Toggle>& group, OV_Widget_SimpleWidget_Toggle*);
} // namespace OV2
