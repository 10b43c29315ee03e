#pragma once

// The program's single history of undoable edits. Every lasting edit is an
// UndoRedoAction handed to pushAction; the stack runs it, keeps it, and undoes
// or redoes it on request.
//
// Actions finish asynchronously, so the stack runs one at a time: after
// starting one it waits in a local event loop that processes every event but
// user input, until the action's completion arrives or the wait times out
// (60 s). An action pushed while another one runs (from inside its work or
// from an event handled during the wait) is nested in it: it joins the
// running action's group, so one undo or redo covers both. Undo and redo
// requests while an action runs are ignored.
//
// The done list holds at most 200 actions, newest first; a push empties the
// undone list. Every start carries a token: a completion that arrives after
// its wait timed out is recognised as late and resets nothing of whatever
// action runs by then. GUI thread only; no lock.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/singletoncontroller.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class QEvent;

namespace OV2 {

class UndoRedoStack : public SingletonController<UndoRedoStack>
{
    Q_OBJECT

public:
    static constexpr std::size_t maxDoneActions = 200;
    static constexpr int defaultWaitTimeoutMs = 60000;

    UndoRedoStack();
    ~UndoRedoStack() override;

    // Takes ownership. Runs the action's redo unless alreadyDone (the change
    // was already applied and only the record is wanted).
    void pushAction(UndoRedoAction* action, bool alreadyDone = false);
    void pushAction(std::unique_ptr<UndoRedoAction> action, bool alreadyDone = false);

    // Deletes every action but a running one.
    void clear();
    bool canUndo() const { return !m_doneActions.empty(); }
    bool canRedo() const { return !m_undoneActions.empty(); }
    bool isUndoingOrRedoing() const { return m_undoingOrRedoing; }
    bool isWaiting() const { return m_waiting; }
    std::size_t doneCount() const { return m_doneActions.size(); }
    std::size_t undoneCount() const { return m_undoneActions.size(); }
    // Done actions, newest first.
    const std::deque<UndoRedoAction*>& doneActions() const { return m_doneActions; }

    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; installed on windows the
    // main menu's shortcuts do not reach. Auto-repeats are passed on.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // How long one action may take before the stack gives up waiting;
    // process-wide, for the tests (restore it with defaultWaitTimeoutMs).
    static void setWaitTimeoutMs(int ms);
    static int waitTimeoutMs();
    // What tells whether a mouse button is held; empty for the real one.
    static void setMouseButtonsSource(std::function<Qt::MouseButtons()> source);

    // After an undo or redo nothing is selected on the edited map; installed
    // by the main window (empty: nothing to deselect).
    static void setDeselectAfterReplay(std::function<void()> deselect);

public slots:
    void undoLastDoneAction();
    void redoLastUndoneAction();

signals:
    void stackChanged();

private slots:
    void onActionFinished();

private:
    enum class Kind { Redo, Undo, Nested };

    void start(UndoRedoAction* action, Kind kind);
    void wait();
    UndoRedoAction::Completion makeCompletion(UndoRedoAction* action, Kind kind, quint64 token);
    void completed(UndoRedoAction* action, quint64 token);
    void replay(bool undo);
    bool isListed(const UndoRedoAction* action) const;
    void deleteUnlessRunning(UndoRedoAction* action);
    // Empties both lists, deleting their actions but a running one.
    void dropListedActions();
    static bool mouseButtonHeld();

    std::deque<UndoRedoAction*> m_doneActions;
    std::deque<UndoRedoAction*> m_undoneActions;
    UndoRedoAction* m_currentAction = nullptr;
    bool m_waiting = false;
    bool m_undoingOrRedoing = false;
    // The token of the start being waited for; every start takes a new one.
    quint64 m_currentToken = 0;
    quint64 m_nextToken = 0;
};

} // namespace OV2
