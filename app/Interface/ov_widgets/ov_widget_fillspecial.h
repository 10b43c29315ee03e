#pragma once

// Chooses the special filling effect (Inside to Mosaic).
// One of the effect mode selectors: a click that moves the check is one
// edit with the old and the new value; the setter changes without an edit.

#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_effectmodeselector.h"

class OV_Widget_FillSpecial : public OV_EffectModeSelector
{
    Q_OBJECT
public:
    explicit OV_Widget_FillSpecial(QWidget* parent = nullptr);

    OV2::Effect fillSpecialMode() const;
    // A value without a button is refused with a warning.
    void setFillSpecialMode(const OV2::Effect& mode);
    void setLearnableNames();
    // The names setLearnableNames registers, in the buttons' order.
    static QStringList commandNames();

    std::list<int> values() override;
    // Back to Inside, as a setter would: the change is reported, no edit.
    void reset() override;

signals:
    // Reports of a press on the selector's option buttons; this selector's
    // buttons tell of a choice through the mode signals below instead.
    void dynamicButtonPressed(bool state);
    void continousButtonPressed(bool state);
    void buttonWithDirectionPressed(bool state);
    void fillSpecialModeChanged();
    void fillSpecialModeEdited(OV2::Effect oldMode, OV2::Effect newMode);

public slots:
    void setCssButtonChecked(bool effectIsActivated);
    void hideOrShowSettings();
    void onButtonFillSpecialClicked();
    void onButtonFillSpecialToggled();

protected:
    void emitModeChanged() override;
    void emitModeEdited(int oldCode, int newCode) override;
};
