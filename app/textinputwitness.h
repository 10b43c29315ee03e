#pragma once

// Tells the keyboard bindings whether a text field holds the keyboard, so
// that typing never triggers a binding.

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

signals:
    void isTextInputActiveChanged();

private:
    bool m_isTextInputActive = false;
};

} // namespace OV2
