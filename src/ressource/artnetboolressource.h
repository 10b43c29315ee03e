#pragma once

// Art-Net trigger: every change of the channel's value activates the action.

#include "src/ressource/artnetinput.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class ArtnetBoolResource : public ArtnetInput, public TypedRessource<8>
{
public:
    ArtnetBoolResource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(int) override { pushValue(value()); }

};

} // namespace OV2
