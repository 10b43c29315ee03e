#pragma once

// The axes a rotation turns around: three independent check buttons X, Y
// and Z under the title "Axis". Each click is an edit of its axis.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QStringList>

namespace OV2 {
class LearnablePushButton;
} // namespace OV2

class OV_Widget_3dRotation : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_3dRotation(QWidget* parent = nullptr);

    bool isXChecked() const;
    bool isYChecked() const;
    bool isZChecked() const;
    void setXChecked(bool checked);
    void setYChecked(bool checked);
    void setZChecked(bool checked);
    // "<prefix> / AxisX" and so on ("AxisX" alone for an empty prefix).
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);

    // [X, Y, Z], 1 for a checked axis.
    std::list<int> values() override;
    void connectControls() override;
    void reset() override;

    OV2::LearnablePushButton* button(int axis) const { return m_axes[axis]; }

signals:
    void applyOnXEdited(bool oldV, bool newV);
    void applyOnYEdited(bool oldV, bool newV);
    void applyOnZEdited(bool oldV, bool newV);

private:
    OV2::LearnablePushButton* m_axes[3] = {};
};
