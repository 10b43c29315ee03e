#include "app/Interface/ov_widgets/lineedit.h"

#include "app/windowservices.h"
#include "app/textinputwitness.h"

#include <QPointer>

namespace OV2 {

void setTextInputActive(bool active)
{
    if (TextInputWitness::exists())
        TextInputWitness::instance()->setTextInputActive(active);
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    QPointer<LineEdit> self(this);
    const auto confirmTurnsShortcutsOn = [self] {
        if (self)
            connect(self.data(), &QLineEdit::editingFinished, self.data(), [] { setTextInputActive(false); });
    };
    // A field made before the main window is ready (or without one, in a
    // tool) is wired at once.
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        window->runWhenInitialized(confirmTurnsShortcutsOn);
    else
        confirmTurnsShortcutsOn();
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    setTextInputActive(true);
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent* event)
{
    setTextInputActive(false);
    QLineEdit::focusOutEvent(event);
}

} // namespace OV2
