#pragma once

// Chooses the origin of a group's effect: the default origin or the centre
// point set for each face ("Center"), with an "i" button that explains the
// centre point. A click that switches the choice is an edit.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QStringList>

class QPushButton;

namespace OV2 {
class LearnablePushButton;
} // namespace OV2

class OV_Widget_Center : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_Center(QWidget* parent = nullptr);

    bool isCustomCenter() const;
    // No edit.
    void setCustomCenter(bool custom);
    // "<prefix> / Origin / Default" and "... / Center" ("Origin / ..." alone).
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);
    // [1] for the custom centre, [0] for the default origin.
    std::list<int> values() override;
    void connectControls() override;

    QPushButton* infoButton() const { return m_info; }
    OV2::LearnablePushButton* defaultButton() const { return m_default; }
    OV2::LearnablePushButton* centerButton() const { return m_center; }

signals:
    void valueEdited(bool oldCenterMode, bool newCenterMode);

private slots:
    // Shows the explanation of the centre point beside the "i" button.
    void on_pb_info_clicked();
    // The button that becomes checked reports the one change of a switch.
    void onButtonClicked(bool checked);

private:

    QPushButton* m_info = nullptr;
    OV2::LearnablePushButton* m_default = nullptr;
    OV2::LearnablePushButton* m_center = nullptr;
};

namespace OV2 {
// Grouped origin editors share the choice.
void describeControlsGroup(ControlsGroup<OV_Widget_Center>& group, OV_Widget_Center*);
} // namespace OV2
