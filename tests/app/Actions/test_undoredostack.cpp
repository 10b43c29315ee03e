// The undo history: groups move together, nested pushes join the running
// action, completion is awaited in a local event loop, a late completion
// resets nothing of a later action, the history keeps 200 actions, the
// keyboard filter undoes and redoes, and user input waits for the running
// action.
#include "app/Actions/sequenceaction.h"
#include "app/Actions/undoredostack.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <xcb/xcb.h>

using namespace OV2;

namespace {

// Writes its name in upper case on redo and lower case on undo. Completes
// at once, or after delayMs on a timer (an action whose work goes on).
class Recorded : public UndoRedoAction
{
public:
    Recorded(std::string& log, char name, bool alone = true, int delayMs = -1)
        : m_log(log), m_name(name), m_delayMs(delayMs)
    {
        setStandsAlone(alone);
    }
    void redo(const Completion& done) override { step(char(std::toupper(m_name)), done); }
    void undo(const Completion& done) override { step(m_name, done); }

    std::function<void(UndoRedoStack&)> onRedo;

private:
    void step(char c, const Completion& done)
    {
        m_log += c;
        if (onRedo && std::isupper(c))
            onRedo(*UndoRedoStack::instance());
        if (m_delayMs < 0)
            done();
        else
            QTimer::singleShot(m_delayMs, [done] { done(); });
    }

    std::string& m_log;
    char m_name;
    int m_delayMs;
};

// Keeps its callbacks for the test to call (or never).
class Held : public UndoRedoAction
{
public:
    void redo(const Completion& done) override { callbacks.push_back(done); }
    void undo(const Completion& done) override { callbacks.push_back(done); }
    std::vector<Completion> callbacks;
};

class UndoStack : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UndoRedoStack::setWaitTimeoutMs(UndoRedoStack::defaultWaitTimeoutMs);
        UndoRedoStack::setMouseButtonsSource({});
        UndoRedoStack::setDeselectAfterReplay({});
    }

    UndoRedoStack stack;
    std::string log;
};

void pressKey(QObject* filterOwner, UndoRedoStack& stack, int key, Qt::KeyboardModifiers mods, bool repeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, mods, QString(), repeat);
    const bool consumed = stack.eventFilter(filterOwner, &event);
    const bool isCombination = mods.testFlag(Qt::ControlModifier) && (key == Qt::Key_Z || key == Qt::Key_Y);
    EXPECT_EQ(consumed, isCombination && !repeat);
}

} // namespace

TEST_F(UndoStack, GroupsMoveTogetherAndAPushDropsTheRedoTail)
{
    stack.pushAction(std::make_unique<Recorded>(log, 'a'));
    stack.pushAction(std::make_unique<Recorded>(log, 'b', false)); // one step with a
    stack.pushAction(std::make_unique<Recorded>(log, 'c'), true);
    EXPECT_EQ(log, "AB") << "an action already done is not redone";

    stack.undoLastDoneAction();
    EXPECT_EQ(log, "ABc");
    stack.undoLastDoneAction();
    EXPECT_EQ(log, "ABcba") << "b goes back with the step it belongs to";
    EXPECT_FALSE(stack.canUndo());
    QSignalSpy changed(&stack, &UndoRedoStack::stackChanged);
    stack.undoLastDoneAction(); // nothing left: no call, no signal
    EXPECT_EQ(log, "ABcba");
    EXPECT_EQ(changed.count(), 0);

    stack.redoLastUndoneAction();
    EXPECT_EQ(log, "ABcbaAB") << "the stand-alone action first, then its follower";
    EXPECT_TRUE(stack.canRedo());
    stack.pushAction(std::make_unique<Recorded>(log, 'd'));
    EXPECT_FALSE(stack.canRedo()) << "c was dropped";
    EXPECT_EQ(stack.doneCount(), 3u);
}

TEST_F(UndoStack, APushWaitsForTheCompletionAndAnnouncesAfterIt)
{
    auto* a = new Recorded(log, 'a', true, 30);
    bool doneBeforeChanged = false;
    int doneSignals = 0;
    QObject::connect(a, &UndoRedoAction::actionDone, [&] { ++doneSignals; });
    QObject scope; // the stack announces its end too, after this test body
    QObject::connect(&stack, &UndoRedoStack::stackChanged, &scope, [&] { doneBeforeChanged = doneSignals == 1; });
    stack.pushAction(a);
    EXPECT_FALSE(stack.isWaiting()) << "pushAction returns once the action has completed";
    EXPECT_TRUE(doneBeforeChanged);
    EXPECT_EQ(doneSignals, 1);
    EXPECT_EQ(stack.undoneCount(), 0u);

    int undoneSignals = 0;
    QObject::connect(a, &UndoRedoAction::actionUndone, [&] { ++undoneSignals; });
    stack.undoLastDoneAction();
    EXPECT_EQ(undoneSignals, 1);
    EXPECT_EQ(log, "Aa");
}

TEST_F(UndoStack, APushFromInsideARunningActionIsNestedInIt)
{
    auto* outer = new Recorded(log, 'o', true, 20);
    Recorded* inner = nullptr;
    outer->onRedo = [&](UndoRedoStack& s) {
        if (inner)
            return; // only the first redo pushes
        inner = new Recorded(log, 'i', true, 10);
        s.pushAction(inner);
    };
    stack.pushAction(outer);
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->standsAlone()) << "pushed while another action runs";
    EXPECT_EQ(stack.doneCount(), 2u);
    // The nested action's completion arrives on its own timer.
    ASSERT_TRUE(test::spinUntil([&] { return log == "OI"; }));

    stack.undoLastDoneAction();
    EXPECT_EQ(log, "OIio") << "one undo: the nested action first, the outer one last";
    EXPECT_FALSE(stack.canUndo());
    stack.redoLastUndoneAction();
    EXPECT_EQ(log, "OIioOI") << "one redo: the outer action first, then the nested one";
    EXPECT_EQ(stack.doneCount(), 2u);
}

TEST_F(UndoStack, AnAlreadyDoneActionPushedWhileRunningKeepsStandingAlone)
{
    Recorded* recordOnly = nullptr;
    auto* outer = new Recorded(log, 'o', true, 10);
    outer->onRedo = [&](UndoRedoStack& s) {
        recordOnly = new Recorded(log, 'r');
        s.pushAction(recordOnly, true);
    };
    stack.pushAction(std::make_unique<Recorded>(log, 'x'));
    stack.undoLastDoneAction();
    ASSERT_TRUE(stack.canRedo());
    stack.pushAction(outer);
    ASSERT_NE(recordOnly, nullptr);
    EXPECT_TRUE(recordOnly->standsAlone());
    EXPECT_FALSE(stack.canRedo()) << "the push emptied the undone list";
    EXPECT_EQ(log, "XxO") << "the record-only action was not run";
}

TEST_F(UndoStack, TheHistoryKeepsTwoHundredActions)
{
    QPointer<UndoRedoAction> oldest = new Recorded(log, 'a');
    stack.pushAction(oldest.data());
    for (int i = 0; i < 199; ++i)
        stack.pushAction(std::make_unique<Recorded>(log, 'b'));
    EXPECT_EQ(stack.doneCount(), 200u);
    EXPECT_FALSE(oldest.isNull());
    stack.pushAction(std::make_unique<Recorded>(log, 'c'));
    EXPECT_EQ(stack.doneCount(), 200u);
    EXPECT_TRUE(oldest.isNull()) << "the 201st push deletes the oldest action";
}

TEST_F(UndoStack, ATimedOutActionIsLoggedAndItsLateCompletionResetsNothingOfTheNext)
{
    UndoRedoStack::setWaitTimeoutMs(50);
    test::MessageCapture messages;
    auto* stuck = new Held;
    stack.pushAction(stuck);
    EXPECT_FALSE(stack.isWaiting());
    EXPECT_TRUE(messages.contains(QStringLiteral("Callback has not been executed in the allowed time")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Should not be waiting")));
    ASSERT_EQ(stuck->callbacks.size(), 1u);

    // The next action completes later; the first one's completion arrives
    // while the stack waits for it.
    UndoRedoStack::setWaitTimeoutMs(10000);
    bool stillWaitingAfterLate = false;
    auto* next = new Held;
    QTimer::singleShot(0, [&] { stuck->callbacks.front()(); });
    QTimer::singleShot(40, [&] {
        stillWaitingAfterLate = stack.isWaiting();
        ASSERT_EQ(next->callbacks.size(), 1u);
        next->callbacks.front()();
    });
    stack.pushAction(next);
    EXPECT_TRUE(stillWaitingAfterLate) << "the late completion did not end the next action's wait";
    EXPECT_FALSE(stack.isWaiting());
    EXPECT_TRUE(messages.contains(QStringLiteral("a completion arrived after its wait had ended")));
    EXPECT_EQ(stack.doneCount(), 2u);
}

TEST_F(UndoStack, ACompletionCalledTwiceCountsOnce)
{
    auto* held = new Held;
    QTimer::singleShot(0, [&] {
        held->callbacks.front()();
        held->callbacks.front()();
    });
    int done = 0;
    QObject::connect(held, &UndoRedoAction::actionDone, [&] { ++done; });
    test::MessageCapture messages;
    stack.pushAction(held);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(messages.contains(QStringLiteral("more than once")));
}

TEST_F(UndoStack, APushDuringAReplayIsRefusedAndTheReplayGoesOn)
{
    stack.pushAction(std::make_unique<Recorded>(log, 'a'));
    stack.pushAction(std::make_unique<Recorded>(log, 'b', false));
    // c pushes another action from its undo: that push would otherwise
    // empty the undone list the redo below reads.
    class Pusher : public UndoRedoAction
    {
    public:
        explicit Pusher(std::string& log) : m_log(log) {}
        void redo(const Completion& done) override { m_log += 'C'; done(); }
        void undo(const Completion& done) override
        {
            m_log += 'c';
            UndoRedoStack::instance()->pushAction(std::make_unique<Recorded>(m_log, 'z'));
            done();
        }
        std::string& m_log;
    };
    auto* pusher = new Pusher(log);
    pusher->setStandsAlone(false);
    stack.pushAction(pusher);
    test::MessageCapture messages;
    stack.undoLastDoneAction();
    EXPECT_EQ(log, "ABCcba");
    EXPECT_TRUE(messages.contains(QStringLiteral("refused")));
    EXPECT_EQ(stack.undoneCount(), 3u);
    stack.redoLastUndoneAction();
    EXPECT_EQ(log, "ABCcbaABC") << "the whole group comes back";
}

TEST_F(UndoStack, KeyboardFilterUndoesAndRedoes)
{
    QObject target;
    stack.pushAction(std::make_unique<Recorded>(log, 'a'));
    stack.pushAction(std::make_unique<Recorded>(log, 'b'));
    pressKey(&target, stack, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(log, "ABb");
    pressKey(&target, stack, Qt::Key_Z, Qt::ControlModifier, true); // held key: one group only
    EXPECT_EQ(log, "ABb");
    pressKey(&target, stack, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(log, "ABbB");
    pressKey(&target, stack, Qt::Key_Z, Qt::ControlModifier);
    pressKey(&target, stack, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(log, "ABbBbB");
    pressKey(&target, stack, Qt::Key_X, Qt::ControlModifier);
    pressKey(&target, stack, Qt::Key_Z, Qt::NoModifier);
    EXPECT_EQ(log, "ABbBbB");

    UndoRedoStack::setMouseButtonsSource([] { return Qt::MouseButtons(Qt::LeftButton); });
    pressKey(&target, stack, Qt::Key_Z, Qt::ControlModifier); // consumed, nothing undone
    stack.undoLastDoneAction();
    EXPECT_EQ(log, "ABbBbB");
}

TEST_F(UndoStack, EveryUndoAndRedoEndsWithTheDeselectionAndAPushDoesNot)
{
    std::string atDeselect;
    int deselections = 0;
    UndoRedoStack::setDeselectAfterReplay([&] {
        ++deselections;
        atDeselect = log;
    });
    stack.pushAction(std::make_unique<Recorded>(log, 'a'));
    stack.pushAction(std::make_unique<Recorded>(log, 'b', false));
    EXPECT_EQ(deselections, 0);
    stack.undoLastDoneAction();
    EXPECT_EQ(deselections, 1) << "once for the whole group";
    EXPECT_EQ(atDeselect, "ABba") << "after the group's last action";
    stack.redoLastUndoneAction();
    EXPECT_EQ(deselections, 2);
    EXPECT_EQ(atDeselect, "ABbaAB");
    stack.undoLastDoneAction();
    stack.undoLastDoneAction(); // nothing left to undo
    EXPECT_EQ(deselections, 3);
}

TEST_F(UndoStack, ClearDeletesEveryActionButTheRunningOne)
{
    QPointer<UndoRedoAction> kept;
    QPointer<UndoRedoAction> other = new Recorded(log, 'x');
    stack.pushAction(other.data());
    auto* held = new Held;
    kept = held;
    QTimer::singleShot(0, [&] {
        stack.clear();
        EXPECT_TRUE(other.isNull());
        EXPECT_FALSE(kept.isNull()) << "the running action lives until its completion";
        held->callbacks.front()();
    });
    stack.pushAction(held);
    EXPECT_TRUE(kept.isNull()) << "deleted once its completion came, as it is in no list";
    EXPECT_FALSE(stack.canUndo());
}

TEST_F(UndoStack, ASequenceActionWithoutAManagerRunsItsFunctions)
{
    // No sequence manager: nothing to switch to, the work still runs once.
    int redone = 0;
    int undone = 0;
    int repaints = 0;
    SequenceOrMappingAction::setRepaintAllCanvases([&] { ++repaints; });
    stack.pushAction(std::make_unique<SequenceLambdaAction>(
        SceneID(7), [&](const UndoRedoAction::Completion& done) { ++redone; done(); },
        [&](const UndoRedoAction::Completion& done) { ++undone; done(); }));
    stack.undoLastDoneAction();
    SequenceOrMappingAction::setRepaintAllCanvases({});
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(repaints, 2) << "every canvas repaints after each completion";
}

namespace {

// A window that counts the key presses it receives.
class KeyCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

// Consumes the marker messages the test sends after a key press and runs
// onMarker for each.
class MarkerFilter : public QAbstractNativeEventFilter
{
public:
    explicit MarkerFilter(xcb_atom_t marker) : m_marker(marker) {}
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
            || reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_marker)
            return false;
        ++seen;
        if (onMarker)
            onMarker();
        return true;
    }
    int seen = 0;
    std::function<void()> onMarker;

private:
    xcb_atom_t m_marker;
};

// Starts the events of the test on a connection of its own to the display,
// as the server sends what the keyboard types: a key press, then a marker
// that is not user input and reaches the program after it.
class FakeKeyboard
{
public:
    FakeKeyboard() : m_x(xcb_connect(nullptr, nullptr)) {}
    ~FakeKeyboard() { xcb_disconnect(m_x); }
    bool isOpen() const { return xcb_connection_has_error(m_x) == 0; }
    xcb_atom_t marker()
    {
        const char name[] = "ORVANE_TEST_MARKER";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        free(reply);
        return atom;
    }
    void pressThenMark(xcb_window_t target, xcb_atom_t marker)
    {
        xcb_key_press_event_t key {};
        key.response_type = XCB_KEY_PRESS;
        key.detail = 38; // a letter key on the default map
        key.root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        key.event = target;
        key.child = XCB_NONE;
        key.event_x = 10;
        key.event_y = 10;
        key.same_screen = 1;
        xcb_send_event(m_x, 0, target, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&key));
        mark(target, marker);
    }
    void mark(xcb_window_t target, xcb_atom_t marker)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = marker;
        xcb_send_event(m_x, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_x);
    }

private:
    xcb_connection_t* m_x;
};

} // namespace

// While an action runs, the wait handles what is not user input (the
// marker) and keeps a key press that came before it until the action has
// completed.
TEST_F(UndoStack, UserInputWaitsUntilTheRunningActionHasCompleted)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    KeyCounter window;
    window.resize(64, 64);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    MarkerFilter filter(keyboard.marker());
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    struct Remover
    {
        MarkerFilter* f;
        ~Remover() { QCoreApplication::instance()->removeNativeEventFilter(f); }
    } remover {&filter};
    const auto target = xcb_window_t(window.winId());
    const xcb_atom_t marker = keyboard.marker();

    // Outside a wait both arrive.
    keyboard.pressThenMark(target, marker);
    ASSERT_TRUE(test::spinUntil([&] { return window.presses == 1 && filter.seen == 1; }));

    // The action sends both; the marker, which came after the key press,
    // sends a second one, and the action completes when that has come back
    // too: by then the key press was read long ago, and would have been
    // handled.
    int pressesWhenMarked = -1;
    UndoRedoAction::Completion finish;
    filter.onMarker = [&] {
        if (filter.seen == 2) {
            keyboard.mark(target, marker);
            return;
        }
        pressesWhenMarked = window.presses;
        if (finish)
            finish();
    };
    UndoRedoStack::setWaitTimeoutMs(20000);
    stack.pushAction(std::make_unique<UndoRedoLambdaAction>(
        [&](const UndoRedoAction::Completion& done) {
            finish = done;
            keyboard.pressThenMark(target, marker);
        },
        [](const UndoRedoAction::Completion& done) { done(); }));
    EXPECT_EQ(filter.seen, 3);
    EXPECT_EQ(pressesWhenMarked, 1) << "the key press was handled during the wait";
    // Once the wait is over, the key press comes.
    EXPECT_TRUE(test::spinUntil([&] { return window.presses == 2; }));
}
