#pragma once

// An editor whose value panels and control groups read and write without
// knowing the editor's kind.

template<class T>
class AbstractValuedInterface
{
public:
    virtual T value() const = 0;
    virtual void setValue(T value) = 0;
};
