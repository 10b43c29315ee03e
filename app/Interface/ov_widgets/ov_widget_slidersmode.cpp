/*
 * Edits one number that is either fixed or animated between two ends, and shows the controls that
 * fit the chosen mode. The fixed value's slider and box exist from the start; the animation rows
 * are made by ensureAnimationRows the first time a mode, a getter or a controller needs them.
 * Until then the two ends live in m_unmadeLeft and m_unmadeRight, afterwards in the double slider.
 * Changes by code or operator give the Changed signals, while the Edited signals carry the old and
 * new value of an operator's action. Command names follow the same delay: the rows' names are
 * deferred, then registered once the rows exist.
 */
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include "app/widgeticons.h"
#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/commandpath.h"
#include "app/learnableregistry.h"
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

// The position in this table is the mode number used by the combo box, displayMode and the
// signals. Fixed Value has to stay at 0, because displayMode and showRowsOf take 0 for "not
// animated".
const OV_Widget_SlidersMode::ModeEntry OV_Widget_SlidersMode::kModes[OV2::kAnimationModeCount] = {
    {"Fixed Value", "fixed"}, {"Sine", "sine"},         {"Triangle", "triangle"}, {"Trapezoid", "trapezoid"},
    {"Square", "square"},     {"Saw Up", "sawup"},      {"Saw Down", "sawdown"},  {"Noise", "noise"},
    {"Bass", "bass"},         {"Mid", "mid"},           {"High", "high"},
};

namespace {

// The words of the rows' learnable controls: minimum, maximum, phase,
// tempo, speed.
const char* const kRowWords[] = {"LFO Min", "LFO Max", "LFO Phase", "LFO Tempo", "LFO Speed"};

// A prefix "Zoom" gives "Zoom / ", while an empty prefix gives an empty base, so the command names
// then start without a separator.
QString commandBase(const QString& prefix)
{
    return prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
}

// The audio bands' invert box, on its row.
const char* kInvertStyle =
    "QWidget#widget_invert QCheckBox { color: #cccccc; }\n"
    "QWidget#widget_invert QCheckBox::indicator { width: 14px; height: 14px; }\n"
    "QWidget#widget_invert QCheckBox::indicator:unchecked { image: url(:/icones/checkbox/checkbox_unchecked.png); }\n"
    "QWidget#widget_invert QCheckBox::indicator:checked { image: url(:/icones/checkbox/checkbox_checked.png); }\n";

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain int cast would give 2 and
// -2.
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
    m_number->setDecimals(2);

    // The event filter sees wheel events before these controls do. StrongFocus takes focus by
    // click or Tab but not by wheel; the slider keeps the NoFocus given in build.
    for (QWidget* watched : std::initializer_list<QWidget*> {m_slider, m_number, m_mode}) {
        watched->installEventFilter(this);
        if (watched != m_slider)
            watched->setFocusPolicy(Qt::StrongFocus);
    }
    connectControls();
    displayMode(0);
    setValue(1.0f);

    // An int from a ressource becomes the fixed value.
    m_client = OV2::makeEditorIntClient(this, [this](int v) { setValue(float(v)); });
}

OV_Widget_SlidersMode::~OV_Widget_SlidersMode() = default;

// The styling helper sees the event before QWidget handles it; the size hints below rely on this
// path.
bool OV_Widget_SlidersMode::event(QEvent* event)
{
    OV2::styleAnimableEditorOnPolish(this, event);
    return QWidget::event(event);
}

QSize OV_Widget_SlidersMode::sizeHint() const
{
    // Sends the polish event if it has not come yet, so event can apply the styling before the
    // size is measured. Without it a layout asking early could get the size of the unstyled
    // editor.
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
    // A name given before build is kept.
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
    // The name label is made by setEffectName: most editors have none.
    m_line = new QWidget(m_lfoInfo);
    m_line->setObjectName(QStringLiteral("widget_line"));
    m_line->setFixedWidth(3);
    m_mode = new OV2::AnimationModeBox(m_lfoInfo, kModes, "OV_Widget_SlidersMode");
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

    m_simpleSliderRow = new QWidget(sliders);
    m_simpleSliderRow->setObjectName(QStringLiteral("widget_simpleSlider"));
    m_simpleSliderRow->setFixedHeight(22);
    // The row runs right to left, so the box, though added first, sits at the right end with the
    // slider to its left. The slider itself is set back to left to right below, so its values
    // still grow to the right.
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

    column->addWidget(m_simpleSliderRow);
    grid->addWidget(sliders, 0, 0);
    // The column and the grid are kept because buildAnimationRows adds its rows to them later.
    m_slidersColumn = column;
    m_valuesGrid = grid;

    layout->addWidget(m_lfoInfo);
    layout->addWidget(values);
    layout->setAlignment(Qt::AlignTop);
}

void OV_Widget_SlidersMode::connectControls()
{
    connect(m_mode, QOverload<int>::of(&QComboBox::activated), this, &OV_Widget_SlidersMode::onAnimationModeActivated);
    // Handles index changes from every source. A pick from Fixed Value to Sine sets the mark here,
    // then activated reports the edit as 0 to 1 and clears it. The queued reset then finds nothing
    // left to do.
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

    ::priv::SliderConnector::connect(
        m_slider, [this] { onSimpleSliderPressed(); }, [this] { onSimpleSliderReleased(); });
    // Queued, so the box receives the slider's whole number only on the next pass of the event
    // loop. Code that moves the slider to match the box has to block its signals, or that late
    // copy would replace a fraction: 2.4 in the box would turn into 2.
    connect(m_slider, &QSlider::valueChanged, m_number, &OV2::OV_CustomSpinBox::setValue_int, Qt::QueuedConnection);
    connect(m_number, &OV2::OV_CustomSpinBox::valueEdited, this, &OV_Widget_SlidersMode::valueEdited);
    connect(m_number, &OV2::OV_CustomSpinBox::valueChanged, this, &OV_Widget_SlidersMode::onSpinBoxValueChanged);
}

// Const so that plain getters can call it: making the rows changes the widgets but not the values
// they stand for. A set m_content marks the rows as made, so later calls return at once.
void OV_Widget_SlidersMode::ensureAnimationRows() const
{
    if (m_content)
        return;
    auto* self = const_cast<OV_Widget_SlidersMode*>(this);
    self->buildAnimationRows();
    if (self->m_rowNamesPending) {
        self->m_rowNamesPending = false;
        // The deferred entries are withdrawn before the controls register under the same names.
        // The flag is cleared first, so this happens once per deferral.
        OV2::learnableRegistry().forgetDeferred(self);
        // Their addresses, if any, were added with the names.
        self->registerRowNames(false);
    }
}

void OV_Widget_SlidersMode::buildAnimationRows()
{
    m_doubleSliderRow = new QWidget(m_simpleSliderRow->parentWidget());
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
    // Goes above the fixed value's row in the same column; showRowsOf shows one or the other.
    m_slidersColumn->insertWidget(0, m_doubleSliderRow);

    QWidget* values = m_valuesGrid->parentWidget();
    m_invertRow = new QWidget(values);
    m_invertRow->setObjectName(QStringLiteral("widget_invert"));
    m_invertRow->setMaximumHeight(25);
    m_invertRow->setStyleSheet(QLatin1String(kInvertStyle));
    auto* invertLayout = new QHBoxLayout(m_invertRow);
    invertLayout->setContentsMargins(0, 0, 0, 0);
    m_invert = new QCheckBox(QStringLiteral("Invert"), m_invertRow);
    m_invert->setObjectName(QStringLiteral("checkBox_invert"));
    invertLayout->addWidget(m_invert);

    m_content = new QWidget(values);
    m_content->setObjectName(QStringLiteral("widget_content"));
    m_content->setFixedHeight(25);
    // The switch's rules come with its row: an editor left at a fixed value
    // never parses them.
    m_content->setStyleSheet(QLatin1String(OV2::kSpeedOrTempoButtonsStyle));
    auto* content = new QHBoxLayout(m_content);
    content->setObjectName(QStringLiteral("horizontalLayout_2"));
    content->setContentsMargins(0, 0, 0, 0);
    m_lfo = new OV2::LfoSpeedControls(m_content, content, {50, 60, 2, true});
    m_valuesGrid->addWidget(m_content, 1, 0);
    m_valuesGrid->addWidget(m_invertRow, 2, 0);

    // The range ends kept until now, shown in the boxes before anything
    // listens.
    m_doubleSlider->setMargin(5);
    // The range has to be in place before the ends. Since m_doubleSlider is set by now, leftValue
    // and rightValue already read the slider, and the unmade copies are not used again after the
    // next two lines.
    m_doubleSlider->setRange(m_minimum, m_maximum);
    m_doubleSlider->setLeftValue(m_unmadeLeft);
    m_doubleSlider->setRightValue(m_unmadeRight);
    for (OV2::OV_CustomSpinBox* box : {m_left, m_right}) {
        box->setDecimals(2);
        box->setMinimum(m_minimum);
        box->setMaximum(m_maximum);
    }
    // An earlier setShownRange could reach only m_number, as the end boxes did not exist; this
    // gives them the same scale.
    applyShownRange();
    m_left->setValue(m_doubleSlider->getLeftValue());
    m_right->setValue(m_doubleSlider->getRightValue());
    // Records the ends as already shown, so onLeftShown and onRightShown announce only later
    // changes.
    m_shownLeft = m_doubleSlider->getLeftValue();
    m_shownRight = m_doubleSlider->getRightValue();

    for (QWidget* watched : std::initializer_list<QWidget*> {m_left, m_right, m_lfo->speedBox(), m_lfo->tempoBox(),
                                                              m_lfo->phaseBox()}) {
        watched->installEventFilter(this);
        watched->setFocusPolicy(Qt::StrongFocus);
    }
    // Connected after the boxes and slider are filled, so making the rows does not announce the
    // ends as changed.
    connectAnimationRows();
    showRowsOf(m_currentMode);
}

void OV_Widget_SlidersMode::connectAnimationRows()
{
    // The box writes to the double slider, whose leftValue signal comes back through onLeftShown.
    // That slot emits lfoMinChanged, so this one adds only the value signals.
    connect(m_left, &OV2::OV_CustomSpinBox::valueChanged, this, [this](float v) {
        setLeftValue(v);
        emitSignalValuesChanged();
    });
    // When typing ends, the left end is held at or below the right one: with a right end of 5, a
    // typed 9 becomes 5.
    connect(m_left, &QAbstractSpinBox::editingFinished, this,
            [this] { setLeftValue(std::min(m_left->value(), m_doubleSlider->getRightValue())); });
    // Reports the edit with the same limit. With a right end of 5, an edit from 2 to 9 is told as
    // 2 to 5.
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
    // The mirror of the left box: with a left end of 3, an edit from 6 to 1 is told as 6 to 3.
    connect(m_right, &OV2::OV_CustomSpinBox::valueEdited, this, [this](float oldValue, float newValue) {
        const float left = m_doubleSlider->getLeftValue();
        emit lfoMaxEdited(std::max(oldValue, left), std::max(newValue, left));
    });
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::leftValue, this, &OV_Widget_SlidersMode::onLeftShown);
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::rightValue, this, &OV_Widget_SlidersMode::onRightShown);
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::leftValueEdited, this, &OV_Widget_SlidersMode::lfoMinEdited);
    connect(m_doubleSlider, &OV_Widget_DoubleSlider::rightValueEdited, this, &OV_Widget_SlidersMode::lfoMaxEdited);

    using Lfo = OV2::LfoSpeedControls;
    connect(m_lfo->tempoBox(), &OV_Widget_TempoSpinbox::valueChanged, this,
            &OV_Widget_SlidersMode::on_sb_lfoTempo_valueChanged);
    connect(m_lfo->speedBox(), &OV2::OV_CustomSpinBox::valueChanged, this,
            &OV_Widget_SlidersMode::onSbLfoSpeedValueChanged);
    connect(m_lfo->phaseBox(), &OV2::OV_CustomSpinBox::valueChanged, this,
            &OV_Widget_SlidersMode::onSbLfoPhaseValueChanged);
    connect(m_lfo->tempoButton(), &QPushButton::toggled, this, &OV_Widget_SlidersMode::on_pb_modeTempo_toggled);
    connect(m_lfo->timeButton(), &QPushButton::toggled, this, &OV_Widget_SlidersMode::on_pb_modeTime_toggled);
    connect(m_lfo, &Lfo::tempoMultiplierChanged, this, &OV_Widget_SlidersMode::tempoMultiplierChanged);
    connect(m_lfo, &Lfo::tempoMultiplierEdited, this, &OV_Widget_SlidersMode::tempoMultiplierEdited);
    connect(m_lfo, &Lfo::frequencyChanged, this, &OV_Widget_SlidersMode::frequencyChanged);
    connect(m_lfo, &Lfo::frequencyEdited, this, &OV_Widget_SlidersMode::frequencyEdited);
    connect(m_lfo, &Lfo::phaseEdited, this, &OV_Widget_SlidersMode::phaseEdited);
    connect(m_lfo, &Lfo::speedOrTempoModeChanged, this, &OV_Widget_SlidersMode::speedOrTempoModeChanged);
    connect(m_lfo, &Lfo::speedOrTempoModeEdited, this, &OV_Widget_SlidersMode::speedOrTempoModeEdited);
    // Listens to clicked and not toggled, because setChecked by code gives only the latter.
    // setInvertAudioInterpolator therefore emits neither of the invert signals.
    connect(m_invert, &QCheckBox::clicked, this, &OV_Widget_SlidersMode::onCheckBoxInvertChanged);
}

void OV_Widget_SlidersMode::onSimpleSliderPressed()
{
    // Kept so that a whole drag becomes one edit: pressed at 20 and released at 35, it is reported
    // once as 20 to 35.
    m_valueAtPress = value();
}

void OV_Widget_SlidersMode::onSimpleSliderReleased()
{
    // The box follows the slider on the next pass of the event loop: bring
    // it up to date before comparing.
    m_number->setValue_int(m_slider->value());
    if (value() != m_valueAtPress)
        emit valueEdited(m_valueAtPress, value());
}

void OV_Widget_SlidersMode::onSliderValueChanged(int value)
{
    {
        const QSignalBlocker numberBlocker(m_number);
        m_number->setValue_int(value);
    }
    emit valueChanged();
    emit valuesChanged();
}

void OV_Widget_SlidersMode::onDoubleSliderChanged()
{
    // The two setValue calls below can come back here through their signals; the flag stops that
    // second entry while the ends are being swapped.
    if (m_inDoubleSliderChange)
        return;
    ensureAnimationRows();
    m_inDoubleSliderChange = true;
    const float left = m_left->value();
    const float right = m_right->value();
    if (left > right) {
        m_left->setValue(right);
        m_right->setValue(left);
    }
    m_inDoubleSliderChange = false;
    emitSignalValuesChanged();
}

// A checked tempo button means speed mode is off, hence the inversion. Tempo checked and time
// unchecked both lead to applySpeedMode(false), so the two buttons agree whichever signal comes
// first.
void OV_Widget_SlidersMode::on_pb_modeTempo_toggled(bool checked)
{
    m_lfo->applySpeedMode(!checked);
}

void OV_Widget_SlidersMode::on_pb_modeTime_toggled(bool checked)
{
    m_lfo->applySpeedMode(checked);
}

void OV_Widget_SlidersMode::on_sb_lfoTempo_valueChanged(int)
{
    emit tempoMultiplierChanged(tempoMultiplier());
}

void OV_Widget_SlidersMode::onSbLfoSpeedValueChanged(float)
{
    emit frequencyChanged(frequency());
}

void OV_Widget_SlidersMode::onSbLfoPhaseValueChanged(float)
{
    emit phaseChanged(phase());
}

void OV_Widget_SlidersMode::onTempoChanged(int)
{
    // m_content is tested first because isTempoMode would make the rows just to answer. With no
    // rows there is no tempo to report.
    if (m_content && isTempoMode())
        emit tempoMultiplierChanged(tempoMultiplier());
}

void OV_Widget_SlidersMode::onCheckBoxInvertChanged(bool checked)
{
    emit invertAudioInterpolatorChanged();
    emit invertAudioInterpolatorEdited(checked);
}

float OV_Widget_SlidersMode::value() const
{
    return m_number->value();
}

void OV_Widget_SlidersMode::setValue(float x)
{
    if (x == value())
        return;
    // Clamped before either control is written, so slider and box get the same number: 150 in a
    // range of 0 to 100 becomes 100 for both.
    x = std::max(std::min(x, m_maximum), m_minimum);
    {
        // The slider holds whole numbers only. Unblocked, a value of 2.4 would move it to 2 and
        // queue that 2 for the box, losing the fraction.
        const QSignalBlocker slider(m_slider);
        m_slider->setValue(roundedHalfAway(x));
    }
    {
        // Blocked so that onSpinBoxValueChanged does not emit as well; the two signals below are
        // then sent once per call.
        const QSignalBlocker numberBlocker(m_number);
        m_number->setValue(x);
    }
    emit valueChanged();
    emit valuesChanged();
    // Both ends are read before either is written, so crossed ends can trade places: with the rows
    // not made, left 5 and right 3 become left 3 and right 5.
    const float left = leftValue();
    const float right = rightValue();
    if (left > right) {
        setLeftValue(right);
        setRightValue(left);
    }
}

void OV_Widget_SlidersMode::setValues(float value, float left, float right)
{
    // The value goes first because setValue may swap crossed ends; the ends given here then have
    // the last word.
    setValue(value);
    setLeftValue(left);
    setRightValue(right);
}

void OV_Widget_SlidersMode::setRange(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    {
        // The slider clamped into the range is no move of the operator: its
        // queued copy would reach the box after a value set next. The box
        // clamps itself.
        const QSignalBlocker blocker(m_slider);
        // The slider's bounds are cut to whole numbers toward zero: a range of 0.5 to 9.9 gives it
        // 0 to 9, while the box is given the exact limits.
        m_slider->setRange(int(minimum), int(maximum));
    }
    m_number->setMinimum(minimum);
    m_number->setMaximum(maximum);
    // The shown scale is worked out from the real range, so it has to be computed again whenever
    // that range changes.
    applyShownRange();
    if (!m_doubleSlider) {
        // Each end clamped into the range, as the double slider does.
        m_unmadeLeft = std::max(std::min(m_unmadeLeft, maximum), minimum);
        m_unmadeRight = std::max(std::min(m_unmadeRight, maximum), minimum);
        return;
    }
    for (OV2::OV_CustomSpinBox* box : {m_left, m_right}) {
        box->setMinimum(minimum);
        box->setMaximum(maximum);
    }
    m_doubleSlider->setRange(minimum, maximum);
}

// Changes how the numbers are displayed, not the values or their limits. The bounds are remembered
// because setRange and buildAnimationRows apply them again.
void OV_Widget_SlidersMode::setShownRange(float shownMinimum, float shownMaximum)
{
    m_shownRangeSet = true;
    m_shownMinimum = shownMinimum;
    m_shownMaximum = shownMaximum;
    applyShownRange();
}

// Finds the line that maps the real range onto the shown one. For a real range of -1 to 1 shown as
// 0 to 100, the span is 2, the factor 100 / 2 = 50 and the offset 0 - 50 * -1 = 50; -1 is then
// shown as 50 - 50 = 0 and 1 as 50 + 50 = 100.
void OV_Widget_SlidersMode::applyShownRange()
{
    const float span = m_maximum - m_minimum;
    // An empty range would divide by zero; the boxes then keep the scale they had.
    if (!m_shownRangeSet || span == 0.0f)
        return;
    const float factor = (m_shownMaximum - m_shownMinimum) / span;
    const float offset = m_shownMinimum - factor * m_minimum;
    // The end boxes are null until the animation rows are made.
    for (OV2::OV_CustomSpinBox* box : {m_number, m_left, m_right})
        if (box)
            box->setShownScale(offset, factor);
}

void OV_Widget_SlidersMode::setEffectName(const QString& name)
{
    // The label is made on the first name that is not empty. A later empty name clears its text
    // but keeps the label.
    if (!m_effectName && !name.isEmpty()) {
        m_effectName = new QLabel(m_lfoInfo);
        m_effectName->setObjectName(QStringLiteral("label_effect_name"));
        m_effectName->setMinimumWidth(15);
        static_cast<QHBoxLayout*>(m_lfoInfo->layout())->insertWidget(0, m_effectName);
    }
    if (m_effectName)
        m_effectName->setText(name);
    if (m_content) {
        m_doubleSliderRow->hide();
        m_content->hide();
    }
    m_mode->hide();
}

// The answer lives in the check box alone, so even asking makes the rows.
bool OV_Widget_SlidersMode::invertAudioInterpolator() const
{
    ensureAnimationRows();
    return m_invert->isChecked();
}

void OV_Widget_SlidersMode::setInvertAudioInterpolator(bool invert)
{
    ensureAnimationRows();
    m_invert->setChecked(invert);
}

// Unlike most getters of the animation, the two ends can be read without making the rows, so
// setValue and the group copies leave a fixed editor light.
float OV_Widget_SlidersMode::leftValue() const
{
    return m_doubleSlider ? m_doubleSlider->getLeftValue() : m_unmadeLeft;
}

float OV_Widget_SlidersMode::rightValue() const
{
    return m_doubleSlider ? m_doubleSlider->getRightValue() : m_unmadeRight;
}

void OV_Widget_SlidersMode::setLeftValue(float v)
{
    if (m_doubleSlider)
        m_doubleSlider->setLeftValue(v);
    else
        setUnmadeEnd(m_unmadeLeft, v, &OV_Widget_SlidersMode::lfoMinChanged);
}

void OV_Widget_SlidersMode::setRightValue(float v)
{
    if (m_doubleSlider)
        m_doubleSlider->setRightValue(v);
    else
        setUnmadeEnd(m_unmadeRight, v, &OV_Widget_SlidersMode::lfoMaxChanged);
}

// Takes the end and its signal as arguments, so both ends share one path. The end is stored before
// the signal, so a listener calling leftValue or rightValue gets the new number. In a range of 0
// to 100, a left end set to 150 is stored and gives lfoMinChanged, but not the value signals.
void OV_Widget_SlidersMode::setUnmadeEnd(float& end, float v, void (OV_Widget_SlidersMode::*changed)())
{
    // The signals the made rows give: the end's change, and the value's
    // when its box would take it (within the range).
    if (v == end)
        return;
    end = v;
    emit(this->*changed)();
    if (v >= m_minimum && v <= m_maximum)
        emitSignalValuesChanged();
}

void OV_Widget_SlidersMode::onLeftShown(float v)
{
    m_left->setValue(v);
    // The slider may report the same end more than once; lfoMinChanged goes out only when the
    // number differs from the last one announced.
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
    // Blocked for the same reason as in setValue: the rounded slider position must not travel back
    // to the box.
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
    // setCurrentIndex has just marked the change as a pick through currentIndexChanged. Clearing
    // the mark at once, without waiting for the queued reset, keeps a change by code from being
    // reported as an edit.
    m_modePicked = false;
}

void OV_Widget_SlidersMode::setParameterAnimationMode(int mode)
{
    selectModeByCode(mode);
    // Usually returns at once, as the index change has shown the mode already. It matters when the
    // combo box stood at that index and gave no signal.
    displayMode(mode);
}

void OV_Widget_SlidersMode::onAnimationModeActivated(int)
{
    // Picking the entry already selected gives activated without an index change, so the mark is
    // not set and no edit is reported.
    if (m_modePicked)
        emit parameterAnimationModeEdited(m_previousMode, m_currentMode);
    m_modePicked = false;
}

void OV_Widget_SlidersMode::displayMode(int mode)
{
    if (mode == m_currentMode)
        return;
    // Kept for onAnimationModeActivated, which reports the edit as previous to current.
    m_previousMode = m_currentMode;
    // Set before the rows are made, because buildAnimationRows ends by showing the rows of
    // m_currentMode.
    m_currentMode = mode;
    if (mode != 0)
        ensureAnimationRows();
    showRowsOf(mode);
    // The line beside the mode list shows once the value is animated; its
    // two looks are rules of the editor's sheet.
    const bool animated = mode != 0;
    // Style rules that depend on a property are not applied again when it changes, so the line is
    // unpolished and polished by hand. This is skipped when the look stays the same, as from Sine
    // to Noise.
    if (m_line->property("animated").toBool() != animated) {
        m_line->setProperty("animated", animated);
        m_line->style()->unpolish(m_line);
        m_line->style()->polish(m_line);
        m_line->update();
    }
    emit parameterAnimationModeChanged(mode);
}

// A fixed value shows its slider row alone. Every other mode shows the double slider, with the
// speed and phase row for an LFO mode or the invert box for the rest.
void OV_Widget_SlidersMode::showRowsOf(int mode)
{
    const bool fixed = mode == 0;
    const bool lfo = OV2::isLfoMode(mode);
    m_simpleSliderRow->setVisible(fixed);
    if (!m_content)
        return;
    m_doubleSliderRow->setVisible(!fixed);
    m_content->setVisible(lfo);
    m_invertRow->setVisible(!fixed && !lfo);
}

// This and the accessors below make the rows first, so a caller gets a real control even while the
// value is fixed. Calling one just to look therefore costs the building of all the rows.
OV2::LearnableDoubleSpinBox* OV_Widget_SlidersMode::leftBox() const
{
    ensureAnimationRows();
    return m_left;
}

OV2::LearnableDoubleSpinBox* OV_Widget_SlidersMode::rightBox() const
{
    ensureAnimationRows();
    return m_right;
}

OV_Widget_DoubleSlider* OV_Widget_SlidersMode::doubleSlider() const
{
    ensureAnimationRows();
    return m_doubleSlider;
}

OV_Widget_TempoSpinbox* OV_Widget_SlidersMode::tempoBox() const
{
    ensureAnimationRows();
    return m_lfo->tempoBox();
}

OV2::LearnableDoubleSpinBox* OV_Widget_SlidersMode::speedBox() const
{
    ensureAnimationRows();
    return m_lfo->speedBox();
}

OV2::LearnableSpinBox* OV_Widget_SlidersMode::phaseBox() const
{
    ensureAnimationRows();
    return m_lfo->phaseBox();
}

QPushButton* OV_Widget_SlidersMode::tempoButton() const
{
    ensureAnimationRows();
    return m_lfo->tempoButton();
}

QPushButton* OV_Widget_SlidersMode::timeButton() const
{
    ensureAnimationRows();
    return m_lfo->timeButton();
}

QCheckBox* OV_Widget_SlidersMode::invertBox() const
{
    ensureAnimationRows();
    return m_invert;
}

bool OV_Widget_SlidersMode::isTempoMode() const
{
    ensureAnimationRows();
    return m_lfo->isTempoMode();
}

void OV_Widget_SlidersMode::setTempoMode(bool tempo)
{
    ensureAnimationRows();
    m_lfo->setTempoMode(tempo);
}

// Tempo, frequency and phase have no stored copy like the two ends, so reading or setting them
// makes the rows.
float OV_Widget_SlidersMode::tempoMultiplier() const
{
    ensureAnimationRows();
    return m_lfo->tempoMultiplier();
}

void OV_Widget_SlidersMode::setTempoMultiplier(float multiplier)
{
    ensureAnimationRows();
    m_lfo->setTempoMultiplier(multiplier);
}

float OV_Widget_SlidersMode::frequency() const
{
    ensureAnimationRows();
    return m_lfo->frequency();
}

void OV_Widget_SlidersMode::setFrequency(float f)
{
    ensureAnimationRows();
    m_lfo->setFrequency(f);
}

float OV_Widget_SlidersMode::phase() const
{
    ensureAnimationRows();
    return m_lfo->phase();
}

void OV_Widget_SlidersMode::setPhase(float p)
{
    ensureAnimationRows();
    m_lfo->setPhase(p);
}

bool OV_Widget_SlidersMode::eventFilter(QObject* watched, QEvent* event)
{
    // Anything else reaches the control as usual. Returning true below keeps the wheel from
    // changing the value under the pointer.
    if (!OV_EffectSubGroupProperties::isWheelForPanel(watched, event))
        return false;
    // Unaccepted, the event goes on to the parents: the panel scrolls.
    event->ignore();
    return true;
}

void OV_Widget_SlidersMode::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    // Every control answers its controller and is listed for binding,
    // whatever the mode shown; the rows' ones once the rows are made.
    m_commandPrefix = prefix;
    const QStringList names = commandNames(prefix);
    m_number->setLearnableName(names[0], withOscAddress);
    OV2::registerLearnableComboBox(m_mode, names[1], withOscAddress);
    if (m_content)
        registerRowNames(withOscAddress);
    else
        deferRowNames(withOscAddress);
}

// The order is fixed, as callers pick names by position: value, mode, then the words of kRowWords.
// With the prefix "Zoom", entry 0 is "Zoom / Value" and entry 2 is "Zoom / LFO Min".
QStringList OV_Widget_SlidersMode::commandNames(const QString& prefix)
{
    const QString base = commandBase(prefix);
    QStringList names = {base + QStringLiteral("Value"), base + QStringLiteral("LFO Mode")};
    for (const char* word : kRowWords)
        names << base + QLatin1String(word);
    return names;
}

QStringList OV_Widget_SlidersMode::rowCommandNames() const
{
    // Drops the value and mode names, so index 0 is the minimum and the positions match kRowWords
    // and m_rowDelivery.
    return commandNames(m_commandPrefix).mid(2);
}

void OV_Widget_SlidersMode::registerRowNames(bool withOscAddress)
{
    const QStringList names = rowCommandNames();
    // Each control's delivery is kept at its name's position, because the handlers made in
    // deferRowNames find it by that index.
    m_rowDelivery[0] = m_left->setLearnableName(names[0], withOscAddress);
    m_rowDelivery[1] = m_right->setLearnableName(names[1], withOscAddress);
    m_rowDelivery[2] = m_lfo->phaseBox()->setLearnableName(names[2], withOscAddress);
    m_rowDelivery[3] = OV2::registerLearnableTempoSpinbox(m_lfo->tempoBox(), names[3], withOscAddress);
    m_rowDelivery[4] = m_lfo->speedBox()->setLearnableName(names[4], withOscAddress);
}

void OV_Widget_SlidersMode::deferRowNames(bool withOscAddress)
{
    m_rowNamesPending = true;
    const QStringList names = rowCommandNames();
    if (withOscAddress) {
        // The registry keeps the handler, which may be called after the editor is gone; the
        // pointer then reads null and the message is dropped.
        const QPointer<OV_Widget_SlidersMode> self(this);
        for (int i = 0; i < names.size(); ++i) {
            const QString path = OV2::commandPathFromDisplayName(names[i]);
            // The address is added now, so that a message can arrive before its control exists.
            OV2::learnableRegistry().addOscCommand(
                path, names[i],
                [self, i](const QStringList&, float value) {
                    if (!self)
                        return;
                    // Making the rows also registers their names, which fills m_rowDelivery. The
                    // first message therefore reaches its control: one for the phase has index 2
                    // and goes to the phase box.
                    self->ensureAnimationRows();
                    if (self->m_rowDelivery[i])
                        self->m_rowDelivery[i](value);
                },
                [path](float value) { return std::vector<OV2::OSCCatalogue::FeedbackArgs>{{path, value}}; }, this);
        }
    }
    // Lists the names without their controls and gives the registry a callback that makes the rows
    // when it needs them.
    OV2::learnableRegistry().deferCommands(names, this, [this] { ensureAnimationRows(); });
}

void OV_Widget_SlidersMode::setCommandNames(const QString& prefix)
{
    // Has to change before rowCommandNames is called below, or the rows would be given their old
    // names again.
    m_commandPrefix = prefix;
    const QStringList own = commandNames(prefix);
    m_number->updateCommand(own[0]);
    m_mode->updateCommand(own[1]);
    if (!m_content) {
        // Kept under the new names until the rows are made.
        if (m_rowNamesPending)
            OV2::learnableRegistry().deferCommands(rowCommandNames(), this, [this] { ensureAnimationRows(); });
        return;
    }
    const QStringList names = rowCommandNames();
    m_left->updateCommand(names[0]);
    m_right->updateCommand(names[1]);
    m_lfo->phaseBox()->updateCommand(names[2]);
    m_lfo->tempoBox()->updateCommand(names[3]);
    // One name for the speed box whether registered or renamed: bindings are
    // matched by name.
    m_lfo->speedBox()->updateCommand(names[4]);
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_SlidersMode>& group, OV_Widget_SlidersMode*)
{
    using W = OV_Widget_SlidersMode;
    // valueChanged is also emitted when an end moves. The copy then finds the target's value
    // equal, and setValue returns without a signal; the same test stops two grouped editors from
    // answering each other.
    group.addCopyFunction(&W::valueChanged, [](const W& s, W& t) { t.setValue(s.value()); });
    // Copying the ends does not make the rows on either side, so grouped editors at a fixed value
    // stay without them.
    group.addCopyFunction(&W::lfoMinChanged, [](const W& s, W& t) { t.setLeftValue(s.leftValue()); });
    group.addCopyFunction(&W::lfoMaxChanged, [](const W& s, W& t) { t.setRightValue(s.rightValue()); });
    describeAnimationRecords(group);
    // The setter emits no invert signal, so the copy ends at the target. It does make the target's
    // rows.
    group.addCopyFunction(&W::invertAudioInterpolatorChanged,
                          [](const W& s, W& t) { t.setInvertAudioInterpolator(s.invertAudioInterpolator()); });
}

} // namespace OV2
