#pragma once

// One undoable edit. The undo stack calls redo (also the first time) and undo
// on the GUI thread with a completion callback; the action starts its work,
// which may go on elsewhere (the render thread, later event-loop turns), and
// calls the callback exactly once, from any thread, when it is finished. An
// action that finishes at once calls it before returning. The stack owns the
// action and emits actionDone or actionUndone once it has completed.
//
// An action that does not stand alone is undone and redone together with the
// stand-alone action pushed before it: one operator step made of several
// actions.

#include <QObject>

#include <functional>
#include <memory>

namespace OV2 {

class UndoRedoAction : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    UndoRedoAction() = default;
    ~UndoRedoAction() override = default;

    virtual void redo(const Completion& done) = 0;
    virtual void undo(const Completion& done) = 0;

    bool standsAlone() const { return m_standsAlone; }
    void setStandsAlone(bool alone) { m_standsAlone = alone; }

signals:
    void actionDone();
    void actionUndone();

private:
    bool m_standsAlone = true;
};

// An action made of two functions, for edits whose undo data fits in the
// captures of two closures. Each function receives the completion callback.
class UndoRedoLambdaAction : public virtual UndoRedoAction
{
public:
    using Step = std::function<void(const Completion&)>;

    UndoRedoLambdaAction(Step redoFunction, Step undoFunction)
        : m_redoFunction(std::move(redoFunction))
        , m_undoFunction(std::move(undoFunction))
    {
    }

    void redo(const Completion& done) override { m_redoFunction(done); }
    void undo(const Completion& done) override { m_undoFunction(done); }

    // Two functions that finish at once: the callback is called after each.
    static std::unique_ptr<UndoRedoLambdaAction> immediate(std::function<void()> redoFunction,
                                                            std::function<void()> undoFunction)
    {
        return std::make_unique<UndoRedoLambdaAction>(
            [r = std::move(redoFunction)](const Completion& done) {
                r();
                done();
            },
            [u = std::move(undoFunction)](const Completion& done) {
                u();
                done();
            });
    }

private:
    Step m_redoFunction;
    Step m_undoFunction;
};

} // namespace OV2
