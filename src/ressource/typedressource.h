#pragma once

// A ressource of one fixed type number N (0 float, 3 colour, 8 bool, 10 2D
// texture). New clients get the current value on connection.

#include "src/ressource/ressource.h"

namespace OV2 {

template<int N>
class TypedRessource : public virtual Ressource
{
public:
    static constexpr int RessourceTypeNumber = N;

    TypedRessource() { setPushOnConnect(true); }
    bool isType(int type) const override { return type == N; }
};

} // namespace OV2
