#include "app/textinputwitness.h"

namespace OV2 {

TextInputWitness::TextInputWitness()
{
    markAsInitialized();
}

void TextInputWitness::setIsTextInputActive(bool active)
{
    if (m_isTextInputActive == active)
        return;
    m_isTextInputActive = active;
    emit isTextInputActiveChanged();
}

} // namespace OV2
