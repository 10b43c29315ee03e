#pragma once

// The direction of a filling effect: a title, the angle dial with one hand
// and a degree box, following each other. Every change emits valueChanged;
// each user edit (a drag or click on the dial, a typed or stepped value)
// emits anglesEdited once with the old and the new angles.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QString>
#include <QStringList>

class OV_Widget_directionSelector;
class QLabel;

namespace OV2 {
class LearnableSpinBox;
} // namespace OV2

class OV_Widget_FillDirection : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_FillDirection(QWidget* parent = nullptr);

    // The first angle is held in -179..180; no edit is reported.
    void setAngles(int angle1, int angle2);
    void setMode(int mode);
    void setTitle(const QString& title);
    // The box answers controllers under the name ("Direction" when empty).
    void setLearnableName(const QString& name, bool withOsc);
    // The names setLearnableName registers.
    static QStringList commandNames(const QString& name);

    int angle1() const { return m_angle1; }
    int angle2() const { return m_angle2; }

    std::list<int> values() override;
    void connectControls() override;
    // Both angles back to 0, reported as a change.
    void reset() override;

    OV_Widget_directionSelector* dial() const { return m_dial; }
    OV2::LearnableSpinBox* spinBox() const { return m_box; }
    QLabel* titleLabel() const { return m_title; }

signals:
    void anglesEdited(int oldAngle1, int newAngle1, int oldAngle2, int newAngle2);
    // The fold report of a foldable editor; this editor does not fold,
    // so it stays silent.
    void foldOrUnfold(bool);

public slots:
    void onAngle1Changed(int angle1);
    void onAngle2Changed(int angle2);
    void angleChanged();

private:
    QLabel* m_title = nullptr;
    OV_Widget_directionSelector* m_dial = nullptr;
    OV2::LearnableSpinBox* m_box = nullptr;
    int m_angle1 = 0;
    int m_angle2 = 0;
};

namespace OV2 {
// Grouped direction editors share the first angle; each keeps its second.
void describeControlsGroup(ControlsGroup<OV_Widget_FillDirection>& group, OV_Widget_FillDirection*);
} // namespace OV2
