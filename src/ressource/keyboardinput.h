#pragma once

// An input driven by one computer key; release is 0 for a press, 1 for a release.

#include "src/ressource/bindingkey.h"
#include "src/ressource/protocolinput.h"

#include <QVariant>

#include <optional>

namespace OV2 {

class KeyboardInput : public ProtocolInput<binding::Key, int>
{
public:
    // Leaves its manager's lists, if the concrete input has not already.
    ~KeyboardInput() override;

    void startLearning() override;

protected:
    // Leaves its manager's lists (and stops learning if it was learning),
    // first waiting for the key the GUI thread may be handing it. The
    // concrete input calls it first in its destructor, before any of its
    // parts go: a key arriving meanwhile finds it whole or not at all.
    // Calling it again does nothing.
    void leaveManager();
};

// What a key's press and release mean to a fader, a trigger and a toggle
// (see protocolinputressources.h). Feedback reports no state.
struct KeyboardInputTraits
{
    using Input = KeyboardInput;
    using Message = KeyboardInput::Message;
    using Binding = binding::Key;

    // 1 while held, or flipping between 0 and 1 on each press with
    // force-toggle.
    static bool readFloat(Message release, const Binding& binding, float& last)
    {
        if (!binding.forceToggle)
            last = release == 0 ? 1.0f : 0.0f;
        else if (release == 0)
            last = last != 0.0f ? 0.0f : 1.0f;
        return true;
    }
    // A key press activates the action.
    static bool fires(Message release, bool) { return release == 0; }
    // On while held, or a toggle request on each press with force-toggle.
    static std::optional<bool> toggle(Message release, const Binding& binding, bool&)
    {
        if (!binding.forceToggle)
            return release == 0;
        if (release == 0)
            return true;
        return std::nullopt;
    }
    static void restoreFloat(const QVariant&, float&) {}
    static void restoreState(const QVariant&, bool&) {}
};

} // namespace OV2
