#pragma once

// A value plus the two ends of its animation: left (minimum), right (maximum).

#include "app/Interface/ov_widgets/abstractvaluedinterface.h"

template<class T>
class AbstractLeftRightValuedInterface : public AbstractValuedInterface<T>
{
public:
    virtual T leftValue() const = 0;
    virtual T rightValue() const = 0;
    virtual void setLeftValue(T value) = 0;
    virtual void setRightValue(T value) = 0;
};
