#pragma once

// A float ressource whose value is minimum + (maximum - minimum) x a
// normalised value that the subclass supplies (the controller inputs).

#include "src/ressource/typedressource.h"

namespace OV2 {

class RangedFloatRessource : public TypedRessource<0>
{
public:
    RangedFloatRessource(float minimum, float maximum);

    virtual float normalizedValue() const = 0;
    AnyValue value() const override;

    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }
    void setRange(float minimum, float maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }

private:
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
};

} // namespace OV2
