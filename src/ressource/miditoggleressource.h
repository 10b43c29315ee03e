#pragma once

// MIDI toggle: a note-on flips the state that feedback last reported; a
// control follows its value.

#include "src/ressource/midiinput.h"
#include "src/ressource/midikind.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class MidiToggleRessource : public MidiInput, public TypedRessource<8>
{
public:
    MidiToggleRessource() { setPushOnConnect(false); }
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(const std::vector<std::uint8_t>& bytes) override
    {
        if (bytes.size() < 3)
            return;
        const std::uint8_t kind = midiMessageKind(bytes);
        if (kind == 0x80) {
            if (!binding().forceToggle)
                pushValue(AnyValue(false));
        } else if (kind == 0x90) {
            pushValue(AnyValue(!m_state));
        } else if (kind != 0xA0) {
            const bool b = bytes[2] != 0;
            if (b != m_state)
                pushValue(AnyValue(b));
        }
    }
    void setStateFromValue(const QVariant& value) override { m_state = value.toUInt() / 127 != 0; }

private:
    bool m_state = false;
};

} // namespace OV2
