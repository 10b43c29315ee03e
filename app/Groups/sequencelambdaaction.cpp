/*
 * Runs an undo or redo step that may finish later and passes its first completion on to the
 * caller; both directions share one routine and one running flag.
 */
#include "app/Groups/sequencelambdaaction.h"

#include "src/core/base/ovcheck.h"

#include <memory>

namespace OV2 {

SequenceLambdaAction::SequenceLambdaAction(SceneID scene, Step redo, Step undo)
    : SequenceAction(scene)
    , m_redo(std::move(redo))
    , m_undo(std::move(undo))
{
    setStandsAlone(true);
}

void SequenceLambdaAction::run(const Step& step, std::function<void()> done)
{
    // An empty step still completes, so the caller's chain goes on.
    if (!ov_verify(static_cast<bool>(step),
                   OV_CHECK_MSG("app/Groups/sequencelambdaaction", QStringLiteral("Empty undo or redo function")))) {
        if (done)
            done();
        return;
    }
    ov_verify(!*m_running, OV_CHECK_MSG("app/Groups/sequencelambdaaction",
                                        QStringLiteral("The previous step of this action has not completed")));
    *m_running = true;
    // The step may complete more than once by mistake: only the first counts.
    auto once = std::make_shared<bool>(false);
    // The callback holds the flag itself and not the action, so it may arrive after the action is
    // gone.
    std::shared_ptr<bool> running = m_running;
    step([once, running, done] {
        if (*once)
            return;
        *once = true;
        *running = false;
        // The running flag is already cleared here, so done may start the next step at once.
        if (done)
            done();
    });
}

void SequenceLambdaAction::redo(std::function<void()> done)
{
    run(m_redo, std::move(done));
}

void SequenceLambdaAction::undo(std::function<void()> done)
{
    run(m_undo, std::move(done));
}

} // namespace OV2
