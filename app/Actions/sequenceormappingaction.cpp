#include "app/Actions/sequenceormappingaction.h"

#include "app/Help/ov_helperfunction.h"

#include <atomic>
#include <memory>

namespace OV2 {

namespace {

std::function<void()> g_repaint;
std::atomic<int> g_settleMs {SequenceOrMappingAction::defaultSwitchSettleMs};

} // namespace

void SequenceOrMappingAction::setRepaintAllCanvases(std::function<void()> repaint)
{
    g_repaint = std::move(repaint);
}

void SequenceOrMappingAction::setSwitchSettleMs(int ms)
{
    g_settleMs = ms;
}

int SequenceOrMappingAction::switchSettleMs()
{
    return g_settleMs;
}

void SequenceOrMappingAction::settleAfterSwitch()
{
    const int ms = g_settleMs;
    if (ms > 0)
        waitProcessingEvents(ms);
}

UndoRedoAction::Completion SequenceOrMappingAction::wrap(const Completion& done) const
{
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
