#pragma once

// An action on one sequence: before it runs, the sequence becomes the edited
// one (when another sequence is edited).

#include "app/Actions/sequenceormappingaction.h"
#include "src/core/base/ids.h"

#include <functional>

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
class SequenceLambdaAction : public SequenceAction
{
public:
    using Step = std::function<void(const Completion&)>;
    SequenceLambdaAction(SceneID sceneId, Step redoFunction, Step undoFunction)
        : SequenceAction(sceneId)
        , m_redoFunction(std::move(redoFunction))
        , m_undoFunction(std::move(undoFunction))
    {
    }

protected:
    void doRedo(const Completion& done) override { m_redoFunction(done); }
    void doUndo(const Completion& done) override { m_undoFunction(done); }

private:
    Step m_redoFunction;
    Step m_undoFunction;
};

} // namespace OV2
