#pragma once

// The base of actions that edit one map or one sequence. Before it runs, such
// an action can bring its target into the editor (switchToTarget), and after
// it completes every canvas is repainted.

#include "app/Actions/undoredoaction.h"

#include <functional>

namespace OV2 {

class SequenceOrMappingAction : public virtual UndoRedoAction
{
public:
    void redo(const Completion& done) final;
    void undo(const Completion& done) final;

    bool switchesToTarget() const { return m_switchToTarget; }
    void setSwitchToTarget(bool on) { m_switchToTarget = on; }

    // Marks every canvas for repaint; installed by whoever owns the canvases
    // (empty: nothing to repaint). Called on the thread that completed.
    static void setRepaintAllCanvases(std::function<void()> repaint);
    // How long the editor settles after its edited sequence was switched;
    // process-wide, for the tests.
    static void setSwitchSettleMs(int ms);
    static int switchSettleMs();
    static constexpr int defaultSwitchSettleMs = 250;

protected:
    virtual void doRedo(const Completion& done) = 0;
    virtual void doUndo(const Completion& done) = 0;
    virtual void switchToTarget() = 0;

    // Lets the editor catch up after a switch: non-input events only.
    static void settleAfterSwitch();

private:
    Completion wrap(const Completion& done) const;

    bool m_switchToTarget = true;
};

} // namespace OV2
