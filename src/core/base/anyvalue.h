#pragma once

// The type-erased value that carries parameter values between threads and
// into uniform clients. Reading it as another type than the stored one throws
// std::bad_any_cast.

#include <any>

namespace OV2 {

using AnyValue = std::any;

template<class T>
T anyCast(const AnyValue& value)
{
    return std::any_cast<T>(value);
}

} // namespace OV2
