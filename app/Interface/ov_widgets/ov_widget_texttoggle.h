#pragma once

// A label and two adjacent buttons of which one is checked: a two-way
// option whose value is a direction (left 3, right 1). A click that moves
// the check is an edit; setters only change.

#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QString>
#include <QWidget>
#include <QStringList>

#include <cstdint>

class QLabel;

namespace OV2 {
class LearnablePushButton;
// LEFT (3) or RIGHT (1), as the effects model numbers them.
enum Direction : std::int32_t;
} // namespace OV2

class OV_Widget_textToggle : public QWidget
{
    Q_OBJECT
public:
    explicit OV_Widget_textToggle(QWidget* parent = nullptr);

    // The left button is checked.
    bool isChecked() const;
    bool isRightChecked() const;
    void setChecked(bool left);
    void setCheckedInverted(bool right);
    void setTexts(const QString& left, const QString& right);
    void setLabel(const QString& label);
    // "<prefix> / <textLeft>" and "<prefix> / <textRight>" (the texts alone
    // for an empty prefix).
    void setLearnableNames(const QString& prefix, const QString& textLeft, const QString& textRight,
                           bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix, const QString& textLeft, const QString& textRight);

    OV2::LearnablePushButton* leftButton() const { return m_left; }
    OV2::LearnablePushButton* rightButton() const { return m_right; }

signals:
    void valueChanged();
    // LEFT for the left button, RIGHT for the right one.
    void valueEdited(OV2::Direction oldValue, OV2::Direction newValue);

private slots:
    // A check of either button unchecks the other one.
    void onButtonToggled(bool checked);
    // A click that moved the check since the press is an edit; the checked
    // button clicked again is none.
    void onButtonClicked(bool checked);

private:
    bool m_leftAtPress = true;

    QLabel* m_label = nullptr;
    OV2::LearnablePushButton* m_left = nullptr;
    OV2::LearnablePushButton* m_right = nullptr;
};

namespace OV2 {
// Grouped two-choice toggles share the checked button.
void describeControlsGroup(ControlsGroup<OV_Widget_textToggle>& group, OV_Widget_textToggle*);
} // namespace OV2
