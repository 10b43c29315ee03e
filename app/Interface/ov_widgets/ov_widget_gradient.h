#pragma once

// The gradient look of the filling effect: its two colours and the
// proportion between them, the colour space they blend in, and the
// gradient's motion, one page per mode: "None" (an angle and a phase),
// "Rotate" (direction, speed, phase), "Swing" and "Blink" (an angle range,
// a speed, a phase). The pages' speeds, phases and angle ranges stay in
// step, so the owner sees one of each. Angles travel as turns (0..1), the
// proportion as 0..100.

#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QColor>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QStackedWidget;
class AnglesSelectorWidget;
class OV_SettingsSectionTitleBar;
class OV_Widget_ColorDisplay;
class OV_Widget_Phase;
class OV_Widget_SensRotation;
class OV_Widget_SlidersMode;

namespace OV2 {
class GradientSlider;
} // namespace OV2

class OV_Widget_Gradient : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_Gradient(QWidget* parent = nullptr);
    ~OV_Widget_Gradient() override;

    void setColorsProportion(int proportion);
    void setBlendMode(int mode);
    void setMotionMode(int mode);
    void setLeftColor(const QColor& color);
    void setRightColor(const QColor& color);
    void setSpeedValue(int speed);
    void setPhaseValue(int phase);
    // OV2::Direction: 1 right, 3 left.
    void setRotateOrientation(int direction);
    void setNoneAngle(float turns);
    void setMinMaxAngles(float minTurns, float maxTurns);
    // Shown while the gradient is the filling's look; values() is empty
    // while it is not.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The filling's gradient shape (0 linear, 1 radial, 2 angular,
    // 3 diamond): a radial gradient has no motion.
    void setGradientMode(int mode);
    void setLearnableNames(const QString& prefix);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);
    // The prefix the editor registers under when made.
    static const char* const learnBase;

    std::list<int> values() override;
    void connectControls() override;

    // Degrees to turns: -90 gives 0.75, 180 gives 0.5.
    static float turnsFromDegrees(int degrees);

    OV_Widget_ColorDisplay* leftSwatch() const { return m_colorLeft; }
    OV_Widget_ColorDisplay* rightSwatch() const { return m_colorRight; }
    OV2::GradientSlider* gradientSlider() const { return m_gradientSlider; }
    QComboBox* blendModeBox() const { return m_blendMode; }
    QComboBox* motionModeBox() const { return m_modeDir; }
    QStackedWidget* motionPages() const { return m_pages; }
    AnglesSelectorWidget* noneAngles() const { return m_noneAngles; }
    AnglesSelectorWidget* swingAngles() const { return m_swingAngles; }
    AnglesSelectorWidget* blinkAngles() const { return m_blinkAngles; }
    OV_Widget_SlidersMode* rotateSpeed() const { return m_rotateSpeed; }
    OV_Widget_SlidersMode* swingSpeed() const { return m_swingSpeed; }
    OV_Widget_SlidersMode* blinkSpeed() const { return m_blinkSpeed; }
    OV_Widget_Phase* nonePhase() const { return m_nonePhase; }
    OV_Widget_Phase* rotatePhase() const { return m_rotatePhase; }
    OV_Widget_Phase* swingPhase() const { return m_swingPhase; }
    OV_Widget_Phase* blinkPhase() const { return m_blinkPhase; }
    OV_Widget_SensRotation* rotateOrientation() const { return m_rotateOrientation; }
    OV_SettingsSectionTitleBar* colorsTitleBar() const { return m_titleColors; }
    OV_SettingsSectionTitleBar* motionTitleBar() const { return m_titleMotion; }
    QWidget* colorSection() const { return m_colorSection; }
    QWidget* motionTitle() const { return m_motionTitle; }
    QWidget* motionSection() const { return m_motionSection; }

signals:
    void toggled(bool state);
    void leftColorChanged(QColor color);
    void rightColorChanged(QColor color);
    void speedValueChanged(int speed);
    void phaseValueChanged(int phase);
    void motionModeChanged(OV2::MotionMode mode);
    void noneAngleValueChanged(float angle);
    void rotateOrientationChanged(OV2::Direction direction);
    void colorsGradientProportionChanged(float colorsProportion);
    void minMaxAnglesChanged(float angleMin, float angleMax);
    void gradientBlendModeRequested(OV2::GradientBlendMode mode);
    void leftColorEdited(QColor oldColor, QColor newColor);
    void rightColorEdited(QColor oldColor, QColor newColor);
    void speedValueEdited(int oldSpeed, int newSpeed);
    void phaseValueEdited(float oldValue, float newValue);
    void motionModeEdited(OV2::MotionMode oldMode, OV2::MotionMode newMode);
    void anglesEdited(float oldAngle1, float newAngle1, float oldAngle2, float newAngle2);
    void rotateOrientationEdited(OV2::Direction oldDir, OV2::Direction newDir);
    void colorsGradientProportionEdited(float oldValue, float newValue);
    void gradientBlendModeEdited(OV2::GradientBlendMode oldMode, OV2::GradientBlendMode newMode);

private slots:
    void onLeftColorChanged();
    void onRightColorChanged();
    void onSpeedValueChanged();
    void onPhaseValueChanged();
    void updateColors();
    void onMotionModeChanged(int mode);
    void onNoneAngleValueChanged(int angle);
    void onRotateOrientationChanged();
    void hideOrShowSettings();
    void hideOrShowMotionSettings();
    void updateBackendMinMaxAngles();
    void on_cb_blendMode_activated(int index);
    void onLeftColorEditingStarted();
    void onLeftColorEditingFinished();
    void onRightColorEditingStarted();
    void onRightColorEditingFinished();
    void onAngle1Edited(int oldValue, int newValue);
    void onAngle2Edited(int oldValue, int newValue);
    void onGradientSliderPressed();
    void onGradientSliderReleased();

private:
    void build();

    OV_SettingsSectionTitleBar* m_titleColors = nullptr;
    QWidget* m_colorSection = nullptr;
    QWidget* m_colorDisplay = nullptr;
    OV_Widget_ColorDisplay* m_colorLeft = nullptr;
    OV_Widget_ColorDisplay* m_colorRight = nullptr;
    QComboBox* m_blendMode = nullptr;
    QWidget* m_motionTitle = nullptr;
    OV_SettingsSectionTitleBar* m_titleMotion = nullptr;
    QComboBox* m_modeDir = nullptr;
    QWidget* m_motionSection = nullptr;
    QStackedWidget* m_pages = nullptr;
    AnglesSelectorWidget* m_noneAngles = nullptr;
    OV_Widget_Phase* m_nonePhase = nullptr;
    OV_Widget_SensRotation* m_rotateOrientation = nullptr;
    OV_Widget_SlidersMode* m_rotateSpeed = nullptr;
    OV_Widget_Phase* m_rotatePhase = nullptr;
    AnglesSelectorWidget* m_swingAngles = nullptr;
    OV_Widget_SlidersMode* m_swingSpeed = nullptr;
    OV_Widget_Phase* m_swingPhase = nullptr;
    AnglesSelectorWidget* m_blinkAngles = nullptr;
    OV_Widget_SlidersMode* m_blinkSpeed = nullptr;
    OV_Widget_Phase* m_blinkPhase = nullptr;

    bool m_active = false;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> m_speedGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Phase>> m_phaseGroup;
    std::unique_ptr<OV2::ControlsGroup<AnglesSelectorWidget>> m_anglesGroup;
    OV2::GradientSlider* m_gradientSlider = nullptr;
    QColor m_leftColorAtEditStart;
    QColor m_rightColorAtEditStart;
    int m_previousMotionMode = 0;
    // Set when a change of the list's index comes from a pick; a pick of
    // the entry shown, or a change by code, is no edit.
    bool m_motionChangedByPick = false;
    int m_blendModeIndex = 0;
    int m_previousBlendMode = 0;
    bool m_blendChangedByPick = false;
    int m_proportionAtPress = 50;
    // Whether the motion section was open when a radial gradient hid it.
    std::optional<bool> m_motionWasOpen;
};
