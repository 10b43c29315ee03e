#include "app/Actions/undoredostack.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "src/core/base/ovcheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {

int g_waitTimeoutMs = UndoRedoStack::defaultWaitTimeoutMs;
std::function<Qt::MouseButtons()> g_mouseButtons;
std::function<void()> g_deselect;

// Hands fun to the GUI thread: through the application object's call when
// the program runs, straight to the event queue otherwise. On the GUI thread
// the application's call runs it at once, as the automatic connection does.
void toGuiThread(std::function<void()> fun)
{
    OV_Orvane* app = OV_Orvane::instance();
    if (app && app->internalSignalsConnected()) {
        postToGuiThread(std::move(fun));
        return;
    }
    QCoreApplication* core = QCoreApplication::instance();
    if (!core)
        return;
    if (QThread::currentThread() == core->thread())
        fun();
    else
        QMetaObject::invokeMethod(core, std::move(fun), Qt::QueuedConnection);
}

} // namespace

UndoRedoStack::UndoRedoStack() = default;

UndoRedoStack::~UndoRedoStack()
{
    dropListedActions();
    // A running action that has left both lists is ours too; its completion
    // can no longer find the stack.
    if (m_currentAction && m_waiting)
        delete m_currentAction;
    m_currentAction = nullptr;
    emit stackChanged();
}

void UndoRedoStack::setWaitTimeoutMs(int ms)
{
    g_waitTimeoutMs = ms;
}

int UndoRedoStack::waitTimeoutMs()
{
    return g_waitTimeoutMs;
}

void UndoRedoStack::setMouseButtonsSource(std::function<Qt::MouseButtons()> source)
{
    g_mouseButtons = std::move(source);
}

void UndoRedoStack::setDeselectAfterReplay(std::function<void()> deselect)
{
    g_deselect = std::move(deselect);
}

bool UndoRedoStack::mouseButtonHeld()
{
    const Qt::MouseButtons buttons = g_mouseButtons ? g_mouseButtons() : QGuiApplication::mouseButtons();
    return buttons != Qt::NoButton;
}

bool UndoRedoStack::isListed(const UndoRedoAction* action) const
{
    return std::find(m_undoneActions.begin(), m_undoneActions.end(), action) != m_undoneActions.end()
        || std::find(m_doneActions.begin(), m_doneActions.end(), action) != m_doneActions.end();
}

void UndoRedoStack::deleteUnlessRunning(UndoRedoAction* action)
{
    if (action && !(action == m_currentAction && m_waiting))
        delete action;
}

UndoRedoAction::Completion UndoRedoStack::makeCompletion(UndoRedoAction* action, Kind kind, quint64 token)
{
    QPointer<UndoRedoStack> self(this);
    QPointer<UndoRedoAction> guarded(action);
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The callback only hands over to the GUI thread: it may be called on
    // any thread, and the action may be gone by the time it runs there.
    return [self, guarded, action, kind, token, calls]() {
        if (calls->fetch_add(1) > 0) {
            qWarning() << "UndoRedoStack: an action called its completion more than once; the extra call is ignored";
            return;
        }
        toGuiThread([self, guarded, action, kind, token]() {
            if (guarded) {
                if (kind == Kind::Undo)
                    emit guarded->actionUndone();
                else
                    emit guarded->actionDone();
            }
            if (kind != Kind::Nested && self)
                self->completed(guarded ? action : nullptr, token);
        });
    };
}

void UndoRedoStack::completed(UndoRedoAction* action, quint64 token)
{
    if (m_waiting && token == m_currentToken) {
        onActionFinished();
        return;
    }
    // Its wait timed out: the stack has moved on, so nothing of the action
    // running now is touched. An action that has left both lists meanwhile
    // is deleted now that its work is over.
    qWarning() << "UndoRedoStack: a completion arrived after its wait had ended; it is ignored";
    if (action && action != m_currentAction && !isListed(action))
        delete action;
}

void UndoRedoStack::onActionFinished()
{
    if (m_currentAction && !isListed(m_currentAction))
        delete m_currentAction;
    m_currentAction = nullptr;
    m_waiting = false;
}

void UndoRedoStack::start(UndoRedoAction* action, Kind kind)
{
    if (m_waiting)
        qWarning() << "Should not be waiting, user inputs may have been processed from somewhere else ?";
    m_waiting = true;
    m_currentAction = action;
    const quint64 token = ++m_nextToken;
    m_currentToken = token;
    if (kind == Kind::Undo)
        action->undo(makeCompletion(action, kind, token));
    else
        action->redo(makeCompletion(action, kind, token));
    wait();
}

void UndoRedoStack::wait()
{
    const int timeout = g_waitTimeoutMs > 0 ? g_waitTimeoutMs : defaultWaitTimeoutMs;
    const bool done = waitForCondition([this] { return !m_waiting; }, timeout, true);
    if (!done)
        qWarning() << "Callback has not been executed in the allowed time (TIMEOUT_TIME_MS)" << timeout << "ms";
    if (m_waiting) {
        qWarning() << "Should not be waiting";
        m_waiting = false;
        // The token moves on: the late completion is told apart.
        m_currentToken = 0;
    }
}

void UndoRedoStack::pushAction(std::unique_ptr<UndoRedoAction> action, bool alreadyDone)
{
    pushAction(action.release(), alreadyDone);
}

void UndoRedoStack::pushAction(UndoRedoAction* action, bool alreadyDone)
{
    if (!action)
        return;
    if (m_undoingOrRedoing) {
        // A push from inside a replay would empty the list being replayed
        // (or be replayed itself): it is refused, and not run.
        qWarning() << "UndoRedoStack: an action pushed while an undo or redo is replayed is refused";
        delete action;
        return;
    }
    m_doneActions.push_front(action);
    if (!alreadyDone) {
        if (!m_waiting) {
            start(action, Kind::Redo);
        } else {
            action->setStandsAlone(false);
            action->redo(makeCompletion(action, Kind::Nested, 0));
        }
    }
    while (m_doneActions.size() > maxDoneActions) {
        UndoRedoAction* oldest = m_doneActions.back();
        m_doneActions.pop_back();
        deleteUnlessRunning(oldest);
    }
    std::deque<UndoRedoAction*> undone;
    undone.swap(m_undoneActions);
    for (UndoRedoAction* a : undone)
        deleteUnlessRunning(a);
    emit stackChanged();
}

void UndoRedoStack::replay(bool undo)
{
    std::deque<UndoRedoAction*>& from = undo ? m_doneActions : m_undoneActions;
    std::deque<UndoRedoAction*>& to = undo ? m_undoneActions : m_doneActions;
    if (from.empty() || m_waiting)
        return;
    m_undoingOrRedoing = true;
    for (;;) {
        if (from.empty())
            break;
        UndoRedoAction* action = from.front();
        from.pop_front();
        bool last;
        if (undo)
            last = action->standsAlone();
        else
            last = from.empty() || from.front()->standsAlone();
        to.push_front(action);
        start(action, undo ? Kind::Undo : Kind::Redo);
        if (last)
            break;
    }
    if (g_deselect)
        g_deselect();
    m_undoingOrRedoing = false;
    emit stackChanged();
}

void UndoRedoStack::undoLastDoneAction()
{
    if (mouseButtonHeld())
        return;
    replay(true);
}

void UndoRedoStack::redoLastUndoneAction()
{
    if (mouseButtonHeld())
        return;
    replay(false);
}

void UndoRedoStack::dropListedActions()
{
    for (UndoRedoAction* a : m_doneActions)
        deleteUnlessRunning(a);
    for (UndoRedoAction* a : m_undoneActions)
        deleteUnlessRunning(a);
    m_doneActions.clear();
    m_undoneActions.clear();
}

void UndoRedoStack::clear()
{
    dropListedActions();
    emit stackChanged();
}

bool UndoRedoStack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool isUndo = ctrl && !shift && key->key() == Qt::Key_Z;
    const bool isRedo = (ctrl && key->key() == Qt::Key_Y) || (ctrl && shift && key->key() == Qt::Key_Z);
    if (!isUndo && !isRedo)
        return false;
    if (!mouseButtonHeld())
        replay(isUndo);
    return true;
}

} // namespace OV2
