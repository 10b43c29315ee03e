#pragma once

// Undoable change of the animation type of a map point's X or Y parameter
// (a centre's editors). The former type is recorded when the action is
// built, so it must be built before the change is made; undo restores it
// even when the type was changed by other means in between.

#include "app/Actions/mappingaction.h"
#include "src/core/base/ids.h"

namespace OV2 {

class SetMappingPointAnimationModeAction : public MappingAction
{
public:
    // axis 0: the point's X parameter, any other value its Y parameter. A
    // map or point that does not exist is reported; the action then records
    // "Fixed value" as the former type.
    SetMappingPointAnimationModeAction(MappingID mappingId, HandleID pointId, int axis, int newMode);

    int oldMode() const { return m_oldMode; }
    int newMode() const { return m_newMode; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    void apply(int mode, const Completion& done);

    HandleID m_pointId;
    int m_axis = 0;
    int m_newMode = 0;
    int m_oldMode = 0;
};

} // namespace OV2
