#pragma once

// A bindable action that runs a function whenever a bound control sends
// anything: buttons and toggles of the sequencer ignore the value. A float
// action gets the value mapped into its range.

#include "src/ressource/assignableaction.h"

#include <functional>
#include <memory>

namespace OV2 {

class CallbackAssignableAction : public AssignableAction
{
    Q_OBJECT
public:
    CallbackAssignableAction(NameFunction name, std::function<void(float value)> handler,
                             std::unique_ptr<RangedSettings> range = std::make_unique<RangedSettings>(0.0f, 1.0f))
        : AssignableAction(std::move(name), std::move(range)), m_handler(std::move(handler))
    {
    }

    void trigger(float normalized) override
    {
        if (m_handler)
            m_handler(rangedSettings().denormalize(normalized));
    }

private:
    std::function<void(float)> m_handler;
};

} // namespace OV2
