#pragma once

// Chooses the colour filling: plain colour, a linear, radial, angular or diamond
// gradient, or random colours.
// One of the effect mode selectors: a click that moves the check is one
// edit with the old and the new value; the setter changes without an edit.

#include "app/Effects/fillingeffect.h"
#include "app/Interface/ov_widgets/ov_effectmodeselector.h"

class OV_Widget_FillingModes : public OV_EffectModeSelector
{
    Q_OBJECT
public:
    explicit OV_Widget_FillingModes(QWidget* parent = nullptr);

    OV2::FillingEffect fillingMode() const;
    // A value without a button is refused with a warning.
    void setFillingMode(OV2::FillingEffect mode);
    void setLearnableNames();
    // The names setLearnableNames registers, in the buttons' order.
    static QStringList commandNames();

    std::list<int> values() override;

signals:
    // Reports of a press on the selector's option buttons; this selector's
    // buttons tell of a choice through the mode signals below instead.
    void dynamicButtonPressed(bool state);
    void continousButtonPressed(bool state);
    void buttonWithDirectionPressed(bool state);
    void colorModeChanged();
    void colorModeEdited(OV2::FillingEffect oldMode, OV2::FillingEffect newMode);

public slots:
    void setCssButtonChecked(bool effectIsActivated);
    void hideOrShowSettings();
    void onButtonFillingModeToggled();
    void onButtonFillingModeClicked();

protected:
    void emitModeChanged() override;
    void emitModeEdited(int oldCode, int newCode) override;
};
