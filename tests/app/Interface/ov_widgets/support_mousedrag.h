#pragma once

// Where a slider's handle is, and mouse moves with the left button held,
// sent to a widget as the window system delivers them during a drag
// (QTest's own move only moves the pointer, which a widget without tracking
// never sees).

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

namespace OV2::test {

// The centre of a slider's handle when it shows value, in the slider's
// coordinates, as its style places it.
inline QPoint sliderHandleAt(const QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

inline void dragMove(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace OV2::test

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace OV2::test {

// Turns the real mouse wheel down over the widget's centre through the X
// server (xdotool); false where there is no X server or no xdotool.
inline bool realWheelDown(QWidget* widget, int clicks = 3)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (tool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    return QProcess::execute(tool, {QStringLiteral("mousemove"), QString::number(global.x()),
                                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                    QString::number(clicks), QStringLiteral("5")}) == 0;
}

} // namespace OV2::test
