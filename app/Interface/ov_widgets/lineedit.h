#pragma once

// A line edit that turns the single-key shortcuts off while it holds the
// keyboard, and on again as soon as its text is confirmed (Return or
// Enter), even though the cursor stays in the field.

#include <QLineEdit>

namespace OV2 {

class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Sets the text-input flag of the shortcuts, when its keeper exists.
void setTextInputActive(bool active);

} // namespace OV2
