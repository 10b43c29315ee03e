#pragma once

// A bindable action that runs a function whenever a bound control sends
// anything: buttons and toggles of the sequencer ignore the value. The value
// comes mapped into the range.

#include "src/ressource/assignableaction.h"

#include <functional>
#include <memory>

namespace OV2 {

class CallbackAssignableAction : public FloatAssignableAction
{
    Q_OBJECT
public:
    CallbackAssignableAction(NameFunction name, std::function<void(float value)> handler,
                             std::unique_ptr<RangedSettings> range = std::make_unique<RangedSettings>(0.0f, 1.0f))
        : FloatAssignableAction(
            [handler = std::move(handler)](SceneID, int, float value) {
                if (handler)
                    handler(value);
            },
            std::move(name), std::move(range), {})
    {
    }
};

} // namespace OV2
