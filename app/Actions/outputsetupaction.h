#pragma once

// One undo step of the output set-up: a canvas size, ratio lock, test card,
// screen grid or display edit (a drag is one step, the state before the
// press), or the return to the dialog's backup. It keeps the whole set-up as
// it was before the change; the set-up as the change left it is taken when
// the step is first undone. By then every chain the change started (new
// displays, warp grids rebuilt on the render thread) has completed and every
// later step has been undone, so the set-up is exactly what the change made.
// Undo and redo apply the kept states through the set-up's own blueprint.

#include "app/Actions/undoredoaction.h"
#include "app/outputs/outputsetupblueprint.h"

#include <optional>

namespace OV2 {

class OutputSetupAction : public UndoRedoAction
{
public:
    explicit OutputSetupAction(OutputSetupBlueprint before);

    const OutputSetupBlueprint& before() const { return m_before; }
    const std::optional<OutputSetupBlueprint>& after() const { return m_after; }

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    OutputSetupBlueprint m_before;
    std::optional<OutputSetupBlueprint> m_after;
};

} // namespace OV2
