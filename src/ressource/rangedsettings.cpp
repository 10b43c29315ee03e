/*
 * Interpolates linearly between two bounds to turn a 0..1 position into a value, and inverts that
 * to get the position back. Both directions call the bound functions afresh, so the same input can
 * give another result once a bound moves. The counted variant overrides both directions to work in
 * whole numbers.
 */
#include "src/ressource/rangedsettings.h"

#include <cmath>

namespace OV2 {

RangedSettings::RangedSettings(Bound minimum, Bound maximum, BindingWidgetSetup bindingWidgetSetup, int decimals)
    : m_minimum(std::move(minimum))
    , m_maximum(std::move(maximum))
    , m_bindingWidgetSetup(std::move(bindingWidgetSetup))
    , m_decimals(decimals)
{
}

RangedSettings::RangedSettings(Bound minimum, Bound maximum, int decimals)
    : RangedSettings(std::move(minimum), std::move(maximum), [](BindingWidget&) {}, decimals)
{
}

RangedSettings::RangedSettings(float minimum, float maximum, int decimals)
    : m_minimum([minimum] { return minimum; })
    , m_maximum([maximum] { return maximum; })
    , m_bindingWidgetSetup([](BindingWidget&) {})
    , m_decimals(decimals)
{
}

std::unique_ptr<RangedSettings> RangedSettings::clone() const
{
    return std::make_unique<RangedSettings>(*this);
}

float RangedSettings::denormalize(float x) const
{
    const float low = minimum();
    const float high = maximum();
    // With bounds 10 and 20, x = 0.25 gives 12.5.
    const float v = (high - low) * x + low;
    if (m_decimals == 0)
        return v;
    // Two decimals give a scale of 100: 1.23456 becomes 123.456, then 123, then 1.23.
    const double scale = std::pow(10.0, m_decimals);
    return float(std::round(double(v) * scale) / scale);
}

float RangedSettings::normalize(float v) const
{
    const float low = minimum();
    const float span = maximum() - low;
    // Prevents a division by zero. A reversed range passes: from 10 to 0, the value 2.5 gives
    // 0.75.
    if (span == 0.0f || std::isnan(span))
        return 0.0f;
    return (v - low) / span;
}

void RangedSettings::setMinimum(float minimum)
{
    m_minimum = [minimum] { return minimum; };
}

void RangedSettings::setMaximum(float maximum)
{
    m_maximum = [maximum] { return maximum; };
}

QVariantMap RangedSettings::toVariantMap() const
{
    return {{QStringLiteral("min"), QVariant(minimum())},
            {QStringLiteral("max"), QVariant(maximum())},
            {QStringLiteral("decimals"), QVariant(m_decimals)}};
}

CountedRangedSettings::CountedRangedSettings(float minimum, float maximum) : RangedSettings(minimum, maximum, 0) {}

std::unique_ptr<RangedSettings> CountedRangedSettings::clone() const
{
    // The base clone would copy only the base part and lose the whole-number overrides.
    return std::make_unique<CountedRangedSettings>(*this);
}

float CountedRangedSettings::denormalize(float x) const
{
    const float low = minimum();
    const float high = maximum();
    // From 0 to 4, x = 0.4 gives 1.6, rounded to 2.
    return std::round(high * x + (1.0f - x) * low);
}

float CountedRangedSettings::normalize(float v) const
{
    const float low = minimum();
    const float span = maximum() - low;
    if (span == 0.0f || std::isnan(span))
        return 0.0f;
    // Rounds before scaling, so from 0 to 4 the value 2.6 counts as 3 and gives 0.75.
    return (std::round(v) - low) / span;
}

} // namespace OV2
