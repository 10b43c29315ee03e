#pragma once

// What a ressource client stands for: a uniform's name and label, and its
// default, minimum and maximum values (empty ones are filled from the type).

#include "src/core/base/anyvalue.h"

#include <string>

namespace OV2 {

struct RessourceClientDescriptor
{
    std::string name;
    std::string label;
    std::string description;
    AnyValue defaultValue;
    AnyValue minimum;
    AnyValue maximum;
};

} // namespace OV2
