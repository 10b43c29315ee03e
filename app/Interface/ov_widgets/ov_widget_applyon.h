#pragma once

// What the snake of a filling applies to: two independent check buttons,
// colour and special. Every change of a check is reported; a user's click,
// or a bound controller's press, is also one edit with the state before and
// after. The setters change without an edit.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QString>
#include <QStringList>

namespace OV2 {
class LearnablePushButton;
} // namespace OV2

class OV_Widget_ApplyOn : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_ApplyOn(QWidget* parent = nullptr);

    void setApplyOnColor(bool apply);
    void setApplyOnSpecial(bool apply);
    // "<prefix> / Color / Checkbox" and "<prefix> / Special / Checkbox".
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);

    // [colour, special], 1 when checked.
    std::list<int> values() override;
    void connectControls() override;
    // Colour checked, special unchecked, as at the start; no edit.
    void reset() override;

    OV2::LearnablePushButton* colorButton() const { return m_color; }
    OV2::LearnablePushButton* specialButton() const { return m_special; }

signals:
    void applyOnColorChanged(bool apply);
    void applyOnSpecialChanged(bool apply);
    void applyOnColorEdited(bool oldApply, bool newApply);
    void applyOnSpecialEdited(bool oldApply, bool newApply);

private:
    void setChecked(OV2::LearnablePushButton* button, bool checked);

    OV2::LearnablePushButton* m_color = nullptr;
    OV2::LearnablePushButton* m_special = nullptr;
    bool m_settingFromCode = false;
};
