/*
 * Keeps two values and the pixel positions of their handles in step. Values set by code place the
 * handles through positionOf, while a drag moves the handle first and reads the value back through
 * valueAt. Both conversions depend on the groove's end points, so the groove has to be laid out
 * before either is used. Painting only reads the stored positions, and a resize rebuilds them from
 * the values.
 */
#include "app/Interface/ov_widgets/ov_widget_doubleslider.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Manhattan distance within which a press takes a handle, and how far past a
// groove end a move may go before it is ignored.
constexpr int kReach = 10;
} // namespace

OV_Widget_DoubleSlider::OV_Widget_DoubleSlider(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(20);
    // The margin comes before the range: setRange places the handles and needs the groove that
    // setMargin lays out.
    setMargin(7);
    setRange(0.0f, 100.0f);
}

int OV_Widget_DoubleSlider::positionOf(float v) const
{
    const float length = float(m_grooveEnd.x() - m_grooveStart.x());
    // Covers an empty groove and a maximum of 0, either of which would leave nothing to scale by.
    if (length * m_maximum == 0.0f)
        return 0;
    const float n = std::round(v);
    // The groove stands for 0 to the maximum. With a groove from x 7 to 107 and a maximum of 100,
    // the value 20 lands on x 27.
    return int(float(m_grooveStart.x()) + n / m_maximum * length);
}

int OV_Widget_DoubleSlider::valueAt(int x) const
{
    const float length = float(m_grooveEnd.x() - m_grooveStart.x());
    int value = 0;
    if (length != 0.0f)
        value = int(std::round(float(x - m_grooveStart.x()) * m_maximum / length));
    // The minimum acts only here, as a limit on the result. With a groove from 7 to 107 and a
    // maximum of 200, x 57 gives 100.
    return std::max(std::min(value, int(m_maximum)), int(m_minimum));
}

void OV_Widget_DoubleSlider::setLeftValue(float v)
{
    m_left = v;
    m_leftHandle.setX(positionOf(v));
    update();
    // Sent on every call, also for an equal value, so a listener that writes the value back needs
    // its own check to end the loop.
    emit leftValue(m_left);
}

void OV_Widget_DoubleSlider::setRightValue(float v)
{
    m_right = v;
    m_rightHandle.setX(positionOf(v));
    update();
    emit rightValue(m_right);
}

void OV_Widget_DoubleSlider::setRange(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    if (m_right > m_maximum)
        m_right = m_maximum;
    else if (m_right < m_minimum)
        m_right = m_minimum;
    if (m_left < m_minimum)
        m_left = m_minimum;
    else if (m_left > m_maximum)
        m_left = m_maximum;
    // Called even when no value was clamped, because a new maximum changes the scale and so the
    // place of both handles.
    setLeftValue(m_left);
    setRightValue(m_right);
}

void OV_Widget_DoubleSlider::layOutGroove()
{
    const int y = height() / 2;
    m_grooveStart = QPoint(m_margin, y);
    m_grooveEnd = QPoint(width() - m_margin, y);
}

void OV_Widget_DoubleSlider::setMargin(int margin)
{
    const int y = height() / 2;
    if (margin == m_margin) {
        m_leftHandle.setY(y);
        m_rightHandle.setY(y);
    } else {
        m_margin = margin;
        update();
        // A new margin puts the handles at the groove ends and leaves the values alone; the next
        // setter call or resize places them by value again.
        m_leftHandle = QPoint(margin, y);
        m_rightHandle = QPoint(width() - margin, y);
    }
    layOutGroove();
}

void OV_Widget_DoubleSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const int d1 = (p - m_leftHandle).manhattanLength();
    const int d2 = (p - m_rightHandle).manhattanLength();
    Handle taken = Handle::None;
    if (d1 < kReach) {
        // With both handles in reach the nearer one is taken. At equal distance, as when they lie
        // on each other, the side of the press decides: left of the handle takes the left one,
        // otherwise the right one, so the two can be pulled apart.
        if (d1 < d2)
            taken = Handle::Left;
        else if (d2 < d1)
            taken = Handle::Right;
        else
            taken = p.x() < m_leftHandle.x() ? Handle::Left : Handle::Right;
    } else if (d2 < kReach) {
        taken = Handle::Right;
    }
    m_dragged = taken;
    if (taken == Handle::Left)
        onLeftHandlePressed();
    else if (taken == Handle::Right)
        onRightHandlePressed();
}

void OV_Widget_DoubleSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged == Handle::None)
        return;
    const int x = event->pos().x();
    // Up to 10 pixels past an end the handle rests on that end; further out the move is dropped
    // and the last value stands.
    if (x < m_grooveStart.x() - kReach || x > m_grooveEnd.x() + kReach)
        return;
    const int clampedX = std::max(std::min(x, m_grooveEnd.x()), m_grooveStart.x());
    if (m_dragged == Handle::Left) {
        m_leftHandle.setX(clampedX);
        const int v = valueAt(clampedX);
        // A handle that reaches the other stops on it and takes its value as a whole number: with
        // the right at 80, dragging the left to 85 leaves both at 80.
        if (float(v) >= m_right) {
            m_leftHandle = m_rightHandle;
            m_left = float(int(m_right));
        } else {
            m_left = float(v);
        }
    } else {
        m_rightHandle.setX(clampedX);
        const int v = valueAt(clampedX);
        if (float(v) <= m_left) {
            m_rightHandle = m_leftHandle;
            m_right = float(int(m_left));
        } else {
            m_right = float(v);
        }
    }
    update();
    // Both values are sent on each accepted move, whichever handle is dragged and even if neither
    // changed.
    emit leftValue(m_left);
    emit rightValue(m_right);
}

void OV_Widget_DoubleSlider::onLeftHandleReleased()
{
    if (m_leftAtPress != m_left)
        emit leftValueEdited(m_leftAtPress, m_left);
}

void OV_Widget_DoubleSlider::onRightHandleReleased()
{
    if (m_rightAtPress != m_right)
        emit rightValueEdited(m_rightAtPress, m_right);
}

void OV_Widget_DoubleSlider::mouseReleaseEvent(QMouseEvent*)
{
    if (m_dragged == Handle::Left)
        onLeftHandleReleased();
    else if (m_dragged == Handle::Right)
        onRightHandleReleased();
    m_dragged = Handle::None;
}

void OV_Widget_DoubleSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QBrush(QColor(QStringLiteral("#464646"))), m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(m_grooveStart, m_grooveEnd);
    pen.setColor(m_color);
    painter.setPen(pen);
    // Drawn over the groove, so the chosen range covers the grey line between the handles.
    painter.drawLine(m_leftHandle, m_rightHandle);
    painter.setBrush(QBrush(m_color));
    painter.drawEllipse(m_leftHandle, m_handleRadius, m_handleRadius);
    painter.drawEllipse(m_rightHandle, m_handleRadius, m_handleRadius);
}

void OV_Widget_DoubleSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int y = height() / 2;
    // The groove goes first, as positionOf measures along it. The handles come from the values, so
    // repeated resizing adds up no rounding errors.
    layOutGroove();
    m_leftHandle = QPoint(positionOf(m_left), y);
    m_rightHandle = QPoint(positionOf(m_right), y);
}
