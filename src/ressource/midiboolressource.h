#pragma once

// MIDI trigger: a note-on, or a control crossing between 0 and non-zero
// against the state that feedback last reported.

#include "src/ressource/midiinput.h"
#include "src/ressource/midikind.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class MidiBoolRessource : public MidiInput, public TypedRessource<8>
{
public:
    MidiBoolRessource() { setPushOnConnect(false); }
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(const std::vector<std::uint8_t>& bytes) override
    {
        if (bytes.size() < 3)
            return;
        const std::uint8_t kind = midiMessageKind(bytes);
        if (kind == 0x80 || kind == 0xA0)
            return;
        if (kind == 0x90) {
            pushValue(value());
            return;
        }
        const bool b = bytes[2] != 0;
        if (b != m_state)
            pushValue(value());
    }
    void setStateFromValue(const QVariant& value) override { m_state = value.toUInt() / 127 != 0; }

private:
    bool m_state = false;
};

} // namespace OV2
