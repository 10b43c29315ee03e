#pragma once

// A painted horizontal slider with two round handles on one groove: the
// lower (left) and upper (right) end of a sub-range. Dragged values are
// whole numbers and the handles never cross; each drag that ends away from
// its start reports one Edited signal with the value at its start.

#include <QColor>
#include <QPoint>
#include <QWidget>

class OV_Widget_DoubleSlider : public QWidget
{
    Q_OBJECT
public:
    explicit OV_Widget_DoubleSlider(QWidget* parent = nullptr);

    float getLeftValue() const { return m_left; }
    float getRightValue() const { return m_right; }
    // Clamps both values into the range and emits both value signals.
    void setRange(float minimum, float maximum);
    void setMargin(int margin);
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }
    QPoint leftHandle() const { return m_leftHandle; }
    QPoint rightHandle() const { return m_rightHandle; }

public slots:
    // Stored as given (no clamping, no check against the other end).
    void setLeftValue(float v);
    void setRightValue(float v);

signals:
    void leftValue(float v);
    void rightValue(float v);
    void leftValueEdited(float oldValue, float newValue);
    void rightValueEdited(float oldValue, float newValue);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onLeftHandlePressed() { m_leftAtPress = m_left; }
    void onLeftHandleReleased();
    void onRightHandlePressed() { m_rightAtPress = m_right; }
    void onRightHandleReleased();

private:
    enum class Handle { None, Left, Right };
    int positionOf(float v) const;
    int valueAt(int x) const;
    void layOutGroove();

    QPoint m_leftHandle;
    QPoint m_rightHandle;
    Handle m_dragged = Handle::None;
    QPoint m_grooveStart;
    QPoint m_grooveEnd;
    QColor m_color {QStringLiteral("#ffb11b")};
    int m_margin = 0;
    int m_handleRadius = 3;
    int m_penWidth = 4;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
    float m_left = 20.0f;
    float m_right = 80.0f;
    float m_leftAtPress = 0.0f;
    float m_rightAtPress = 0.0f;
};
