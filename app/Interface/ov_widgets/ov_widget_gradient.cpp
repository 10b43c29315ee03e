/*
 * Builds the gradient settings panel in code: two colours with a proportion slider, a blend mode,
 * and a motion mode with one page of controls for each choice. The constructor creates the
 * widgets, ties equivalent controls into groups, sets defaults and connects the signals last. Each
 * setting has a change signal, and most also have an edit signal with old and new value, sent when
 * the user finishes an action. Angles are whole degrees in the dials and turns in the signals and
 * setters. Speed and phase are read from the rotate page on behalf of the other pages.
 */
#include "app/Interface/ov_widgets/ov_widget_gradient.h"

#include "app/Interface/ov_widgets/anglesselectorwidget.h"
#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/gradientslider.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/widgeticons.h"
#include "app/sliderconnector.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* kStyle =
    "QPushButton { color: #808080; }\n"
    "QPushButton:checked { color: #ffb11b; }\n"
    "QLabel { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n"
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; border-radius: 2px; "
    "font-size: 11px; padding-left: 1px; }\n"
    "QAbstractSpinBox:disabled { color: #80FFFFFF; }\n"
    "QComboBox { border: 1px solid #111111; border-radius: 4px; background: qlineargradient(x1:0, y1:1, x2:0, y2:0, "
    "stop:0 rgba(30, 30, 30, 1), stop:1 rgba(51, 51, 51, 1)); color: white; padding: 0px 5px; }\n"
    "QComboBox:disabled { background: #303030; color: #80e6e6e6; }\n"
    "QComboBox::down-arrow { image: url(:/icones/arrows/down.png); height: 4px; }\n"
    "QComboBox::down-arrow:disabled { image: url(:/icones/arrows/down_disabled.png); }\n"
    "QComboBox::drop-down { background: transparent; border-left: 1px solid #111111; width: 16px; "
    "subcontrol-position: bottom right; }\n"
    "QComboBox QAbstractItemView { selection-background-color: #ffb11b; selection-color: #232323; "
    "background-color: #3d3d3d; color: #e6e6e6; outline: none; }\n"
    "QComboBox::indicator { background: transparent; }\n";

const char* kSwatchStyle = "background: url(:/icones/colorDisplayBG/colorDisplayBackground2.png);";

// The Qt parent owns the new widget, so nobody deletes it by hand.
template<class W>
W* make(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Only the height is pinned; the width stays with the layout.
void fixHeight(QWidget* widget, int height)
{
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

// Passing the owner to the constructor installs the layout on it, and Qt accepts just one per
// widget. Without the explicit margins the widget style's own would apply, so the default here is
// zero.
template<class L>
L* layoutOn(QWidget* owner, const char* name, int spacing, QMargins margins = {})
{
    auto* layout = new L(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// A section head: a spacer of 9 pixels above its title bar.
QVBoxLayout* titleLayout(QWidget* owner, const char* name)
{
    auto* layout = layoutOn<QVBoxLayout>(owner, name, 0, QMargins(6, 0, 11, 0));
    layout->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed));
    return layout;
}

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3, so mirrored angles
// stay mirrored.
int roundedHalfAway(float x)
{
    return int(std::lround(x));
}

// Turns to whole degrees in -180..180: above half a turn counts backwards.
int degreesFromTurns(float turns)
{
    // 0.75 turns becomes -0.25 and so -90 degrees, while exactly 0.5 stays 180. The input is
    // expected within 0..1; turnsFromDegrees goes the other way.
    return roundedHalfAway((turns > 0.5f ? turns - 1.f : turns) * 360.f);
}

} // namespace

OV_Widget_Gradient::OV_Widget_Gradient(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::registerEffectMetaTypes();
    // Has to run before everything below, which uses the widget and layout pointers it fills in.
    build();
    // Layouts are picked by object name, so the names given in build matter. The prefix layout_
    // covers the motion pages and also the colour row, layout_gradientColors.
    for (QLayout* layout : findChildren<QLayout*>())
        if (layout->objectName() == QLatin1String("content_layout") ||
            layout->objectName() == QLatin1String("doubleFrame_layout") ||
            layout->objectName() == QLatin1String("motion_layout") ||
            layout->objectName().startsWith(QLatin1String("layout_")))
            layout->setAlignment(Qt::AlignTop);

    // setSpeedValue and onSpeedValueChanged touch the rotate slider only, so they count on this
    // group to keep the swing and blink sliders in step with it. The phase group plays the same
    // part for the phases.
    m_speedGroup = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    for (OV_Widget_SlidersMode* speed : {m_rotateSpeed, m_swingSpeed, m_blinkSpeed})
        m_speedGroup->addMember(speed);
    m_phaseGroup = std::make_unique<OV2::ControlsGroup<OV_Widget_Phase>>();
    for (OV_Widget_Phase* phase : {m_nonePhase, m_rotatePhase, m_swingPhase, m_blinkPhase})
        m_phaseGroup->addMember(phase);
    // The dial of the None page stays out: it has an angle of its own, reported by
    // noneAngleValueChanged.
    m_anglesGroup = std::make_unique<OV2::ControlsGroup<AnglesSelectorWidget>>();
    m_anglesGroup->addMember(m_swingAngles);
    m_anglesGroup->addMember(m_blinkAngles);

    m_titleColors->setTitle(QStringLiteral("Colors"));
    connect(m_titleColors, &OV_SettingsSectionTitleBar::TitleBarClicked, this, &OV_Widget_Gradient::hideOrShowSettings);
    m_titleColors->setSectionOpen(m_colorSection, false);
    m_titleMotion->setTitle(QStringLiteral("Motion"));
    connect(m_titleMotion, &OV_SettingsSectionTitleBar::TitleBarClicked, this,
            &OV_Widget_Gradient::hideOrShowMotionSettings);
    m_titleMotion->setSectionOpen(m_motionSection, false);

    // Connected before the handlers in connectControls, and Qt runs direct connections in that
    // order, so the dials have their new colours before leftColorChanged or rightColorChanged goes
    // out.
    connect(m_colorLeft, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Gradient::updateColors);
    connect(m_colorRight, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Gradient::updateColors);
    m_colorLeft->setGradientSize();
    m_colorRight->setGradientSize();

    m_gradientSlider = new OV2::GradientSlider(m_colorDisplay, m_colorLeft, m_colorRight);
    // The colour row holds the left swatch at 0 and the right one at 1, so inserting at 1 puts the
    // slider between them. The cast holds because build gave this widget a QHBoxLayout.
    static_cast<QHBoxLayout*>(m_colorDisplay->layout())->insertWidget(1, m_gradientSlider);
    // Queued, so the report comes on a later pass of the event loop, with the value the slider had
    // when it changed.
    connect(
        m_gradientSlider, &QSlider::valueChanged, this,
        [this](int value) { emit colorsGradientProportionChanged(float(value)); }, Qt::QueuedConnection);
    ::priv::SliderConnector::connect(
        m_gradientSlider, [this] { onGradientSliderPressed(); }, [this] { onGradientSliderReleased(); });
    // No colour has changed yet, so the dials need this first call to get their colours.
    updateColors();

    // The defaults go in before connectControls, so the angle, speed and phase handlers don't run
    // for them. The dial modes 0, 2 and 3 equal the index of the page each dial sits on; page 1,
    // Rotate, has no dial.
    m_pages->setCurrentIndex(0);
    m_noneAngles->setMode(0);
    m_noneAngles->setAngle1(0, false);
    m_swingAngles->setMode(2);
    m_swingAngles->setAngle1(0, false);
    m_swingAngles->setAngle2(90, false);
    m_blinkAngles->setMode(3);
    m_blinkAngles->setAngle1(0, false);
    m_blinkAngles->setAngle2(90, false);
    // Until setActive(true), values() gives an empty list.
    m_active = false;
    for (OV_Widget_SlidersMode* speed : {m_swingSpeed, m_rotateSpeed, m_blinkSpeed}) {
        speed->setEffectName(QStringLiteral("Speed"));
        // The range comes first so that the 50 below already lies inside it.
        speed->setRange(0.f, 100.f);
        speed->setValue(50.f);
    }
    // The side margins of 12 and 11 equal those of the colour section, which lines the rows up
    // with it. The dials are left out.
    for (QWidget* row : std::initializer_list<QWidget*> {m_nonePhase, m_rotateOrientation, m_rotatePhase, m_rotateSpeed,
                                                         m_swingPhase, m_swingSpeed, m_blinkPhase, m_blinkSpeed})
        if (row->layout())
            row->layout()->setContentsMargins(12, 0, 11, 0);
    m_editorName = QStringLiteral("gradient");

    // currentIndexChanged comes for picks and for setMotionMode alike, so it can only prepare an
    // edit. The shown page has to be read before onMotionModeChanged switches it.
    connect(m_modeDir, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const int shown = m_pages->currentIndex();
        onMotionModeChanged(index);
        // Set after the handler returns, because a listener that answers motionModeChanged with
        // setMotionMode clears this flag.
        m_motionChangedByPick = index != shown;
    });
    // activated comes only for a pick by the user, after currentIndexChanged. Going from Rotate to
    // Blink gives the edit 1 to 3; picking the shown entry again leaves the flag false and gives
    // no edit.
    connect(m_modeDir, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (m_motionChangedByPick && m_previousMotionMode != index)
            emit motionModeEdited(OV2::MotionMode(m_previousMotionMode), OV2::MotionMode(index));
        m_motionChangedByPick = false;
    });
    connectControls();
    for (QComboBox* combo : {m_modeDir, m_blendMode}) {
        // setStyle doesn't take ownership of the style. Without one the combo box keeps the style
        // it has.
        if (QStyle* style = OV2::editorComboStyle())
            combo->setStyle(style);
        combo->installEventFilter(this);
        // StrongFocus takes focus by Tab and click but not by the mouse wheel.
        combo->setFocusPolicy(Qt::StrongFocus);
    }
    setLearnableNames(QString::fromLatin1(learnBase));
}

// Child widgets are deleted later, by the QWidget destructor, so the groups are gone before the
// controls that were added to them.
OV_Widget_Gradient::~OV_Widget_Gradient()
{
    m_anglesGroup.reset();
    m_phaseGroup.reset();
    m_speedGroup.reset();
}

// Creates the whole widget tree and fills the member pointers, but sets no values. The object
// names given here are used again by the constructor's alignment loop.
void OV_Widget_Gradient::build()
{
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_Gradient"));
    setWindowTitle(QStringLiteral("Form"));
    resize(270, 246);
    setMinimumSize(270, 0);
    // 16777215 is Qt's largest widget size, so the width is fixed at 270 and the height is free.
    setMaximumSize(270, 16777215);

    auto* content = layoutOn<QVBoxLayout>(this, "content_layout", 0);
    QWidget* title = make<QWidget>(this, "widget_title");
    // 33 is the spacer of 9 from titleLayout plus the title bar's 24.
    fixHeight(title, 33);
    QVBoxLayout* titleColumn = titleLayout(title, "verticalLayout_5");
    m_titleColors = make<OV_SettingsSectionTitleBar>(title, "widget_titleBarColors");
    fixHeight(m_titleColors, 24);
    titleColumn->addWidget(m_titleColors);
    content->addWidget(title);

    QWidget* doubleFrame = make<QWidget>(this, "doubleFrame");
    doubleFrame->setMaximumWidth(270);
    auto* doubleLayout = layoutOn<QVBoxLayout>(doubleFrame, "doubleFrame_layout", 0);

    m_colorSection = make<QWidget>(doubleFrame, "widget_colorSettingsToHide_2");
    auto* colorLayout =
        layoutOn<QVBoxLayout>(m_colorSection, "widget_colorSettingsToHide", 10, QMargins(12, 2, 11, 2));
    // Keeps the section from being squeezed below what its rows need.
    colorLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_colorDisplay = make<QWidget>(m_colorSection, "widget_colorDisplay");
    fixHeight(m_colorDisplay, 26);
    auto* colors = layoutOn<QHBoxLayout>(m_colorDisplay, "layout_gradientColors", 12, QMargins(0, 4, 0, 0));
    // Goes over the addresses of the two members so that one loop can create and store both
    // swatches. Left is added first, which the slider's insert position in the constructor depends
    // on.
    for (OV_Widget_ColorDisplay** swatch : {&m_colorLeft, &m_colorRight}) {
        *swatch = make<OV_Widget_ColorDisplay>(m_colorDisplay, swatch == &m_colorLeft ? "color_left" : "color_right");
        (*swatch)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        (*swatch)->setFixedSize(34, 20);
        (*swatch)->setStyleSheet(QString::fromLatin1(kSwatchStyle));
        colors->addWidget(*swatch);
    }
    QWidget* blend = make<QWidget>(m_colorSection, "widget_blendMode");
    fixHeight(blend, 20);
    auto* blendRow = layoutOn<QHBoxLayout>(blend, "horizontalLayout_2", 6);
    auto* blendLabel = make<QLabel>(blend, "label_blendMode");
    blendLabel->setText(QStringLiteral("Blend Mode"));
    m_blendMode = make<QComboBox>(blend, "cb_blendMode");
    m_blendMode->setFixedSize(152, 20);
    // The position in this list is cast straight to OV2::GradientBlendMode, so the order has to
    // follow that enum.
    m_blendMode->addItems({QStringLiteral("RGB"), QStringLiteral("OKLAB"), QStringLiteral("HSV"), QStringLiteral("LCH")});
    blendRow->addWidget(blendLabel);
    blendRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    blendRow->addWidget(m_blendMode);
    colorLayout->addWidget(m_colorDisplay);
    colorLayout->addWidget(blend);

    m_motionTitle = make<QWidget>(doubleFrame, "widget_motionSettingsTitle");
    fixHeight(m_motionTitle, 33);
    QVBoxLayout* motionTitleColumn = titleLayout(m_motionTitle, "verticalLayout_6");
    QWidget* titleContent = make<QWidget>(m_motionTitle, "widget_titleContent");
    auto* titleRow = layoutOn<QHBoxLayout>(titleContent, "horizontalLayout", 0);
    m_titleMotion = make<OV_SettingsSectionTitleBar>(titleContent, "widget_titleBarMotion");
    m_titleMotion->setMinimumSize(0, 0);
    m_modeDir = make<QComboBox>(titleContent, "cb_modeDir");
    m_modeDir->setFixedSize(65, 20);
    // The index serves both as OV2::MotionMode and as the page number in m_pages, so entries, enum
    // and the order in which pages are added below must match.
    m_modeDir->addItems({QStringLiteral("None"), QStringLiteral("Rotate"), QStringLiteral("Swing"), QStringLiteral("Blink")});
    titleRow->addWidget(m_titleMotion);
    titleRow->addItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    titleRow->addWidget(m_modeDir);
    motionTitleColumn->addWidget(titleContent);

    m_motionSection = make<QWidget>(doubleFrame, "widget_motionSettingsToHide");
    auto* motionLayout = layoutOn<QVBoxLayout>(m_motionSection, "motion_layout", 0);
    m_pages = make<QStackedWidget>(m_motionSection, "stackedWidget_gradientMotion");
    motionLayout->addWidget(m_pages, 0, Qt::AlignTop);

    // A page's index is its place in the order of these calls: none 0, rotate 1, swing 2, blink 3.
    const auto page = [this](const char* name, const char* layoutName, QMargins margins) {
        QWidget* p = make<QWidget>(m_pages, name);
        layoutOn<QVBoxLayout>(p, layoutName, 8, margins);
        m_pages->addWidget(p);
        return p;
    };
    // The page needs its layout already, which the lambda above installs.
    const auto add = [](QWidget* p, QWidget* row, int height) {
        fixHeight(row, height);
        p->layout()->addWidget(row);
    };
    QWidget* none = page("none", "layout_none", {});
    m_noneAngles = make<AnglesSelectorWidget>(none, "noneAnglesSelector");
    m_nonePhase = make<OV_Widget_Phase>(none, "widget_nonePhase");
    add(none, m_noneAngles, 60);
    add(none, m_nonePhase, 22);
    // Rotate, Swing and Blink: a head row (the direction, or an angle
    // range of 60 pixels), then the speed and the phase.
    const auto motionPage = [&](const char* name, QMargins margins, QWidget* head, int headHeight,
                                OV_Widget_SlidersMode*& speed, OV_Widget_Phase*& phase) {
        QWidget* p = page(name, (QByteArray("layout_") + name).constData(), margins);
        speed = make<OV_Widget_SlidersMode>(p, (QByteArray("widget_") + name + "Speed").constData());
        phase = make<OV_Widget_Phase>(p, (QByteArray("widget_") + name + "Phase").constData());
        add(p, head, headHeight);
        add(p, speed, 22);
        add(p, phase, 22);
    };
    // The head rows are created under m_pages because their page doesn't exist yet; adding them to
    // the page's layout moves them to that page.
    m_rotateOrientation = make<OV_Widget_SensRotation>(m_pages, "widget_rotateOrientation");
    motionPage("rotate", QMargins(0, 6, 0, 0), m_rotateOrientation, 22, m_rotateSpeed, m_rotatePhase);
    m_swingAngles = make<AnglesSelectorWidget>(m_pages, "swingAnglesSelector");
    motionPage("swing", {}, m_swingAngles, 60, m_swingSpeed, m_swingPhase);
    m_blinkAngles = make<AnglesSelectorWidget>(m_pages, "blinkAnglesSelector");
    motionPage("blink", {}, m_blinkAngles, 60, m_blinkSpeed, m_blinkPhase);

    doubleLayout->addWidget(m_colorSection);
    doubleLayout->addWidget(m_motionTitle);
    doubleLayout->addWidget(m_motionSection, 0, Qt::AlignTop);
    content->addWidget(doubleFrame, 0, Qt::AlignTop);
    // Set on the panel itself, so its rules reach the child widgets as well.
    setStyleSheet(QString::fromLatin1(kStyle));
    connect(m_blendMode, QOverload<int>::of(&QComboBox::activated), this, &OV_Widget_Gradient::on_cb_blendMode_activated);
}

// Called once, after build and the defaults. A second call would connect everything twice and
// double the signals.
void OV_Widget_Gradient::connectControls()
{
    connect(m_rotateOrientation, &OV_EffectSubGroupProperties::valueChanged, this,
            &OV_Widget_Gradient::onRotateOrientationChanged);
    connect(m_rotateOrientation, &OV_Widget_SensRotation::valueEdited, this, [this](int oldDir, int newDir) {
        emit rotateOrientationEdited(OV2::Direction(oldDir), OV2::Direction(newDir));
    });
    connect(m_noneAngles, &AnglesSelectorWidget::angle1Changed, this, &OV_Widget_Gradient::onNoneAngleValueChanged);
    connect(m_noneAngles, &AnglesSelectorWidget::angle1Edited, this, &OV_Widget_Gradient::onAngle1Edited);
    // Swing and blink share their handlers, which read the angles from the swing dial whichever of
    // the two sent the signal.
    for (AnglesSelectorWidget* selector : {m_swingAngles, m_blinkAngles}) {
        connect(selector, &AnglesSelectorWidget::angle1Changed, this, &OV_Widget_Gradient::updateBackendMinMaxAngles);
        connect(selector, &AnglesSelectorWidget::angle1Edited, this, &OV_Widget_Gradient::onAngle1Edited);
        connect(selector, &AnglesSelectorWidget::angle2Changed, this, &OV_Widget_Gradient::updateBackendMinMaxAngles);
        connect(selector, &AnglesSelectorWidget::angle2Edited, this, &OV_Widget_Gradient::onAngle2Edited);
    }
    connect(m_colorLeft, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Gradient::onLeftColorChanged);
    connect(m_colorLeft, &OV_Widget_ColorDisplay::editingStarted, this, &OV_Widget_Gradient::onLeftColorEditingStarted);
    connect(m_colorLeft, &OV_Widget_ColorDisplay::editingFinished, this,
            &OV_Widget_Gradient::onLeftColorEditingFinished);
    connect(m_colorRight, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Gradient::onRightColorChanged);
    connect(m_colorRight, &OV_Widget_ColorDisplay::editingStarted, this,
            &OV_Widget_Gradient::onRightColorEditingStarted);
    connect(m_colorRight, &OV_Widget_ColorDisplay::editingFinished, this,
            &OV_Widget_Gradient::onRightColorEditingFinished);
    for (OV_Widget_SlidersMode* speed : {m_swingSpeed, m_rotateSpeed, m_blinkSpeed})
        connect(speed, &OV_Widget_SlidersMode::valuesChanged, this, &OV_Widget_Gradient::onSpeedValueChanged);
    // The conversion to int drops the fraction, so 49.9 is reported as 49.
    for (OV_Widget_SlidersMode* speed : {m_swingSpeed, m_rotateSpeed, m_blinkSpeed})
        connect(speed, &OV_Widget_SlidersMode::valueEdited, this,
                [this](float oldValue, float newValue) { emit speedValueEdited(int(oldValue), int(newValue)); });
    for (OV_Widget_Phase* phase : {m_nonePhase, m_swingPhase, m_rotatePhase, m_blinkPhase})
        connect(phase, &OV_EffectSubGroupProperties::valueChanged, this, &OV_Widget_Gradient::onPhaseValueChanged);
    for (OV_Widget_Phase* phase : {m_nonePhase, m_swingPhase, m_rotatePhase, m_blinkPhase})
        connect(phase, &OV_Widget_Phase::valueEdited, this, &OV_Widget_Gradient::phaseValueEdited);
    // activated carries only the new index, so the old one is saved here for the edit that
    // on_cb_blendMode_activated may send. This handler itself emits nothing.
    connect(m_blendMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_blendChangedByPick = index != m_blendModeIndex;
        m_previousBlendMode = m_blendModeIndex;
        m_blendModeIndex = index;
    });
}

// The request goes out for every pick, even of the entry already shown; the edit only when the
// pick moved the index.
void OV_Widget_Gradient::on_cb_blendMode_activated(int index)
{
    emit gradientBlendModeRequested(OV2::GradientBlendMode(index));
    if (m_blendChangedByPick)
        emit gradientBlendModeEdited(OV2::GradientBlendMode(m_previousBlendMode), OV2::GradientBlendMode(index));
    m_blendChangedByPick = false;
}

void OV_Widget_Gradient::setColorsProportion(int proportion)
{
    // Shown, not reported: the slider reports on the event loop's next pass,
    // after the owner's reading has ended, and the whole percent would be
    // written over the owner's own value.
    const QSignalBlocker quiet(m_gradientSlider);
    m_gradientSlider->setValue(proportion);
}

// Emits neither blend signal, since those hang on activated. The flag has to be cleared because
// the index handler has just set it: after a change from 0 to 2 made here, picking 2 again would
// otherwise count as an edit from 0 to 2.
void OV_Widget_Gradient::setBlendMode(int mode)
{
    m_blendMode->setCurrentIndex(mode);
    m_blendChangedByPick = false;
}

// A new index still switches the page and emits motionModeChanged, but clearing the flag keeps it
// from becoming an edit. Setting the current index again does nothing.
void OV_Widget_Gradient::setMotionMode(int mode)
{
    m_modeDir->setCurrentIndex(mode);
    m_motionChangedByPick = false;
}

void OV_Widget_Gradient::setLeftColor(const QColor& color)
{
    m_colorLeft->setColor(color);
}

void OV_Widget_Gradient::setRightColor(const QColor& color)
{
    m_colorRight->setColor(color);
}

// Writes the rotate slider alone; the speed group links it to the other two.
void OV_Widget_Gradient::setSpeedValue(int speed)
{
    m_rotateSpeed->setValue(float(speed));
}

void OV_Widget_Gradient::setPhaseValue(int phase)
{
    m_rotatePhase->setValue(phase);
}

// Any value other than OV2::RIGHT is passed on as not right.
void OV_Widget_Gradient::setRotateOrientation(int direction)
{
    m_rotateOrientation->setDirection(direction == OV2::RIGHT);
}

void OV_Widget_Gradient::setNoneAngle(float turns)
{
    m_noneAngles->setAngle1(degreesFromTurns(turns), false);
}

// Writes the same pair to both range dials. With 0.75 and 1.25 turns, modf drops the whole turn of
// the maximum, leaving 0.25, and the dials get -90 and 90 degrees.
void OV_Widget_Gradient::setMinMaxAngles(float minTurns, float maxTurns)
{
    const int angle1 = degreesFromTurns(minTurns);
    // The maximum may carry the extra turn that keeps it above the minimum.
    float whole = 0.f;
    const int angle2 = degreesFromTurns(std::modf(maxTurns, &whole));
    m_swingAngles->setAngle1(angle1, false);
    m_swingAngles->setAngle2(angle2, false);
    m_blinkAngles->setAngle1(angle1, false);
    m_blinkAngles->setAngle2(angle2, false);
}

// The flag is kept apart from visibility, which also depends on whether the parents are shown.
void OV_Widget_Gradient::setActive(bool active)
{
    m_active = active;
    setVisible(active);
}

// Shows the motion part for modes 0, 2 and 3 and hides it for mode 1, remembering across the gap
// whether the section was open. Other numbers leave the display as it is.
void OV_Widget_Gradient::setGradientMode(int mode)
{
    // The first call has nothing remembered yet and takes the present state. isHidden tells
    // whether the section itself was hidden, whereas isVisible would also be false while a parent
    // is hidden.
    if (!m_motionWasOpen)
        m_motionWasOpen = !m_motionSection->isHidden();
    if (mode == 0 || mode == 2 || mode == 3) {
        m_motionTitle->show();
        if (*m_motionWasOpen)
            m_titleMotion->setSectionOpen(m_motionSection, true);
    } else if (mode == 1) {
        // The state is saved only on the way into mode 1. A second call with 1 would find the
        // section hidden and overwrite a remembered open state with closed.
        if (!m_motionTitle->isHidden()) {
            m_motionWasOpen = !m_motionSection->isHidden();
            m_motionTitle->hide();
            m_motionSection->hide();
        }
    }
}

// Inverse of degreesFromTurns: -90 becomes 270 degrees and so 0.75 turns. Both 180 and -180 give
// 0.5.
float OV_Widget_Gradient::turnsFromDegrees(int degrees)
{
    return float(degrees < 0 ? degrees + 360 : degrees) * (1.f / 360.f);
}

void OV_Widget_Gradient::onLeftColorChanged()
{
    emit leftColorChanged(m_colorLeft->color());
}

void OV_Widget_Gradient::onRightColorChanged()
{
    emit rightColorChanged(m_colorRight->color());
}

// The colour at the start is kept so that a run of live changes ends as one edit from first to
// last colour. The right swatch works the same way.
void OV_Widget_Gradient::onLeftColorEditingStarted()
{
    m_leftColorAtEditStart = m_colorLeft->color();
}

void OV_Widget_Gradient::onLeftColorEditingFinished()
{
    // An edit that ends on the colour it began with is not reported.
    if (m_colorLeft->color() != m_leftColorAtEditStart)
        emit leftColorEdited(m_leftColorAtEditStart, m_colorLeft->color());
}

void OV_Widget_Gradient::onRightColorEditingStarted()
{
    m_rightColorAtEditStart = m_colorRight->color();
}

void OV_Widget_Gradient::onRightColorEditingFinished()
{
    if (m_colorRight->color() != m_rightColorAtEditStart)
        emit rightColorEdited(m_rightColorAtEditStart, m_colorRight->color());
}

// The dials take the right colour first and the left one second.
void OV_Widget_Gradient::updateColors()
{
    for (AnglesSelectorWidget* selector : {m_noneAngles, m_swingAngles, m_blinkAngles})
        selector->setColors(m_colorRight->color(), m_colorLeft->color());
}

// Reads the rotate slider whichever of the three sent the signal, so it depends on the speed group
// having passed the value on.
void OV_Widget_Gradient::onSpeedValueChanged()
{
    emit speedValueChanged(int(m_rotateSpeed->value()));
}

void OV_Widget_Gradient::onPhaseValueChanged()
{
    emit phaseValueChanged(m_rotatePhase->sliderPositionFromSpinBox());
}

void OV_Widget_Gradient::onRotateOrientationChanged()
{
    emit rotateOrientationChanged(OV2::Direction(m_rotateOrientation->direction()));
}

// The page still showing is the old mode, so it is saved before the switch. Listeners are told
// last and find the new page in place.
void OV_Widget_Gradient::onMotionModeChanged(int mode)
{
    m_previousMotionMode = m_pages->currentIndex();
    m_pages->setCurrentIndex(mode);
    emit motionModeChanged(OV2::MotionMode(mode));
}

void OV_Widget_Gradient::onNoneAngleValueChanged(int angle)
{
    emit noneAngleValueChanged(turnsFromDegrees(angle));
}

// The signal carries old and new minimum, then old and new maximum; the side that didn't move is
// sent twice. Moving angle 1 from 0 to 90 with the swing dial's angle 2 at -90 sends 0, 0.25,
// 0.75, 0.75. No extra turn is added here, unlike in updateBackendMinMaxAngles.
void OV_Widget_Gradient::onAngle1Edited(int oldValue, int newValue)
{
    const float other = turnsFromDegrees(m_swingAngles->angle2());
    emit anglesEdited(turnsFromDegrees(oldValue), turnsFromDegrees(newValue), other, other);
}

void OV_Widget_Gradient::onAngle2Edited(int oldValue, int newValue)
{
    const float other = turnsFromDegrees(m_swingAngles->angle1());
    emit anglesEdited(other, other, turnsFromDegrees(oldValue), turnsFromDegrees(newValue));
}

// Angles of -90 and 90 give 0.75 and 0.25; the maximum is then raised to 1.25, so the range runs
// upwards through zero. Equal angles are left equal. setMinMaxAngles takes the extra turn off
// again.
void OV_Widget_Gradient::updateBackendMinMaxAngles()
{
    const float minimum = turnsFromDegrees(m_swingAngles->angle1());
    float maximum = turnsFromDegrees(m_swingAngles->angle2());
    // Counter-clockwise from angle 1 to angle 2, as the dial's sector runs.
    if (minimum > maximum)
        maximum += 1.f;
    emit minMaxAnglesChanged(minimum, maximum);
}

void OV_Widget_Gradient::hideOrShowSettings()
{
    m_titleColors->toggleSection(m_colorSection);
}

void OV_Widget_Gradient::hideOrShowMotionSettings()
{
    m_titleMotion->toggleSection(m_motionSection);
}

// Remembers where a drag began, so that the release can report the whole drag as one edit.
void OV_Widget_Gradient::onGradientSliderPressed()
{
    m_proportionAtPress = m_gradientSlider->value();
}

void OV_Widget_Gradient::onGradientSliderReleased()
{
    if (m_gradientSlider->value() != m_proportionAtPress)
        emit colorsGradientProportionEdited(float(m_proportionAtPress), float(m_gradientSlider->value()));
}

// The list is read by position: eight colour channels, left before right, then the motion index,
// the direction as 0 or 1, five angles, three speeds and the phases. Speeds and phases go swing,
// rotate, blink, which is not the order of the pages. The None page's phase is not included.
std::list<int> OV_Widget_Gradient::values()
{
    if (!m_active)
        return {};
    std::list<int> list;
    for (const QColor& c : {m_colorLeft->color(), m_colorRight->color()})
        for (int channel : {c.red(), c.green(), c.blue(), c.alpha()})
            list.push_back(channel);
    list.push_back(m_modeDir->currentIndex());
    list.push_back(m_rotateOrientation->direction() != OV2::LEFT ? 1 : 0);
    for (int angle : {m_noneAngles->angle1(), m_swingAngles->angle1(), m_swingAngles->angle2(), m_blinkAngles->angle1(),
                      m_blinkAngles->angle2()})
        list.push_back(angle);
    for (OV_Widget_SlidersMode* speed : {m_swingSpeed, m_rotateSpeed, m_blinkSpeed})
        list.push_back(int(speed->value()));
    for (OV_Widget_Phase* phase : {m_swingPhase, m_rotatePhase, m_blinkPhase})
        list.splice(list.end(), phase->values());
    return list;
}

const char* const OV_Widget_Gradient::learnBase = "SelectedSeq / SelectedGroup / Filling / Gradient";

// Builds the names without needing a widget. The paths and their order repeat those in
// setLearnableNames, so a change in one has to be made in the other.
QStringList OV_Widget_Gradient::commandNames(const QString& prefix)
{
    // An empty prefix gets no separator, so names don't begin with " / ". With learnBase the blink
    // speed falls under "SelectedSeq / SelectedGroup / Filling / Gradient / Blink Speed".
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    return OV_Widget_Phase::commandNames(base + QStringLiteral("None / PhaseOffset"))
           + AnglesSelectorWidget::commandNames(base + QStringLiteral("None"))
           + OV_Widget_SlidersMode::commandNames(base + QStringLiteral("Blink Speed"))
           + OV_Widget_Phase::commandNames(base + QStringLiteral("Blink / PhaseOffset"))
           + AnglesSelectorWidget::commandNames(base + QStringLiteral("Blink"))
           + OV_Widget_SlidersMode::commandNames(base + QStringLiteral("Rotate Speed"))
           + OV_Widget_Phase::commandNames(base + QStringLiteral("Rotate / PhaseOffset"))
           + OV_Widget_SlidersMode::commandNames(base + QStringLiteral("Swing Speed"))
           + OV_Widget_Phase::commandNames(base + QStringLiteral("Swing / PhaseOffset"))
           + AnglesSelectorWidget::commandNames(base + QStringLiteral("Swing"))
           + OV_Widget_SensRotation::commandNames(prefix);
}

void OV_Widget_Gradient::setLearnableNames(const QString& prefix)
{
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    m_nonePhase->setLearnableNames(base + QStringLiteral("None / PhaseOffset"), true);
    m_noneAngles->setLearnableNames(base + QStringLiteral("None"), true);
    m_blinkSpeed->setLearnableNames(base + QStringLiteral("Blink Speed"), true);
    m_blinkPhase->setLearnableNames(base + QStringLiteral("Blink / PhaseOffset"), true);
    m_blinkAngles->setLearnableNames(base + QStringLiteral("Blink"), true);
    m_rotateSpeed->setLearnableNames(base + QStringLiteral("Rotate Speed"), true);
    m_rotatePhase->setLearnableNames(base + QStringLiteral("Rotate / PhaseOffset"), true);
    m_swingSpeed->setLearnableNames(base + QStringLiteral("Swing Speed"), true);
    m_swingPhase->setLearnableNames(base + QStringLiteral("Swing / PhaseOffset"), true);
    m_swingAngles->setLearnableNames(base + QStringLiteral("Swing"), true);
    // The direction control gets the bare prefix, without the separator or a page name, just as in
    // commandNames.
    m_rotateOrientation->setLearnableNames(prefix, true);
}
