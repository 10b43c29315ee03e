#pragma once

// One undo step of the output set-up: a canvas size, ratio lock, test card,
// screen grid or display edit (a drag is one step, the state before the
// press), or the return to the dialog's backup. It keeps the whole set-up as
// it was before the change; the set-up as the change left it is taken when
// the step is first undone. By then every chain the change started (new
// displays, warp grids rebuilt on the render thread) has completed and every
// later step has been undone, so the set-up is exactly what the change made.
// Undo and redo apply the kept states through the set-up, which alone knows
// what a state holds (its blueprint).

#include "app/Actions/undoredoaction.h"

#include <functional>
#include <memory>

namespace OV2 {

class OutputSetupAction : public UndoRedoAction
{
public:
    // A whole set-up as the step keeps it.
    class State
    {
    public:
        virtual ~State() = default;
    };
    // What the step asks of the set-up: the set-up as it is now (null when
    // there is none), and a kept state applied again (done runs once it
    // is, at once when there is no set-up).
    struct Setup
    {
        std::function<std::shared_ptr<const State>()> take;
        std::function<void(const State& state, const Completion& done)> apply;
    };

    OutputSetupAction(std::shared_ptr<const State> before, Setup setup);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    std::shared_ptr<const State> m_before;
    std::shared_ptr<const State> m_after;
    Setup m_setup;
};

} // namespace OV2
