#pragma once

// An input driven by one Art-Net channel; the value is 0..255.

#include "src/ressource/bindingartnet.h"
#include "src/ressource/protocolinput.h"

#include <QVariant>

#include <optional>

namespace OV2 {

class ArtnetInput : public ProtocolInput<binding::Artnet, int>
{
public:
    // Leaves its manager's lists, if the concrete input has not already.
    ~ArtnetInput() override;

    void startLearning() override;

protected:
    // Leaves its manager's lists (and stops learning if it was learning).
    // The concrete input calls it first in its destructor, before any of its
    // parts go, so that no message finds it half destroyed. Calling it again
    // does nothing.
    void leaveManager();
};

// What a channel's value means to a fader, a trigger and a toggle (see
// protocolinputressources.h). Feedback reports no state.
struct ArtnetInputTraits
{
    using Input = ArtnetInput;
    using Message = ArtnetInput::Message;
    using Binding = binding::Artnet;

    // The channel's value over 255.
    static bool readFloat(Message value, const Binding&, float& last)
    {
        last = float(value) * 0.003921569f;
        return true;
    }
    // Every change of the channel's value activates the action.
    static bool fires(Message, bool) { return true; }
    // On while the channel is not 0.
    static std::optional<bool> toggle(Message value, const Binding&, bool& state)
    {
        const bool b = value != 0;
        const bool changed = b != state;
        state = b;
        return changed ? std::optional<bool>(b) : std::nullopt;
    }
    static void restoreFloat(const QVariant&, float&) {}
    static void restoreState(const QVariant&, bool&) {}
};

} // namespace OV2
