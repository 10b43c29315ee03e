#pragma once

// An action on one sequence: before it runs, the sequence becomes the edited
// one (when another sequence is edited).

#include "app/Actions/sequenceormappingaction.h"
#include "src/core/base/ids.h"

#include <functional>
#include <memory>

namespace OV2 {

class SequenceAction : public SequenceOrMappingAction
{
public:
    explicit SequenceAction(SceneID sceneId) : m_sceneId(sceneId) {}

    SceneID sceneId() const { return m_sceneId; }

protected:
    void switchToTarget() override;

    SceneID m_sceneId;
};

// A sequence action made of two functions, each receiving the completion.
// It holds no group: the functions find their group again by identifier
// when they run. A step that calls its completion more than once counts
// once; an empty step is reported and completes.
class SequenceLambdaAction : public SequenceAction
{
public:
    using Step = std::function<void(const Completion&)>;
    SequenceLambdaAction(SceneID sceneId, Step redoFunction, Step undoFunction);

    // Whether the last step has completed.
    bool isIdle() const { return !*m_running; }

protected:
    void doRedo(const Completion& done) override { run(m_redoFunction, done); }
    void doUndo(const Completion& done) override { run(m_undoFunction, done); }

private:
    void run(const Step& step, const Completion& done);

    Step m_redoFunction;
    Step m_undoFunction;
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};

} // namespace OV2
