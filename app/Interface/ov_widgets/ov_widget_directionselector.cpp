/*
 * Paints the dial and turns mouse input into whole-degree angles. The two stored angles are the
 * source of truth, and updateHands derives the four dot positions that painting and grabbing both
 * read. Setters called by code go through wrap, store, updateHands and signal. A drag instead
 * places the dots itself and stores the angle through storeAngle, so the dots may sit between
 * degrees until the release calls updateHands. The press keeps both angles, and the release
 * compares against them to decide whether an edit is reported.
 */
#include "app/Interface/ov_widgets/ov_widget_directionselector.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

// In the 60 pixel widget this leaves 7.5 pixels outside the circle, enough for the 5 pixel wide
// dots centred on it.
constexpr double kRadius = 22.5;
// Half a pixel less than the circle, so the filled sector stays inside the outline.
constexpr double kSectorRadius = 22.0;
constexpr double kGrabDistance = 5.0;

QPointF unitVector(int angle)
{
    const double r = qDegreesToRadians(double(angle));
    // Screen y grows downwards: a positive angle points above the centre.
    return QPointF(std::cos(r), -std::sin(r));
}

} // namespace

OV_Widget_directionSelector::OV_Widget_directionSelector(QWidget* parent) : QWidget(parent)
{
    // The size has to be set before updateHands, which reads the centre from it. As it is fixed,
    // no resize handling is needed to keep the dots in place.
    setFixedSize(60, 60);
    updateHands();
}

int OV_Widget_directionSelector::wrap(int angle)
{
    // Only one turn is added or taken, so the input has to lie within -540..540: 270 becomes -90
    // and -200 becomes 160. Both -180 and 180 pass unchanged and count as different angles, though
    // they point the same way.
    if (angle < -180)
        return angle + 360;
    if (angle > 180)
        return angle - 360;
    return angle;
}

std::optional<int> OV_Widget_directionSelector::angleTowards(const QPointF& centre, const QPointF& pointer)
{
    const QPointF d = pointer - centre;
    if (d.x() == 0 && d.y() == 0)
        return std::nullopt;
    // The y difference is negated because screen y grows downwards: a pointer 10 pixels above the
    // centre has d = (0, -10), giving atan2(10, 0), which is 90 degrees.
    return wrap(int(std::lround(qRadiansToDegrees(std::atan2(-d.y(), d.x())))));
}

QPointF OV_Widget_directionSelector::centre() const
{
    return QPointF(width() / 2, height() / 2);
}

void OV_Widget_directionSelector::setAngle1(int angle)
{
    angle = wrap(angle);
    // Stopping on an equal angle lets a listener write the angle back without starting an endless
    // loop of signals.
    if (angle == m_angle1)
        return;
    m_angle1 = angle;
    updateHands();
    emit angle1Changed(angle);
}

void OV_Widget_directionSelector::setAngle2(int angle)
{
    angle = wrap(angle);
    if (angle == m_angle2)
        return;
    m_angle2 = angle;
    updateHands();
    emit angle2Changed(angle);
}

void OV_Widget_directionSelector::setAngles(int angle1, int angle2)
{
    // The angles change one after the other, so a listener to the first signal still reads the old
    // second angle.
    setAngle1(angle1);
    setAngle2(angle2);
}

void OV_Widget_directionSelector::setColors(const QColor& end, const QColor& opposite)
{
    m_endColor = end;
    m_oppositeColor = opposite;
    update();
}

void OV_Widget_directionSelector::setMode(int mode)
{
    m_mode = mode;
    update();
}

void OV_Widget_directionSelector::reset()
{
    setAngles(0, 0);
}

void OV_Widget_directionSelector::updateHands()
{
    const QPointF c = centre();
    const QPointF v1 = kRadius * unitVector(m_angle1);
    const QPointF v2 = kRadius * unitVector(m_angle2);
    m_hand1End = c + v1;
    m_hand1Opposite = c - v1;
    m_hand2End = c + v2;
    m_hand2Opposite = c - v2;
    update();
}

bool OV_Widget_directionSelector::drawsHand(int hand) const
{
    if (m_mode == NoHand)
        return false;
    return hand == 1 || m_mode == Sector || m_mode == TwoHands;
}

void OV_Widget_directionSelector::storeAngle(int hand, int angle)
{
    // Stores and reports without moving the dots, since updateHands would pull a dragged dot from
    // the pointer to the whole degree.
    int& stored = hand == 1 ? m_angle1 : m_angle2;
    if (stored == angle)
        return;
    stored = angle;
    if (hand == 1)
        emit angle1Changed(angle);
    else
        emit angle2Changed(angle);
}

void OV_Widget_directionSelector::mousePressEvent(QMouseEvent* event)
{
    // Both angles are kept, whichever hand is taken, because the release compares both.
    m_angle1AtPress = m_angle1;
    m_angle2AtPress = m_angle2;
    m_grab = None;
    const QPointF p = event->localPos();
    const struct
    {
        Grab grab;
        int hand;
        QPointF dot;
    } dots[] = {{Hand1End, 1, m_hand1End},
                {Hand2End, 2, m_hand2End},
                {Hand1Opposite, 1, m_hand1Opposite},
                {Hand2Opposite, 2, m_hand2Opposite}};
    // The first match wins, so where dots overlap the pointing ends go before the opposite ends,
    // and hand 1 before hand 2. Hands that are not drawn cannot be taken. The distance is the sum
    // of both offsets: 3 and 1 pixels take a dot, 3 and 2 do not.
    for (const auto& d : dots) {
        if (drawsHand(d.hand) && (d.dot - p).manhattanLength() < kGrabDistance) {
            m_grab = d.grab;
            break;
        }
    }
}

void OV_Widget_directionSelector::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grab == None)
        return;
    const QPointF c = centre();
    const QPointF p = event->localPos();
    const std::optional<int> towards = angleTowards(c, p);
    // On the centre itself there is no direction, and the division by the distance below would be
    // by zero.
    if (!towards)
        return;
    const QPointF d = p - c;
    // The pointer is projected onto the circle, so the distance from the centre does not matter;
    // far is the same point mirrored through the centre.
    const QPointF near = c + kRadius * d / std::hypot(d.x(), d.y());
    const QPointF far = 2 * c - near;
    const bool opposite = m_grab == Hand1Opposite || m_grab == Hand2Opposite;
    const int hand = m_grab == Hand1End || m_grab == Hand1Opposite ? 1 : 2;
    // The grabbed dot follows the pointer exactly; it snaps to the whole
    // degree at the release.
    QPointF& end = hand == 1 ? m_hand1End : m_hand2End;
    QPointF& other = hand == 1 ? m_hand1Opposite : m_hand2Opposite;
    end = opposite ? far : near;
    other = opposite ? near : far;
    update();
    // The stored angle belongs to the pointing end. With the opposite dot dragged straight up,
    // towards is 90 and the hand gets 270, wrapped to -90.
    storeAngle(hand, opposite ? wrap(*towards + 180) : *towards);
}

void OV_Widget_directionSelector::mouseReleaseEvent(QMouseEvent* event)
{
    // A click that took no dot points hand 1 at the place of the release, not of the press.
    if (m_mode == OneHand && m_grab == None) {
        if (const std::optional<int> towards = angleTowards(centre(), event->localPos()))
            storeAngle(1, *towards);
    }
    m_grab = None;
    // Snaps a dragged dot to the stored whole degree, also when no edit is reported.
    updateHands();
    if (m_angle1AtPress != m_angle1)
        emit angle1Edited(m_angle1AtPress, m_angle1);
    if (m_angle2AtPress != m_angle2)
        emit angle2Edited(m_angle2AtPress, m_angle2);
}

void OV_Widget_directionSelector::paintEvent(QPaintEvent*)
{
    const QPointF c = centre();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(QStringLiteral("#282828")));
    painter.drawEllipse(c, kRadius, kRadius);

    if (m_mode == Sector) {
        int span = m_angle2 - m_angle1;
        // The sector runs counter-clockwise across the -180/180 seam: from 150 to -150 the
        // difference is -300, so the span becomes 60.
        if (span < 0)
            span += 360;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QStringLiteral("#474747")));
        // drawPie counts in sixteenths of a degree, counter-clockwise from the right, which
        // matches the dial's own angles.
        painter.drawPie(QRectF(c.x() - kSectorRadius, c.y() - kSectorRadius, 2 * kSectorRadius, 2 * kSectorRadius),
                        m_angle1 * 16, span * 16);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    const QPen line(QColor(QStringLiteral("#606060")), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.drawEllipse(c, 2.0, 2.0);

    for (int hand = 1; hand <= 2; ++hand) {
        if (!drawsHand(hand))
            continue;
        const QPointF end = handEnd(hand);
        const QPointF opposite = handOpposite(hand);
        painter.setPen(line);
        painter.drawLine(opposite, end);
        painter.setPen(QPen(m_endColor, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPoint(end);
        painter.setPen(QPen(m_oppositeColor, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPoint(opposite);
    }
}
