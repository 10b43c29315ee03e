/*
 * Frames each redo and undo: the target is switched to first if wanted, then the derived step runs
 * with a wrapped completion that repaints afterwards.
 */
#include "app/Actions/sequenceormappingaction.h"

#include "app/Actions/sequencetargets.h"

#include <memory>

namespace OV2 {

namespace {

std::function<void()> g_repaint;

} // namespace

void SequenceOrMappingAction::setRepaintAllCanvases(std::function<void()> repaint)
{
    g_repaint = std::move(repaint);
}

void SequenceOrMappingAction::editSequence(SceneID id)
{
    if (SequenceTargets* targets = SequenceTargets::installed())
        targets->editSequence(id);
}

UndoRedoAction::Completion SequenceOrMappingAction::wrap(const Completion& done) const
{
    // The repaint function is copied when the step starts, so installing another one meanwhile
    // affects later steps only.
    auto repaint = std::make_shared<std::function<void()>>(g_repaint);
    return [done, repaint]() {
        if (done)
            done();
        if (*repaint)
            (*repaint)();
    };
}

void SequenceOrMappingAction::redo(const Completion& done)
{
    if (m_switchToTarget)
        switchToTarget();
    doRedo(wrap(done));
}

void SequenceOrMappingAction::undo(const Completion& done)
{
    if (m_switchToTarget)
        switchToTarget();
    doUndo(wrap(done));
}

} // namespace OV2
