#pragma once

// Keyboard fader: 1 while held, or flipping between 0 and 1 on each press with force-toggle.

#include "src/ressource/keyboardinput.h"
#include "src/ressource/rangedfloatressource.h"

namespace OV2 {

class KeyboardFloatRessource : public KeyboardInput, public RangedFloatRessource
{
public:
    KeyboardFloatRessource() : RangedFloatRessource(0.0f, 1.0f)
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    void onMessage(int release) override
    {
        if (!binding().forceToggle)
            m_last = release == 0 ? 1.0f : 0.0f;
        else if (release == 0)
            m_last = m_last != 0.0f ? 0.0f : 1.0f;
        pushValue(this->value());
    }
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
