#pragma once

// Chooses the mode of the line effect: Normal, Boomerang or Yoyo.
// One of the effect mode selectors: a click that moves the check is one
// edit with the old and the new value; the setter changes without an edit.


#include "app/Interface/ov_widgets/ov_effectmodeselector.h"

class OV_Widget_LineMode : public OV_EffectModeSelector
{
    Q_OBJECT
public:
    explicit OV_Widget_LineMode(QWidget* parent = nullptr);

    int lineMode() const;
    // A value without a button is refused with a warning.
    void setLineMode(int mode);
    void setLearnableNames(const QString& prefix, bool withOscAddress = true);
    // The names setLearnableNames registers, in the buttons' order.
    static QStringList commandNames(const QString& prefix);
    // The prefix the selector registers under when made.
    static const char* const learnBase;

    std::list<int> values() override;

signals:
    // Reports of a press on the selector's option buttons; this selector's
    // buttons tell of a choice through the mode signals below instead.
    void dynamicButtonPressed(bool state);
    void continousButtonPressed(bool state);
    void buttonWithDirectionPressed(bool state);
    void lineModeChanged();
    void lineModeEdited(int oldMode, int newMode);

public slots:
    void setCssButtonChecked(bool effectIsActivated);
    void hideOrShowSettings();
    void onButtonLineModeToggled();
    void onButtonLineModeClicked();

protected:
    void emitModeChanged() override;
    void emitModeEdited(int oldCode, int newCode) override;
};
