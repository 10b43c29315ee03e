/*
 * Brackets the keyboard focus with the text-input flag: it is set before the base class handles
 * gaining focus and cleared before it handles losing it.
 */
#include "app/Interface/ov_widgets/plaintextedit.h"

#include "app/Interface/ov_widgets/lineedit.h"

namespace OV2 {

PlainTextEdit::PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void PlainTextEdit::focusInEvent(QFocusEvent* event)
{
    setTextInputActive(true);
    QPlainTextEdit::focusInEvent(event);
}

void PlainTextEdit::focusOutEvent(QFocusEvent* event)
{
    setTextInputActive(false);
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace OV2
