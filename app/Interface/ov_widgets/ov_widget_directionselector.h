#pragma once

// A small painted dial for one or two directions in whole degrees: 0 points
// right, 90 up, counter-clockwise positive, kept in -180..180. Each
// direction is a hand across the dial with a dot at both ends; dragging
// either dot turns the hand, and in the one-hand mode a click anywhere
// points it there. Changed signals follow every change, also by code;
// Edited signals end a press-drag-release that changed the angle, with the
// angle before the press and after the release.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <optional>

class OV_Widget_directionSelector : public QWidget
{
    Q_OBJECT
public:
    // 0: hand 1; 1: no hand; 2: both hands and the sector from angle 1
    // counter-clockwise to angle 2 filled; 3: both hands.
    enum Mode { OneHand = 0, NoHand = 1, Sector = 2, TwoHands = 3 };

    explicit OV_Widget_directionSelector(QWidget* parent = nullptr);

    void setAngle1(int angle);
    void setAngle2(int angle);
    void setAngles(int angle1, int angle2);
    void setColors(const QColor& end, const QColor& opposite);
    void setMode(int mode);
    // Both angles back to 0, reported as changes.
    virtual void reset();

    int angle1() const { return m_angle1; }
    int angle2() const { return m_angle2; }
    int mode() const { return m_mode; }
    QPointF centre() const;
    // The end (where the angle points) and the opposite end of a hand.
    QPointF handEnd(int hand) const { return hand == 1 ? m_hand1End : m_hand2End; }
    QPointF handOpposite(int hand) const { return hand == 1 ? m_hand1Opposite : m_hand2Opposite; }

    // One turn of 360 brings an angle into -180..180.
    static int wrap(int angle);
    // The direction of the pointer seen from the centre, nearest whole
    // degree; none on the centre itself.
    static std::optional<int> angleTowards(const QPointF& centre, const QPointF& pointer);

signals:
    void angle1Changed(int angle);
    void angle2Changed(int angle);
    void angle1Edited(int oldAngle, int newAngle);
    void angle2Edited(int oldAngle, int newAngle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum Grab { None, Hand1End, Hand2End, Hand1Opposite, Hand2Opposite };
    void updateHands();
    bool drawsHand(int hand) const;
    void storeAngle(int hand, int angle);

    QPointF m_hand1End, m_hand2End, m_hand1Opposite, m_hand2Opposite;
    int m_angle1 = 0;
    int m_angle2 = 0;
    int m_angle1AtPress = 0;
    int m_angle2AtPress = 0;
    int m_mode = OneHand;
    Grab m_grab = None;
    QColor m_endColor{QStringLiteral("#ffb11b")};
    QColor m_oppositeColor{QStringLiteral("#ffb11b")};
};
