#pragma once

// Keyboard trigger: a key press activates the action.

#include "src/ressource/keyboardinput.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class KeyboardBoolRessource : public KeyboardInput, public TypedRessource<8>
{
public:
    KeyboardBoolRessource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(int release) override
    {
        if (release == 0)
            pushValue(value());
    }

};

} // namespace OV2
