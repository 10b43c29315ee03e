#pragma once

// The settable side of an oscillator over a value type T: its range,
// frequency and phase offset. Advancing is the sample clock's sample().

#include "src/ressource/sampledressource.h"

namespace OV2 {

template<class T>
class LFOBase : public SampledRessource
{
public:
    virtual void setMin(T value, bool push) = 0;
    virtual void setMax(T value, bool push) = 0;
    virtual void setFrequency(float hz) = 0;
    virtual void setPhaseOffset(float cycles) = 0;
};

} // namespace OV2
