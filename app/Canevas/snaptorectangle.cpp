/*
 * Pulls a point that is moved by s onto a rectangle's corners, centre, side midpoints, edges or
 * centre lines. Both overloads gather the targets that the mask m allows as vectors from the moved
 * point, and pickBest() chooses one of them. The vector is then added to s and the target's flags
 * are returned, 0 when none was chosen. The first overload works in floats and can keep s as it is
 * for the flags in f0; the second works in whole pixels.
 */
#include "app/Canevas/ov_canvasdrawwidget.h"

#include <cmath>

namespace OV2 {

namespace {
struct Candidate
{
    QVector2D vector;
    quint16 flags;
};

// Takes the longest vector within its own limit, not the shortest, so a corner in reach wins over
// the edges that meet in it. With t = 10 the squared limits are 150 and 100: a corner at (6, 8)
// has 100 and beats its edges with 36 and 64. On a tie the earlier candidate stays, and a vector
// of length 0 is never chosen.
quint16 pickBest(const std::vector<std::pair<Candidate, float>>& candidates, QVector2D& best)
{
    quint16 flags = 0;
    best = QVector2D(0.0f, 0.0f);
    for (const auto& entry : candidates) {
        const float squared = entry.first.vector.lengthSquared();
        if (squared <= entry.second && squared > best.lengthSquared()) {
            best = entry.first.vector;
            flags = entry.first.flags;
        }
    }
    return flags;
}
} // namespace

quint16 snapToRectangle(const Coordinates& p, const QRectF& r, QVector2D& s, float t, quint16 m, quint16 f0)
{
    const QVector2D q(p.x + s.x(), p.y + s.y());
    const float left = float(r.left());
    const float right = float(r.right());
    const float top = float(r.top());
    const float bottom = float(r.bottom());
    const QVector2D c(std::ceil((left + right) / 2.0f), std::ceil((top + bottom) / 2.0f));
    const float near = 1.5f * t * t;
    const float edge = t * t;
    std::vector<std::pair<Candidate, float>> candidates;
    auto to = [&](float x, float y) { return QVector2D(x, y) - q; };
    // A group takes part only when m has all of its bits. The flags add up: 0x02, 0x04, 0x08 and
    // 0x10 go with top, right, bottom and left, so the top left corner is 0x80 + 0x10 + 0x02 =
    // 0x92.
    if ((m & 0x9E) == 0x9E) {
        candidates.push_back({{to(left, top), 0x92}, near});
        candidates.push_back({{to(right, top), 0x86}, near});
        candidates.push_back({{to(right, bottom), 0x8C}, near});
        candidates.push_back({{to(left, bottom), 0x98}, near});
    }
    if ((m & 0x160) == 0x160)
        candidates.push_back({{to(c.x(), c.y()), 0x160}, near});
    if ((m & 0x27E) == 0x27E) {
        candidates.push_back({{to(c.x(), top), 0x242}, near});
        candidates.push_back({{to(c.x(), bottom), 0x248}, near});
        candidates.push_back({{to(left, c.y()), 0x230}, near});
        candidates.push_back({{to(right, c.y()), 0x224}, near});
    }
    // An edge pulls along one axis only and leaves the other coordinate free.
    if ((m & 0x1E) == 0x1E) {
        candidates.push_back({{QVector2D(0.0f, top - q.y()), 0x02}, edge});
        candidates.push_back({{QVector2D(right - q.x(), 0.0f), 0x04}, edge});
        candidates.push_back({{QVector2D(0.0f, bottom - q.y()), 0x08}, edge});
        candidates.push_back({{QVector2D(left - q.x(), 0.0f), 0x10}, edge});
    }
    if ((m & 0x60) == 0x60) {
        candidates.push_back({{QVector2D(0.0f, c.y() - q.y()), 0x20}, edge});
        candidates.push_back({{QVector2D(c.x() - q.x(), 0.0f), 0x40}, edge});
    }
    QVector2D best;
    const quint16 flags = pickBest(candidates, best);
    // When f0 is set, a result that contains all its bits and pulls the same way as s leaves s
    // untouched. An f0 of 0x02 is thus also kept for the corner 0x92.
    const bool keep = f0 == 0 ? flags == 0 : (flags & f0) == f0;
    if (keep && QVector2D::dotProduct(best.normalized(), s) > 0.0f)
        return f0;
    s += best;
    return flags;
}

quint16 snapToRectangle(const QPoint& p, const QRect& r, QVector2D& s, int t, quint16 m)
{
    const QVector2D q(float(int(float(p.x()) + s.x())), float(int(float(p.y()) + s.y())));
    const int left = r.left();
    const int top = r.top();
    // QRect::right() and bottom() name the last pixel, so 1 is added to reach the edge: left 0 and
    // width 101 give 101, and a centre of ceil(50.5) = 51.
    const int right = r.right() + 1;
    const int bottom = r.bottom() + 1;
    const QVector2D c(std::ceil(float(r.left() + r.right() + 1) / 2.0f), std::ceil(float(r.top() + r.bottom() + 1) / 2.0f));
    const float near = 1.5f * float(t * t);
    const float edge = float(t * t);
    std::vector<std::pair<Candidate, float>> candidates;
    auto to = [&](float x, float y) { return QVector2D(std::trunc(x - q.x()), std::trunc(y - q.y())); };
    if ((m & 0x9E) == 0x9E) {
        candidates.push_back({{to(float(left), float(top)), 0x92}, near});
        candidates.push_back({{to(float(right), float(top)), 0x86}, near});
        candidates.push_back({{to(float(right), float(bottom)), 0x8C}, near});
        candidates.push_back({{to(float(left), float(bottom)), 0x98}, near});
    }
    if ((m & 0x160) == 0x160)
        candidates.push_back({{to(c.x(), c.y()), 0x160}, near});
    if ((m & 0x27E) == 0x27E) {
        candidates.push_back({{to(c.x(), float(top)), 0x242}, near});
        candidates.push_back({{to(c.x(), float(bottom)), 0x248}, near});
        candidates.push_back({{to(float(left), c.y()), 0x230}, near});
        candidates.push_back({{to(float(right), c.y()), 0x224}, near});
    }
    if ((m & 0x1E) == 0x1E) {
        candidates.push_back({{QVector2D(0.0f, float(top) - q.y()), 0x02}, edge});
        candidates.push_back({{QVector2D(float(right) - q.x(), 0.0f), 0x04}, edge});
        candidates.push_back({{QVector2D(0.0f, float(bottom) - q.y()), 0x08}, edge});
        candidates.push_back({{QVector2D(float(left) - q.x(), 0.0f), 0x10}, edge});
    }
    if ((m & 0x60) == 0x60) {
        candidates.push_back({{QVector2D(0.0f, c.y() - q.y()), 0x20}, edge});
        candidates.push_back({{QVector2D(c.x() - q.x(), 0.0f), 0x40}, edge});
    }
    QVector2D best;
    const quint16 flags = pickBest(candidates, best);
    if (flags == 0 && QVector2D::dotProduct(best.normalized(), s) > 0.0f)
        return 0;
    s += best;
    return flags;
}

} // namespace OV2
