/*
 * Keeps a slider and a decimal box showing the same quantity, converting between them by the ratio
 * of their maxima. Whichever control moves updates the other with its signals blocked, then
 * valueChanged goes out. Slider steps are the unit for setValue, values() and valueEdited; the
 * box's decimals stay inside. The slider's changes are delivered through the event loop, so the
 * box can lag behind it for a moment, which the release handler has to allow for.
 */
#include "app/Interface/ov_widgets/ov_widget_phase.h"

#include "app/widgeticons.h"
#include "app/Interface/ov_widgets/editorressourceclient.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/sliderconnector.h"
#include "src/ressource/ressourceclient.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace {
const char* kStyle =
    "QAbstractSpinBox, QTimeEdit { color: white; background-color: #282828; border: 1px solid #111111; "
    "border-radius: 2px; font-size: 11px; }\n"
    "QAbstractSpinBox:disabled { color: #80FFFFFF; }\n"
    "QLabel { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }";
} // namespace

OV_Widget_Phase::OV_Widget_Phase(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::initWidgetIcons();
    setObjectName(QStringLiteral("OV_Widget_Phase"));
    resize(220, 22);
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QString::fromLatin1(kStyle));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("Phase Offset"), this);
    m_label->setObjectName(QStringLiteral("label_subtitle"));
    m_label->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_slider->setMaximumWidth(100);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // With 50 steps for the box's 0.5, one slider step is 0.01.
    m_slider->setRange(-50, 50);
    m_slider->setPageStep(10);
    m_box = new OV2::LearnableDoubleSpinBox(this);
    m_box->setObjectName(QStringLiteral("valueSpinBox"));
    m_box->setFixedSize(50, 20);
    m_box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_label);
    row->addWidget(m_slider, 0, Qt::AlignVCenter);
    row->addWidget(m_box);

    m_box->setDecimals(2);
    m_box->setMinimum(-0.5f);
    m_box->setMaximum(0.5f);
    m_box->setSingleStep(0.01f);
    m_box->setValue(0.f);
    connectControls();
    m_editorName = QStringLiteral("phase");
    m_slider->installEventFilter(this);
    m_box->installEventFilter(this);
    m_box->setFocusPolicy(Qt::StrongFocus);
    // The client's whole numbers are slider steps: 25 shows as 0.25 in the starting range.
    m_client = OV2::makeEditorIntClient(this, [this](int v) { setValue(v); });
}

// Defined where RessourceClient is a complete type, as the unique_ptr's destruction requires.
OV_Widget_Phase::~OV_Widget_Phase() = default;

// A box value of 0.25 gives 0.25 * 50 / 0.5 = 25. Only the maxima enter, so zero must mean zero on
// both controls and their ranges must be proportional. Rounding keeps a float that falls just
// short of a step from losing that step.
int OV_Widget_Phase::toSlider(float boxValue) const
{
    if (m_box->maximum() == 0.f)
        return 0;
    return int(std::lround(boxValue * float(m_slider->maximum()) / m_box->maximum()));
}

int OV_Widget_Phase::sliderPositionFromSpinBox() const
{
    return toSlider(m_box->value());
}

void OV_Widget_Phase::updateSpinBoxFromSlidersValue(int value)
{
    // Without the blocker the box would report the new number, move the slider in turn and raise a
    // second valueChanged. Slider position 30 gives 0.5 * 30 / 50 = 0.3.
    const QSignalBlocker blocker(m_box);
    if (m_slider->maximum() != 0)
        m_box->setValue(m_box->maximum() * float(value) / float(m_slider->maximum()));
}

void OV_Widget_Phase::updateSliderFromSpinBoxValue(double value)
{
    // Blocking at the time of the change also means that no queued call to onSliderValueChanged is
    // left behind.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(toSlider(float(value)));
}

void OV_Widget_Phase::onValueChange(int)
{
    emit valueChanged();
}

void OV_Widget_Phase::onSimpleSliderPressed()
{
    // Taken from the box but counted in slider steps, to match what the release handler compares.
    m_valueAtPress = float(sliderPositionFromSpinBox());
}

void OV_Widget_Phase::onSimpleSliderReleased()
{
    // The box follows the slider on the next pass of the event loop: bring
    // it up to date before comparing.
    updateSpinBoxFromSlidersValue(m_slider->value());
    const float now = float(sliderPositionFromSpinBox());
    // Both numbers are whole steps held as floats, so they compare exactly. A drag that ends where
    // it began is no edit.
    if (now != m_valueAtPress)
        emit valueEdited(m_valueAtPress, now);
}

void OV_Widget_Phase::onSliderValueChanged(int value)
{
    // The box is brought up to date before the report, because listeners such as the group copy
    // read the position back from the box.
    updateSpinBoxFromSlidersValue(value);
    onValueChange(value);
}

void OV_Widget_Phase::onSpinBoxValueChanged(double value)
{
    // The slider moves before the report, since values() reads the slider.
    updateSliderFromSpinBoxValue(value);
    onValueChange(toSlider(float(value)));
}

void OV_Widget_Phase::connectControls()
{
    ::priv::SliderConnector::connect(
        m_slider, [this] { onSimpleSliderPressed(); }, [this] { onSimpleSliderReleased(); });
    // Queued, so the slot runs on a later pass of the event loop, with the position the slider had
    // when it signalled.
    connect(m_slider, &QSlider::valueChanged, this, &OV_Widget_Phase::onSliderValueChanged, Qt::QueuedConnection);
    connect(m_box, &OV2::OV_CustomSpinBox::valueEdited, this, [this](float oldValue, float newValue) {
        // Edits typed in the box are converted to steps as well: 0.1 to 0.25 is reported as 10 to
        // 25.
        emit valueEdited(float(toSlider(oldValue)), float(toSlider(newValue)));
    });
    connect(m_box, &OV2::OV_CustomSpinBox::valueChanged, this, &OV_Widget_Phase::onSpinBoxValueChanged);
}

void OV_Widget_Phase::setValue(int v)
{
    // The old position must be read before either control moves. Both are then changed silently,
    // leaving the single report below; setting the position already shown raises none, so a value
    // copied back within a group ends there.
    const int old = sliderPositionFromSpinBox();
    const int clamped = std::max(std::min(v, m_slider->maximum()), m_slider->minimum());
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(clamped);
    }
    updateSpinBoxFromSlidersValue(clamped);
    if (v != old)
        emit valueChanged();
}

void OV_Widget_Phase::setPercentRange()
{
    // One step is one unit here, so 40 on the slider is 40 in the box. Choose the range before
    // setting a value: nothing here converts a value already held to the new scale.
    m_slider->setRange(0, 100);
    m_box->setMinimum(0.f);
    m_box->setMaximum(100.f);
    m_box->setDecimals(0);
    m_box->setSingleStep(1.f);
}

void OV_Widget_Phase::setSecondsRange()
{
    m_box->setMinimum(0.f);
    m_box->setMaximum(2.f);
    // 200 steps over 2 gives 100 steps to the unit: position 150 shows as 1.50.
    m_slider->setRange(0, 200);
    m_box->setDecimals(2);
    m_box->setSingleStep(0.01f);
}

void OV_Widget_Phase::setLabel(const QString& label)
{
    m_label->setText(label);
}

QStringList OV_Widget_Phase::commandNames(const QString& prefix)
{
    // An empty prefix gives the bare "Value", without a leading separator.
    return {prefix.isEmpty() ? QStringLiteral("Value") : prefix + QStringLiteral(" / Value")};
}

void OV_Widget_Phase::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    m_box->setLearnableName(commandNames(prefix).constFirst(), withOscAddress);
}

std::list<int> OV_Widget_Phase::values()
{
    return {m_slider->value()};
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_Phase>& group, OV_Widget_Phase*)
{
    // The copy carries slider steps, not the box's number, so editors show the same figure only if
    // their ranges agree: step 50 is 0.5 in the starting range but 50 in the percent range.
    group.addCopyFunction(&OV_EffectSubGroupProperties::valueChanged,
                          [](const OV_Widget_Phase& s, OV_Widget_Phase& t) { t.setValue(s.sliderPositionFromSpinBox()); });
}

} // namespace OV2
