/*
 * Builds the rows through which an operator edits shader inputs, one row per input, on top of a
 * shared base that holds the label, the names and the current value. Data runs two ways:
 * setParameter loads an input's stored value into the row's control, and a change in the control
 * reaches a slot that stores m_value and emits it under uniformName(). Loading is kept quiet by a
 * flag in the float row and by signal blockers in the colour and point rows, while the bool and
 * choice rows report a loaded change as they report a pick. The base also builds the learnable
 * name, registering the control the first time and renaming it afterwards.
 */
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"

#include "app/Interface/ov_widgets/learnablefloatregistration.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_pointselector.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/learnableregistry.h"
#include "app/sharedconstants.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/animableparameterbase.h"
#include "src/tools/isfparser.h"

#include "app/Interface/ov_widgets/filedialogwrapper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>

using namespace OV2;

namespace {

// Gives null unless v holds exactly a T, so a parameter of another type leaves a row as it was
// instead of throwing; an int, for instance, is not found as a float. The pointer points into v,
// which must outlive its use.
template<class T>
const T* held(const AnyValue& v)
{
    return std::any_cast<T>(&v);
}

// Installs the layout on the row and returns the inner horizontal line, with the label and a fixed
// gap of 28 pixels already in it, for the caller to append its editor. The line belongs to the
// outer layout, so callers must not delete it.
QHBoxLayout* rowLayout(QWidget* row, QLabel* label)
{
    auto* outer = new QVBoxLayout(row);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    line->setObjectName(QStringLiteral("horizontalLayout_28"));
    line->setSpacing(0);
    outer->addLayout(line);
    line->addWidget(label);
    line->addSpacing(28);
    return line;
}

} // namespace

// Creates the label before any subclass constructor body runs, which is why those bodies can hand
// m_label straight to rowLayout. An empty learnableSuffix marks a row that has no control to
// register.
OV_ShaderUniform::OV_ShaderUniform(int rowKind, const char* objectName, QString learnableSuffix, QWidget* parent)
    : QWidget(parent)
    , m_rowKind(rowKind)
    , m_learnableSuffix(std::move(learnableSuffix))
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QStringLiteral("Form"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label = new QLabel(QStringLiteral("Label uniform:"), this);
    m_label->setObjectName(QStringLiteral("label_uniformName"));
    m_label->setFixedWidth(100);
    m_label->setStyleSheet(QStringLiteral("color: #cccccc;"));
}

void OV_ShaderUniform::setLabel(const QString& label)
{
    m_labelText = label;
    m_label->setText(label);
}

// Rows with an empty suffix return at once and keep an empty learnableName(). Otherwise prefix
// "Blur" and suffix "Value" give "Blur / Value", and an empty prefix gives "Value". The control is
// passed to the subclass hooks, so this must be called on a fully built row, not from this class's
// constructor.
void OV_ShaderUniform::setLearnableName(const QString& prefix)
{
    if (m_learnableSuffix.isEmpty())
        return;
    m_learnableName = prefix.isEmpty() ? m_learnableSuffix : prefix + QStringLiteral(" / ") + m_learnableSuffix;
    if (!m_registered) {
        m_registered = true;
        registerLearnable(m_learnableName);
    } else {
        renameRegisteredLearnable(m_learnableName);
    }
}

void OV_ShaderUniform::finishEdit()
{
    // The row is the context object, so Qt drops the pending call if the row is destroyed first.
    // The handler and the input's name are read when the call runs, not when it is queued. Calls
    // are not merged: two calls to finishEdit run the handler twice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_editFinished)
                m_editFinished(uniformName());
        },
        Qt::QueuedConnection);
}

// ---- float

OV_ShaderUniformFloat::OV_ShaderUniformFloat(QWidget* parent, float minimum, float maximum, float value)
    : OV_ShaderUniform(Float, "OV_ShaderUniformFloat", QStringLiteral("Value"), parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    // Unlike the rows made with rowLayout, this one lays itself out, because its editor may grow
    // to 48 pixels high while the label stays 22 high at the top.
    setMinimumHeight(22);
    setMaximumHeight(48);
    m_label->setText(QStringLiteral("Label Uniform"));
    // In a narrow dock the name gives way (elided) before the editor's
    // controls, so that the row's right end stays in view.
    m_label->setMinimumWidth(24);
    // Together with the minimum of 24 this replaces the fixed width of 100 set by the base, so the
    // label can shrink; elideLabel then fits the text to whatever width is left.
    m_label->setMaximumWidth(62);
    m_label->setFixedHeight(22);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout(this);
    line->setObjectName(QStringLiteral("layout_shaderUniformFloat"));
    line->setSpacing(0);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_label, 0, Qt::AlignTop);
    m_editor = new OV_Widget_SlidersMode(this);
    // The editor works in positions 0..100 whatever the input's range is. positionOf and unitsOf
    // convert between these and uniform units, and both assume exactly this range.
    m_editor->setRange(0.f, 100.f);
    m_editor->setShownRange(m_minimum, m_maximum);
    line->addWidget(m_editor, 1);

    connect(m_editor, &OV_Widget_SlidersMode::valueChanged, this, &OV_ShaderUniformFloat::onValuesChanged);
    connect(m_editor, &OV_Widget_SlidersMode::parameterAnimationModeChanged, this,
            &OV_ShaderUniformFloat::onParameterAnimationModeChanged);
    connect(m_editor, &OV_Widget_SlidersMode::tempoMultiplierChanged, this,
            &OV_ShaderUniformFloat::onTempoMultiplierChanged);
    connect(m_editor, &OV_Widget_SlidersMode::frequencyChanged, this, &OV_ShaderUniformFloat::onFrequencyChanged);
    connect(m_editor, &OV_Widget_SlidersMode::phaseChanged, this, &OV_ShaderUniformFloat::onPhaseChanged);
    connect(m_editor, &OV_Widget_SlidersMode::speedOrTempoModeChanged, this,
            &OV_ShaderUniformFloat::onSpeedOrTempoModeChanged);
    connect(m_editor, &OV_Widget_SlidersMode::invertAudioInterpolatorChanged, this,
            &OV_ShaderUniformFloat::onInvertAudioInterpolatorChanged);
    // Each of the editor's Edited signals ends one edit of the operator's.
    const auto finished = [this] { finishEdit(); };
    connect(m_editor, &OV_Widget_SlidersMode::valueEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::lfoMinEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::lfoMaxEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::parameterAnimationModeEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::tempoMultiplierEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::frequencyEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::phaseEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::speedOrTempoModeEdited, this, finished);
    connect(m_editor, &OV_Widget_SlidersMode::invertAudioInterpolatorEdited, this, finished);
    // Comes last because it needs both the editor and the range. The connections are already made,
    // but m_updating keeps the starting value from being reported as a change.
    setValue(value);
}

// m_value is not worked out again here, and positionOf measures against the new ends from now on.
// Set the range first and load the value and the LFO ends after it.
void OV_ShaderUniformFloat::setRange(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // The editor holds the share of the range; its boxes show the value.
    m_editor->setShownRange(minimum, maximum);
}

// Maps uniform units to the editor's 0..100. With a range of -1..1, 0.5 becomes 1.5 * 100 / 2 =
// 75. The result is not clamped: with a range of 0..1, 2 becomes 200.
float OV_ShaderUniformFloat::positionOf(float x) const
{
    // Not rounded: a value typed in a box comes back as it was typed.
    const float span = m_maximum - m_minimum;
    // A range whose ends are equal has no share to compute; 0 avoids the division by zero, and
    // unitsOf turns any position back into that single value.
    return span == 0.f ? 0.f : (x - m_minimum) * 100.f / span;
}

// The inverse of positionOf: with a range of -1..1, position 75 becomes -1 + 2 * 75 * 0.01 = 0.5.
float OV_ShaderUniformFloat::unitsOf(float position) const
{
    return m_minimum + (m_maximum - m_minimum) * position * 0.01f;
}

// One editor signal serves the value and both LFO ends, so the animation mode decides what is
// reported. Mode 0 sends the value; any other mode sends the two ends instead. m_value takes the
// value position in both cases.
void OV_ShaderUniformFloat::onValuesChanged()
{
    // Set while the row loads itself. Without this return, loading would emit a change and would
    // also replace the exact m_value with one converted back from a position.
    if (m_updating)
        return;
    const float value = unitsOf(m_editor->value());
    m_value = AnyValue(value);
    if (m_editor->parameterAnimationMode() != 0)
        emit lfoRangeHasChanged(uniformName(), AnyValue(unitsOf(m_editor->leftValue())),
                                AnyValue(unitsOf(m_editor->rightValue())));
    else
        emit valueHasChanged(uniformName(), AnyValue(value));
}

void OV_ShaderUniformFloat::onParameterAnimationModeChanged(int mode)
{
    if (!m_updating)
        emit lfoAnimTypeHasChanged(uniformName(), mode);
}

void OV_ShaderUniformFloat::onTempoMultiplierChanged(float multiplier)
{
    if (!m_updating)
        emit lfoTempoMultiplierHasChanged(uniformName(), multiplier);
}

void OV_ShaderUniformFloat::onFrequencyChanged(float freq)
{
    if (!m_updating)
        emit lfoFrequencyHasChanged(uniformName(), freq);
}

void OV_ShaderUniformFloat::onPhaseChanged(float freq)
{
    if (!m_updating)
        emit lfoPhaseHasChanged(uniformName(), freq);
}

void OV_ShaderUniformFloat::onSpeedOrTempoModeChanged(bool speedOrTempo)
{
    if (!m_updating)
        emit lfoSpeedOrTempoModeHasChanged(uniformName(), speedOrTempo);
}

void OV_ShaderUniformFloat::onInvertAudioInterpolatorChanged()
{
    if (!m_updating)
        emit invertAudioInterpolatorChanged(uniformName(), m_editor->invertAudioInterpolator());
}

// m_value keeps x exactly as given, while the editor gets only its position. The flag is a plain
// bool, not a counter: it is false on return, so a caller that needs it set must set it again
// afterwards.
void OV_ShaderUniformFloat::setValue(float x)
{
    m_value = AnyValue(x);
    m_updating = true;
    m_editor->setValue(positionOf(x));
    m_updating = false;
}

// Moves only the lower LFO end; m_value, which stands for the fixed value, is left alone.
// setLfoMax does the same for the upper end.
void OV_ShaderUniformFloat::setLfoMin(float x)
{
    m_updating = true;
    m_editor->setLeftValue(positionOf(x));
    m_updating = false;
}

void OV_ShaderUniformFloat::setLfoMax(float x)
{
    m_updating = true;
    m_editor->setRightValue(positionOf(x));
    m_updating = false;
}

// Loads the value and both ends against the row's current range, so setRange has to come first. A
// value or end that does not hold a float is skipped, and the editor keeps what it had.
void OV_ShaderUniformFloat::setParameter(const AnimableParameterBase& parameter)
{
    if (const float* v = held<float>(parameter.value()))
        setValue(*v);
    if (const float* low = held<float>(parameter.minValue()))
        setLfoMin(*low);
    if (const float* high = held<float>(parameter.maxValue()))
        setLfoMax(*high);
    // Raised again because each of the setters above lowers it on return. The calls below can fire
    // the editor's change signals, and the slots would send them back out as the operator's
    // changes.
    m_updating = true;
    m_editor->setParameterAnimationMode(parameter.animationMode());
    // Only a timeMode of 0 turns tempo mode on. The sense is the opposite of
    // speedOrTempoModeChanged, whose bool is true for speed.
    m_editor->setTempoMode(parameter.timeMode() == 0);
    m_editor->setTempoMultiplier(parameter.tempoMultiplier());
    m_editor->setFrequency(parameter.frequency());
    m_editor->setPhase(parameter.phase());
    m_editor->setInvertAudioInterpolator(parameter.invert());
    m_updating = false;
}

// The base stores the full name and shows it; the tooltip then carries it in full, since
// elideLabel may cut the visible text.
void OV_ShaderUniformFloat::setLabel(const QString& label)
{
    OV_ShaderUniform::setLabel(label);
    m_label->setToolTip(label);
    elideLabel();
}

void OV_ShaderUniformFloat::elideLabel()
{
    // Starts from the stored full name, not from the label's present text; otherwise a name once
    // cut could not grow back when the row widens. Two pixels are held back, so a label 62 wide
    // gives the text 60, and the lower bound of 0 covers a label narrower than that.
    m_label->setText(QFontMetrics(m_label->font()).elidedText(OV_ShaderUniform::label(), Qt::ElideRight,
                                                              std::max(0, m_label->width() - 2)));
}

void OV_ShaderUniformFloat::resizeEvent(QResizeEvent* event)
{
    OV_ShaderUniform::resizeEvent(event);
    elideLabel();
}

// The base call only builds learnableName(), as this row leaves the base's registration hooks
// empty. The editor registers its own controls under the bare prefix, tracked by this class's own
// m_registered, which is separate from the base's private flag of the same name. An unchanged
// prefix causes no renaming.
void OV_ShaderUniformFloat::setLearnableName(const QString& prefix)
{
    OV_ShaderUniform::setLearnableName(prefix);
    if (!m_registered) {
        m_registered = true;
        m_editor->setLearnableNames(prefix, false);
    } else if (prefix != m_editor->commandPrefix()) {
        m_editor->setCommandNames(prefix);
    }
}

// Rounded to the nearest whole position for display or comparison, so 49.5 gives 50. The editor
// itself keeps the unrounded position.
int OV_ShaderUniformFloat::valuePosition() const
{
    return int(std::lround(m_editor->value()));
}

int OV_ShaderUniformFloat::lowPosition() const
{
    return int(std::lround(m_editor->leftValue()));
}

int OV_ShaderUniformFloat::highPosition() const
{
    return int(std::lround(m_editor->rightValue()));
}

int OV_ShaderUniformFloat::animationMode() const
{
    return m_editor->parameterAnimationMode();
}

QSlider* OV_ShaderUniformFloat::valueSlider() const
{
    return m_editor->slider();
}

QComboBox* OV_ShaderUniformFloat::modeBox() const
{
    return m_editor->modeBox();
}

// ---- bool

OV_ShaderUniformBool::OV_ShaderUniformBool(QWidget* parent)
    : OV_ShaderUniform(Bool, "OV_ShaderUniformBool", QStringLiteral("Value"), parent)
{
    resize(230, 22);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_box = new LearnableCheckBox(this);
    m_box->setObjectName(QStringLiteral("cb_uniformValue"));
    line->addWidget(m_box);
    line->addStretch(1);
    connect(m_box, SIGNAL(stateChanged(int)), this, SLOT(onStateChanged(int)));
}

// Runs for a click and for a state changed by setParameter alike, so either one updates m_value,
// reports it and ends an edit.
void OV_ShaderUniformBool::onStateChanged(int state)
{
    // A partly checked box counts as true, as only Unchecked gives false.
    m_value = AnyValue(state != Qt::Unchecked);
    emit valueHasChanged(uniformName(), m_value);
    finishEdit();
}

void OV_ShaderUniformBool::setParameter(const AnimableParameterBase& parameter)
{
    // A real change reports itself, as a click does.
    if (const bool* b = held<bool>(parameter.value()))
        m_box->setChecked(*b);
}

QCheckBox* OV_ShaderUniformBool::checkBox() const
{
    return m_box;
}

// Reached once, from the base's setLearnableName, with the complete name; later names go to
// renameRegisteredLearnable. The same split holds for the event and choice rows.
void OV_ShaderUniformBool::registerLearnable(const QString& name)
{
    learnableRegistry().registerToggle(m_box, m_box, name, false);
}

void OV_ShaderUniformBool::renameRegisteredLearnable(const QString& name)
{
    m_box->updateCommand(name);
}

// ---- colour

OV_ShaderUniformColor::OV_ShaderUniformColor(QWidget* parent)
    : OV_ShaderUniform(Color, "OV_ShaderUniformColor", QString(), parent)
{
    resize(230, 22);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_display = new OV_Widget_ColorDisplay(this);
    m_display->setObjectName(QStringLiteral("uniformColorWidget"));
    m_display->setFixedWidth(35);
    m_display->setMaximumHeight(20);
    m_display->setStyleSheet(QStringLiteral("background: url(:/icones/colorDisplayBG/colorDisplayBackground2.png);"));
    line->addWidget(m_display);
    line->addStretch(1);
    connect(m_display, &OV_Widget_ColorDisplay::colorChanged, this, &OV_ShaderUniformColor::onColorChanged);
    // The end of the edit comes from the display's own signal, not from onColorChanged, because
    // one edit can pass through many colours.
    connect(m_display, &OV_Widget_ColorDisplay::editingFinished, this, &OV_ShaderUniformColor::finishEdit);
}

void OV_ShaderUniformColor::onColorChanged()
{
    const QColor color = m_display->color();
    // QColor's float channels run from 0 to 1, which is the form the uniform takes, in the order
    // red, green, blue, alpha.
    m_value = AnyValue(glm::vec4(float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF())));
    emit valueHasChanged(uniformName(), m_value);
}

void OV_ShaderUniformColor::setParameter(const AnimableParameterBase& parameter)
{
    if (const glm::vec4* c = held<glm::vec4>(parameter.value())) {
        // Without the blocker, setColor could lead to onColorChanged, which would report the load
        // as an edit and replace m_value with the display's rounded colour.
        const QSignalBlocker quiet(m_display);
        m_value = parameter.value();
        // Channels are expected in 0..1, since this QColor constructor takes 0..255. The cast cuts
        // off the fraction: 0.5 * 255 = 127.5 shows as 127, while m_value above keeps 0.5.
        m_display->setColor(QColor(int(c->r * 255), int(c->g * 255), int(c->b * 255), int(c->a * 255)));
    }
}

// ---- event

OV_ShaderUniformEvent::OV_ShaderUniformEvent(QWidget* parent)
    : OV_ShaderUniform(Event, "OV_ShaderUniformEvent", QStringLiteral("Set Uniform Event"), parent)
{
    resize(230, 22);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_button = new LearnablePushButton(this);
    m_button->setText(QStringLiteral("Trigger"));
    m_button->setObjectName(QStringLiteral("pb_uniformEvent"));
    m_button->setFixedSize(60, 20);
    line->addWidget(m_button);
    line->addStretch(1);
    // Connects on_pb_uniformEvent_released by its name: the middle part must match the button's
    // object name and the last part its signal. Renaming either one breaks the link at run time
    // without a compile error, and the object name must be set before this call.
    QMetaObject::connectSlotsByName(this);
}

// m_value stays true after the first release. An event has no off state here, so each release
// emits true again.
void OV_ShaderUniformEvent::on_pb_uniformEvent_released()
{
    m_value = AnyValue(true);
    emit valueHasChanged(uniformName(), m_value);
}

QPushButton* OV_ShaderUniformEvent::button() const
{
    return m_button;
}

void OV_ShaderUniformEvent::registerLearnable(const QString& name)
{
    learnableRegistry().registerButton(m_button, name, false);
}

void OV_ShaderUniformEvent::renameRegisteredLearnable(const QString& name)
{
    m_button->updateCommand(name);
}

// ---- choice

QComboBox* OV_ShaderUniformLong::comboBox() const
{
    return m_box;
}

void OV_ShaderUniformLong::registerLearnable(const QString& name)
{
    registerLearnableComboBox(m_box, name, false);
}

void OV_ShaderUniformLong::renameRegisteredLearnable(const QString& name)
{
    m_box->updateCommand(name);
}

OV_ShaderUniformLong::OV_ShaderUniformLong(QWidget* parent)
    : OV_ShaderUniform(Long, "OV_ShaderUniformLong", QStringLiteral("Choice"), parent)
{
    resize(290, 22);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_box = new LearnableComboBox(this);
    m_box->setObjectName(QStringLiteral("cb_uniformChoices"));
    line->addWidget(m_box, 1);
    connect(m_box, SIGNAL(currentIndexChanged(int)), this, SLOT(onCurrentIndexChanged(int)));
}

// Reports the value stored with the entry, not its place in the list: with entries Low = 0 and
// High = 5, picking High arrives as index 1 and reports 5. An index of -1, when nothing is
// selected, reports 0.
void OV_ShaderUniformLong::onCurrentIndexChanged(int index)
{
    m_value = AnyValue(index < 0 ? 0 : m_box->itemData(index).toInt());
    emit valueHasChanged(uniformName(), m_value);
    finishEdit();
}

void OV_ShaderUniformLong::setEntries(const std::vector<std::pair<std::string, ISFInputValue>>& values)
{
    // Clearing the box and adding the first entry both move the current index, and each move would
    // otherwise be reported as a choice.
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    for (const auto& [label, value] : values)
        m_box->addItem(QString::fromUtf8(label.c_str()), value.longValue);
}

// The entries must be set first, since the value is looked up among them. A value that is not
// there makes findData return -1, which clears the selection. Signals are not blocked, so a
// changed index goes through onCurrentIndexChanged like a pick.
void OV_ShaderUniformLong::setParameter(const AnimableParameterBase& parameter)
{
    if (const int* v = held<int>(parameter.value()))
        m_box->setCurrentIndex(m_box->findData(*v));
}

// ---- point

OV_ShaderUniformPoint::OV_ShaderUniformPoint(QWidget* parent)
    : OV_ShaderUniform(Point, "OV_ShaderUniformPoint", QString(), parent)
{
    resize(290, 46);
    setFixedHeight(46);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_selector = new OV_Widget_PointSelector(this);
    m_selector->setObjectName(QStringLiteral("pointSelector"));
    m_selector->setFixedSize(80, 40);
    m_selector->setStyleSheet(QStringLiteral("border-radius: 3px;"));
    // The pad's mouse events pass through eventFilter below, which is how the row learns that a
    // drag has ended.
    m_selector->installEventFilter(this);
    line->addWidget(m_selector);
    line->addStretch(1);
    // String-based connections compare parameter types as text, so the namespace must be written
    // out here just as in the slot's declaration.
    connect(m_selector, SIGNAL(ptSelectChanged(OV2::Coordinates*)), this, SLOT(onPtSelectChanged(OV2::Coordinates*)));
}

// point must not be null. Its coordinates are copied into a vec2, so the row keeps no hold on the
// object after the call.
void OV_ShaderUniformPoint::onPtSelectChanged(OV2::Coordinates* point)
{
    m_value = AnyValue(glm::vec2(*point));
    emit valueHasChanged(uniformName(), m_value);
}

// Only watches: the event goes on to the pad, which still has to handle the release itself. The
// filter sees the release before the pad does, and as finishEdit is queued, a last point change
// made by the pad is reported first.
bool OV_ShaderUniformPoint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_selector && event->type() == QEvent::MouseButtonRelease)
        finishEdit();
    return OV_ShaderUniform::eventFilter(watched, event);
}

void OV_ShaderUniformPoint::setParameter(const AnimableParameterBase& parameter)
{
    // Blocks the row's own signals, not the pad's. The pad can still call onPtSelectChanged and
    // change m_value during the load, but nothing leaves the row.
    const QSignalBlocker quiet(this);
    const glm::vec2* low = held<glm::vec2>(parameter.minValue());
    const glm::vec2* high = held<glm::vec2>(parameter.maxValue());
    if (low && high)
        m_selector->setRange(*low, *high);
    // After the range, whose change works the point out again.
    if (const glm::vec2* v = held<glm::vec2>(parameter.value())) {
        m_selector->setPoint(*v);
        // Set after the pad, so that the parameter's exact value replaces whatever
        // onPtSelectChanged may have stored meanwhile.
        m_value = parameter.value();
    }
}

// ---- image

namespace {

// One prompt shared by all image rows, made on first use and empty until setFilePrompt fills it.
// It is returned by reference so that setFilePrompt can assign to it.
OV_ShaderUniformImage::FilePrompt& imageFilePrompt()
{
    static OV_ShaderUniformImage::FilePrompt prompt;
    return prompt;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The test for an empty path is needed because QDir takes an empty path as the working
    // directory, which would pass the exists() test.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QStringLiteral("/");
}

} // namespace

// Applies to existing rows as well as new ones, because the prompt is looked up at each choice.
// Passing an empty function brings the default file dialog back.
void OV_ShaderUniformImage::setFilePrompt(FilePrompt prompt)
{
    imageFilePrompt() = std::move(prompt);
}

OV_ShaderUniformImage::OV_ShaderUniformImage(QWidget* parent)
    : OV_ShaderUniform(Image, "OV_ShaderUniformImage", QString(), parent)
    , m_startFolder(documentsFolder())
{
    resize(290, 22);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_choose = new QPushButton(QStringLiteral("Choose"), this);
    m_choose->setObjectName(QStringLiteral("pb_chooseImg"));
    m_choose->setFixedSize(60, 20);
    line->addWidget(m_choose);
    line->addSpacing(8);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("label_imageName"));
    m_name->setStyleSheet(QStringLiteral("color: #cccccc;"));
    line->addWidget(m_name, 1);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("menu_inputShader"));
    // The lambda drops the bool that triggered carries. Connected directly, that false would
    // convert to a webcamId of 0 and pick the first camera instead of asking for a file.
    connect(m_menu->addAction(QStringLiteral("File...")), &QAction::triggered, this,
            [this] { chooseImgUniform(); });
    connect(m_menu->addAction(QStringLiteral("Live Camera")), &QAction::triggered, this,
            &OV_ShaderUniformImage::getLiveCamList);
    connect(m_menu->addAction(QStringLiteral("Spout / Syphon")), &QAction::triggered, this,
            &OV_ShaderUniformImage::getSpoutSenderList);
    m_list = new QMenu(this);
    m_list->setObjectName(QStringLiteral("menu_inputList"));
    connect(m_choose, &QPushButton::clicked, this, &OV_ShaderUniformImage::showMenuInputShader);
}

QString OV_ShaderUniformImage::imageName() const
{
    return m_name->text();
}

void OV_ShaderUniformImage::showMenuInputShader()
{
    m_menu->popup(m_choose->mapToGlobal(QPoint(0, m_choose->height())));
}

// Any negative id asks for a file. The type stored in m_value tells a receiver what was picked: a
// QString for a path, an int for a camera.
void OV_ShaderUniformImage::chooseImgUniform(int webcamId)
{
    if (webcamId < 0) {
        const QString filter = QStringLiteral("Media(*.mp4 *.mov *.jpg *.png *.jpeg);");
        const QString path = imageFilePrompt()
                                 ? imageFilePrompt()(this, m_startFolder, filter)
                                 : FileDialogWrapper::getOpenFileName(this, QStringLiteral("Open File"), m_startFolder,
                                                                      filter, {}, QFileDialog::ExistingFile);
        // A cancelled dialog changes nothing: the name, the start folder and m_value stay, and no
        // signal is sent.
        if (path.isEmpty())
            return;
        const QFileInfo file(path);
        m_name->setText(file.fileName());
        // The next dialog opens where this file was: "/media/clips/a.mov" shows as "a.mov" and
        // leaves "/media/clips" as the start folder.
        m_startFolder = file.absolutePath();
        m_value = AnyValue(path);
    } else {
        // An index past the end of the known list leaves the shown name as it was, but the index
        // is still stored and reported.
        if (webcamId < m_cameras.size())
            m_name->setText(m_cameras.at(webcamId));
        m_value = AnyValue(webcamId);
    }
    emit valueHasChanged(uniformName(), m_value);
}

// An id outside the list reports an empty name and leaves the label alone. An entry that is empty
// or " - " is reported as it stands but is not shown as the chosen name.
void OV_ShaderUniformImage::chooseSpoutSyphon(int spoutSyphonId)
{
    QString sender;
    if (spoutSyphonId >= 0 && spoutSyphonId < m_senders.size()) {
        sender = m_senders.at(spoutSyphonId);
        if (!sender.isEmpty() && sender != QLatin1String(" - "))
            m_name->setText(sender);
    }
    m_value = AnyValue(sender);
    emit valueHasChanged(uniformName(), m_value);
}

void OV_ShaderUniformImage::getLiveCamList()
{
    // m_cameras is read right after this signal returns, so if the owner does not answer in time
    // the menu shows the list from the last answer. getSpoutSenderList works the same way with
    // m_senders.
    emit askLiveCamList();
    popUpList(m_cameras, true);
}

void OV_ShaderUniformImage::getSpoutSenderList()
{
    emit askSpoutSyphonList();
    popUpList(m_senders, false);
}

void OV_ShaderUniformImage::popUpList(const QStringList& entries, bool cameras)
{
    // Clearing the menu deletes the actions it created, and their connections go with them, so an
    // old entry cannot fire again.
    m_list->clear();
    for (int i = 0; i < entries.size(); ++i) {
        QAction* entry = m_list->addAction(entries.at(i));
        // Captures the index, not the text. The name is looked up in m_cameras or m_senders when
        // the entry is picked, so a list replaced while the menu is open is the one that counts. i
        // must be captured by value, as the loop has ended by then.
        connect(entry, &QAction::triggered, this, [this, i, cameras] {
            if (cameras)
                chooseImgUniform(i);
            else
                chooseSpoutSyphon(i);
        });
    }
    // popup returns at once, so the choice arrives later through the connections above.
    m_list->popup(m_choose->mapToGlobal(QPoint(0, m_choose->height())));
}

// ---- information

OV_ShaderUniformInfo::OV_ShaderUniformInfo(QWidget* parent)
    : OV_ShaderUniform(Info, "OV_ShaderUniformInfo", QString(), parent)
{
    resize(290, 281);
    setMinimumHeight(20);
    QHBoxLayout* line = rowLayout(this, m_label);
    m_info = new QLabel(QStringLiteral("Name for time value in shader"), this);
    m_info->setObjectName(QStringLiteral("label_info"));
    QFont italic = m_info->font();
    italic.setItalic(true);
    italic.setPointSize(8);
    m_info->setFont(italic);
    m_info->setWordWrap(true);
    m_info->setStyleSheet(QStringLiteral("color: #b3b3b3;"));
    line->addWidget(m_info, 1);
    m_random = new QPushButton(QStringLiteral("\u2684"), this);
    m_random->setObjectName(QStringLiteral("pb_random"));
    m_random->setFixedSize(18, 18);
    m_presets = new QPushButton(QStringLiteral("\u26a1"), this);
    m_presets->setObjectName(QStringLiteral("pb_presets"));
    m_presets->setFixedSize(18, 18);
    line->addWidget(m_random);
    line->addSpacing(8);
    line->addWidget(m_presets);
    // Connects signal to signal, so the row only passes the click on; the bool from clicked is
    // dropped because the row's signal takes no argument.
    connect(m_random, &QPushButton::clicked, this, &OV_ShaderUniformInfo::randomButtonClicked);
    connect(m_presets, &QPushButton::clicked, this, &OV_ShaderUniformInfo::presetsButtonClicked);
    // Hidden explicitly, so showing the row does not bring the buttons up; they appear only after
    // setButtonsVisible(true).
    setButtonsVisible(false);
}

void OV_ShaderUniformInfo::setText(const QString& text)
{
    m_info->setText(text);
    // The tooltip repeats the whole text, so it can still be read where the row is too small to
    // show all of it.
    m_info->setToolTip(text);
}

QString OV_ShaderUniformInfo::text() const
{
    return m_info->text();
}

void OV_ShaderUniformInfo::setButtonsVisible(bool visible)
{
    m_random->setVisible(visible);
    m_presets->setVisible(visible);
}
