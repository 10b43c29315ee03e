#pragma once

// Keyboard toggle: on while held, or a toggle request on each press with force-toggle.

#include "src/ressource/keyboardinput.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class KeyboardToggleRessource : public KeyboardInput, public TypedRessource<8>
{
public:
    KeyboardToggleRessource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(int release) override
    {
        if (!binding().forceToggle)
            pushValue(AnyValue(release == 0));
        else if (release == 0)
            pushValue(AnyValue(true));
    }

};

} // namespace OV2
