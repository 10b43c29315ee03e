#pragma once

// An input driven by one MIDI control; the message comes as its bytes.

#include "src/ressource/bindingmidi.h"
#include "src/ressource/midikind.h"
#include "src/ressource/protocolinput.h"

#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace OV2 {

class MidiInput : public ProtocolInput<binding::MIDI, const std::vector<std::uint8_t>&>
{
public:
    // Leaves its manager's lists, if the concrete input has not already.
    ~MidiInput() override;

    void startLearning() override;
    // The completion is always the MIDI manager's filing of this input under
    // the device of its new binding.
    void setBinding(const binding::MIDI& record, std::function<void()> done) override;

protected:
    // Leaves its manager's lists (and stops learning if it was learning).
    // The concrete input calls it first in its destructor, before any of its
    // parts go, so that no message finds it half destroyed. Calling it again
    // does nothing.
    void leaveManager();
};

// What a MIDI message means to a fader, a trigger and a toggle (see
// protocolinputressources.h). The state is what feedback last reported, in
// the control's 0..127.
struct MidiInputTraits
{
    using Input = MidiInput;
    using Message = MidiInput::Message;
    using Binding = binding::MIDI;

    // The last data byte over 127; with force-toggle a note flips between 0
    // and its velocity.
    static bool readFloat(Message bytes, const Binding& binding, float& last)
    {
        if (bytes.size() < 3)
            return false;
        const float x = float(bytes[2]) * 0.007874016f;
        const std::uint8_t kind = midiMessageKind(bytes);
        if (kind == 0x80) {
            if (!binding.forceToggle)
                last = 0.0f;
        } else if (kind == 0x90) {
            last = binding.forceToggle && last > 0.0f ? 0.0f : x;
        } else {
            last = x;
        }
        return true;
    }
    // A note-on, or a control crossing between 0 and non-zero against the
    // reported state.
    static bool fires(Message bytes, bool state)
    {
        if (bytes.size() < 3)
            return false;
        const std::uint8_t kind = midiMessageKind(bytes);
        if (kind == 0x80 || kind == 0xA0)
            return false;
        if (kind == 0x90)
            return true;
        return (bytes[2] != 0) != state;
    }
    // A note-on flips the reported state; a control follows its value.
    static std::optional<bool> toggle(Message bytes, const Binding& binding, bool& state)
    {
        if (bytes.size() < 3)
            return std::nullopt;
        const std::uint8_t kind = midiMessageKind(bytes);
        if (kind == 0x80) {
            if (!binding.forceToggle)
                return false;
        } else if (kind == 0x90) {
            return !state;
        } else if (kind != 0xA0) {
            const bool b = bytes[2] != 0;
            if (b != state)
                return b;
        }
        return std::nullopt;
    }
    static void restoreFloat(const QVariant& value, float& last) { last = float(value.toUInt()) / 127.0f; }
    static void restoreState(const QVariant& value, bool& state) { state = value.toUInt() / 127 != 0; }
};

} // namespace OV2
