/*
 * Maps a position in the multiplier list to a power of two around the position of "x1", and back.
 * Every later change of the position goes through moveIndex, which keeps it within the bounds,
 * updates the text and then sends valueChanged. Steps, setTempoMultiplier and controllers all end
 * there; only stepBy adds the edit signal. Position 0 stands apart from the powers and means a
 * multiplier of 0.
 */
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"

#include "app/Interface/ov_widgets/learnablefloatregistration.h"
#include "app/sharedconstants.h"
#include "src/ressource/animableparameterbackend.h"

#include <QLineEdit>
#include <QVariantMap>

#include <cmath>

namespace {

// The smallest multiplier above zero, next to "x0".
constexpr float kSmallest = OV2::AnimableParameterBackend::tempoMultipliers[1].value;

} // namespace

int OV_Widget_TempoSpinbox::unitMultiplierIndex(const QVariantList& multipliers)
{
    // Compared as variants: a map equals the probe when its keys and values
    // do, 1.0 equal to 1.
    const QVariant probe(QVariantMap{{QStringLiteral("text"), QStringLiteral("x1")}, {QStringLiteral("value"), 1}});
    return int(multipliers.indexOf(probe));
}

int OV_Widget_TempoSpinbox::defaultTempoMultiplierIndex()
{
    // Worked out at first use, never while the program loads: the shared
    // list is another unit's.
    static const int index = unitMultiplierIndex(OV2::SharedConstants::tempoMultiplierList);
    return index;
}

OV_Widget_TempoSpinbox::OV_Widget_TempoSpinbox(QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_index(defaultTempoMultiplierIndex())
    , m_maxIndex(OV2::SharedConstants::tempoMultiplierList.size() - 1)
{
    lineEdit()->setText(textAt(m_index));
    lineEdit()->setReadOnly(true);
}

QString OV_Widget_TempoSpinbox::textAt(int index)
{
    if (index <= 0)
        return QStringLiteral("x0");
    // With the pivot at 7, position 9 gives e = 2 and "x4"; position 4 gives e = -3 and "x1/8".
    const int e = index - defaultTempoMultiplierIndex();
    if (e >= 0)
        return QStringLiteral("x%1").arg(1 << e);
    return QStringLiteral("x1/%1").arg(1 << -e);
}

float OV_Widget_TempoSpinbox::multiplierAt(int index)
{
    if (index <= 0)
        return 0.0f;
    return std::pow(2.0f, float(index - defaultTempoMultiplierIndex()));
}

void OV_Widget_TempoSpinbox::moveIndex(int delta)
{
    const int c = m_index;
    // The delta is cut, not the position: at 7 with a maximum of 9, a delta of 5 becomes 2. At a
    // bound it becomes 0 and nothing is sent.
    if (c + delta > m_maxIndex)
        delta = m_maxIndex - c;
    if (c + delta < m_minIndex)
        delta = m_minIndex - c;
    if (delta == 0)
        return;
    m_index = c + delta;
    lineEdit()->setText(textAt(m_index));
    emit valueChanged(m_index);
}

void OV_Widget_TempoSpinbox::stepBy(int steps)
{
    const int old = m_index;
    moveIndex(steps);
    // A step against a bound is no edit. Otherwise valueChanged has already gone out before the
    // edit is sent.
    if (m_index == old)
        return;
    emit tempoMultiplierEdited(multiplierAt(old), multiplierAt(m_index));
}

void OV_Widget_TempoSpinbox::setTempoMultiplier(float multiplier)
{
    // Zero has no logarithm, so it goes straight to position 0.
    if (multiplier == 0.0f) {
        moveIndex(-m_index);
        return;
    }
    // Any multiplier above zero runs: a tiny one is the slowest, never "x0".
    const float x = std::max(multiplier, kSmallest);
    // The natural logarithm scaled to base 2, then rounded: 3 gives 1.58, so 2, position 9 and
    // "x4"; 0.3 gives -1.74, so -2, position 5 and "x1/4". moveIndex holds larger results at the
    // last position.
    const double exponent = double(std::log(x)) * 1.4426950408889634;
    const int target = int(std::round(exponent) + defaultTempoMultiplierIndex());
    moveIndex(std::max(target, 1) - m_index);
}

QAbstractSpinBox::StepEnabled OV_Widget_TempoSpinbox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (m_index < m_maxIndex)
        enabled |= StepUpEnabled;
    if (m_index > m_minIndex)
        enabled |= StepDownEnabled;
    return enabled;
}

std::unique_ptr<OV2::RangedSettings> OV_Widget_TempoSpinbox::rangedSettings() const
{
    return std::make_unique<OV2::CountedRangedSettings>(0.0f, float(m_maxIndex - m_minIndex));
}

namespace OV2 {

std::function<void(float)> registerLearnableTempoSpinbox(OV_Widget_TempoSpinbox* spinBox, const QString& command,
                                                         bool withOscAddress)
{
    // Uses moveIndex, not stepBy, so no edit is sent. The lambda keeps a bare pointer and must not
    // run after the box is gone.
    return registerLearnableFloatControl(spinBox, spinBox, command, withOscAddress,
                                  [spinBox](float position) { spinBox->moveIndex(int(position) - spinBox->index()); });
}

} // namespace OV2
