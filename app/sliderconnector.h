#pragma once

// Runs one function when the mouse goes down on a widget and another when it
// comes up, without subclassing the widget (one Edited per slider drag).

#include <QObject>

#include <functional>

namespace priv {

class SliderConnector : public QObject
{
    Q_OBJECT
public:
    // The connector lives as long as the widget; nullptr when the widget or a
    // function is missing (reported).
    static SliderConnector* connect(QObject* widget, std::function<void()> onPress, std::function<void()> onRelease);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SliderConnector(std::function<void()> onPress, std::function<void()> onRelease);

    std::function<void()> m_onPress;
    std::function<void()> m_onRelease;
};

} // namespace priv
