#pragma once

// The value range of a bindable control or action: where the 0..1 value of a
// controller lands in the control's own units, and back. The bounds are
// functions read on every use, so a range that follows another setting (the
// render size) stays current. A plain polymorphic value: copy it with clone.

#include <QVariantMap>

#include <functional>
#include <memory>

namespace OV2 {

class BindingWidget;

class RangedSettings
{
public:
    using Bound = std::function<float()>;
    using BindingWidgetSetup = std::function<void(BindingWidget&)>;

    RangedSettings(Bound minimum, Bound maximum, BindingWidgetSetup bindingWidgetSetup, int decimals);
    RangedSettings(Bound minimum, Bound maximum, int decimals = 0);
    RangedSettings(float minimum, float maximum, int decimals = 0);
    RangedSettings(const RangedSettings&) = default;
    RangedSettings& operator=(const RangedSettings&) = default;
    virtual ~RangedSettings() = default;

    virtual std::unique_ptr<RangedSettings> clone() const;
    // x in 0..1 (not clamped) to the range, rounded half away from zero to
    // the decimals when they are not 0.
    virtual float denormalize(float x) const;
    // A value of the range to 0..1 (not clamped); 0 for an empty range.
    virtual float normalize(float v) const;

    float minimum() const { return m_minimum(); }
    float maximum() const { return m_maximum(); }
    int decimals() const { return m_decimals; }
    const Bound& minimumFunction() const { return m_minimum; }
    const Bound& maximumFunction() const { return m_maximum; }
    // The bounds become constants.
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    // Wires the bindings-dialog row made for the bound control.
    const BindingWidgetSetup& bindingWidgetSetup() const { return m_bindingWidgetSetup; }
    // "min", "max" and "decimals", as QML reads them.
    QVariantMap toVariantMap() const;

private:
    Bound m_minimum;
    Bound m_maximum;
    BindingWidgetSetup m_bindingWidgetSetup;
    int m_decimals = 0;
};

// A range of indices (list entries): every value is a whole number.
class CountedRangedSettings : public RangedSettings
{
public:
    CountedRangedSettings(float minimum, float maximum);
    std::unique_ptr<RangedSettings> clone() const override;
    float denormalize(float x) const override;
    float normalize(float v) const override;
};

} // namespace OV2
