/*
 * Keeps the multiplier as a slider position and translates through kMultipliers in both
 * directions. Each new position, from the mouse or from setTempoMultiplier(), passes through
 * on_horizontalSlider_valueChanged(), which refreshes the read-out and emits valueChanged. The
 * press and release handlers bracket a gesture and compare its two ends for valueEdited. A grouped
 * slider receives the multiplier through the same setter, so it updates its own read-out.
 */
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"

#include "app/sliderconnector.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>
#include <iterator>

namespace {

// Position i of the slider.
constexpr float kMultipliers[] = {4.0f, 2.0f, 1.0f, 0.5f, 0.25f};
// Index of 1.0 in kMultipliers; it must move with that entry, as both the start position and the
// fallback for an unknown multiplier use it.
constexpr int kUnitPosition = 2;

} // namespace

OV_widget_speedtempo::OV_widget_speedtempo(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_widget_speedtempo"));
    setWindowTitle(QStringLiteral("Form"));
    resize(264, 22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFixedHeight(22);
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("layout"));
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    auto* subtitle = new QLabel(QStringLiteral("Multiplier"), this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    subtitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(subtitle);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setFixedSize(100, 22);
    m_slider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(0, 4);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // Set before connectControls(), so construction emits no valueChanged; the read-out below and
    // m_currentMultiplier start at the same x1.
    m_slider->setValue(kUnitPosition);
    m_slider->setTracking(true);
    // x4, position 0, sits at the right end.
    m_slider->setInvertedAppearance(true);
    m_slider->setTickPosition(QSlider::NoTicks);
    row->addWidget(m_slider);
    m_valuePrint = new QLabel(readOut(kUnitPosition), this);
    m_valuePrint->setObjectName(QStringLiteral("valuePrint"));
    m_valuePrint->setFixedSize(42, 20);
    m_valuePrint->setStyleSheet(QStringLiteral(
        "font-family: Roboto-Regular;\nfont-size: 11px;\ncolor: white;\nbackground-color: transparent;\nmargin-bottom: 1px;"));
    m_valuePrint->setAlignment(Qt::AlignCenter);
    row->addWidget(m_valuePrint);

    connectControls();
    m_editorName = QStringLiteral("speedtempo");
    m_slider->installEventFilter(this);
}

void OV_widget_speedtempo::connectControls()
{
    connect(m_slider, &QSlider::valueChanged, this, &OV_widget_speedtempo::on_horizontalSlider_valueChanged);
    ::priv::SliderConnector::connect(
        m_slider, [this] { onSliderPressed(); }, [this] { onSliderReleased(); });
}

float OV_widget_speedtempo::valueToTempoMultiplier(int value)
{
    if (value < 0 || value >= int(std::size(kMultipliers))) {
        qDebug() << "wrong slider position" << value;
        return 1.0f;
    }
    return kMultipliers[value];
}

QString OV_widget_speedtempo::readOut(int position)
{
    const float m = valueToTempoMultiplier(position);
    // Steps below 1 are shown by their inverse: position 4 holds 0.25, and 1 / 0.25 gives " / 4".
    return m >= 1.0f ? QStringLiteral(" x ") + QString::number(int(m))
                     : QStringLiteral(" / ") + QString::number(int(std::lround(1.0f / m)));
}

void OV_widget_speedtempo::on_horizontalSlider_valueChanged(int value)
{
    // The multiplier and the label are updated before the signal, so a listener finds both
    // current.
    m_currentMultiplier = valueToTempoMultiplier(value);
    m_valuePrint->setText(readOut(value));
    emit valueChanged();
}

void OV_widget_speedtempo::onSliderPressed()
{
    m_multiplierAtPress = m_currentMultiplier;
}

void OV_widget_speedtempo::onSliderReleased()
{
    const float now = tempoMultiplier();
    // Both values are entries of the table, so an exact comparison is enough. A drag from x1
    // through /2 to /4 emits valueChanged at both steps but a single valueEdited(1, 0.25); a drag
    // back to its start emits none.
    if (now != m_multiplierAtPress)
        emit valueEdited(m_multiplierAtPress, now);
    // A second release without a press is no edit.
    m_multiplierAtPress = now;
}

void OV_widget_speedtempo::setTempoMultiplier(float multiplier)
{
    // Stays -1 when no entry lies within the tolerance: 0.5 finds position 3, while 3.0 finds none
    // and falls back to position 2.
    int position = -1;
    for (int i = 0; i < int(std::size(kMultipliers)); ++i)
        if (std::fabs(multiplier - kMultipliers[i]) < 1e-6f)
            position = i;
    if (position < 0) {
        qWarning() << "OV_widget_speedtempo: wrong tempo multiplier" << multiplier << "; x1 is used";
        position = kUnitPosition;
    }
    // QSlider emits valueChanged only if the position differs, so setting the current multiplier
    // again is silent.
    m_slider->setValue(position);
}

float OV_widget_speedtempo::tempoMultiplier() const
{
    return valueToTempoMultiplier(m_slider->value());
}

std::list<int> OV_widget_speedtempo::values()
{
    return {m_slider->value()};
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_widget_speedtempo>& group, OV_widget_speedtempo*)
{
    // Copying to a slider already at that multiplier emits nothing, which keeps grouped sliders
    // from answering each other endlessly.
    group.addCopyFunction(&OV_EffectSubGroupProperties::valueChanged,
                          [](const OV_widget_speedtempo& s, OV_widget_speedtempo& t) {
                              t.setTempoMultiplier(s.tempoMultiplier());
                          });
}

} // namespace OV2
