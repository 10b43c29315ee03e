#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include "app/Interface/ov_widgets/widgeticons.h"
#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Binding/learnableregistration.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/editorressourceclient.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablefloatregistration.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"
#include "app/Interface/ov_widgets/ov_widget_doubleslider.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "app/sliderconnector.h"
#include "src/core/base/anyvalue.h"
#include "src/ressource/ressourceclient.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QSlider>
#include <QVBoxLayout>

#include <any>
#include <cmath>

const OV_Widget_SlidersMode::ModeEntry OV_Widget_SlidersMode::kModes[OV2::kAnimationModeCount] = {
    {"Fixed Value", "fixed"}, {"Sine", "sine"},         {"Triangle", "triangle"}, {"Trapezoid", "trapezoid"},
    {"Square", "square"},     {"Saw Up", "sawup"},      {"Saw Down", "sawdown"},  {"Noise", "noise"},
    {"Bass", "bass"},         {"Mid", "mid"},           {"High", "high"},
};

namespace {

// The audio bands' invert box.
const char* kStyle =
    "QWidget#widget_invert QCheckBox { color: #cccccc; }\n"
    "QWidget#widget_invert QCheckBox::indicator { width: 14px; height: 14px; }\n"
    "QWidget#widget_invert QCheckBox::indicator:unchecked { image: url(:/icones/checkbox/checkbox_unchecked.png); }\n"
    "QWidget#widget_invert QCheckBox::indicator:checked { image: url(:/icones/checkbox/checkbox_checked.png); }\n";

int roundedHalfAway(float x)
{
    return int(std::lround(x));
}

template<class Box>
Box* sizedBox(QWidget* parent, const char* name, int width)
{
    auto* box = new Box(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(width, 20);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

OV_Widget_SlidersMode::OV_Widget_SlidersMode(QWidget* parent) : QWidget(parent)
{
    build();
    m_number->setValue(0.0f);
    for (OV2::OV_CustomSpinBox* box : {m_number, m_left, m_right})
        box->setDecimals(2);
    m_doubleSliderRow->hide();
    m_content->hide();
    m_effectName->hide();
    m_invertRow->hide();
    m_doubleSlider->setMargin(5);
    m_doubleSlider->setRange(0.0f, 100.0f);

    for (QWidget* watched : std::initializer_list<QWidget*> {m_slider, m_number, m_left, m_right, speedBox(), tempoBox(),
                                                              phaseBox(), m_mode}) {
        watched->installEventFilter(this);
        if (watched != m_slider)
            watched->setFocusPolicy(Qt::StrongFocus);
    }
    connectControls();
    displayMode(0);
    setValue(1.0f);
    m_doubleSlider->setLeftValue(20.0f);
    m_doubleSlider->setRightValue(80.0f);

    // An int from a ressource becomes the fixed value.
    m_client = OV2::makeEditorIntClient(this, [this](int v) { setValue(float(v)); });
}

OV_Widget_SlidersMode::~OV_Widget_SlidersMode() = default;

bool OV_Widget_SlidersMode::event(QEvent* event)
{
    OV2::styleAnimableEditorOnPolish(this, event, kStyle);
    return QWidget::event(event);
}

QSize OV_Widget_SlidersMode::sizeHint() const
{
    ensurePolished();
    return QWidget::sizeHint();
}

QSize OV_Widget_SlidersMode::minimumSizeHint() const
{
    ensurePolished();
    return QWidget::minimumSizeHint();
}

void OV_Widget_SlidersMode::build()
{
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_SlidersMode"));
    resize(318, 159);
    setSizeIncrement(264, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("layout_slidersMode"));
    layout->setSpacing(9);
    layout->setContentsMargins(0, 0, 0, 0);

    m_lfoInfo = new QWidget(this);
    m_lfoInfo->setObjectName(QStringLiteral("widget_lfoInfo"));
    auto* info = new QHBoxLayout(m_lfoInfo);
    info->setObjectName(QStringLiteral("horizontalLayout_8"));
    info->setSpacing(2);
    info->setContentsMargins(0, 0, 0, 0);
    m_effectName = new QLabel(QStringLiteral("Name"), m_lfoInfo);
    m_effectName->setObjectName(QStringLiteral("label_effect_name"));
    m_effectName->setMinimumWidth(15);
    m_line = new QWidget(m_lfoInfo);
    m_line->setObjectName(QStringLiteral("widget_line"));
    m_line->setFixedWidth(3);
    m_mode = new OV2::AnimationModeBox(m_lfoInfo, kModes, "OV_Widget_SlidersMode");
    info->addWidget(m_effectName);
    info->addWidget(m_line);
    info->addWidget(m_mode);

    auto* values = new QWidget(this);
    values->setObjectName(QStringLiteral("widget_values"));
    auto* grid = new QGridLayout(values);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setContentsMargins(0, 0, 0, 0);

    auto* sliders = new QWidget(values);
    sliders->setObjectName(QStringLiteral("widget_sliders"));
    auto* column = new QVBoxLayout(sliders);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);

    m_doubleSliderRow = new QWidget(sliders);
    m_doubleSliderRow->setObjectName(QStringLiteral("widget_doubleSlider"));
    auto* range = new QHBoxLayout(m_doubleSliderRow);
    range->setObjectName(QStringLiteral("horizontalLayout_3"));
    range->setSpacing(5);
    range->setContentsMargins(0, 0, 0, 0);
    m_left = sizedBox<OV2::LearnableDoubleSpinBox>(m_doubleSliderRow, "sb_number_left", 50);
    m_doubleSlider = new OV_Widget_DoubleSlider(m_doubleSliderRow);
    m_doubleSlider->setObjectName(QStringLiteral("doubleSlider"));
    m_doubleSlider->setMinimumSize(60, 20);
    m_doubleSlider->setMaximumWidth(100);
    QSizePolicy stretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stretch.setHorizontalStretch(2);
    m_doubleSlider->setSizePolicy(stretch);
    m_right = sizedBox<OV2::LearnableDoubleSpinBox>(m_doubleSliderRow, "sb_number_right", 50);
    range->addWidget(m_left);
    range->addWidget(m_doubleSlider);
    range->addWidget(m_right);

    m_simpleSliderRow = new QWidget(sliders);
    m_simpleSliderRow->setObjectName(QStringLiteral("widget_simpleSlider"));
    m_simpleSliderRow->setFixedHeight(22);
    m_simpleSliderRow->setLayoutDirection(Qt::RightToLeft);
    auto* simple = new QHBoxLayout(m_simpleSliderRow);
    simple->setObjectName(QStringLiteral("layout_simpleSlider"));
    simple->setSpacing(10);
    simple->setContentsMargins(0, 0, 0, 0);
    m_number = sizedBox<OV2::LearnableDoubleSpinBox>(m_simpleSliderRow, "sb_number", 50);
    m_slider = new QSlider(Qt::Horizontal, m_simpleSliderRow);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setRange(0, 100);
    m_slider->setMaximumWidth(100);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setLayoutDirection(Qt::LeftToRight);
    auto* label2 = new QLabel(m_simpleSliderRow);
    label2->setObjectName(QStringLiteral("label_2"));
    simple->addWidget(m_number);
    simple->addWidget(m_slider);
    simple->addWidget(label2);

    column->addWidget(m_doubleSliderRow);
    column->addWidget(m_simpleSliderRow);

    m_invertRow = new QWidget(values);
    m_invertRow->setObjectName(QStringLiteral("widget_invert"));
    m_invertRow->setMaximumHeight(25);
    auto* invertLayout = new QHBoxLayout(m_invertRow);
    invertLayout->setContentsMargins(0, 0, 0, 0);
    m_invert = new QCheckBox(QStringLiteral("Invert"), m_invertRow);
    m_invert->setObjectName(QStringLiteral("checkBox_invert"));
    invertLayout->addWidget(m_invert);

    m_content = new QWidget(values);
    m_content->setObjectName(QStringLiteral("widget_content"));
    m_content->setFixedHeight(25);
    auto* content = new QHBoxLayout(m_content);
    content->setObjectName(QStringLiteral("horizontalLayout_2"));
    content->setContentsMargins(0, 0, 0, 0);
    m_lfo = new OV2::LfoSpeedControls(m_content, content, {50, 60, 2, true});

    grid->addWidget(sliders, 0, 0);
    grid->addWidget(m_content, 1, 0);
    grid->addWidget(m_invertRow, 2, 0);

    layout->addWidget(m_lfoInfo);
    layout->addWidget(values);
    layout->setAlignment(Qt::AlignTop);
}

void OV_Widget_SlidersMode::connectControls()
{
    connect(m_mode, QOverload<int>::of(&QComboBox::activated), this, &OV_Widget_SlidersMode::onAnimationModeActivated);
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const int before = m_currentMode;
        displayMode(index);
        // The combo box reports a pick's activated right after this; a
        // change by code or a controller has none, so the mark goes on the
        // next pass of the event loop.
        if (m_currentMode != before) {
            m_modePicked = true;
            QMetaObject::invokeMethod(this, [this] { m_modePicked = false; }, Qt::QueuedConnection);
        }
    });

    priv::SliderConnector::connect(
        m_slider, [this] { m_valueAtPress = value(); },
        [this] {
            // The box follows the slider on the next pass of the event loop:
            // bring it up to date before comparing.
            m_number->setValue_int(m_slider->value());
            if (value() != m_valueAtPress)
                emit valueEdited(m_valueAtPress, value());
        });
    connect(m_slider, &QSlider::valueChanged, m_number, &OV2::OV_CustomSpinBox::setValue_int, Qt::QueuedConnection);
    connect(m_number, &OV2::OV_CustomSpinBox::valueEdited, this, &OV_Widget_SlidersMode::valueEdited);
    connect(m_number, &OV2::OV_CustomSpinBox::valueChanged, this, &OV_Widget_SlidersMode::onSpinBoxValueChanged);

    connect(m_left, &OV2::OV_CustomSpinBox::valueChanged, this, [this](float v) {
        setLeftValue(v);
        emitSignalValuesChanged();
    });
    connect(m_left, &QAbstractSpinBox::editingFinished, this,
            [this] { setLeftValue(std::min(m_left->value(), m_doubleSlider->getRightValue())); });
    connect(m_left, &OV2::OV_CustomSpinBox::valueEdited, this, [this](float oldValue, float newValue) {
        const float right = m_doubleSlider->getRightValue();
        emit lfoMinEdited(std::min(oldValue, right), std::min(newValue, right));
    });
    connect(m_right, &OV2::OV_CustomSpinBox::valueChanged, this, [this](float v) {
        setRightValue(v);
        emitSignalValuesChanged();
    });
    connect(m_right, &QAbstractSpinBox::editingFinished, this,
            [this] { setRightValue(std::max(m_right->value(), m_doubleSlider->getLeftValue())); });
    connect(m_right, &OV2::OV_CustomSpinBox::valueEdited, this, [this](float oldValue, float newValue) {
        const float left = m_doubleSlider->getLeftValue();
        emit lfoMaxEdited(std::max(oldValue, left), std::max(newValue, left));
    });
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::leftValue, this, &OV_Widget_SlidersMode::onLeftShown);
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::rightValue, this, &OV_Widget_SlidersMode::onRightShown);
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::leftValueEdited, this, &OV_Widget_SlidersMode::lfoMinEdited);
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::rightValueEdited, this, &OV_Widget_SlidersMode::lfoMaxEdited);

    using Lfo = OV2::LfoSpeedControls;
    connect(m_lfo, &Lfo::tempoMultiplierChanged, this, &OV_Widget_SlidersMode::tempoMultiplierChanged);
    connect(m_lfo, &Lfo::tempoMultiplierEdited, this, &OV_Widget_SlidersMode::tempoMultiplierEdited);
    connect(m_lfo, &Lfo::frequencyChanged, this, &OV_Widget_SlidersMode::frequencyChanged);
    connect(m_lfo, &Lfo::frequencyEdited, this, &OV_Widget_SlidersMode::frequencyEdited);
    connect(m_lfo, &Lfo::phaseChanged, this, &OV_Widget_SlidersMode::phaseChanged);
    connect(m_lfo, &Lfo::phaseEdited, this, &OV_Widget_SlidersMode::phaseEdited);
    connect(m_lfo, &Lfo::speedOrTempoModeChanged, this, &OV_Widget_SlidersMode::speedOrTempoModeChanged);
    connect(m_lfo, &Lfo::speedOrTempoModeEdited, this, &OV_Widget_SlidersMode::speedOrTempoModeEdited);
    connect(m_invert, &QCheckBox::clicked, this, [this](bool checked) {
        emit invertAudioInterpolatorChanged();
        emit invertAudioInterpolatorEdited(checked);
    });
}

float OV_Widget_SlidersMode::value() const
{
    return m_number->value();
}

void OV_Widget_SlidersMode::setValue(float x)
{
    if (x == value())
        return;
    x = std::max(std::min(x, m_right->maximum()), m_left->minimum());
    {
        const QSignalBlocker slider(m_slider);
        m_slider->setValue(roundedHalfAway(x));
    }
    {
        const QSignalBlocker box(m_number);
        m_number->setValue(x);
    }
    emit valueChanged();
    emit valuesChanged();
    const float left = leftValue();
    const float right = rightValue();
    if (left > right) {
        m_doubleSlider->setLeftValue(right);
        m_doubleSlider->setRightValue(left);
    }
}

void OV_Widget_SlidersMode::setValues(float value, float left, float right)
{
    setValue(value);
    m_doubleSlider->setLeftValue(left);
    m_doubleSlider->setRightValue(right);
}

void OV_Widget_SlidersMode::setRange(float minimum, float maximum)
{
    m_slider->setRange(int(minimum), int(maximum));
    for (OV2::OV_CustomSpinBox* box : {m_number, m_left, m_right}) {
        box->setMinimum(minimum);
        box->setMaximum(maximum);
    }
    m_doubleSlider->setRange(minimum, maximum);
}

void OV_Widget_SlidersMode::setEffectName(const QString& name)
{
    if (!name.isEmpty())
        m_effectName->show();
    m_effectName->setText(name);
    m_doubleSliderRow->hide();
    m_content->hide();
    m_mode->hide();
}

bool OV_Widget_SlidersMode::invertAudioInterpolator() const
{
    return m_invert->isChecked();
}

void OV_Widget_SlidersMode::setInvertAudioInterpolator(bool invert)
{
    m_invert->setChecked(invert);
}

float OV_Widget_SlidersMode::leftValue() const
{
    return m_doubleSlider->getLeftValue();
}

float OV_Widget_SlidersMode::rightValue() const
{
    return m_doubleSlider->getRightValue();
}

void OV_Widget_SlidersMode::setLeftValue(float v)
{
    m_doubleSlider->setLeftValue(v);
}

void OV_Widget_SlidersMode::setRightValue(float v)
{
    m_doubleSlider->setRightValue(v);
}

void OV_Widget_SlidersMode::onLeftShown(float v)
{
    m_left->setValue(v);
    if (v != m_shownLeft) {
        m_shownLeft = v;
        emit lfoMinChanged();
    }
}

void OV_Widget_SlidersMode::onRightShown(float v)
{
    m_right->setValue(v);
    if (v != m_shownRight) {
        m_shownRight = v;
        emit lfoMaxChanged();
    }
}

void OV_Widget_SlidersMode::onSpinBoxValueChanged(float v)
{
    const QSignalBlocker slider(m_slider);
    m_slider->setValue(roundedHalfAway(v));
    emit valueChanged();
    emit valuesChanged();
}

void OV_Widget_SlidersMode::emitSignalValuesChanged()
{
    emit valueChanged();
    emit valuesChanged();
}

void OV_Widget_SlidersMode::selectModeByCode(int mode)
{
    m_mode->setCurrentIndex(mode);
    m_modePicked = false;
}

void OV_Widget_SlidersMode::setParameterAnimationMode(int mode)
{
    selectModeByCode(mode);
    displayMode(mode);
}

void OV_Widget_SlidersMode::onAnimationModeActivated(int)
{
    if (m_modePicked)
        emit parameterAnimationModeEdited(m_previousMode, m_currentMode);
    m_modePicked = false;
}

void OV_Widget_SlidersMode::displayMode(int mode)
{
    if (mode == m_currentMode)
        return;
    const bool fixed = mode == 0;
    const bool lfo = OV2::isLfoMode(mode);
    m_doubleSliderRow->setVisible(!fixed);
    m_content->setVisible(lfo);
    m_invertRow->setVisible(!fixed && !lfo);
    m_simpleSliderRow->setVisible(fixed);
    m_line->setStyleSheet(fixed ? QStringLiteral("background-color: transparent;")
                                : QStringLiteral("background-color: #606060;"));
    m_previousMode = m_currentMode;
    m_currentMode = mode;
    emit parameterAnimationModeChanged(mode);
}

bool OV_Widget_SlidersMode::isTempoMode() const
{
    return m_lfo->isTempoMode();
}

void OV_Widget_SlidersMode::setTempoMode(bool tempo)
{
    m_lfo->setTempoMode(tempo);
}

float OV_Widget_SlidersMode::tempoMultiplier() const
{
    return m_lfo->tempoMultiplier();
}

void OV_Widget_SlidersMode::setTempoMultiplier(float multiplier)
{
    m_lfo->setTempoMultiplier(multiplier);
}

float OV_Widget_SlidersMode::frequency() const
{
    return m_lfo->frequency();
}

void OV_Widget_SlidersMode::setFrequency(float f)
{
    m_lfo->setFrequency(f);
}

float OV_Widget_SlidersMode::phase() const
{
    return m_lfo->phase();
}

void OV_Widget_SlidersMode::setPhase(float p)
{
    m_lfo->setPhase(p);
}

bool OV_Widget_SlidersMode::eventFilter(QObject* watched, QEvent* event)
{
    if (!OV_EffectSubGroupProperties::isWheelForPanel(watched, event))
        return false;
    // Unaccepted, the event goes on to the parents: the panel scrolls.
    event->ignore();
    return true;
}

void OV_Widget_SlidersMode::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    m_commandPrefix = prefix;
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    m_number->setLearnableName(base + QStringLiteral("Value"), withOscAddress);
    m_left->setLearnableName(base + QStringLiteral("LFO Min"), withOscAddress);
    m_right->setLearnableName(base + QStringLiteral("LFO Max"), withOscAddress);
    phaseBox()->setLearnableName(base + QStringLiteral("LFO Phase"), withOscAddress);
    OV2::registerLearnableTempoSpinbox(tempoBox(), base + QStringLiteral("LFO Tempo"), withOscAddress);
    speedBox()->setLearnableName(base + QStringLiteral("LFO Speed"), withOscAddress);
    OV2::registerLearnableComboBox(m_mode, base + QStringLiteral("LFO Mode"), withOscAddress);
}

void OV_Widget_SlidersMode::setCommandNames(const QString& prefix)
{
    m_commandPrefix = prefix;
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    m_number->updateCommand(base + QStringLiteral("Value"));
    m_left->updateCommand(base + QStringLiteral("LFO Min"));
    m_right->updateCommand(base + QStringLiteral("LFO Max"));
    phaseBox()->updateCommand(base + QStringLiteral("LFO Phase"));
    tempoBox()->updateCommand(base + QStringLiteral("LFO Tempo"));
    // One name for the speed box whether registered or renamed: bindings are
    // matched by name.
    speedBox()->updateCommand(base + QStringLiteral("LFO Speed"));
    m_mode->updateCommand(base + QStringLiteral("LFO Mode"));
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_SlidersMode>& group, OV_Widget_SlidersMode*)
{
    using W = OV_Widget_SlidersMode;
    group.addCopyFunction(&W::valueChanged, [](const W& s, W& t) { t.setValue(s.value()); });
    group.addCopyFunction(&W::lfoMinChanged, [](const W& s, W& t) { t.setLeftValue(s.leftValue()); });
    group.addCopyFunction(&W::lfoMaxChanged, [](const W& s, W& t) { t.setRightValue(s.rightValue()); });
    describeAnimationRecords(group);
    group.addCopyFunction(&W::invertAudioInterpolatorChanged,
                          [](const W& s, W& t) { t.setInvertAudioInterpolator(s.invertAudioInterpolator()); });
}

} // namespace OV2
