#pragma once

// OSC trigger: a positive value activates the action.

#include "src/ressource/oscinput.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class OSCBoolResource : public OSCInput, public TypedRessource<8>
{
public:
    OSCBoolResource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(float value) override
    {
        if (value > 0.0f)
            pushValue(this->value());
    }

};

} // namespace OV2
