#pragma once

// The application-wide filter of the computer keyboard: presses and releases
// of bindable keys (without modifiers, the keypad's aside) become messages for
// the keyboard inputs; in learning (a learning input, or the keyboard's
// learn-mode switch on) a key binds itself to the learning input and is
// consumed, its release announced with keyReceived while the switch is on;
// Backspace and Delete report themselves. Key events come on
// the GUI thread; learning is started and stopped on the render thread, hence
// the manager's lock, which is released while an input handles a key.

#include "src/ressource/bindingkey.h"
#include "src/ressource/keyboardinput.h"
#include "src/ressource/keyeventtrail.h"
#include "src/ressource/protocolmanager.h"

#include <QEvent>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>

namespace OV2 {

class KeyboardManager : public QObject, public ProtocolManager<binding::Key>
{
    Q_OBJECT

public:
    // Made on first use; the first use must be on the GUI thread, where the
    // manager filters the application's events.
    static KeyboardManager& instance();
    // Null before the first use and after the manager's end.
    static KeyboardManager* existingInstance();

    ~KeyboardManager() override;

    // Whether keys must be left alone: they are typed into something (a
    // text field, a completer's list, a dialog's list), or the witness that
    // knows is not ready. While no check is set, no key is
    // handled at all.
    using TextInputCheck = std::function<bool()>;
    void setTextInputCheck(TextInputCheck check);

    // The application's filter: passes every event on except a bindable key
    // taken in learning.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // One key that passed the filter's checks (no text field, no modifier);
    // true when it is consumed. A repeat is not delivered, nor an event equal
    // to the last one delivered (the same event seen again while it travels
    // from the window to the focused widget and its parents).
    bool handleKey(int key, bool release, bool autoRepeat);

    // 0 bool, 1 toggle, 2 float; null for another type.
    KeyboardInput* createInput(int valueType) override;

    // Leaves the manager's lists; waits first while the GUI thread hands that
    // input a key, so an input deleted on another thread is never used after
    // its end.
    void forgetInput(InputType* input);

signals:
    void keyReceived(int key);
    void deletePressed();

private:
    KeyboardManager();
    void deliver(InputType* input, int key, QEvent::Type type, bool& handled, ThreadAwareLocker& guard);

    TextInputCheck m_textInputCheck;
    KeyEventTrail m_trail;
    // The last event delivered to an input (GUI thread only).
    int m_lastKey = Qt::Key_unknown;
    QEvent::Type m_lastType = QEvent::KeyRelease;
    // The input the GUI thread is handing a key, under the manager's lock.
    InputType* m_delivering = nullptr;
    std::condition_variable_any m_deliveryEnded;
};

} // namespace OV2
