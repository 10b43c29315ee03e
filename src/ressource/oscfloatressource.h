#pragma once

// OSC fader: the first argument, placed in the binding's range.

#include "src/ressource/oscinput.h"
#include "src/ressource/rangedfloatressource.h"

namespace OV2 {

class OSCFloatResource : public OSCInput, public RangedFloatRessource
{
public:
    OSCFloatResource() : RangedFloatRessource(0.0f, 1.0f)
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    void onMessage(float value) override
    {
        m_last = value;
        pushValue(this->value());
    }
    void setStateFromValue(const QVariant& value) override { m_last = value.toFloat(); }
    // The last value placed on the binding's range.
    float normalizedValue() const override { return placeOnBindingRange(m_last); }
    float last() const { return m_last; }

protected:
    // Without an action range the record's bounds are the value range.
    void onBindingRangeChanged() override
    {
        if (actionRange())
            setRange(0.0f, 1.0f);
        else
            setRange(binding().min, binding().max);
    }

private:
    float m_last = 0.0f;
};

} // namespace OV2
