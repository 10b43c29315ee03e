#include "app/sliderconnector.h"

#include "src/core/base/ovcheck.h"

#include <QEvent>

namespace priv {

SliderConnector::SliderConnector(std::function<void()> onPress, std::function<void()> onRelease)
    : QObject(nullptr)
    , m_onPress(std::move(onPress))
    , m_onRelease(std::move(onRelease))
{
}

SliderConnector* SliderConnector::connect(QObject* widget, std::function<void()> onPress, std::function<void()> onRelease)
{
    if (!ov_verify(widget && onPress && onRelease,
                   OV_CHECK_MSG("app/sliderconnector", "A slider connector needs a widget and two functions")))
        return nullptr;

    auto* connector = new SliderConnector(std::move(onPress), std::move(onRelease));
    widget->installEventFilter(connector);
    QObject::connect(widget, &QObject::destroyed, connector, &QObject::deleteLater);
    return connector;
}

bool SliderConnector::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    // Qt sends Press, Release, DblClick, Release for a double click: the
    // second click must open its edit like the first, or its release would
    // report against a stale start value.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_onPress();
        break;
    case QEvent::MouseButtonRelease:
        m_onRelease();
        break;
    default:
        break;
    }
    // The widget still gets every event, presses and releases included.
    return false;
}

} // namespace priv
