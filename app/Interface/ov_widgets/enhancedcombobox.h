#pragma once

// A combo box that runs a function of its owner's before it opens its list
// on a press (to widen the list to its contents, say).

#include <QComboBox>

#include <functional>

namespace OV2 {

class EnhancedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit EnhancedComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    std::function<void()> mousePressCallback = [] {};

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (mousePressCallback)
            mousePressCallback();
        QComboBox::mousePressEvent(event);
    }
};

} // namespace OV2
