/*
 * Brings an action's sequence into the editor when another one is being edited, and runs the two
 * functions of a SequenceLambdaAction. Both directions go through run, which guards the completion
 * and keeps the shared flag behind isIdle.
 */
#include "app/Actions/sequenceaction.h"

#include "app/Actions/sequencetargets.h"
#include "src/core/base/ovcheck.h"

namespace OV2 {

void SequenceAction::switchToTarget()
{
    const SequenceTargets* targets = SequenceTargets::installed();
    const std::optional<SequenceTargets::Edited> edited = targets ? targets->edited() : std::nullopt;
    // When no sequence is being edited the editor is left as it is.
    if (!edited || edited->scene == m_sceneId)
        return;
    editSequence(m_sceneId);
}

SequenceLambdaAction::SequenceLambdaAction(SceneID sceneId, Step redoFunction, Step undoFunction)
    : SequenceAction(sceneId)
    , m_redoFunction(std::move(redoFunction))
    , m_undoFunction(std::move(undoFunction))
{
}

void SequenceLambdaAction::run(const Step& step, const Completion& done)
{
    if (!ov_verify(static_cast<bool>(step),
                   OV_CHECK_MSG("app/Actions/sequenceaction", QStringLiteral("Empty undo or redo function")))) {
        if (done)
            done();
        return;
    }
    ov_verify(!*m_running, OV_CHECK_MSG("app/Actions/sequenceaction",
                                        QStringLiteral("The previous step of this action has not completed")));
    *m_running = true;
    // Only the first completion counts.
    auto once = std::make_shared<bool>(false);
    // The callback shares ownership of the flag, so a late completion can clear it even after the
    // action is gone. It is cleared before done runs, so done already finds the action idle.
    std::shared_ptr<bool> running = m_running;
    step([once, running, done] {
        if (*once)
            return;
        *once = true;
        *running = false;
        if (done)
            done();
    });
}

} // namespace OV2
