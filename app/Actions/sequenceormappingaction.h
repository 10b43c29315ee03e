#pragma once

// The base of actions that edit one map or one sequence. Before it runs, such
// an action can bring its target into the editor (switchToTarget), and after
// it completes every canvas is repainted.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"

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

protected:
    virtual void doRedo(const Completion& done) = 0;
    virtual void doUndo(const Completion& done) = 0;
    virtual void switchToTarget() = 0;

    // Makes the sequence the edited one here and now: the choice still goes
    // to the other computers of a session, but the action does not wait for
    // the broadcast to come back before it runs.
    static void editSequence(SceneID id);

private:
    Completion wrap(const Completion& done) const;

    bool m_switchToTarget = true;
};

} // namespace OV2
