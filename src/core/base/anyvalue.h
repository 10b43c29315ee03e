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

// The name that signal and slot signatures give the type-erased value
// (valueHasChanged(QString,linb::any)): string-based connections and the
// meta-objects spell it so. Only direct connections carry it.
namespace linb {
using any = OV2::AnyValue;
using bad_any_cast = std::bad_any_cast;
} // namespace linb
