#include "app/Actions/outputsetupaction.h"

namespace OV2 {

OutputSetupAction::OutputSetupAction(std::shared_ptr<const State> before, Setup setup)
    : m_before(std::move(before)), m_setup(std::move(setup))
{
}

void OutputSetupAction::redo(const Completion& done)
{
    // Pushed once the change is made: there is nothing to redo before the
    // first undo.
    if (!m_after || !m_setup.apply) {
        done();
        return;
    }
    m_setup.apply(*m_after, done);
}

void OutputSetupAction::undo(const Completion& done)
{
    if (!m_before || !m_setup.apply) {
        done();
        return;
    }
    if (!m_after && m_setup.take)
        m_after = m_setup.take();
    m_setup.apply(*m_before, done);
}

} // namespace OV2
