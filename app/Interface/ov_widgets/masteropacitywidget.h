#pragma once

// The main window's master opacity box: an on/off toggle, a slider and a
// percentage box, all three showing the projection manager's master opacity
// (0 to 1), which they set and follow. Switching the toggle off and on
// brings back the last opacity above zero. While the timeline is paused
// with its master-opacity override on, the three are disabled. The box and
// the toggle are learnable ("Master / Opacity / Value", "... / Toggle").

#include <QWidget>

class QHBoxLayout;
class QSlider;

namespace OV2 {

class LearnablePushButton;
class LearnableSpinBox;
class ProjectionManager;
class TimelineBackend;

class MasterOpacityWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MasterOpacityWidget(QWidget* parent = nullptr);
    ~MasterOpacityWidget() override;

    // Follows the manager's changes from now on; the controls are not set
    // from its current value here.
    void setProjectionManager(ProjectionManager* manager);
    // The timeline whose paused override disables the controls; the main
    // window's once it is initialised unless set.
    void setTimeline(TimelineBackend* timeline);
    float lastNonZeroOpacity() const { return m_lastNonZeroOpacity; }

    LearnablePushButton* toggle() const;
    QSlider* slider() const;
    LearnableSpinBox* spinBox() const;

private slots:
    void on_slider_opacity_valueChanged(int opacity);
    void on_sb_opacity_valueChanged_int(int opacity);
    void on_pb_opacity_toggled(bool checked);
    void updateSliderEnabledFromTimelineState();

private:
    struct Ui;
    void follow(float opacity);

    ProjectionManager* m_projectionManager = nullptr;
    TimelineBackend* m_timeline = nullptr;
    Ui* m_ui = nullptr;
    float m_lastNonZeroOpacity = 1.0f;
};

} // namespace OV2
