#pragma once

// One ISF input named "amount" and the ressource client that stands for it,
// as a shader's uniform wrapper and its panel's backend are handed them: the
// client's type follows the input's, its default and range are the values
// given.

#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientdescriptor.h"
#include "src/tools/isfparser.h"

#include <memory>
#include <utility>

namespace OV2::test {

struct IsfInputClient
{
    explicit IsfInputClient(ISFInputType type, AnyValue value = AnyValue(), AnyValue low = AnyValue(),
                            AnyValue high = AnyValue())
    {
        isf.name = "amount";
        isf.type = type;
        RessourceClientDescriptor d;
        d.name = isf.name;
        d.defaultValue = std::move(value);
        d.minimum = std::move(low);
        d.maximum = std::move(high);
        const int clientType = type == ISFInputType::COLOR     ? RessourceClient::Vec4
                               : type == ISFInputType::FLOAT   ? RessourceClient::Float
                               : type == ISFInputType::POINT2D ? RessourceClient::Vec2
                               : type == ISFInputType::IMAGE   ? RessourceClient::Sampler2D
                               : type == ISFInputType::LONG    ? RessourceClient::Int
                                                               : RessourceClient::Bool;
        client = std::make_unique<RessourceClient>(clientType, d, [](const AnyValue&) {}, nullptr, false);
    }

    ISFInput isf;
    std::unique_ptr<RessourceClient> client;
};

} // namespace OV2::test
