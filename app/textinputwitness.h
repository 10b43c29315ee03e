#pragma once

// Tells the keyboard bindings whether a text field holds the keyboard, so
// that typing never triggers a binding. It follows the application's focus
// (a widget or a QML item that takes text: a line edit, a spin box, an
// editable combo box, a text area, a QML text input); QML may also set it.

#include "app/singletoncontroller.h"

namespace OV2 {

class TextInputWitness : public SingletonController<TextInputWitness>
{
    Q_OBJECT
    Q_PROPERTY(bool isTextInputActive READ isTextInputActive WRITE setIsTextInputActive NOTIFY isTextInputActiveChanged)
public:
    TextInputWitness();

    bool isTextInputActive() const { return m_isTextInputActive; }
    void setIsTextInputActive(bool active);

    // Whether the object (a focused widget or item) takes typed text: it
    // answers the input method as enabled, which read-only fields do not.
    static bool takesText(QObject* focusObject);

signals:
    void isTextInputActiveChanged();

private:
    bool m_isTextInputActive = false;
};

} // namespace OV2
