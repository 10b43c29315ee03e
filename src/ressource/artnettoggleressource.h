#pragma once

// Art-Net toggle: on while the channel is not 0.

#include "src/ressource/artnetinput.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class ArtnetToggleResource : public ArtnetInput, public TypedRessource<8>
{
public:
    ArtnetToggleResource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(int value) override
    {
        const bool b = value != 0;
        if (b != m_state)
            pushValue(AnyValue(b));
        m_state = b;
    }

private:
    bool m_state = false;
};

} // namespace OV2
