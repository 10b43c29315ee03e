#include "app/Interface/ov_widgets/ov_widget_color.h"

#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/editorressourceclient.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "app/Interface/ov_widgets/widgeticons.h"
#include "src/ressource/ressourceclient.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

const OV_Widget_Color::ModeEntry OV_Widget_Color::kModes[11] = {
    {"Fixed value", "fixed"}, {"Sine", "sine"},    {"Triangle", "triangle"}, {"Trapezoid", "trapezoid"},
    {"Square", "square"},     {"Saw Up", "sawup"}, {"Saw Down", "sawdown"},  {"Noise", "noise"},
    {"Bass", "bass"},         {"Mid", "mid"},      {"High", "high"},
};

namespace {

const char* kStyle =
    "QPushButton { border-radius: 2px; color: #808080; }\n"
    "QPushButton:checked { color: #ffb11b; }\n"
    "OV_Widget_ColorDisplay#color_simple, OV_Widget_ColorDisplay#color_left, OV_Widget_ColorDisplay#color_right, "
    "QFrame#gradientFrame { border: none; }\n"
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; border-radius: 2px; "
    "font-size: 11px; padding-left: 1px; }\n"
    "QAbstractSpinBox:disabled { color: #80FFFFFF; }\n"
    "QLabel { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n"
    "QComboBox { background: transparent; border: none; color: white; padding-left: 2px; padding-right: 2px; }\n"
    "QComboBox:disabled { background-color: #303030; color: #80e6e6e6; }\n"
    "QComboBox::down-arrow { image: url(:/icones/arrows/down.png); height: 4px; }\n"
    "QComboBox::down-arrow:disabled { image: url(:/icones/arrows/down_disabled.png); }\n"
    "QComboBox::drop-down { width: 6px; subcontrol-position: bottom right; border: none; }\n"
    "QComboBox QAbstractItemView { background-color: #3d3d3d; color: #e6e6e6; selection-background-color: #ffb11b; "
    "selection-color: #232323; outline: none; }\n";

const char* kSwatchStyle = "background: url(:/icones/colorDisplayBG/colorDisplayBackground2.png);";

QHBoxLayout* row(QWidget* owner, const char* name, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* column(QWidget* owner, const char* name, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QWidget* named(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

OV_Widget_ColorDisplay* swatch(QWidget* parent, const char* name)
{
    auto* display = new OV_Widget_ColorDisplay(parent);
    display->setObjectName(QString::fromLatin1(name));
    display->setFixedSize(42, 20);
    display->setStyleSheet(QString::fromLatin1(kSwatchStyle));
    return display;
}

OV2::OV_CustomSpinBox* smallBox(QWidget* parent, const char* name, float maximum)
{
    auto* box = new OV2::OV_CustomSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(42, 20);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setMaximum(maximum);
    return box;
}

int channels(const QColor& c, int which)
{
    switch (which) {
    case 0: return c.red();
    case 1: return c.green();
    case 2: return c.blue();
    default: return c.alpha();
    }
}

} // namespace

OV_Widget_Color::OV_Widget_Color(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    build();
    connect(m_left, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Color::updateColors);
    connect(m_right, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Color::updateColors);
    connect(m_tempo, &OV_Widget_TempoSpinbox::valueChanged, this, &OV_Widget_Color::on_sb_lfoTempo_valueChanged);
    connect(m_tempo, &OV_Widget_TempoSpinbox::tempoMultiplierEdited, this, &OV_Widget_Color::tempoMultiplierEdited);
    connect(m_speed, &OV2::OV_CustomSpinBox::valueChanged_int, this, &OV_Widget_Color::onSbLfoSpeedValueChanged);
    connect(m_speed, &OV2::OV_CustomSpinBox::valueEdited, this,
            [this](float oldValue, float newValue) { emit frequencyEdited(oldValue * 0.1f, newValue * 0.1f); });
    connect(m_phase, &OV2::OV_CustomSpinBox::valueChanged_int, this, &OV_Widget_Color::onSbLfoPhaseValueChanged);
    // A click on the button already checked changes nothing and is no edit:
    // it would record an undo step that sets the other mode.
    for (QPushButton* button : {m_modeTempo, m_modeTime})
        connect(button, &QPushButton::pressed, this, [this] { m_tempoModeAtPress = isTempoMode(); });
    connect(m_modeTime, &QPushButton::clicked, this, [this] {
        if (m_tempoModeAtPress != isTempoMode())
            emit speedOrTempoModeEdited(true);
    });
    connect(m_modeTempo, &QPushButton::clicked, this, [this] {
        if (m_tempoModeAtPress != isTempoMode())
            emit speedOrTempoModeEdited(false);
    });

    updateColors();
    m_simple->setAutoExclusive(true);
    m_simple->setCheckable(true);
    m_simple->setChecked(true);
    m_simple->setColorSimpleSize();
    m_left->setGradientSize();
    m_right->setGradientSize();
    m_mode->installEventFilter(this);
    m_mode->setFocusPolicy(Qt::StrongFocus);
    connectControls();
    m_valuesEnabled = true;
    m_editorName = QStringLiteral("color");
    m_speed->hide();
    displayMode(0);
    m_previousAnimationMode = -1;
    m_client = OV2::makeEditorIntClient(this, [this](int v) { m_simple->setColorFromControllerValue(v); });
    m_phaseRow->hide();
}

OV_Widget_Color::~OV_Widget_Color() = default;

void OV_Widget_Color::build()
{
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_Color"));
    resize(286, 115);
    setMinimumHeight(22);
    setMaximumWidth(286);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 0, 0, 0);
    auto* inner = new QHBoxLayout();
    inner->setSpacing(9);
    inner->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(inner);

    QWidget* lfoInfo = named(this, "widget_lfoInfo");
    QHBoxLayout* info = row(lfoInfo, "horizontalLayout_4", 3);
    m_line = named(lfoInfo, "widget_line");
    m_line->setFixedWidth(3);
    m_mode = new QComboBox(lfoInfo);
    m_mode->setObjectName(QStringLiteral("cb_mode"));
    m_mode->setFixedSize(32, 20);
    m_mode->setMaxVisibleItems(11);
    m_mode->setIconSize(QSize(19, 9));
    for (const ModeEntry& entry : kModes) {
        m_mode->addItem(OV2::animationModeIcon(entry.icon), QCoreApplication::translate("OV_Widget_Color", entry.text));
        m_mode->setItemData(m_mode->count() - 1, QSize(34, 20), Qt::SizeHintRole);
    }
    if (QStyle* style = OV2::editorComboStyle())
        m_mode->setStyle(style);
    m_mode->view()->setMinimumWidth(110);
    info->addWidget(m_line);
    info->addWidget(m_mode);

    QWidget* settings = named(this, "widget_settingsToHide");
    settings->setMinimumHeight(22);
    settings->setMaximumHeight(50);
    QVBoxLayout* settingsLayout = column(settings, "verticalLayout", 5);

    QWidget* colors = named(settings, "widget_colors");
    colors->setMinimumHeight(22);
    QHBoxLayout* colorsLayout = row(colors, "horizontalLayout_5", 0);
    auto* content = new QFrame(colors);
    content->setObjectName(QStringLiteral("contentFrame"));
    content->setFrameShape(QFrame::NoFrame);
    content->setFrameShadow(QFrame::Raised);
    QVBoxLayout* contentLayout = column(content, "verticalLayout_3", 0);
    colorsLayout->addWidget(content);

    m_simpleRow = named(content, "parentWidget");
    m_simpleRow->setMinimumHeight(22);
    QHBoxLayout* simpleLayout = row(m_simpleRow, "horizontalLayout", 6);
    simpleLayout->setContentsMargins(45, 0, 0, 0);
    m_simple = swatch(m_simpleRow, "color_simple");
    simpleLayout->addWidget(m_simple);

    m_doubleFrame = named(content, "doubleFrame_2");
    QHBoxLayout* doubleLayout = row(m_doubleFrame, "doubleFrame", 10);
    m_left = swatch(m_doubleFrame, "color_left");
    m_gradient = new QFrame(m_doubleFrame);
    m_gradient->setObjectName(QStringLiteral("gradientFrame"));
    m_gradient->setFrameShape(QFrame::StyledPanel);
    m_gradient->setFrameShadow(QFrame::Raised);
    m_gradient->setFixedHeight(5);
    m_gradient->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_right = swatch(m_doubleFrame, "color_right");
    doubleLayout->addWidget(m_left, 0, Qt::AlignLeft);
    doubleLayout->addWidget(m_gradient);
    doubleLayout->addWidget(m_right);
    contentLayout->addWidget(m_simpleRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    contentLayout->addWidget(m_doubleFrame, 0, Qt::AlignVCenter);

    m_lfoSettings = named(settings, "widget_lfoSettings");
    QVBoxLayout* lfoLayout = column(m_lfoSettings, "verticalLayout_2", 0);
    QWidget* lfoContent = named(m_lfoSettings, "widget_content");
    lfoContent->setMinimumHeight(22);
    QHBoxLayout* lfoRow = row(lfoContent, "horizontalLayout_2", 0);
    lfoLayout->addWidget(lfoContent);

    QWidget* speed = named(lfoContent, "widget_speed");
    QHBoxLayout* speedLayout = row(speed, "horizontalLayout_6", 6);
    auto* timeMode = new QFrame(speed);
    timeMode->setObjectName(QStringLiteral("frame_timeMode"));
    timeMode->setFixedSize(42, 20);
    timeMode->setFrameShape(QFrame::StyledPanel);
    timeMode->setFrameShadow(QFrame::Raised);
    QHBoxLayout* timeLayout = row(timeMode, "horizontalLayout_7", 0);
    m_modeTempo = OV2::makeSpeedOrTempoButton(timeMode, "pb_modeTempo", "bpm", true);
    m_modeTempo->setMaximumSize(21, 21);
    m_modeTime = OV2::makeSpeedOrTempoButton(timeMode, "pb_modeTime", "clock", false);
    timeLayout->addWidget(m_modeTempo);
    timeLayout->addWidget(m_modeTime);
    m_tempo = new OV_Widget_TempoSpinbox(speed);
    m_tempo->setObjectName(QStringLiteral("sb_lfoTempo"));
    m_tempo->setFixedSize(42, 20);
    m_tempo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_speed = smallBox(speed, "sb_lfoSpeed", 100.f);
    speedLayout->addWidget(timeMode);
    speedLayout->addWidget(m_tempo);
    speedLayout->addWidget(m_speed);

    m_phaseRow = named(lfoContent, "widget_phase");
    QHBoxLayout* phaseLayout = row(m_phaseRow, "horizontalLayout_8", 6);
    auto* phaseLabel = new QLabel(QStringLiteral("Phase"), m_phaseRow);
    phaseLabel->setObjectName(QStringLiteral("label"));
    phaseLabel->setStyleSheet(QStringLiteral("font-size : 11px;"));
    m_phase = smallBox(m_phaseRow, "sb_lfoPhase", 360.f);
    phaseLayout->addWidget(phaseLabel);
    phaseLayout->addWidget(m_phase);
    lfoRow->addWidget(speed);
    lfoRow->addWidget(m_phaseRow);

    settingsLayout->addWidget(colors);
    settingsLayout->addWidget(m_lfoSettings, 0, Qt::AlignLeft);
    inner->addWidget(lfoInfo, 0, Qt::AlignLeft);
    inner->addWidget(settings, 0, Qt::AlignVCenter);

    setStyleSheet(QString::fromLatin1(kStyle) + QLatin1String(OV2::kSpeedOrTempoButtonsStyle));
    connect(m_modeTempo, &QPushButton::toggled, this, &OV_Widget_Color::on_pb_modeTempo_toggled);
    connect(m_modeTime, &QPushButton::toggled, this, &OV_Widget_Color::on_pb_modeTime_toggled);
}

void OV_Widget_Color::connectControls()
{
    for (OV_Widget_ColorDisplay* display : {m_left, m_right, m_simple})
        connect(display, &OV_Widget_ColorDisplay::colorChanged, this, &OV_EffectSubGroupProperties::valueChanged);
    connect(m_simple, &QPushButton::released, this, &OV_EffectSubGroupProperties::valueChanged);
    connect(m_mode, QOverload<int>::of(&QComboBox::activated), this, &OV_Widget_Color::onAnimationModeActivated);
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const int before = m_animationMode;
        displayMode(index);
        m_modeChangedByPick = m_animationMode != before;
    });
    watchEdits(m_simple, m_valueBeforeEdit, &OV_Widget_Color::colorEdited);
    watchEdits(m_left, m_leftValueBeforeEdit, &OV_Widget_Color::leftColorEdited);
    watchEdits(m_right, m_rightValueBeforeEdit, &OV_Widget_Color::rightColorEdited);
}

void OV_Widget_Color::watchEdits(OV_Widget_ColorDisplay* display, glm::vec4& before,
                                 void (OV_Widget_Color::*edited)(glm::vec4, glm::vec4))
{
    connect(display, &OV_Widget_ColorDisplay::editingStarted, this,
            [display, &before] { before = OV2::toVec4(display->color()); });
    connect(display, &OV_Widget_ColorDisplay::editingFinished, this, [this, display, &before, edited] {
        const glm::vec4 now = OV2::toVec4(display->color());
        if (OV2::colorsDiffer(before, now))
            emit(this->*edited)(before, now);
    });
}

glm::vec4 OV_Widget_Color::value() const
{
    return OV2::toVec4(m_simple->color());
}

void OV_Widget_Color::setValue(glm::vec4 color)
{
    m_simple->setColor(OV2::fromVec4(color));
}

glm::vec4 OV_Widget_Color::leftValue() const
{
    return OV2::toVec4(m_left->color());
}

glm::vec4 OV_Widget_Color::rightValue() const
{
    return OV2::toVec4(m_right->color());
}

void OV_Widget_Color::setLeftValue(glm::vec4 color)
{
    m_left->setColor(OV2::fromVec4(color));
}

void OV_Widget_Color::setRightValue(glm::vec4 color)
{
    m_right->setColor(OV2::fromVec4(color));
}

void OV_Widget_Color::setParameterAnimationMode(int mode)
{
    m_mode->setCurrentIndex(mode);
    displayMode(mode);
    m_modeChangedByPick = false;
}

void OV_Widget_Color::onAnimationModeActivated(int)
{
    if (m_modeChangedByPick)
        emit parameterAnimationModeEdited(m_previousAnimationMode, m_animationMode);
    m_modeChangedByPick = false;
}

void OV_Widget_Color::displayMode(int mode)
{
    if (mode == m_animationMode)
        return;
    const bool fixed = mode == 0;
    const bool lfo = mode >= 1 && mode <= 7;
    m_doubleFrame->setVisible(!fixed);
    m_lfoSettings->setVisible(lfo);
    m_simpleRow->setVisible(fixed);
    m_line->setStyleSheet(lfo ? QStringLiteral("background-color: #606060;")
                              : QStringLiteral("background-color: transparent;"));
    m_previousAnimationMode = m_animationMode;
    m_animationMode = mode;
    emit parameterAnimationModeChanged(mode);
}

void OV_Widget_Color::hideDouble(bool state)
{
    m_doubleFrame->setVisible(!state);
}

bool OV_Widget_Color::isTempoMode() const
{
    return m_modeTempo->isChecked();
}

void OV_Widget_Color::setTempoMode(bool tempo)
{
    m_modeTempo->setChecked(tempo);
    m_modeTime->setChecked(!tempo);
    applySpeedOrTempoMode(!tempo);
}

void OV_Widget_Color::on_pb_modeTempo_toggled(bool checked)
{
    applySpeedOrTempoMode(!checked);
}

void OV_Widget_Color::on_pb_modeTime_toggled(bool checked)
{
    applySpeedOrTempoMode(checked);
}

void OV_Widget_Color::applySpeedOrTempoMode(bool speed)
{
    m_speed->setVisible(speed);
    m_tempo->setVisible(!speed);
    emit speedOrTempoModeChanged(speed);
    if (speed)
        emit frequencyChanged(frequency());
    else
        emit tempoMultiplierChanged(tempoMultiplier());
}

float OV_Widget_Color::tempoMultiplier() const
{
    return m_tempo->tempoMultiplier();
}

void OV_Widget_Color::setTempoMultiplier(float multiplier)
{
    m_tempo->setTempoMultiplier(multiplier);
}

float OV_Widget_Color::frequency() const
{
    return m_speed->value() * 0.1f;
}

void OV_Widget_Color::setFrequency(float f)
{
    m_speed->setValue(float(std::round(double(f * 10.0f))));
}

float OV_Widget_Color::phase() const
{
    return m_phase->value() * 0.01f;
}

void OV_Widget_Color::setPhase(float p)
{
    m_phase->setValue(std::round(p * 100.0f));
}

void OV_Widget_Color::on_sb_lfoTempo_valueChanged(int)
{
    emit tempoMultiplierChanged(tempoMultiplier());
}

void OV_Widget_Color::onSbLfoSpeedValueChanged(int)
{
    emit frequencyChanged(frequency());
}

void OV_Widget_Color::onSbLfoPhaseValueChanged(int)
{
    emit phaseChanged(phase());
}

void OV_Widget_Color::onTempoChanged(int)
{
    if (isTempoMode())
        emit tempoMultiplierChanged(tempoMultiplier());
}

void OV_Widget_Color::updateTempo(int value)
{
    emit frequencyChanged(float(value) / 60.0f);
}

void OV_Widget_Color::updateColors()
{
    const QColor l = m_left->color();
    const QColor r = m_right->color();
    m_gradient->setStyleSheet(
        QStringLiteral(" background : qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop : 0 rgba(%1,%2,%3,%4) , "
                       "stop : 1  rgba(%5,%6,%7,%8)) ")
            .arg(l.red())
            .arg(l.green())
            .arg(l.blue())
            .arg(l.alpha())
            .arg(r.red())
            .arg(r.green())
            .arg(r.blue())
            .arg(r.alpha()));
}

std::list<int> OV_Widget_Color::values()
{
    if (!m_valuesEnabled)
        return {};
    std::list<int> list {m_mode->currentIndex()};
    const auto append = [&list](const QColor& c) {
        for (int i = 0; i < 4; ++i)
            list.push_back(channels(c, i));
    };
    if (m_mode->currentIndex() != 0) {
        append(m_left->color());
        append(m_right->color());
    } else {
        append(m_simple->color());
    }
    return list;
}

bool OV_Widget_Color::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo && !combo->hasFocus()) {
        event->ignore();
        return true;
    }
    return false;
}

void OV_Widget_Color::setTempoMultiplierLearnableName(const QString& prefix, bool withOscAddress)
{
    OV2::registerLearnableTempoSpinbox(m_tempo, prefix + QStringLiteral(" / Color Tempo Mult."), withOscAddress);
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_Color>& group, OV_Widget_Color*)
{
    using W = OV_Widget_Color;
    group.addCopyFunction(&W::valueChanged, [](const W& s, W& t) {
        t.setValue(s.value());
        t.setLeftValue(s.leftValue());
        t.setRightValue(s.rightValue());
    });
    group.addCopyFunction(&W::parameterAnimationModeChanged,
                          [](const W& s, W& t) { t.setParameterAnimationMode(s.parameterAnimationMode()); });
    group.addCopyFunction(&W::tempoMultiplierChanged,
                          [](const W& s, W& t) { t.setTempoMultiplier(s.tempoMultiplier()); });
    group.addCopyFunction(&W::frequencyChanged, [](const W& s, W& t) { t.setFrequency(s.frequency()); });
    group.addCopyFunction(&W::phaseChanged, [](const W& s, W& t) { t.setPhase(s.phase()); });
    group.addCopyFunction(&W::speedOrTempoModeChanged, [](const W& s, W& t) { t.setTempoMode(s.isTempoMode()); });
}

} // namespace OV2
