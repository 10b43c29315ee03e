#pragma once

// An undoable edit of a sequence's groups made of two functions, each given
// the completion to call once its work is done. It holds no group: the
// functions find their group again by identifier when they run.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"

#include <functional>

namespace OV2 {

class SequenceAction : public UndoRedoAction
{
public:
    explicit SequenceAction(SceneID scene) : m_scene(scene) {}
    SceneID sceneID() const { return m_scene; }

private:
    SceneID m_scene;
};

class SequenceLambdaAction : public SequenceAction
{
public:
    using Step = std::function<void(std::function<void()> completion)>;

    SequenceLambdaAction(SceneID scene, Step redo, Step undo);

    // Run the step; done runs exactly once, when the step completed (a step
    // that never completes is reported when the next one starts).
    void redo(std::function<void()> done);
    void undo(std::function<void()> done);
    void redo() override { redo({}); }
    void undo() override { undo({}); }

    // Whether the last step has completed.
    bool isIdle() const { return !*m_running; }

private:
    void run(const Step& step, std::function<void()> done);

    Step m_redo;
    Step m_undo;
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};

} // namespace OV2
