#pragma once

// The direction of a rotation: two exclusive buttons, left (direction 3)
// and right (direction 1), under the title "Direction". A click that
// switches the direction is an edit.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <cstdint>
#include <QStringList>

namespace OV2 {
class LearnablePushButton;
// LEFT (3) or RIGHT (1), as the effects model numbers them.
enum Direction : std::int32_t;
} // namespace OV2

class OV_Widget_SensRotation : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_SensRotation(QWidget* parent = nullptr);

    // OV2::Direction: LEFT (3) or RIGHT (1).
    int direction() const;
    // No edit.
    void setDirection(bool right);
    // "<prefix> / Direction / Left" and "... / Right" ("Direction / ..." alone).
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);
    // [0] for left, [1] for right.
    std::list<int> values() override;
    void connectControls() override;

    OV2::LearnablePushButton* leftButton() const { return m_left; }
    OV2::LearnablePushButton* rightButton() const { return m_right; }

signals:
    void valueEdited(OV2::Direction oldDir, OV2::Direction newDir);

private slots:
    // A click that switched the direction since the press is an edit; the
    // checked button clicked again is none (it would record an undo step
    // that changes nothing).
    void onButtonClicked(bool checked);

private:
    OV2::LearnablePushButton* m_left = nullptr;
    OV2::LearnablePushButton* m_right = nullptr;
    int m_directionAtPress = 3;
};
