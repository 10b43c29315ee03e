#pragma once

// An input driven by one OSC address; the value is the first argument.

#include "src/ressource/bindingosc.h"
#include "src/ressource/protocolinput.h"

#include <QVariant>

#include <optional>

namespace OV2 {

class OSCInput : public ProtocolInput<binding::OSC, float>
{
public:
    // Leaves its manager's lists, if the concrete input has not already.
    ~OSCInput() override;

    void startLearning() override;

protected:
    // Leaves its manager's lists (and stops learning if it was learning).
    // The concrete input calls it first in its destructor, before any of its
    // parts go, so that no message finds it half destroyed. Calling it again
    // does nothing.
    void leaveManager();
};

// What an address's first argument means to a fader, a trigger and a toggle
// (see protocolinputressources.h). The state is what feedback last reported.
struct OSCInputTraits
{
    using Input = OSCInput;
    using Message = OSCInput::Message;
    using Binding = binding::OSC;

    static bool readFloat(Message value, const Binding&, float& last)
    {
        last = value;
        return true;
    }
    // A positive value activates the action.
    static bool fires(Message value, bool) { return value > 0.0f; }
    // Follows the value, or flips on each non-zero value with force-toggle.
    static std::optional<bool> toggle(Message value, const Binding& binding, bool& state)
    {
        const bool b = value != 0.0f;
        std::optional<bool> pushed;
        if (b != state) {
            if (!binding.forceToggle)
                pushed = b;
            else if (value != 0.0f)
                pushed = !state;
        }
        state = b;
        return pushed;
    }
    static void restoreFloat(const QVariant& value, float& last) { last = value.toFloat(); }
    static void restoreState(const QVariant& value, bool& state) { state = value.toFloat() != 0.0f; }
};

} // namespace OV2
