#include "app/Actions/outputsetupaction.h"

#include "app/outputs/outputsetupbackend.h"

namespace OV2 {

OutputSetupAction::OutputSetupAction(OutputSetupBlueprint before) : m_before(std::move(before)) {}

void OutputSetupAction::redo(const Completion& done)
{
    // Pushed once the change is made: there is nothing to redo before the
    // first undo.
    if (!m_after || !OutputSetupBackend::exists()) {
        done();
        return;
    }
    OutputSetupBackend::instance()->applyRecordedState(*m_after, done);
}

void OutputSetupAction::undo(const Completion& done)
{
    if (!OutputSetupBackend::exists()) {
        done();
        return;
    }
    OutputSetupBackend* setup = OutputSetupBackend::instance();
    if (!m_after)
        m_after = setup->toBlueprint();
    setup->applyRecordedState(m_before, done);
}

} // namespace OV2
