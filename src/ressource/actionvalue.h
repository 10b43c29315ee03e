#pragma once

// What a bindable action takes: its kind of value, and the value itself.

#include <variant>

namespace OV2 {

// The kind decides which input a controller binding creates and what is fed
// back: a trigger (every call is one activation, the value is not read), an
// on/off state (a bool) or a continuous value (a float normalised to 0..1).
enum class ActionValueType : int { Bool = 0, Toggle = 1, Float = 2 };

// Float (index 0), int (index 1), bool (index 2). Controller inputs pass the
// bool to Bool and Toggle actions and the float to Float actions.
using ActionValue = std::variant<float, int, bool>;

} // namespace OV2
