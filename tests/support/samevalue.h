#pragma once

// Whether two values sent to a uniform are the same: of the same kind
// (float, int, bool or colour) and equal, floats to within 1e-6.

#include "src/core/base/anyvalue.h"

#include <glm/vec4.hpp>

#include <cmath>

namespace OV2::test {

inline bool sameValue(const AnyValue& a, const AnyValue& b)
{
    if (const float* x = std::any_cast<float>(&a))
        return std::any_cast<float>(&b) && std::fabs(*x - *std::any_cast<float>(&b)) < 1e-6f;
    if (const int* x = std::any_cast<int>(&a))
        return std::any_cast<int>(&b) && *x == *std::any_cast<int>(&b);
    if (const bool* x = std::any_cast<bool>(&a))
        return std::any_cast<bool>(&b) && *x == *std::any_cast<bool>(&b);
    if (const glm::vec4* x = std::any_cast<glm::vec4>(&a))
        return std::any_cast<glm::vec4>(&b) && *x == *std::any_cast<glm::vec4>(&b);
    return false;
}

} // namespace OV2::test
