#pragma once

// A whole number, optionally with a multiplier shown behind an "X" (a count
// and a repetition factor). Typing or stepping is an edit; setters and
// range clamps only change.

#include "app/Interface/ov_widgets/abstractvaluedinterface.h"
#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <memory>
#include <QStringList>

class QFrame;
class QLabel;

namespace OV2 {
class LearnableSpinBox;
class RessourceClient;
} // namespace OV2

class OV_Widget_Number : public OV_EffectSubGroupProperties, public AbstractValuedInterface<int>
{
    Q_OBJECT
public:
    explicit OV_Widget_Number(QWidget* parent = nullptr);
    ~OV_Widget_Number() override;

    int value() const override;
    // Clamped into the box's range; no edit.
    void setValue(int value) override;
    int multiplier() const;
    // Ignored while the multiplier is off.
    void setMultiplier(int value);
    bool isMultiplierEnabled() const { return m_multiplierEnabled; }
    void setMultiplierEnabled(bool enabled);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setMultiplierRange(int minimum, int maximum);
    void setLabel(const QString& label);
    // "<prefix> / Number" and "<prefix> / Multiplier", the prefix as given.
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);

    std::list<int> values() override;
    void connectControls() override;

    OV2::LearnableSpinBox* numberBox() const { return m_number; }
    OV2::LearnableSpinBox* multiplierBox() const { return m_multiplier; }
    OV2::RessourceClient* ressourceClient() const { return m_client.get(); }

signals:
    void valueEdited(int oldValue, int newValue);
    void multiplierEdited(int oldMultiplier, int newMultiplier);

private slots:
    // A box's new number is a change of the editor; the value is read back
    // through value() and multiplier().
    void onValueChanged(int);

private:
    QLabel* m_label = nullptr;
    OV2::LearnableSpinBox* m_number = nullptr;
    QFrame* m_multiplierFrame = nullptr;
    OV2::LearnableSpinBox* m_multiplier = nullptr;
    bool m_multiplierEnabled = false;
    std::unique_ptr<OV2::RessourceClient> m_client;
};

namespace OV2 {
// Grouped number editors share the value, and the multiplier where both show one.
void describeControlsGroup(ControlsGroup<OV_Widget_Number>& group, OV_Widget_Number*);
} // namespace OV2
