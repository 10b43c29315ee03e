#pragma once

// A client that keeps every value an input pushes to it, a float or a bool
// as the input's kind says.

#include "src/ressource/ressourceclient.h"

#include <type_traits>
#include <vector>

namespace OV2::test {

template<class T>
struct Pushes
{
    std::vector<T> values;
    RessourceClient client{std::is_same<T, bool>::value ? RessourceClient::Bool : RessourceClient::Float,
                           [this](const AnyValue& v) { values.push_back(anyCast<T>(v)); }};
};

} // namespace OV2::test
