#pragma once

// OSC toggle: follows the value, or flips on each non-zero value with force-toggle.

#include "src/ressource/oscinput.h"
#include "src/ressource/typedressource.h"

namespace OV2 {

class OSCToggleResource : public OSCInput, public TypedRessource<8>
{
public:
    OSCToggleResource()
    {
        // The typed layer turned it on; inputs wait for their next message.
        setPushOnConnect(false);
    }
    // Pushed as a trigger: the bound action counts every push.
    AnyValue value() const override { return AnyValue(false); }
    void onMessage(float value) override
    {
        const bool b = value != 0.0f;
        if (b != m_state) {
            if (!binding().forceToggle)
                pushValue(AnyValue(b));
            else if (value != 0.0f)
                pushValue(AnyValue(!m_state));
        }
        m_state = b;
    }
    void setStateFromValue(const QVariant& value) override { m_state = value.toFloat() != 0.0f; }

private:
    bool m_state = false;
};

} // namespace OV2
