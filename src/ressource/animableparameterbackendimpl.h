#pragma once

// How an edit of an animable parameter's QML backend reaches the parameter.
// The backend has already decided that the value changes and converted it
// to the parameter's units; the strategy applies it at once or turns it
// into the owner's undoable edit. Owned by its backend.

#include <QObject>

namespace OV2 {

class AnimableParameterBackendImpl : public QObject
{
    Q_OBJECT

public:
    AnimableParameterBackendImpl() : QObject(nullptr) {}
    ~AnimableParameterBackendImpl() override = default;

    virtual void setValue(float value) = 0;
    virtual void setLeftValue(float value) = 0;
    virtual void setRightValue(float value) = 0;
    // 0 fixed value .. 10 high band.
    virtual void setAnimationMode(int mode) = 0;
    // True in speed mode, false in tempo mode.
    virtual void setTimeMode(bool speedMode) = 0;
    virtual void setTempoMultiplier(float multiplier) = 0;
    // Hertz.
    virtual void setSpeed(float hz) = 0;
    // Cycles.
    virtual void setPhase(float phase) = 0;
    virtual void setInvert(bool invert) = 0;
};

} // namespace OV2
