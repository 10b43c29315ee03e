#pragma once

// The strategy of a shape centre's X or Y editor: every edit becomes one
// undoable edit of that point on its axis, made by the undo side through the
// point panel's installed edits (MappingPointQmlBackend::setEdits). The
// fixed value moves the centre itself, its animation range with it.
//
// Edits may come from any thread (a controller binding); the work, every
// read of the point included, runs on the GUI thread, and an edit still on
// its way when the strategy is destroyed is dropped.

#include "src/ressource/animableparameterbackendimpl.h"

#include <functional>

namespace OV2 {

class MappingPoint;

class CenterAnimableParameterBackendImpl : public AnimableParameterBackendImpl
{
public:
    // axis 0: the point's X parameter, any other value its Y parameter. The
    // point outlives the strategy (its panel owns the backend).
    CenterAnimableParameterBackendImpl(MappingPoint* point, int axis);

    MappingPoint* point() const { return m_point; }
    int axis() const { return m_axis; }

    // Pixels of the rendering resolution.
    void setValue(float pixels) override;
    void setLeftValue(float value) override;
    void setRightValue(float value) override;
    void setAnimationMode(int mode) override;
    void setTimeMode(bool speedMode) override;
    void setTempoMultiplier(float multiplier) override;
    void setSpeed(float hz) override;
    void setPhase(float phase) override;
    void setInvert(bool invert) override;

private:
    // Runs at once on the GUI thread, otherwise queued to it (dropped when
    // this strategy is gone by then).
    void onGuiThread(std::function<void()> work);
    void send(int setting, double value);
    void moveTo(float pixels);
    void selectAlone();

    MappingPoint* m_point;
    int m_axis;
};

} // namespace OV2
