#pragma once

// Tells the keyboard bindings whether the keyboard is typing into something,
// so that typing never triggers a binding. It follows the application's focus
// (see takesTyping); QML and the text widgets may also set it.

#include "src/core/base/singletoncontroller.h"

namespace OV2 {

class TextInputWitness : public SingletonController<TextInputWitness>
{
    Q_OBJECT
    Q_PROPERTY(bool isTextInputActive READ isTextInputActive WRITE setTextInputActive NOTIFY isTextInputActiveChanged)
public:
    TextInputWitness();

    bool isTextInputActive() const { return m_isTextInputActive; }
    void setTextInputActive(bool active);

    // Whether the keys typed go into the object (a focused widget or item)
    // as text or as a search:
    // - it takes text: it answers the input method as enabled (a line edit,
    //   a spin box, an editable combo box, a text area, a QML text input;
    //   read-only fields do not);
    // - it stands in for a widget that takes text: a completer's list, which
    //   holds the keyboard while it is open and hands the keys to its field;
    // - it is a list or a combo box of a dialog or a popup, which chooses the
    //   item whose name starts with the letters typed (a file dialog's file
    //   list, an open combo box's list). Lists of the main window leave the
    //   keys to the bindings.
    static bool takesTyping(QObject* focusObject);

signals:
    void isTextInputActiveChanged();

private:
    bool m_isTextInputActive = false;
};

} // namespace OV2
