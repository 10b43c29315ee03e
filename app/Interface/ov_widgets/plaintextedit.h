#pragma once

// A text area that turns the single-key shortcuts off from the moment it
// takes the keyboard until it loses it; Return there is a new line.

#include <QPlainTextEdit>

namespace OV2 {

class PlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace OV2
