#pragma once

// Chooses the structure effect (Radial Glow to Elastic, then the registered
// structure looks of shader files).
// One of the effect mode selectors: a click that moves the check is one
// edit with the old and the new value; the setter changes without an edit.

#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_effectmodeselector.h"

class OV_Widget_StructureEffects : public OV_EffectModeSelector
{
    Q_OBJECT
public:
    explicit OV_Widget_StructureEffects(QWidget* parent = nullptr);

    OV2::Effect structureMode() const;
    // A value without a button is refused with a warning.
    void setStructureMode(OV2::Effect mode);
    void setLearnableNames();
    // The names setLearnableNames registers, in the buttons' order.
    static QStringList commandNames();

    std::list<int> values() override;

signals:
    void structureSpecialModeChanged();
    void structureSpecialModeEdited(OV2::Effect oldMode, OV2::Effect newMode);

private slots:
    // The title follows the mode; only the mode signal is sent, no value change.
    void changeCenterDisplay();

public slots:
    void hideOrShowSettings();
    void setCssButtonChecked(bool effectIsActivated);
    void onButtonStructureModeToggled();
    void onButtonStructureModeClicked();

protected:
    void emitModeChanged() override;
    void emitModeEdited(int oldCode, int newCode) override;
};
