/*
 * Filters the application's key events and hands the accepted ones to the inputs bound to that
 * key. An event passes the trail, the text-input check and the modifier check before handleKey()
 * either uses it for learning or has deliver() offer it to each listed input. The lists are
 * guarded by the manager's lock, which is dropped while an input runs; m_delivering marks that
 * input meanwhile, so forgetInput() can wait for it.
 */
#include "src/ressource/keyboardmanager.h"

#include "src/ressource/bindablekey.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/protocolinputressources.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>

#include <algorithm>

namespace OV2 {

namespace {

std::atomic<KeyboardManager*> g_keyboardManager{nullptr};

} // namespace

KeyboardManager& KeyboardManager::instance()
{
    static KeyboardManager manager;
    return manager;
}

KeyboardManager* KeyboardManager::existingInstance()
{
    return g_keyboardManager.load();
}

KeyboardManager::KeyboardManager()
{
    g_keyboardManager = this;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (thread() == app->thread()) {
        app->installEventFilter(this);
        return;
    }
    // Made elsewhere: the filter belongs to the application's thread and is
    // installed there.
    moveToThread(app->thread());
    // Queued, so the call runs in the event loop of the application's thread: Qt requires a filter
    // and the object it watches to share a thread.
    QMetaObject::invokeMethod(app, [this, app] { app->installEventFilter(this); }, Qt::QueuedConnection);
}

KeyboardManager::~KeyboardManager()
{
    g_keyboardManager = nullptr;
}

void KeyboardManager::setTextInputCheck(TextInputCheck check)
{
    m_textInputCheck = std::move(check);
}

bool KeyboardManager::eventFilter(QObject* /*watched*/, QEvent* event)
{
    // Shortcut overrides and every other event go on untouched.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Handled (or left alone) where it was first seen.
    if (m_trail.seenAgain(key))
        return false;
    // With no check set, every key is left alone, just as when the check reports typing.
    if (!m_textInputCheck || m_textInputCheck())
        return false;
    // Any modifier but the keypad's leaves the key to the rest of the application: Ctrl+A is
    // passed on, while 5 on the keypad is handled.
    if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return false;
    return handleKey(key->key(), type == QEvent::KeyRelease, key->isAutoRepeat());
}

bool KeyboardManager::handleKey(int key, bool release, bool autoRepeat)
{
    ThreadAwareLocker guard(m_mutex);
    if (isBindableKey(key)) {
        const bool learning = LearnModeSwitch::keyboard().isLearningActive();
        if (m_learningInput || learning) {
            if (m_learningInput)
                m_learningInput->setBinding(binding::Key(m_learningInput->binding(), key), [] {});
            // Listeners take locks ranked before this one.
            guard.release();
            if (learning && release)
                emit keyReceived(key);
            // Press, release and repeats are all consumed in learning, which is why repeats are
            // only sorted out after this branch.
            return true;
        }
        if (autoRepeat)
            return false;

        const QEvent::Type type = release ? QEvent::KeyRelease : QEvent::KeyPress;
        // Works on a copy of both lists, because deliver() drops the lock and inputs may be added
        // or removed meanwhile.
        std::vector<InputType*> inputs = m_learnableInputs;
        inputs.reserve(inputs.size() + m_actionInputs.size());
        for (const auto& entry : m_actionInputs)
            inputs.push_back(entry.second);
        bool handled = false;
        for (InputType* input : inputs)
            deliver(input, key, type, handled, guard);
        // A delivered key is not consumed, so the focused widget still gets it.
        return false;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (m_learningInput)
            m_learningInput->resetBinding();
        guard.release();
        emit deletePressed();
    }
    return false;
}

void KeyboardManager::deliver(InputType* input, int key, QEvent::Type type, bool& handled, ThreadAwareLocker& guard)
{
    // The lists may have changed while an earlier input had the key.
    const bool listed = std::find(m_learnableInputs.begin(), m_learnableInputs.end(), input) != m_learnableInputs.end()
                        || std::any_of(m_actionInputs.begin(), m_actionInputs.end(),
                                       [input](const auto& entry) { return entry.second == input; });
    if (!listed || input->binding().key != key)
        return;
    // The comparison counts only until the first delivery of this event. With two inputs bound to
    // A, the first one records the press of A as the last event; without the handled flag the
    // second would then be refused as a duplicate.
    if (!handled && type == m_lastType && key == m_lastKey)
        return;
    // Set before the lock is dropped, so another thread that gets the lock in forgetInput() sees
    // that this input is in use and waits.
    m_delivering = input;
    guard.release();
    static_cast<KeyboardInput*>(input)->onMessage(type == QEvent::KeyRelease ? 1 : 0);
    guard = ThreadAwareLocker(m_mutex);
    m_delivering = nullptr;
    m_deliveryEnded.notify_all();
    m_lastKey = key;
    m_lastType = type;
    handled = true;
}

void KeyboardManager::forgetInput(InputType* input)
{
    ThreadAwareLocker guard(m_mutex);
    // Keys are handed out on the GUI thread: there (and under a lock this
    // thread already held) there is nothing to wait for.
    if (ThreadAwareLocker::currentThreadKind() != ThreadAwareLocker::ThreadKind::Gui && m_mutex.depth() == 1) {
        ThreadAwareLockable lockable{guard, m_mutex};
        // The wait gives up the lock while it sleeps, which lets deliver() take it again, clear
        // m_delivering and wake this thread. Only then does the input leave the lists.
        m_deliveryEnded.wait(lockable, [this, input] { return m_delivering != input; });
    }
    ProtocolManager<binding::Key>::forgetInput(input);
}

KeyboardInput* KeyboardManager::createInput(int valueType)
{
    return newInputRessource<KeyboardInputTraits>(valueType);
}

} // namespace OV2
