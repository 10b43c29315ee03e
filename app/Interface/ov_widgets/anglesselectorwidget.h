#pragma once

// A label, the angle dial and two degree boxes, one per angle; the dial and
// the boxes follow each other. The boxes take -360..360 and a typed angle
// is brought into -180..180 (270 becomes -90 in the box and the dial).
// Changed signals follow every change, Edited signals each user edit (a
// drag on the dial, a typed or stepped value) with the old and new angle.

#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <QStringList>

class OV_Widget_directionSelector;

namespace OV2 {
class LearnableSpinBox;
} // namespace OV2

class AnglesSelectorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AnglesSelectorWidget(QWidget* parent = nullptr);

    int angle1() const;
    int angle2() const;
    // The dial and the box follow; with emitSignals false the widget itself
    // stays silent.
    void setAngle1(int value, bool emitSignals = true);
    void setAngle2(int value, bool emitSignals = true);
    void setColors(const QColor& end, const QColor& opposite);
    // The dial's mode; the one-hand and no-hand modes also hide the second box.
    void setMode(int mode);
    // "<prefix> / Direction 1" and "... / Direction 2" ("Direction 1" alone
    // without a prefix).
    void setLearnableNames(const QString& prefix, bool withOsc);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);

    bool eventFilter(QObject* watched, QEvent* event) override;

    OV_Widget_directionSelector* dial() const { return m_dial; }
    OV2::LearnableSpinBox* spinBox(int index) const { return index == 1 ? m_box1 : m_box2; }

signals:
    void angle1Changed(int angle);
    void angle2Changed(int angle);
    void angle1Edited(int oldAngle, int newAngle);
    void angle2Edited(int oldAngle, int newAngle);

private:
    void connectAngle(int index);

    OV_Widget_directionSelector* m_dial = nullptr;
    OV2::LearnableSpinBox* m_box1 = nullptr;
    OV2::LearnableSpinBox* m_box2 = nullptr;
    QWidget* m_angle2Widget = nullptr;
    // The angles last reported, so that each change is reported once.
    int m_reported[2] = {0, 0};
};

namespace OV2 {
// Grouped selectors share both angles; the copies are silent.
void describeControlsGroup(ControlsGroup<AnglesSelectorWidget>& group, AnglesSelectorWidget*);
} // namespace OV2
