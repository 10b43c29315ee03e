/*
 * Hands redo and undo to two stored functions.
 */
#include "app/Actions/mappinglambdaaction.h"

namespace OV2 {

MappingLambdaAction::MappingLambdaAction(MappingID mappingId, Step redoFunction, Step undoFunction)
    : MappingAction(mappingId)
    , m_redoFunction(std::move(redoFunction))
    , m_undoFunction(std::move(undoFunction))
{
}

void MappingLambdaAction::doRedo(const Completion& done)
{
    // done is passed on uncalled, so the stored function must call it. An empty function would
    // throw std::bad_function_call.
    m_redoFunction(done);
}

void MappingLambdaAction::doUndo(const Completion& done)
{
    m_undoFunction(done);
}

} // namespace OV2
