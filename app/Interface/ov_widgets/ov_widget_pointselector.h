#pragma once

// A small pad on which the user picks a two-dimensional point by pressing
// or dragging: the pad stands for the values from the minimum corner (left,
// bottom) to the maximum corner (right, top). Every change of the point is
// reported with ptSelectChanged; the owner that records edits watches the
// pad's mouse release for the end of one.

#include "src/core/base/coordinates.h"

#include <QPointF>
#include <QWidget>

class OV_Widget_PointSelector : public QWidget
{
    Q_OBJECT
public:
    explicit OV_Widget_PointSelector(QWidget* parent = nullptr);

    // The dot stays where it is; the point is worked out for the new range.
    void setRange(OV2::Coordinates minimum, OV2::Coordinates maximum);
    // No signal. A point outside the range keeps its value and shows its dot
    // on the nearest edge of the pad.
    void setPoint(OV2::Coordinates point);

    OV2::Coordinates point() const { return m_point; }
    OV2::Coordinates minimum() const { return m_minimum; }
    OV2::Coordinates maximum() const { return m_maximum; }
    QPointF selectedPixel() const { return m_selectedPixel; }

signals:
    // The pointer is the widget's own point, to be read during the call.
    void ptSelectChanged(OV2::Coordinates* newPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void selectPixel(const QPointF& position);
    void pixelToValue();
    void valueToPixel();

    QPointF m_selectedPixel;
    bool m_pressed = false;
    OV2::Coordinates m_minimum{-1.0f, -1.0f};
    OV2::Coordinates m_maximum{1.0f, 1.0f};
    OV2::Coordinates m_point{0.0f, 0.0f};
};

Q_DECLARE_METATYPE(OV2::Coordinates*)
