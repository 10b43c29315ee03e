#pragma once

// What a ressource client stands for: a uniform's name and label, its
// default, minimum and maximum values (empty ones are filled from the type),
// and whether it is a rate of the clock.

#include "src/core/base/anyvalue.h"

#include <string>
#include <vector>

namespace OV2 {

struct RessourceClientDescriptor
{
    std::string name;
    std::string label;
    std::string description;
    AnyValue defaultValue;
    AnyValue minimum;
    AnyValue maximum;
    // A rate of the clock (a speed, a frequency): the image it drives
    // changes with time alone while the value is not zero and, when
    // `movesWhenAnyOf` names bool uniforms, while one of them is on.
    bool movesWithTime = false;
    std::vector<std::string> movesWhenAnyOf;
};

} // namespace OV2
