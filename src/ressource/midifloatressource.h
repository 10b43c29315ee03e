#pragma once

// MIDI fader: the last data byte over 127, placed in the binding's range;
// with force-toggle a note flips between 0 and its velocity.

#include "src/ressource/midiinput.h"
#include "src/ressource/midikind.h"
#include "src/ressource/rangedfloatressource.h"

namespace OV2 {

class MidiFloatRessource : public MidiInput, public RangedFloatRessource
{
public:
    MidiFloatRessource() : RangedFloatRessource(0.0f, 1.0f) { setPushOnConnect(false); }
    void onMessage(const std::vector<std::uint8_t>& bytes) override
    {
        if (bytes.size() < 3)
            return;
        const float x = float(bytes[2]) * 0.007874016f;
        const std::uint8_t kind = midiMessageKind(bytes);
        if (kind == 0x80) {
            if (!binding().forceToggle)
                m_last = 0.0f;
        } else if (kind == 0x90) {
            m_last = binding().forceToggle && m_last > 0.0f ? 0.0f : x;
        } else {
            m_last = x;
        }
        pushValue(value());
    }
    void setStateFromValue(const QVariant& value) override { m_last = float(value.toUInt()) / 127.0f; }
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
