#pragma once

// An action on one map made of two functions, for edits whose undo data
// fits in the captures of two closures (a setting of a centre's animation).
// Each function receives the completion callback and calls it when done.

#include "app/Actions/mappingaction.h"
#include "app/Actions/undoredoaction.h"

#include <functional>

namespace OV2 {

class MappingLambdaAction : public MappingAction
{
public:
    using Step = std::function<void(const Completion&)>;

    MappingLambdaAction(MappingID mappingId, Step redoFunction, Step undoFunction);

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    Step m_redoFunction;
    Step m_undoFunction;
};

} // namespace OV2
