#pragma once

// Turns presses and releases of bindable keys into messages for the keyboard
// inputs, and learns keys. Key events arrive on the GUI thread; learning is
// started and stopped on the render thread, hence the manager's lock.

#include "src/ressource/bindingkey.h"
#include "src/ressource/keyboardinput.h"
#include "src/ressource/protocolmanager.h"

#include <QObject>

namespace OV2 {

class KeyboardManager : public QObject, public ProtocolManager<binding::Key>
{
    Q_OBJECT

public:
    static KeyboardManager& instance();
    static KeyboardManager* existingInstance();

    ~KeyboardManager() override;

    // One key event; returns true when it was consumed (bound in learning).
    // Repeats are not delivered; an event equal to the last delivered one is
    // not delivered again.
    bool handleKey(int key, bool release, bool autoRepeat);

    // 0 bool, 1 toggle, 2 float; null for another type.
    KeyboardInput* createInput(int valueType) override;

signals:
    void keyReceived(int key);
    void deletePressed();

private:
    KeyboardManager();

    int m_lastKey = Qt::Key_unknown;
    bool m_lastRelease = true;
};

} // namespace OV2
