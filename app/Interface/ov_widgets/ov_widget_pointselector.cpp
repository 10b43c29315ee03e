/*
 * Keeps a pixel position and a two-dimensional value in step, converting one into the other
 * depending on which side changed. Mouse input moves the pixel and derives the point, which is
 * signalled if it differs; setPoint goes the other way and only repaints. A new range keeps the
 * pixel and recomputes the point, so a caller that wants a given point calls setRange first and
 * setPoint after it.
 */
#include "app/Interface/ov_widgets/ov_widget_pointselector.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

OV_Widget_PointSelector::OV_Widget_PointSelector(QWidget* parent) : QWidget(parent)
{
    qRegisterMetaType<OV2::Coordinates>("OV2::Coordinates");
    qRegisterMetaType<OV2::Coordinates*>("OV2::Coordinates*");
    // The size must be fixed before valueToPixel, which scales by it: point (0, 0) in the range
    // -1..1 lands on pixel (64, 36).
    setFixedSize(128, 72);
    valueToPixel();
}

void OV_Widget_PointSelector::setRange(OV2::Coordinates minimum, OV2::Coordinates maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Emits ptSelectChanged when the new range gives the resting dot another value: a centred dot
    // becomes (5, 5) for the range 0..10.
    pixelToValue();
}

void OV_Widget_PointSelector::setPoint(OV2::Coordinates point)
{
    m_point = point;
    valueToPixel();
}

void OV_Widget_PointSelector::pixelToValue()
{
    const double x = double(m_minimum.x) + (double(m_maximum.x) - m_minimum.x) * m_selectedPixel.x() / width();
    // Pixel rows grow downwards while values grow upwards, so y starts from the maximum: row 18 of
    // 72 in -1..1 gives 1 - 2 * 18 / 72 = 0.5.
    const double y = double(m_maximum.y) + (double(m_minimum.y) - m_maximum.y) * m_selectedPixel.y() / height();
    const OV2::Coordinates point{float(x), float(y)};
    // A drag that stays clamped at the same spot yields the same point and sends no further
    // signal.
    if (point == m_point)
        return;
    m_point = point;
    emit ptSelectChanged(&m_point);
}

void OV_Widget_PointSelector::valueToPixel()
{
    const float spanX = m_maximum.x - m_minimum.x;
    const float spanY = m_minimum.y - m_maximum.y;
    // A range without width or height has no place for the point.
    if (spanX == 0.0f || spanY == 0.0f)
        return;
    const float x = (m_point.x - m_minimum.x) * float(width()) / spanX;
    const float y = (m_point.y - m_maximum.y) * float(height()) / spanY;
    m_selectedPixel = QPointF(std::clamp(double(x), 0.0, double(width())), std::clamp(double(y), 0.0, double(height())));
    update();
}

void OV_Widget_PointSelector::selectPixel(const QPointF& position)
{
    // Moves keep arriving while the button is held outside the pad, hence the clamp; the far edge
    // itself is allowed so that the maximum can be reached.
    m_selectedPixel = QPointF(std::clamp(position.x(), 0.0, double(width())),
                              std::clamp(position.y(), 0.0, double(height())));
    pixelToValue();
    update();
}

void OV_Widget_PointSelector::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    selectPixel(event->localPos());
}

void OV_Widget_PointSelector::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        selectPixel(event->localPos());
}

void OV_Widget_PointSelector::mouseReleaseEvent(QMouseEvent*) { m_pressed = false; }

void OV_Widget_PointSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(QStringLiteral("#282828")));
    painter.drawRect(QRectF(0, 0, width(), height()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(QStringLiteral("#606060")), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawEllipse(QPointF(width() / 2, height() / 2), 2.0, 2.0);
    painter.setPen(QPen(QColor(QStringLiteral("#ffb11b")), 7, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawPoint(m_selectedPixel);
}
